#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <optional>

namespace selvane {

// Carries the result of one pushed page to the coroutine that pushed it. Owned by the navigator, it
// outlives the signal it sends, so that the awaiting coroutine always resumes.
class NavigatorWaiter : public QObject
{
    Q_OBJECT
public:
    NavigatorWaiter(QWidget *page, QObject *parent) : QObject(parent), page(page) {}
    QPointer<QWidget> page;
Q_SIGNALS:
    void finished(std::optional<QVariant> result);
};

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
    // all when replaceAll removed it; the awaiting page then usually is gone as well.
    QCoro::Task<std::optional<QVariant>> push(QWidget *page);

    // Takes the top page off (never the last one) and hands `result` to whoever pushed it.
    bool pop(const QVariant &result = {});

    // Removes every page and shows `page` alone; nothing remains to go back to.
    void replaceAll(QWidget *page);

    QWidget *top() const;
    QList<QWidget *> pages() const;
    int depth() const { return count(); }

    // The navigator that shows `widget` (a page or anything inside one, dialogs included).
    static Navigator *of(QWidget *widget);

Q_SIGNALS:
    void pagesChanged();
    void replacedAll();

private:
    using Waiter = NavigatorWaiter;
    void removePage(QWidget *page);

    QList<QPointer<Waiter>> m_waiters;
};

} // namespace selvane
