/*
 * Builds the small widgets that back-office sections share: glyph icons, a confirmation dialog, a
 * headline, a glyph button and a card frame. The functions keep no state of their own; each makes
 * a new object, gives it the object name or dynamic property by which it can be found or styled,
 * and hands it back. Widgets belong to the parent passed in, by the usual Qt ownership.
 */
#include "widgets/backoffice_kit.h"

#include "ui/icons.h"
#include "ui/theme_service.h"
#include "widgets/elided_label.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane::kit {

QPixmap glyphPixmap(char16_t codepoint, const QColor &color, int size)
{
    return icons::glyphPixmap(codepoint, color, size);
}

QIcon glyphIcon(char16_t codepoint, const QColor &color, int size)
{
    return QIcon(glyphPixmap(codepoint, color, size));
}

QDialog *confirmDialog(QWidget *parent, const QString &title, const QString &text, const QString &objectName,
                       const QString &cancelText, const QString &confirmText)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setTextFormat(Qt::PlainText); // the question quotes a stored name
    body->setWordWrap(true);
    column->addWidget(body);
    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one. With both switched off, a stray Enter neither confirms nor cancels the question.
    cancel->setAutoDefault(false);
    auto *yes = new QPushButton(confirmText, dialog);
    yes->setObjectName(QStringLiteral("confirmDeleteButton"));
    yes->setAutoDefault(false);
    yes->setProperty("kind", QStringLiteral("danger"));
    buttons->addWidget(cancel);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    // Cancel ends in the same reject() that QDialog runs for Escape, so a caller has one negative
    // result to handle.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QLabel *headline(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new ElidedLabel(parent);
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("headline"));
    label->setFullText(text);
    return label;
}

QPushButton *glyphButton(const QString &text, const QString &objectName, const QString &kind, char16_t glyph,
                         QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setProperty("kind", kind);
    const ThemeData &theme = currentTheme();
    // Any kind other than exactly "primary" takes the primary colour for its glyph. The colour is
    // painted into the pixmap here, from the theme current at this moment.
    button->setIcon(glyphIcon(glyph, kind == QLatin1String("primary") ? theme.onPrimary : theme.primary, 20));
    return button;
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    // The property marks the frame for a style sheet selector. The frame is returned empty; layout
    // and contents are for the caller to add.
    frame->setProperty("card", true);
    return frame;
}

} // namespace selvane::kit
