/*
 * Hands out the installed spooler, which it does not own, or the system's.
 */
#include "printing/spooler_api.h"

namespace selvane::spooler {

namespace {
SpoolerApi *g_api = nullptr;
} // namespace

SpoolerApi &SpoolerApi::instance() { return g_api ? *g_api : system(); }

void SpoolerApi::setInstance(SpoolerApi *api) { g_api = api; }

} // namespace selvane::spooler
