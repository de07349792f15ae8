#pragma once

// One back-office section in a window of its own on the fixture base (a fresh temporary store).

#include "support/fixture_base.h"
#include "support/widget_driver.h"
#include "ui/notice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace selvane::test {

template <typename Content> class Section : public FixtureBase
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
    QString notice() const { return noticeText(content); }
    Notice::Kind noticeKind() const { return Notice::find(content)->kind(); }

    QWidget window;
    Content *content = nullptr;
    bool exposed = false;
};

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

} // namespace selvane::test
