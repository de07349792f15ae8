#pragma once

// Finding and working the widgets a person uses: dialogs once they are open, buttons, line edits and the
// notice bar.

#include "ui/notice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace selvane::test {

// The modal dialog on top, once it is open.
template <typename T = QDialog> T *openDialog(int ms = 5000)
{
    T *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = qobject_cast<T *>(QApplication::activeModalWidget())); }, ms))
        return nullptr;
    return dialog;
}

// The shown top-level window with this objectName, once it is open.
template <typename T = QDialog> T *waitDialog(const QString &name, int ms = 5000)
{
    T *dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible() && (dialog = qobject_cast<T *>(w)))
                    return true;
            return false;
        },
        ms);
    return dialog;
}

inline void click(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Clicks the button of this objectName inside `in`.
inline void press(QWidget *in, const char *name)
{
    auto *b = in->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The same, for a button that must be enabled at that moment.
inline void pressEnabled(QWidget *in, const char *name)
{
    auto *b = in->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the text of the line edit of this objectName inside `parent` by typing.
inline void type(QWidget *parent, const QString &name, const QString &text)
{
    auto *edit = parent->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The text of the notice bar that serves `in`, when it shows one.
inline QString noticeText(QWidget *in)
{
    Notice *n = Notice::find(in);
    return n && n->isVisible() ? n->text() : QString();
}

} // namespace selvane::test
