#pragma once

#include "models/local_account.h"
#include "ui/form_dialog.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace selvane {

// Adds an account (no account given) or edits one. "Simpan" validates, saves and closes on success; on
// failure the dialog stays open with its fields and a red message.
class UserDialog : public FormDialog
{
    Q_OBJECT

public:
    explicit UserDialog(const std::optional<LocalAccount> &user, QWidget *parent = nullptr);

private:
    void keyPressEvent(QKeyEvent *event) override;
    void fill();
    bool validate();
    void save() override;

    std::optional<LocalAccount> m_user;
    QLineEdit *m_username;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QComboBox *m_role;
    QLabel *m_usernameError;
    QLabel *m_nameError;
    QLabel *m_passwordError;
};

} // namespace selvane
