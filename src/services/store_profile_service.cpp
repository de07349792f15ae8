/*
 * Reads and writes the store profile through a CatalogueStore made for each call; a preset change
 * writes back the whole profile just read.
 */
#include "services/store_profile_service.h"

#include "services/database/catalogue_store.h"

namespace selvane {

StoreProfileModel StoreProfileService::profile() { return CatalogueStore().getStoreProfile(); }

void StoreProfileService::save(const StoreProfileModel &profile)
{
    CatalogueStore().updateStoreProfile(profile);
}

void StoreProfileService::storeThemePreset(const QString &key)
{
    CatalogueStore store;
    store.updateStoreProfile(store.getStoreProfile().copyWith(key));
}

} // namespace selvane
