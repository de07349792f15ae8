#include "ui/show_dialog.h"

#include <QPointer>

#include <coroutine>
#include <memory>

namespace selvane {

namespace {
// The wait for one dialog. It resumes the waiting coroutine exactly once: after finished(), through the
// event loop, so that the dialog's own handler has returned before the waiter may delete it; or when the
// dialog is destroyed unfinished, at once, because no later turn of the event loop is sure to come.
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
        state->finished =
            QObject::connect(state->dialog, &QDialog::finished, &state->context, [state](int code) {
                if (state->claim(code))
                    QMetaObject::invokeMethod(
                        &state->context, [waiting = state->waiting] { waiting.resume(); },
                        Qt::QueuedConnection);
            });
        state->destroyed = QObject::connect(state->dialog, &QObject::destroyed, &state->context, [state] {
            if (state->claim(QDialog::Rejected))
                state->waiting.resume();
        });
        state->dialog->open();
    }

    int await_resume() const noexcept { return m_state->result; }

private:
    // Shared, so that copies of the awaiter made on the way into the coroutine frame all wait on one state.
    struct State {
        ~State() { disconnect(); }

        bool claim(int value)
        {
            if (claimed)
                return false;
            claimed = true;
            result = value;
            disconnect();
            return true;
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
