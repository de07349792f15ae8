#include "ui/show_dialog.h"

#include <QPointer>

#include <coroutine>
#include <memory>

namespace selvane {

namespace {
// The wait for one dialog. It resumes the waiting coroutine exactly once, always through the event loop:
// after finished(), so that the dialog's own handler has returned before the waiter may delete it; and
// after destroyed(), because a widget announces its end while it is still being destroyed (and its parent
// too, when the parent's teardown took it): QPointers to either read null only once that is over.
class DialogWait
{
public:
    explicit DialogWait(QDialog *dialog) : m_state(std::make_shared<State>()) { m_state->dialog = dialog; }

    bool await_ready() const noexcept { return !m_state->dialog; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        State *state = m_state.get();
        state->waiting = waiting;
        // The context is our own object, not the dialog, so a queued resumption survives the dialog.
        state->finished = QObject::connect(state->dialog, &QDialog::finished, &state->context,
                                           [state](int code) { state->resumeLater(code); });
        state->destroyed = QObject::connect(state->dialog, &QObject::destroyed, &state->context,
                                            [state] { state->resumeLater(QDialog::Rejected); });
        state->dialog->open();
    }

    int await_resume() const noexcept { return m_state->result; }

private:
    // Shared, so that copies of the awaiter made on the way into the coroutine frame all wait on one state.
    struct State {
        ~State() { disconnect(); }

        void resumeLater(int value)
        {
            if (claimed)
                return;
            claimed = true;
            result = value;
            disconnect();
            QMetaObject::invokeMethod(
                &context, [waiting = waiting] { waiting.resume(); }, Qt::QueuedConnection);
        }

        void disconnect()
        {
            QObject::disconnect(finished);
            QObject::disconnect(destroyed);
        }

        QPointer<QDialog> dialog;
        QObject context;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
        std::coroutine_handle<> waiting;
        bool claimed = false;
        int result = QDialog::Rejected;
    };

    std::shared_ptr<State> m_state;
};
} // namespace

QCoro::Task<int> showDialog(QDialog *dialog)
{
    const int result = co_await DialogWait(dialog);
    co_return result;
}

} // namespace selvane
