#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace selvane {

// The notice after a test print on either printer: sent, or the reason it failed.
void showTestPrintNotice(QWidget *from, const std::optional<QString> &failure = std::nullopt);

} // namespace selvane
