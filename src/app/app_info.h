#pragma once

#include <QString>

namespace selvane {
// The application's display name.
QString applicationDisplayName();
} // namespace selvane
