/*
 * Builds a reusable card for one stored order and fills it on demand. The constructor creates the
 * widgets once and passes button clicks on as signals, without saying which order they concern;
 * the owner has to know that. setEntry() then overwrites the texts, badge, upload mark and
 * held-only buttons for each order shown. The colour and upload state last drawn are kept as
 * dynamic properties on the labels, so unchanged ones are not styled again.
 */
#include "screens/history/order_card.h"

#include "models/order_status.h"
#include "services/stored_order_cart.h"
#include "services/database/sales_records.h"
#include "ui/icons.h"
#include "ui/theme_service.h"
#include "utils/formatters.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace selvane {

OrderCard::OrderCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("orderCard"));
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("orderTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // The stretch gives the title the spare width, while the badge and the mark keep their own
    // size.
    top->addWidget(m_title, 1);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("statusBadge"));
    top->addWidget(m_badge);
    m_synced = new QLabel(this);
    m_synced->setObjectName(QStringLiteral("uploadMark"));
    top->addWidget(m_synced);
    column->addLayout(top);

    m_lines = new QLabel(this);
    m_lines->setObjectName(QStringLiteral("orderLines"));
    // Product names are shown as typed, even when they contain something that looks like markup.
    m_lines->setTextFormat(Qt::PlainText);
    column->addWidget(m_lines);

    auto *bottom = new QHBoxLayout;
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("orderTotal"));
    bottom->addWidget(m_total, 1);
    // Both buttons for held orders sit in one widget, so that setEntry() shows or hides them with
    // a single call.
    m_heldActions = new QWidget(this);
    auto *held = new QHBoxLayout(m_heldActions);
    held->setContentsMargins(0, 0, 0, 0);
    m_void = new QPushButton(QStringLiteral("Void"), m_heldActions);
    m_void->setObjectName(QStringLiteral("voidButton"));
    m_void->setProperty("kind", QStringLiteral("dangerText"));
    m_pay = new QPushButton(QStringLiteral("Process Payment"), m_heldActions);
    m_pay->setObjectName(QStringLiteral("payButton"));
    held->addWidget(m_void);
    held->addWidget(m_pay);
    bottom->addWidget(m_heldActions);
    m_print = new QToolButton(this);
    m_print->setObjectName(QStringLiteral("printReceiptButton"));
    ThemeService::follow(m_print, [print = m_print](const ThemeData &t) {
        print->setIcon(icons::icon(IconKind::Print, t.onSurface));
    });
    m_print->setToolTip(QStringLiteral("Print"));
    bottom->addWidget(m_print);
    column->addLayout(bottom);

    connect(m_print, &QToolButton::clicked, this, &OrderCard::printRequested);
    connect(m_void, &QPushButton::clicked, this, &OrderCard::voidRequested);
    connect(m_pay, &QPushButton::clicked, this, &OrderCard::payRequested);
}

// Reads the theme at the time of the call. An id that matches none of the three, such as the empty
// text setEntry() passes for a null id, gets the neutral colour.
QColor OrderCard::statusColor(const QString &statusId)
{
    const ThemeData &theme = currentTheme();
    if (statusId == order_status::text(order_status::kHeld))
        return theme.warning;
    if (statusId == order_status::text(order_status::kFinished))
        return theme.success;
    if (statusId == order_status::text(order_status::kVoid))
        return theme.error;
    return theme.neutral;
}

// Must reset whatever an earlier order left on the card, so each part is either set again or
// compared with what was last drawn.
void OrderCard::setEntry(const OrderEntry &entry)
{
    const Row &t = entry.transaction;
    m_title->setFullText(QStringLiteral("Order #") + StoredOrderCart::orderCode(t) + QStringLiteral(" - ") +
                         StoredOrderCart::customerName(t));

    const QVariant statusName = t.value(QStringLiteral("status_name"));
    const QVariant statusIdValue = t.value(QStringLiteral("transaction_status_ID"));
    const QString statusId = statusIdValue.isNull() ? QString() : statusIdValue.toString();
    m_badge->setText(statusName.isNull() || !statusName.isValid() ? QStringLiteral("Unknown")
                                                                  : statusName.toString());
    // A card shows one order after another as the list is filtered: restyling only what changed keeps
    // a keystroke's redraw cheap.
    const QString color = statusColor(statusId).name();
    // A new card has no such property and reads as empty text, which differs from a colour name
    // like "#ff0000", so the first order is styled in any case.
    if (m_badge->property("badgeColor").toString() != color) {
        m_badge->setProperty("badgeColor", color);
        m_badge->setStyleSheet(QStringLiteral("color: ") + currentTheme().onPrimary.name() +
                               QStringLiteral("; border-radius: 4px; padding: 2px 6px; background: ") +
                               color + u';');
    }

    // A missing or null value converts to 0 and counts as not uploaded.
    const bool synced = t.value(QStringLiteral("is_synced")).toLongLong() == 1;
    const QVariant shown = m_synced->property("synced");
    // The property is invalid until the first order; without that test, a first order not yet
    // uploaded would equal the default false and get no mark.
    if (!shown.isValid() || shown.toBool() != synced) {
        m_synced->setPixmap(icons::pixmap(synced ? IconKind::CloudDone : IconKind::SyncProblem,
                                          synced ? currentTheme().success : currentTheme().warning, 20));
        m_synced->setProperty("synced", synced);
        m_synced->setToolTip(synced ? QStringLiteral("Uploaded") : QStringLiteral("Not uploaded"));
    }

    QStringList lines;
    for (const Row &item : entry.items) {
        // A null quantity counts as one: "Tea" without a quantity reads "• Tea x1", and with 3 it
        // reads "• Tea x3".
        const QVariant q = item.value(QStringLiteral("quantity"));
        lines << QStringLiteral("• ") + item.value(QStringLiteral("product_name")).toString() +
                     QStringLiteral(" x") + (q.isNull() ? QStringLiteral("1") : q.toString());
    }
    m_lines->setText(lines.join(u'\n'));
    // Hidden when there are no lines, so that the empty label takes no room in the layout.
    m_lines->setVisible(!lines.isEmpty());
    m_total->setText(QStringLiteral("Total: Rp ") +
                     Formatters::formatPrice(t.value(QStringLiteral("transaction_GRAND_TOTAL")).toDouble()));
    m_heldActions->setVisible(statusId == order_status::text(order_status::kHeld));
}

} // namespace selvane
