#pragma once

#include "ui/icons.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace selvane::kit {

// The glyphs of the icon font, under the name the back-office sections have always used.
namespace glyph = ::selvane::glyph;

QIcon glyphIcon(char16_t codepoint, const QColor &color, int size = 24);
QPixmap glyphPixmap(char16_t codepoint, const QColor &color, int size);

// A deletion question with "Batal" (rejects) and a red "Hapus" (accepts), or the words given; dismissing it
// rejects. It carries its title in its window frame and as its heading. The caller awaits it with
// showDialog and deletes it afterwards.
QDialog *confirmDialog(QWidget *parent, const QString &title, const QString &text,
                       const QString &objectName = QStringLiteral("confirmDialog"),
                       const QString &cancelText = QStringLiteral("Batal"),
                       const QString &confirmText = QStringLiteral("Hapus"));

// The big title at the top of a section, cut with an ellipsis when the section is narrower than it.
QLabel *headline(const QString &text, const QString &objectName, QWidget *parent);

// A push button of a kind ("primary" or "outlined") with a glyph before its text, drawn on the primary
// colour for a primary button and in it for any other.
QPushButton *glyphButton(const QString &text, const QString &objectName, const QString &kind, char16_t glyph,
                         QWidget *parent);

// A rounded card with a bold heading, for the sections' forms and tables.
QFrame *card(QWidget *parent);

} // namespace selvane::kit
