/*
 * Translates the name on every call, so nothing is cached here.
 */
#include "app/app_info.h"

#include <QCoreApplication>

namespace selvane {
QString applicationDisplayName() { return QCoreApplication::translate("Application", "Selvane POS"); }
} // namespace selvane
