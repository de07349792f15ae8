#include "ui/navigator.h"

#include <QPointer>

#include <coroutine>

namespace selvane {

// The pending answer for one pushed page. The answer reaches the pusher through a queued call, after the
// handler that popped the page has returned; the context of that call belongs to the wait, not to the
// navigator, so that it arrives even when the navigator goes in between.
struct Navigator::Waiter {
    QPointer<QWidget> page;
    QObject context;
    std::coroutine_handle<> waiting;
    bool answered = false;
    std::optional<QVariant> result;

    void answer(std::optional<QVariant> value, Qt::ConnectionType how)
    {
        if (answered)
            return;
        answered = true;
        result = std::move(value);
        if (!waiting)
            return;
        if (how == Qt::DirectConnection)
            waiting.resume();
        else
            QMetaObject::invokeMethod(
                &context, [h = waiting] { h.resume(); }, Qt::QueuedConnection);
    }
};

class Navigator::PageWait
{
public:
    explicit PageWait(std::shared_ptr<Waiter> waiter) : m_waiter(std::move(waiter)) {}
    bool await_ready() const noexcept { return m_waiter->answered; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_waiter->waiting = waiting; }
    std::optional<QVariant> await_resume() const { return m_waiter->result; }

private:
    std::shared_ptr<Waiter> m_waiter;
};

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent) { setObjectName(QStringLiteral("navigator")); }

Navigator::~Navigator()
{
    // No later turn of the event loop is sure to come: the pushers hear at once that their pages are gone.
    for (const std::shared_ptr<Waiter> &w : std::exchange(m_waiters, {}))
        w->answer(std::nullopt, Qt::DirectConnection);
}

QCoro::Task<std::optional<QVariant>> Navigator::push(QWidget *page)
{
    auto waiter = std::make_shared<Waiter>();
    waiter->page = page;
    m_waiters.append(waiter);
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT pagesChanged();
    co_return co_await PageWait(waiter);
}

bool Navigator::pop(const QVariant &result)
{
    if (count() < 2)
        return false;
    QWidget *page = widget(count() - 1);
    removePage(page);
    setCurrentIndex(count() - 1);
    Q_EMIT pagesChanged();
    for (qsizetype i = 0; i < m_waiters.size(); ++i) {
        if (m_waiters.at(i)->page == page) {
            m_waiters.takeAt(i)->answer(result, Qt::QueuedConnection);
            break;
        }
    }
    return true;
}

void Navigator::replaceAll(QWidget *page)
{
    const QList<QWidget *> old = pages();
    for (QWidget *p : old)
        removePage(p);
    addWidget(page);
    setCurrentWidget(page);
    // The pages that were waiting for one of the removed pages are removed too: tell them, so that their
    // coroutines end, but only once nothing of the old stack is on screen any more.
    for (const std::shared_ptr<Waiter> &w : std::exchange(m_waiters, {}))
        w->answer(std::nullopt, Qt::QueuedConnection);
    Q_EMIT pagesChanged();
    Q_EMIT replacedAll();
}

void Navigator::removePage(QWidget *page)
{
    removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}

QWidget *Navigator::top() const { return count() ? widget(count() - 1) : nullptr; }

QList<QWidget *> Navigator::pages() const
{
    QList<QWidget *> list;
    for (int i = 0; i < count(); ++i)
        list.append(widget(i));
    return list;
}

} // namespace selvane
