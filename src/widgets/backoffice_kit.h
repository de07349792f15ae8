#pragma once

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace selvane::kit {

// Material Icons code points that the back-office sections draw beside the shared IconKind set.
namespace glyph {
constexpr char16_t add = 0xe145;
constexpr char16_t edit = 0xe3c9;
constexpr char16_t remove = 0xe872; // delete
constexpr char16_t category = 0xe574;
constexpr char16_t personAdd = 0xe7fe;
constexpr char16_t fastfood = 0xe57a;
constexpr char16_t inbox = 0xe156;
constexpr char16_t close = 0xe5cd;
constexpr char16_t check = 0xe5ca;
constexpr char16_t previous = 0xe5cb;
constexpr char16_t next = 0xe5cc;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t print = 0xe8ad;
constexpr char16_t hourglass = 0xe88b; // hourglass_empty: busy
} // namespace glyph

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

// A rounded card with a bold heading, for the sections' forms and tables.
QFrame *card(QWidget *parent);
QLabel *fieldLabel(const QString &text, QWidget *parent);
// A small red text under a form field, hidden while empty.
QLabel *fieldError(const QString &objectName, QWidget *parent);
void setFieldError(QLabel *label, const QString &text);

} // namespace selvane::kit
