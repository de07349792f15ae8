/*
 * Adds a trailing action to a line edit and renders either of its two states; the hidden flag
 * stays with the caller, who must call show() once after addToggle(), because the action starts
 * with an empty icon.
 */
#include "ui/secret_field.h"

#include "ui/icons.h"
#include "ui/theme_service.h"

#include <QAction>
#include <QLineEdit>

namespace selvane::secret_field {

QAction *addToggle(QLineEdit *edit, const QString &objectName)
{
    QAction *toggle = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    toggle->setObjectName(objectName);
    return toggle;
}

void show(QLineEdit *edit, QAction *toggle, bool hidden, const QString &showTip, const QString &hideTip)
{
    edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    toggle->setIcon(
        icons::icon(hidden ? IconKind::VisibilityOff : IconKind::Visibility, currentTheme().muted, 20));
    toggle->setToolTip(hidden ? showTip : hideTip);
}

} // namespace selvane::secret_field
