#include "app/app_info.h"

namespace selvane {
QString applicationDisplayName() { return QStringLiteral("Selvane POS"); }
} // namespace selvane
