#pragma once

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace selvane {

// Asks for an amount of cash in rupiah (the opening cash of a shift, the cash counted at its close). The
// amount is typed as every amount is ("." between the thousands, "," before decimals); the confirm button
// waits for one.
class CashEntryDialog : public QDialog
{
    Q_OBJECT
public:
    CashEntryDialog(const QString &objectName, const QString &title, const QString &message,
                    const QString &confirmText, QWidget *parent = nullptr);
    // The amount confirmed; none when the dialog was cancelled.
    std::optional<double> amount() const { return m_amount; }
    // "150.000" and "150000" are 150000, "150.000,5" a half more; any other text, or a sign, is no amount.
    static std::optional<double> parse(const QString &text);

private:
    QLineEdit *m_edit;
    QPushButton *m_confirm;
    std::optional<double> m_amount;
};

// True when a shift is open, after offering to open one (asking the opening cash) when none is: a till
// never sells without one. False when the cashier cancels or the shift cannot be opened (said in a dialog).
QCoro::Task<bool> ensureOpenShift(QWidget *parent);

} // namespace selvane
