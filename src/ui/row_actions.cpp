/*
 * Makes the edit and delete tool buttons of a list row through one shared helper, to which each
 * passes its own glyph and theme colour.
 */
#include "ui/row_actions.h"

#include "ui/icons.h"
#include "ui/theme_service.h"

#include <QToolButton>

namespace selvane::row_actions {

namespace {
QToolButton *button(const QString &objectName, const QString &toolTip, char16_t glyph, const QColor &color,
                    QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setToolTip(toolTip);
    // The colour is drawn into the pixmap here, so it is that of the preset in force when the
    // button is made.
    b->setIcon(QIcon(icons::glyphPixmap(glyph, color, 20)));
    b->setAutoRaise(true);
    return b;
}
} // namespace

QToolButton *editButton(const QString &objectName, const QString &toolTip, QWidget *parent)
{
    return button(objectName, toolTip, glyph::edit, currentTheme().primary, parent);
}

QToolButton *deleteButton(const QString &objectName, const QString &toolTip, QWidget *parent)
{
    return button(objectName, toolTip, glyph::remove, currentTheme().error, parent);
}

} // namespace selvane::row_actions
