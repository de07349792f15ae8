#pragma once

#include "models/store_profile_model.h"

#include <QString>

namespace selvane {

// The store profile (name, address, receipt texts, paper size, logo, colour preset) for the parts of the
// till above the stores that only read it or change one field of it. Plain synchronous calls on the UI
// thread; a database failure throws selvane::Error.
class StoreProfileService
{
public:
    StoreProfileModel profile();
    void save(const StoreProfileModel &profile);

    // Keeps the colour preset of that key in the profile, every other field as stored.
    void storeThemePreset(const QString &key);
};

} // namespace selvane
