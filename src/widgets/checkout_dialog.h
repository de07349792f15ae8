#pragma once

#include "models/payment_type.h"
#include "services/cart_service.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace selvane {

// Completes an order: customer name, note, order discount and payments until nothing is left to pay. It
// saves nothing; the caller reads result() once it has closed. Choosing an order discount writes the
// cart's order discount at once, and it stays there when the dialog is cancelled.
class CheckoutDialog : public QDialog
{
    Q_OBJECT

public:
    struct Result {
        QString name;            // trimmed, never empty
        QList<Payment> payments; // in the order added
        QString note;            // trimmed, possibly empty
    };

    // The cart must outlive the dialog. Discounts are matched with the cart's order discount by identity.
    CheckoutDialog(CartService &cart, QList<DiscountRef> discounts, QList<PaymentType> paymentTypes,
                   const std::optional<QString> &initialCustomerName = std::nullopt,
                   const std::optional<QString> &initialNote = std::nullopt, QWidget *parent = nullptr);

    // Set when "Complete Transaction" closed the dialog; none after "Cancel" or dismissing it.
    const std::optional<Result> &result() const { return m_state.result; }

    // The cart total minus every payment (negative when overpaid).
    double remaining() const;
    // The change handed back in cash.
    double change() const;

    // An amount above 0 from the amount text, read as the till writes amounts ("10.000" is ten thousand,
    // "10.000,5" ten thousand and a half), or none.
    static std::optional<double> parseAmount(const QString &text);

    // Adds the typed amount by the chosen method; one by any method but "Cash" is cut to what remains due.
    void addPayment();
    void removePayment(int entryId);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct PaymentEntry {
        int id; // entries are told apart by id, even when method and amount are equal
        QString method;
        double amount;
    };
    struct State {
        QString selectedMethod;
        QList<PaymentEntry> payments;
        int nextId = 1;
        bool isProcessing = false;
        std::optional<Result> result;
    };

    void addOrderFields(QVBoxLayout *column, QWidget *content,
                        const std::optional<QString> &initialCustomerName,
                        const std::optional<QString> &initialNote);
    void addSummary(QVBoxLayout *column, QWidget *content);
    QWidget *buildPaymentsBox(QWidget *content);
    QWidget *buildEntryRow(QWidget *content);
    QHBoxLayout *buildButtons();

    QList<Payment> typedPayments() const;
    void chooseDiscount(int index);
    void complete();
    void refresh();
    void rebuildPaymentRows();
    // After a payment is added or removed: the amount field while something is left to pay, else
    // "Complete Transaction", or the customer name while that is what keeps it disabled.
    void focusNextStep();

    CartService &m_cart;
    QList<DiscountRef> m_discounts;
    QStringList m_methods;
    State m_state;

    QLineEdit *m_name;
    QLineEdit *m_note;
    QComboBox *m_discount;
    QLabel *m_totalOrder;
    QLabel *m_discountValue;
    QLabel *m_remaining;
    QWidget *m_returnRow;
    QLabel *m_return;
    QWidget *m_paymentsBox;
    QVBoxLayout *m_paymentRows;
    QWidget *m_entryRow;
    QComboBox *m_method;
    QLineEdit *m_amount;
    QToolButton *m_add;
    QPushButton *m_cancel;
    QPushButton *m_complete;
};

} // namespace selvane
