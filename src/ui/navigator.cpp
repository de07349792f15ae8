#include "ui/navigator.h"

#include <QCoroSignal>

namespace selvane {

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator() = default;

QCoro::Task<std::optional<QVariant>> Navigator::push(QWidget *page)
{
    auto *waiter = new Waiter(page, this);
    m_waiters.append(waiter);
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT pagesChanged();
    // The answer arrives through a queued call on the waiter, so the waiter goes only after it.
    const std::optional<QVariant> result = co_await qCoro(waiter, &Waiter::finished);
    waiter->deleteLater();
    co_return result;
}

bool Navigator::pop(const QVariant &result)
{
    if (count() < 2)
        return false;
    QWidget *page = widget(count() - 1);
    removePage(page);
    setCurrentIndex(count() - 1);
    Q_EMIT pagesChanged();
    // Take the waiter out before answering it: removing from the list while walking it would leave the
    // loop's reference on the next waiter (or on a destroyed slot).
    Waiter *waiter = nullptr;
    for (qsizetype i = 0; i < m_waiters.size(); ++i) {
        if (m_waiters.at(i) && m_waiters.at(i)->page == page) {
            waiter = m_waiters.takeAt(i);
            break;
        }
    }
    if (waiter)
        Q_EMIT waiter->finished(result);
    return true;
}

void Navigator::replaceAll(QWidget *page)
{
    QList<QWidget *> old = pages();
    for (QWidget *p : old)
        removePage(p);
    addWidget(page);
    setCurrentWidget(page);
    // The pages that were waiting for one of the removed pages are removed too: tell them, so that
    // their coroutines end, but only once nothing of the old stack is on screen any more.
    const QList<QPointer<Waiter>> waiters = std::exchange(m_waiters, {});
    for (const QPointer<Waiter> &w : waiters) {
        if (!w)
            continue;
        Q_EMIT w->finished(std::nullopt);
    }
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

Navigator *Navigator::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
    return nullptr;
}

} // namespace selvane
