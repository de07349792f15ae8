#pragma once

// Works the checkout dialog as a cashier does: the customer's name, payments by method and amount, and
// "Complete Transaction".

#include "support/widget_driver.h"
#include "widgets/checkout_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

namespace selvane::test {

// Adds one payment to the open dialog: "method:amount", or a bare amount in the method already chosen.
inline void addCheckoutPayment(CheckoutDialog *dialog, const QString &payment)
{
    QVERIFY(dialog);
    if (payment.contains(u':')) {
        auto *method = dialog->findChild<QComboBox *>(QStringLiteral("methodCombo"));
        const int index = method->findText(payment.section(u':', 0, 0));
        QVERIFY2(index >= 0, qPrintable(payment));
        method->setCurrentIndex(index);
        emit method->activated(index);
    }
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("amountEdit")), payment.section(u':', -1));
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("addPaymentButton")), Qt::LeftButton);
}

// Presses "Complete Transaction", which must be enabled.
inline void pressComplete(CheckoutDialog *dialog)
{
    QVERIFY(dialog);
    auto *complete = dialog->findChild<QPushButton *>(QStringLiteral("completeButton"));
    QVERIFY(complete->isEnabled());
    QTest::mouseClick(complete, Qt::LeftButton);
}

// Fills the checkout dialog once it is open: the customer's name when its field is empty (a held order
// brings its own), each payment as addCheckoutPayment() reads it, then completes unless `press` is false.
inline void completeCheckout(const QString &customer, const QStringList &payments, bool press = true)
{
    auto *dialog = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
    QVERIFY(dialog);
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("customerNameEdit"));
    if (name->text().isEmpty())
        QTest::keyClicks(name, customer);
    for (const QString &p : payments) {
        addCheckoutPayment(dialog, p);
        if (QTest::currentTestFailed())
            return;
    }
    if (press)
        pressComplete(dialog);
}

} // namespace selvane::test
