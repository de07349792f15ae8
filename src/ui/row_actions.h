#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace selvane::row_actions {

// The flat icon buttons at the end of a list row: a pencil in the theme's primary colour that edits the
// row, a bin in its error colour that deletes it. The tooltip says what the button does; tests and
// accessibility tools find it by its objectName.
QToolButton *editButton(const QString &objectName, const QString &toolTip, QWidget *parent);
QToolButton *deleteButton(const QString &objectName, const QString &toolTip, QWidget *parent);

} // namespace selvane::row_actions
