#pragma once

// One back-office section in a window of its own on a fresh temporary store. Accounts are seeded with one
// hash made once per run: the password hash is slow by design.

#include "services/database_service.h"
#include "support/test_db.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "utils/password_hash.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace selvane::test {

inline QString seededPassword() { return QStringLiteral("seeded-pw"); }

inline const QString &seededHash()
{
    static const QString hash = PasswordHash::hash(seededPassword());
    return hash;
}

// Inserts an account whose password is seededPassword(); returns its id.
inline qint64 seedUser(const QString &username, const QString &name, const QString &role)
{
    test::Db db;
    db.exec(QStringLiteral("INSERT INTO local_users (username, password, name, role, date_created) "
                           "VALUES (?, ?, ?, ?, '2026-01-01T08:00:00.000')"),
            {username, seededHash(), name, role});
    return db.scalar(QStringLiteral("SELECT id FROM local_users WHERE username = ?"), {username})
        .toLongLong();
}

template <typename Content> class Section
{
public:
    // `beforeContent` runs on the fresh store and settings before the section is built.
    explicit Section(const std::function<void()> &beforeContent = {})
    {
        if (beforeContent)
            beforeContent();
        Notice::setDuration(std::chrono::milliseconds(60000));
        window.resize(1100, 760);
        auto *layout = new QVBoxLayout(&window);
        content = new Content(&window);
        layout->addWidget(content);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    template <typename T = QWidget> T *find(const QString &name) const { return window.findChild<T *>(name); }
    QString notice() const
    {
        Notice *bar = Notice::find(content);
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    Notice::Kind noticeKind() const { return Notice::find(content)->kind(); }

    TestEnv env; // first, so that it outlives the window
    QWidget window;
    Content *content = nullptr;
    bool exposed = false;
};

// The modal dialog on top, once it is open.
template <typename T = QDialog> T *openDialog()
{
    T *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = qobject_cast<T *>(QApplication::activeModalWidget())); },
                         5000))
        return nullptr;
    return dialog;
}

inline void click(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Whether a label draws its text as written instead of reading it as markup: tags take room only when they
// are drawn. Probed on one line, whatever the label's wrapping.
inline bool drawnAsWritten(QLabel *label)
{
    if (!label)
        return false;
    const bool wraps = label->wordWrap();
    label->setWordWrap(false);
    const int drawn = label->sizeHint().width();
    label->setWordWrap(wraps);
    return drawn >= label->fontMetrics().horizontalAdvance(label->text());
}

inline void type(QWidget *parent, const QString &name, const QString &text)
{
    auto *edit = parent->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace selvane::test
