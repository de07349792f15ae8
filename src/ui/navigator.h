#pragma once

#include <QCoroTask>
#include <QList>
#include <QStackedWidget>
#include <QVariant>

#include <memory>
#include <optional>

namespace selvane {

// The stack of pages of the application: push a page and await its result, pop the top page with a
// result, or replace every page with one. Pages taken off the stack are deleted later, so that the page
// that asked for its own removal can finish the handler it is in.
class Navigator : public QStackedWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Shows `page` above the current one (the navigator takes ownership). The task ends when the page is
    // popped, with the value it was popped with (an invalid QVariant for "nothing"), or with no value at
    // all when replaceAll removed it or the navigator itself went; the pusher then usually is gone as well.
    QCoro::Task<std::optional<QVariant>> push(QWidget *page);

    // Takes the top page off (never the last one) and hands `result` to whoever pushed it.
    bool pop(const QVariant &result = {});

    // Removes every page and shows `page` alone; nothing remains to go back to.
    void replaceAll(QWidget *page);

    QWidget *top() const;
    QList<QWidget *> pages() const;
    int depth() const { return count(); }

Q_SIGNALS:
    void pagesChanged();
    void replacedAll();

private:
    struct Waiter;
    class PageWait;

    void removePage(QWidget *page);

    QList<std::shared_ptr<Waiter>> m_waiters; // one per pushed page still on the stack
};

} // namespace selvane
