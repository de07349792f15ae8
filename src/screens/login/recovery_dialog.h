#pragma once

#include "ui/form_dialog.h"

#include <optional>

class QAction;
class QLineEdit;

namespace selvane {

// Sets a new password offline with the store's Master Recovery PIN. Each opening is a new dialog with
// empty fields; a PIN or user name that does not match keeps the dialog open with what was typed.
class RecoveryDialog : public FormDialog
{
    Q_OBJECT

public:
    struct Outcome {
        bool reset = false;  // the PIN and the user name matched and the password was replaced
        QString username;    // trimmed
        QString newPassword; // as typed
    };

    explicit RecoveryDialog(QWidget *parent = nullptr);

    // Set when the dialog closed after a successful recovery; none after "Batal" or dismissing it.
    std::optional<Outcome> outcome() const { return m_state.outcome; }

private:
    struct State {
        bool passwordHidden = true;
        bool pinHidden = true;
        std::optional<Outcome> outcome;
    };

    void save() override;
    void refresh();

    State m_state;
    QLineEdit *m_username;
    QLineEdit *m_pin;
    QLineEdit *m_newPassword;
    QAction *m_passwordToggle;
    QAction *m_pinToggle;
};

} // namespace selvane
