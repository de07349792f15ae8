// The order history on real widgets: filtering, cards, reprint, void and settling a held order, and the
// platform receipt printer behind the order page, on a temporary store with the fake store server and
// recording printers.

#include "history_fixture.h"
#include "support/compare.h"
#include "support/checkout_driver.h"
#include "support/saved_orders.h"

#include "services/order_history_service.h"
#include "services/stored_order_cart.h"
#include "support/csv_reader.h"
#include "support/fake_network_printer.h"
#include "ui/theme_service.h"
#include "utils/dates.h"
#include "utils/formatters.h"
#include "widgets/checkout_dialog.h"
#include "widgets/printer_selection_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

using namespace selvane;
using namespace selvane::test;

namespace {

// A dialog as the till draws them: a window with a frame that carries its title, and the same title as
// the heading inside.
bool looksLikeADialog(QDialog *dialog)
{
    // A title has to be set, because a label with empty text would otherwise match an empty window
    // title in the loop below.
    const Qt::WindowFlags flags = dialog->windowFlags();
    if (!dialog->isWindow() || (flags & Qt::FramelessWindowHint) || dialog->windowTitle().isEmpty())
        return false;
    // Searches at any depth, as the heading may sit inside nested layouts or frames. It counts
    // only when it is visible and repeats the window title exactly.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->property("role").toString() == QLatin1String("dialogTitle") &&
            label->text() == dialog->windowTitle() && label->isVisible())
            return true;
    return false;
}

// Chooses the first printer of the open "Select Printer" dialog.
PrinterSelectionDialog *chooseFirstPrinter()
{
    // Gives null when the dialog does not appear, which callers turn into a failed check. The list
    // must hold at least one printer; HistoryWorld pairs one.
    auto *dialog = waitDialog<PrinterSelectionDialog>(QStringLiteral("printerSelectionDialog"));
    if (!dialog)
        return nullptr;
    QListWidget *list = dialog->list();
    // Item views take mouse events on their viewport, and visualItemRect() is given in the
    // viewport's coordinates, so the click goes there and not to the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    return dialog;
}

// The printed lines of the thermal printer, without their size and alignment.
QStringList printedLines(const FakeThermalPrinter &printer)
{
    // Drops the first and the last field of each entry and keeps all between them, so a text that
    // contains the separator itself stays whole: "x|a|b|y" gives "a|b".
    QStringList lines;
    for (const QString &entry : printer.entries(QStringLiteral("line ")))
        lines << entry.section(u'|', 1, -2);
    return lines;
}

// What a card shows, as one text: title, badge and its colour, upload mark, lines, total and held actions.
QString cardText(OrderCard *card)
{
    // The order and the separator of the parts have to match expectedCard in
    // showsWhatTheStoredHistoryGives(), which compares the two strings whole.
    auto *badge = card->findChild<QLabel *>(QStringLiteral("statusBadge"));
    QStringList parts{card->findChild<ElidedLabel *>(QStringLiteral("orderTitle"))->fullText(),
                      badge->text(),
                      badge->property("badgeColor").toString(),
                      card->findChild<QLabel *>(QStringLiteral("uploadMark"))->property("synced").toString(),
                      card->findChild<QLabel *>(QStringLiteral("orderLines"))->text(),
                      card->findChild<QLabel *>(QStringLiteral("orderTotal"))->text()};
    // Buttons are added in this fixed order and only when the card offers them, so a button too
    // many or too few changes the text.
    for (const char *name : {"voidButton", "payButton", "printReceiptButton"})
        if (HistoryWorld::cardButton(card, name))
            parts << QString::fromLatin1(name);
    return parts.join(QStringLiteral(" | "));
}

// Whole rupiah with a point between thousands, as a card shows a total ("48.600").
QString thousands(double amount)
{
    // Inserts from the right, so the positions further left stay valid: "1234567" becomes
    // "1234.567" at 4 and "1.234.567" at 1. Three digits or fewer get no point. Meant for amounts
    // of zero or more; a fraction is cut off.
    QString digits = QString::number(qint64(amount));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return digits;
}

// Turns the rows into plain maps, so that QCOMPARE checks names and values of every column at
// once.
QVariantList rowsOf(const QList<Row> &rows)
{
    QVariantList out;
    for (const Row &r : rows)
        out << r.toMap();
    return out;
}

} // namespace

// No state is kept between the tests: each builds a HistoryWorld, saves its orders, opens the
// screen and works its buttons. Where an action runs through dialogs, its end is read from
// actionFinished, from the notice or from the stored row, since it goes on after the click has
// returned.
class TestOrderHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Called after each test and each data row, even after a failure, because the current user
    // belongs to the process and not to the world.
    void cleanup() { AuthService::setCurrentUser(UserModel{}); }

    // The order page without a printer of its own prints on the platform's: "Bluetooth" stacks the printer
    // dialogs on the receipt and prints on the thermal printer, "Print" hands "receipt.pdf" to the print
    // service.
    void orderPagePrintsOnThePlatformPrinters()
    {
        HistoryWorld w;
        // Without discounts a product of one variant goes straight into the cart.
        w.pos.server.setMenuJson(testMenu());
        // The world's constructor has already stored the discount, so both places are emptied: the
        // store for now, and the server so that a later pull does not bring it back.
        w.pos.server.setDiscountsJson(QByteArrayLiteral("[]"));
        w.pos.db.saveDiscounts({});
        run(w.pos.db.syncMenuFromServer());
        ShiftService().open(0, QStringLiteral("Kasir Satu"));
        // This is the order page, kept in pos.screen. The history screen of the world is never
        // opened in this test.
        w.pos.screen = std::make_unique<OrderContent>();
        w.pos.screen->setUploadWait(std::chrono::milliseconds(3000));
        QSignalSpy loaded(w.pos.screen.get(), &OrderContent::menuLoaded);
        w.pos.screen->resize(1200, 800);
        w.pos.screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.pos.screen.get()));
        QVERIFY(loaded.wait(10000));
        w.pos.screen->addToCart(w.pos.product(QStringLiteral("Kopi TUBRUK")));
        // Polled, because adding a product may take a turn of the event loop.
        QTRY_COMPARE(w.pos.screen->state().cart->itemCount(), 1);
        QVERIFY(w.pos.button("checkoutButton")->isEnabled());
        QTest::mouseClick(w.pos.button("checkoutButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:10000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);

        press(receipt, "bluetoothButton");
        PrinterSelectionDialog *selection = chooseFirstPrinter();
        QVERIFY(selection);
        // The printer choice is a child of the receipt, which stays open beneath it. On a settled
        // order the receipt closes first, as settledReceiptOnBluetoothClosesFirst() shows.
        QCOMPARE(selection->parentWidget(), receipt);
        QTRY_VERIFY(w.thermal.log.contains(QStringLiteral("connect 00:11:22:33:44:55")));
        QTRY_VERIFY(printedLines(w.thermal).join(u'\n').contains(QStringLiteral("Kopi TUBRUK")));
        // Printing by Bluetooth leaves the receipt open, so "Print" can still be pressed on it
        // below.
        QVERIFY(receipt->isVisible());

        press(receipt, "printButton");
        QTRY_COMPARE(w.printService.jobs.size(), 1);
        QCOMPARE(w.printService.jobs.first().name, QStringLiteral("receipt.pdf"));
        QCOMPARE(w.printService.jobs.first().pages.pages().size(), 2);
        // Unlike the Bluetooth print, handing the pages to the print service ends the dialog.
        QTRY_VERIFY(!receipt->isVisible());
    }

    void searchAndStatusFilter()
    {
        HistoryWorld w;
        CartService cart = w.oneCoffee();
        const QList<Payment> cash{Payment{QStringLiteral("Cash"), 15000.0}};
        w.save(QStringLiteral("HI0001"), cart, QStringLiteral("4"), cash, QStringLiteral("Sari"));
        const qint64 guest =
            w.save(QStringLiteral("HOLD0002"), cart, QStringLiteral("2"), {}, QStringLiteral("x"));
        // save() is given a name, and the missing one is written afterwards with SQL. Such an
        // order is drawn and searched as "Guest", which the query "GUEST" below relies on.
        w.pos.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_CUSTOMER_NAME = NULL "
                                     "WHERE transaction_ID = ?"),
                      {guest});
        const qint64 odd =
            w.save(QStringLiteral("HI0003"), cart, QStringLiteral("4"), cash, QStringLiteral("Ömer"));
        // No status 9 comes from the store server, so this order stands for one whose status
        // cannot be named.
        w.pos.db.exec(
            QStringLiteral("UPDATE cafe_transaction SET transaction_status_ID = 9 WHERE transaction_ID = ?"),
            {odd});
        // Opened only after the rows have been rewritten, as the list is read when the screen is
        // shown.
        QVERIFY(w.open());
        QCOMPARE(w.shownCodes().size(), 3);

        struct Case {
            QString query;
            QStringList codes;
        };
        // The queries differ from the stored text in case, beyond ASCII too: "ömer" has to find
        // "Ömer" and "hold" the code "HOLD0002". The last one matches nothing and must bring up
        // the empty label.
        const QList<Case> cases{{QStringLiteral("sari"), {QStringLiteral("HI0001")}},
                                {QStringLiteral("GUEST"), {QStringLiteral("HOLD0002")}},
                                {QStringLiteral("ömer"), {QStringLiteral("HI0003")}},
                                {QStringLiteral("hold"), {QStringLiteral("HOLD0002")}},
                                {QStringLiteral("zzz"), {}}};
        // Created after open(), so the first read is not counted and any read from here on was
        // caused by the filters.
        QSignalSpy reads(w.screen.get(), &OrderHistoryContent::ordersLoaded);
        auto *search = w.screen->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        QCOMPARE(search->placeholderText(), QStringLiteral("Search by ID or name..."));
        for (const Case &c : cases) {
            // Each query starts from an empty field, otherwise the typed keys would be added to
            // the previous text. The comparison below holds for pure ASCII alone: "ö" is one byte
            // in Latin-1 and two in UTF-8, so "ömer" is set and not typed.
            search->clear();
            // Key events carry ASCII only: other text is typed as one edit.
            if (c.query.toLatin1() == c.query.toUtf8())
                QTest::keyClicks(search, c.query);
            else
                search->setText(c.query);
            // Compared without waiting, so the filter has to be applied within the edit itself.
            QCOMPARE(w.shownCodes(), c.codes);
            QCOMPARE(w.screen->findChild<QLabel *>(QStringLiteral("noOrdersLabel"))->isVisible(),
                     c.codes.isEmpty());
        }
        QCOMPARE(reads.size(), 0); // typing never reads the database
        // The last query matched nothing; left in place it would hide every card from the checks
        // that follow.
        search->clear();

        // The unknown status shows "Unknown" in grey and passes only "All".
        OrderCard *oddCard = w.card(QStringLiteral("HI0003"));
        QVERIFY(oddCard);
        auto *badge = oddCard->findChild<QLabel *>(QStringLiteral("statusBadge"));
        QCOMPARE(badge->text(), QStringLiteral("Unknown"));
        QCOMPARE(badge->property("badgeColor").toString(),
                 OrderCard::statusColor(QStringLiteral("9")).name());
        // An order of unknown status is not taken for a held one, so it offers no void.
        QVERIFY(!w.cardButton(oddCard, "voidButton"));

        auto *status = w.screen->findChild<QComboBox *>(QStringLiteral("statusFilter"));
        QCOMPARE(status->itemText(0), QStringLiteral("All"));
        const int held = status->findData(QStringLiteral("2"));
        // Index 0 is "All" and a missing entry gives -1, so a value above 0 proves that the held
        // status has an entry of its own.
        QVERIFY(held > 0);
        status->setCurrentIndex(held);
        // The count is exact and immediate: one read per choice, made before setCurrentIndex()
        // returns.
        QCOMPARE(reads.size(), 1); // choosing a status reads again
        QCOMPARE(w.shownCodes(), QStringList{QStringLiteral("HOLD0002")});
        OrderCard *heldCard = w.card(QStringLiteral("HOLD0002"));
        QCOMPARE(
            heldCard->findChild<QLabel *>(QStringLiteral("statusBadge"))->property("badgeColor").toString(),
            OrderCard::statusColor(QStringLiteral("2")).name());
        QVERIFY(w.cardButton(heldCard, "voidButton"));
        QVERIFY(w.cardButton(heldCard, "payButton"));
        QCOMPARE(heldCard->findChild<QLabel *>(QStringLiteral("uploadMark"))->property("synced").toBool(),
                 false);
        status->setCurrentIndex(status->findData(QStringLiteral("4")));
        // "HI0003" was saved with status 4 but rewritten to 9, so it must not come back under this
        // filter.
        QCOMPARE(w.shownCodes(), QStringList{QStringLiteral("HI0001")});
    }

    // On generated orders (every status, an unknown one and none; accented, non-Latin and missing
    // customers; runs of equal dates; a missing code; deleted orders) the list shows exactly the orders of
    // getOrderHistory that pass the filter, in its order, each card as that entry draws it; headers and
    // contents read apart equal the whole read, and contents are read only for the cards drawn.
    void showsWhatTheStoredHistoryGives()
    {
        // The lists below have 8 customers and 7 statuses, which share no factor, so the pairs
        // repeat only after 56 orders and the 70 seeded ones cover every pair.
        HistoryWorld w;
        const QStringList customers{QStringLiteral("Ömer"),         QStringLiteral("José Álvarez"),
                                    QStringLiteral("Алексей"),      QStringLiteral("王芳"),
                                    QStringLiteral("Nguyễn Văn A"), QString(),
                                    QStringLiteral("ÇAĞLA"),        QStringLiteral("Sari")};
        // Status 4 stands twice, which makes finished orders the most frequent. The last entry is
        // a typed null, bound as SQL NULL: an order with no status at all.
        const QList<QVariant> statuses{4, 2, 5, 4, 1, 9, QVariant(QMetaType::fromType<qint64>())};
        const QStringList products{QStringLiteral("Kopi A"), QStringLiteral("Kopi B"),
                                   QStringLiteral("Kopi Susu")};
        const int count = 70;
        // What each card must show besides its title, worked out from what is seeded: its lines, its total,
        // its status and whether it was uploaded.
        struct Seeded {
            QStringList lines;
            double total = 0;
            QVariant status;
            bool synced = false;
        };
        // Keyed by id and not by code, because one of the orders loses its code further down.
        QHash<qint64, Seeded> seeded;
        for (int i = 0; i < count; ++i) {
            CartService cart;
            Seeded expected;
            // One to three lines per order. The products in an order all differ, so no two lines
            // merge and each is expected as "x1".
            for (int l = 0; l <= i % 3; ++l) {
                const ProductRef p = w.product(products.at((i + l) % 3));
                const bool member = (i + l) % 4 == 0;
                const double price = p->variants.at(l % p->variants.size()).price;
                cart.addToCart(p, price, p->variants.at(l % p->variants.size()).code,
                               member ? w.discount(QStringLiteral("Member")) : nullptr);
                expected.lines << QStringLiteral("• ") + p->name + QStringLiteral(" x1");
                // Order 2 as an example: "Kopi Susu" at 18000, "Kopi A" at 15000 and "Kopi B" as a
                // member at 13500 make 46500. Nine tenths of each menu price is a whole number, so
                // no rounding enters the expected total.
                expected.total += member ? price * 9 / 10 : price;
            }
            // The order is first saved as finished and given this status by the update below, so
            // that unknown and missing statuses can be stored too.
            const QVariant status = statuses.at(i % statuses.size());
            const qint64 id =
                w.save(QStringLiteral("%1%2")
                           .arg(status == 2 ? QStringLiteral("HOLD") : QStringLiteral("HI"))
                           .arg(i, 4, 10, QLatin1Char('0')),
                       cart, QStringLiteral("4"), {Payment{QStringLiteral("Cash"), cart.total()}});
            // Three orders a minute, so that dates repeat; one order without a date and one without a code.
            const QVariant date =
                i == 17 ? QVariant(QMetaType::fromType<QString>())
                        : QVariant(QStringLiteral("2026-03-01T08:%1:00").arg(i / 3, 2, 10, QLatin1Char('0')));
            // Missing names are the null string in the list; the update turns them into SQL NULL
            // and not into an empty text.
            const QString customer = customers.at(i % customers.size());
            // The expression i % 23 == 5 marks orders 5, 28 and 51 as deleted, which leaves 67 to
            // be listed. Odd orders count as uploaded. Orders 17 and 40, the ones without a date
            // and without a code, are not among the deleted.
            w.pos.db.exec(
                QStringLiteral("UPDATE cafe_transaction SET transaction_DATE = ?, transaction_status_ID = ?, "
                               "transaction_CUSTOMER_NAME = ?, transaction_NOT_DELETED = ?, is_synced = ? "
                               "WHERE transaction_ID = ?"),
                {date, status,
                 customer.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(customer),
                 i % 23 == 5 ? 0 : 1, i % 2, id});
            expected.status = status;
            expected.synced = i % 2 == 1;
            seeded.insert(id, expected);
            if (i == 40)
                w.pos.db.exec(
                    QStringLiteral(
                        "UPDATE cafe_transaction SET transaction_CODE = NULL WHERE transaction_ID = ?"),
                    {id});
        }

        // Headers and contents read apart equal the whole read.
        const QList<OrderEntry> history = w.pos.db.getOrderHistory();
        // The list can draw from headers first and fetch the contents later, which is correct only
        // if both reads agree with the full one in rows and in order.
        const QList<OrderEntry> headers = w.pos.db.getOrderHeaders();
        QCOMPARE(headers.size(), history.size());
        QList<qint64> ids;
        for (qsizetype i = 0; i < history.size(); ++i) {
            const QVariantMap whole = history.at(i).transaction.toMap();
            const QVariantMap header = headers.at(i).transaction.toMap();
            // Goes over the header's columns, so a header may carry fewer columns than the whole
            // row but no differing value.
            for (auto it = header.cbegin(); it != header.cend(); ++it)
                QCOMPARE(it.value(), whole.value(it.key()));
            QVERIFY(headers.at(i).items.isEmpty());
            ids << whole.value(QStringLiteral("transaction_ID")).toLongLong();
        }
        // The newest headers, read by themselves, come in the same order (equal dates, a missing one).
        const QList<OrderEntry> newest = w.pos.db.getNewestOrderHeaders(history.size() + 5);
        // Five more than there are were asked for, and all are returned without padding or an
        // error.
        QCOMPARE(newest.size(), history.size());
        for (qsizetype i = 0; i < newest.size(); ++i)
            QCOMPARE(newest.at(i).transaction.toMap(), headers.at(i).transaction.toMap());
        // With more orders than the limit, exactly the limit comes back.
        QCOMPARE(w.pos.db.getNewestOrderHeaders(12).size(), 12);
        // The id 999999 belongs to no order: it must be left out and must not shift the entries,
        // which come in the order of the ids asked for.
        const QList<OrderEntry> contents = w.pos.db.getOrderContents(ids + QList<qint64>{999999});
        QCOMPARE(contents.size(), history.size());
        for (qsizetype i = 0; i < history.size(); ++i) {
            QCOMPARE(contents.at(i).transaction.toMap(), history.at(i).transaction.toMap());
            QCOMPARE(rowsOf(contents.at(i).items), rowsOf(history.at(i).items));
            QCOMPARE(rowsOf(contents.at(i).payments), rowsOf(history.at(i).payments));
        }

        QVERIFY(w.open());
        // With 67 orders in a window 700 pixels high, a screen that made all its cards at once
        // would fail here.
        QVERIFY(w.screen->shownCards().size() < history.size()); // cards are made as they come into view
        // Created after open(), so the batches counted at the end are those read while filtering
        // and scrolling.
        QSignalSpy contentReads(w.screen.get(), &OrderHistoryContent::contentsLoaded);
        auto *search = w.screen->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        auto *status = w.screen->findChild<QComboBox *>(QStringLiteral("statusFilter"));
        auto *bar = w.screen->findChild<QScrollArea *>(QStringLiteral("orderList"))->verticalScrollBar();
        struct Case {
            QString query;
            QString status;
        };
        // All queries are in lower case, because the expected side below lowers the stored text
        // and then looks for the query as it stands. The pairs cover text alone, a status alone,
        // both together and neither.
        const QList<Case> cases{{QString(), QStringLiteral("All")},
                                {QStringLiteral("ömer"), QStringLiteral("All")},
                                {QStringLiteral("алекс"), QStringLiteral("All")},
                                {QStringLiteral("王"), QStringLiteral("All")},
                                {QStringLiteral("çağ"), QStringLiteral("All")},
                                {QStringLiteral("guest"), QStringLiteral("All")},
                                {QStringLiteral("hold"), QStringLiteral("2")},
                                {QStringLiteral("hi00"), QStringLiteral("4")},
                                {QString(), QStringLiteral("5")},
                                {QString(), QStringLiteral("1")},
                                {QStringLiteral("a"), QStringLiteral("All")}};
        // What each card must show, read with plain SQL: the code (the id when there is none), the customer
        // ("Guest" when there is none) and the status, newest date first, the higher id first on equal
        // dates, orders without a date last.
        const QList<QVariantMap> stored = w.pos.db.select(QStringLiteral(
            "SELECT transaction_ID AS id, COALESCE(transaction_CODE, CAST(transaction_ID AS TEXT)) AS code, "
            "COALESCE(transaction_CUSTOMER_NAME, 'Guest') AS customer, transaction_status_ID AS status "
            "FROM cafe_transaction WHERE transaction_NOT_DELETED = 1 "
            "ORDER BY transaction_DATE IS NULL, transaction_DATE DESC, transaction_ID DESC"));
        // Plain SQL and getOrderHistory() have to agree on how many orders are not deleted before
        // they are compared card by card.
        QCOMPARE(stored.size(), history.size());
        // The status names the fake store server gives, and the theme's colour for each kind of status.
        const QHash<QString, QString> statusNames{{QStringLiteral("1"), QStringLiteral("Baru")},
                                                  {QStringLiteral("2"), QStringLiteral("Diproses")},
                                                  {QStringLiteral("4"), QStringLiteral("Selesai")},
                                                  {QStringLiteral("5"), QStringLiteral("Dibatalkan")}};
        const ThemeData &theme = currentTheme();
        // Statuses without an entry here, which are 1, 9 and none, are expected in the neutral
        // colour. Statuses 9 and none are also absent from the names and read "Unknown".
        const QHash<QString, QColor> statusColours{{QStringLiteral("2"), theme.warning},
                                                   {QStringLiteral("4"), theme.success},
                                                   {QStringLiteral("5"), theme.error}};
        // Builds the text from the SQL row and the seeded values, never from the functions under
        // test, so an error shared by the history read and the cards would still show.
        const auto expectedCard = [&](const QVariantMap &row) {
            const Seeded &order = seeded.value(row.value(QStringLiteral("id")).toLongLong());
            const QString status = order.status.isNull() ? QString() : order.status.toString();
            QStringList parts{QStringLiteral("Order #") + row.value(QStringLiteral("code")).toString() +
                                  QStringLiteral(" - ") + row.value(QStringLiteral("customer")).toString(),
                              statusNames.value(status, QStringLiteral("Unknown")),
                              statusColours.value(status, theme.neutral).name(),
                              order.synced ? QStringLiteral("true") : QStringLiteral("false"),
                              order.lines.join(u'\n'),
                              QStringLiteral("Total: Rp ") + thousands(order.total)};
            // Held orders are the only ones to offer voiding and payment; printing is offered on
            // all.
            if (status == QLatin1String("2"))
                parts << QStringLiteral("voidButton") << QStringLiteral("payButton");
            parts << QStringLiteral("printReceiptButton");
            return parts.join(QStringLiteral(" | "));
        };
        for (const Case &c : cases) {
            // The status goes first and the text second, so for a moment the old query runs with
            // the new status. That does no harm, as the cards are compared only after both are
            // set.
            status->setCurrentIndex(status->findData(c.status));
            search->setText(c.query);
            QList<QVariantMap> expected;
            for (const QVariantMap &row : stored) {
                const QString code = row.value(QStringLiteral("code")).toString().toLower();
                const QString customer = row.value(QStringLiteral("customer")).toString().toLower();
                const QVariant s = row.value(QStringLiteral("status"));
                // A match in either the code or the customer is enough. For the order without a
                // code the SQL has put its id there, so it is found by that.
                if (!c.query.isEmpty() && !code.contains(c.query) && !customer.contains(c.query))
                    continue;
                // An order without a status passes "All" and no other choice.
                if (c.status != QLatin1String("All") && (s.isNull() || s.toString() != c.status))
                    continue;
                expected << row;
            }
            // Scrolled to the end until every card is drawn.
            for (int guard = 0; guard < 50 && w.screen->shownCards().size() < expected.size(); ++guard) {
                // The maximum grows as cards are added, so it is read again on each pass. The
                // limit of 50 passes ends the loop when no more cards come, and the size check
                // below then fails instead of the test hanging.
                bar->setValue(bar->maximum());
                QCoreApplication::processEvents();
            }
            const QList<OrderCard *> shown = w.screen->shownCards();
            QCOMPARE(shown.size(), expected.size());
            // Compared by position, so the order of the cards is tested along with their contents.
            for (qsizetype i = 0; i < expected.size(); ++i)
                QCOMPARE(cardText(shown.at(i)), expectedCard(expected.at(i)));
        }
        // Contents were read in small batches.
        QVERIFY(contentReads.size() > 2);
        // The first argument of the signal is checked as the size of a batch: never empty and at
        // most 12.
        for (const QList<QVariant> &r : std::as_const(contentReads))
            QVERIFY(r.first().toLongLong() > 0 && r.first().toLongLong() <= 12);

        // The card buttons are controls the keyboard reaches: Space on "Process Payment" opens the checkout.
        status->setCurrentIndex(status->findData(QStringLiteral("2")));
        search->clear();
        QAbstractButton *pay = w.cardButton(w.screen->shownCards().first(), "payButton");
        // The policy is a set of flags; the mask asks whether Tab can reach the button, whatever
        // else it accepts.
        QVERIFY(pay && (pay->focusPolicy() & Qt::TabFocus));
        pay->setFocus();
        QTest::keyClick(pay, Qt::Key_Space);
        auto *checkout = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
        QVERIFY(checkout);
        // Ends the payment before the world goes, so that no open dialog outlives its screen.
        checkout->reject();
    }

    // A rebuilt order gives the lines and the total stored with it, whatever the discount table says now.
    void rebuiltCartKeepsStoredAmounts_data()
    {
        // Two kinds of discount times three states of the table give six rows, named for example
        // "order changed". With an empty change the table stays as it was, which is the case to
        // compare the others with.
        QTest::addColumn<bool>("orderDiscount");
        QTest::addColumn<QString>("tableChange"); // "", "withdrawn" or "changed"
        for (const bool order : {false, true})
            for (const char *change : {"", "withdrawn", "changed"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    order ? QStringLiteral("order") : QStringLiteral("item"), QLatin1String(change))))
                    << order << QString::fromLatin1(change);
    }
    void rebuiltCartKeepsStoredAmounts()
    {
        QFETCH(bool, orderDiscount);
        QFETCH(QString, tableChange);
        HistoryWorld w;
        const DiscountRef member = w.discount(QStringLiteral("Member"));
        CartService cart;
        // Three calls with the same product, variant and discount merge into one line of quantity
        // 3, which the rebuilt cart has to give back.
        for (int i = 0; i < 3; ++i)
            cart.addToCart(w.product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"),
                           orderDiscount ? nullptr : member);
        // Same price and same variant code as the line before: a rebuild that grouped by those two
        // would merge the products and yield one line.
        cart.addToCart(w.product(QStringLiteral("Kopi B")), 15000, QStringLiteral("reg"));
        if (orderDiscount)
            cart.orderDiscount = member;
        // Three at 15000 less 10 % each and one at 15000, or 60000 less 10 % on the order.
        const double stored = orderDiscount ? 54000.0 : 55500.0;
        const qint64 id = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        // The change comes after the save and before the rebuild. "withdrawn" empties the table;
        // "changed" keeps the id and raises the percentage to 50. Taken from the changed table,
        // the order would come to 30000 and the item case to 37500 instead of the stored amounts.
        if (tableChange == QLatin1String("withdrawn"))
            w.pos.db.saveDiscounts({});
        else if (tableChange == QLatin1String("changed"))
            w.pos.db.saveDiscounts({DiscountModel{QStringLiteral("1"), QStringLiteral("Member"), 50}});

        const std::optional<OrderEntry> entry = w.pos.db.getTransactionDetails(id);
        QVERIFY(entry);
        const CartService rebuilt = StoredOrderCart::rebuild(*entry);
        const QList<CartLine> lines = rebuilt.cartItems();
        QCOMPARE(lines.size(), 2);
        // second is the quantity of the line: the three units are one line again.
        QCOMPARE(lines.at(0).second, 3);
        QCOMPARE(lines.at(0).first.product()->name, QStringLiteral("Kopi A"));
        QCOMPARE(lines.at(1).first.product()->name, QStringLiteral("Kopi B"));
        // A small tolerance, as a percentage worked back from amounts need not be exact in binary.
        QVERIFY(qAbs(rebuilt.total() - stored) < 0.01);

        // Saving the rebuilt cart over the order stores the same total and the same pricelist ids.
        test::saveOrder(w.pos.db, QStringLiteral("HI0001"), rebuilt, QStringLiteral("Sari"), {}, std::nullopt,
                        QStringLiteral("4"), id);
        // The order was saved over under its own id, so a wrong amount in the rebuilt cart would
        // by now have replaced the stored one.
        QVERIFY(qAbs(w.row(id).value(QStringLiteral("transaction_GRAND_TOTAL")).toDouble() - stored) < 0.01);
        // The table holds one row per unit and not per line: quantity 3 gives 501 three times,
        // followed by 502 once.
        const auto ids = w.pos.db.select(
            QStringLiteral(
                "SELECT transaction_menu_order_pricelist_ID AS p FROM cafe_transaction_menu_order "
                "WHERE transaction_menu_order_transaction_ID = ? ORDER BY transaction_menu_order_ID"),
            {id});
        QStringList pricelists;
        for (const QVariantMap &r : ids)
            pricelists << r.value(QStringLiteral("p")).toString();
        QCOMPARE(pricelists, (QStringList{QStringLiteral("501"), QStringLiteral("501"), QStringLiteral("501"),
                                          QStringLiteral("502")}));
    }

    // A percentage worked out from the stored amounts, once its record is withdrawn, is the one chosen, not
    // the division's noise (8050 less 5 %, then 7 % off the order, worked back is not exactly 5 and 7).
    void workedOutPercentagesAreThoseChosen()
    {
        HistoryWorld w;
        // The two discounts below are never saved to the discount table, so the rebuild finds no
        // record under their ids and must work from the stored amounts. The price of 8050 is
        // chosen here and is not the menu's.
        CartService cart;
        auto item =
            std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("3"), QStringLiteral("Pagi"), 5});
        auto order =
            std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("4"), QStringLiteral("Promo"), 7});
        cart.addToCart(w.product(QStringLiteral("Kopi A")), 8050, QStringLiteral("reg"), item);
        cart.orderDiscount = order;
        const qint64 id = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        const std::optional<OrderEntry> entry = w.pos.db.getTransactionDetails(id);
        QVERIFY(entry);
        // Working back from whole rupiah, 403 of 8050 is about 5.006 % and 535 of 7647 about 6.996
        // %. The rebuild has to settle on 5 and 7.
        const CartService rebuilt = StoredOrderCart::rebuild(*entry);
        QVERIFY(rebuilt.orderDiscount);
        // As the receipt writes them (a fuzzy comparison would let the noise through).
        QCOMPARE(Formatters::formatPercent(rebuilt.orderDiscount->percentage), QStringLiteral("7.0"));
        QCOMPARE(Formatters::formatPercent(rebuilt.cartItems().at(0).first.discountPercentage()),
                 QStringLiteral("5.0"));
        // 5 % of 8050 is 402.5, 403 in whole rupiah: 7647; 7 % of that is 535.29, 535: 7112.
        QCOMPARE(rebuilt.total(), 7112.0);
    }

    // Settling offers today's discounts as they are now: the order's own rebuilt discount is none of them,
    // so no entry shows chosen while the amounts still include it.
    void settlingOffersTodaysDiscounts()
    {
        HistoryWorld w;
        CartService cart = w.oneCoffee();
        cart.orderDiscount = w.discount(QStringLiteral("Member"));
        w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        // The same id and name as the discount in the held order, now at 20 % where the order was
        // held at 10 %.
        w.pos.db.saveDiscounts({DiscountModel{QStringLiteral("1"), QStringLiteral("Member"), 20}});
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "payButton"), Qt::LeftButton);
        auto *checkout = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
        QVERIFY(checkout);
        auto *combo = checkout->findChild<QComboBox *>(QStringLiteral("appliedDiscountCombo"));
        // One entry besides today's "Member": the discount rebuilt from the order is not added to
        // the choices.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("Member (20.0%)"));
        QCOMPARE(combo->currentIndex(), -1);
        // 10 % of 15000 as stored. With today's 20 % it would read "3.000".
        QCOMPARE(checkout->findChild<QLabel *>(QStringLiteral("discountValue"))->text(),
                 QStringLiteral("1.500"));
        // Nothing is paid here; the dialog is closed so that the action ends before the world
        // does.
        checkout->reject();
    }

    // The held variant is found by its id first, the first variant included: a later variant whose code reads
    // like that id does not stand in for it on the receipt or when the order is settled.
    void rebuiltCartKeepsTheHeldVariant()
    {
        HistoryWorld w;
        // The trap is in the two variants: the first has the pricelist id 40 and the second has
        // "40" as its code. A search that tried codes before ids, or skipped the first variant,
        // would pick the dearer one.
        w.pos.server.setMenuJson(QByteArrayLiteral(R"({
"4":{"menu_ID":"4","menu_NAME":"Kopi Sanger",
 "0":{"category_ID":"1","category_NAME":"Kopi","menu_pricelist_ID":"40","menu_pricelist_PRICE":"20.000","variant_ID":"5","variant_NAME":"Sedang","variant_CODE":"KSA"},
 "1":{"menu_pricelist_ID":"41","menu_pricelist_PRICE":"25.000","variant_ID":"6","variant_NAME":"Besar","variant_CODE":"40"}}
})"));
        run(w.pos.db.syncMenuFromServer());
        CartService cart;
        // Held as the first variant, so the stored line refers to pricelist id 40.
        cart.addToCart(w.product(QStringLiteral("Kopi Sanger")), 20000, QStringLiteral("KSA"));
        const qint64 id = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));

        const std::optional<OrderEntry> entry = w.pos.db.getTransactionDetails(id);
        QVERIFY(entry);
        const CartService rebuilt = StoredOrderCart::rebuild(*entry);
        QCOMPARE(rebuilt.cartItems().size(), 1);
        // Mistaking the id for a code would give "40" here, the code of the other variant.
        QCOMPARE(rebuilt.cartItems().at(0).first.size().value_or(QString()), QStringLiteral("KSA"));
        test::saveOrder(w.pos.db, QStringLiteral("HI0001"), rebuilt, QStringLiteral("Sari"), {}, std::nullopt,
                        QStringLiteral("4"), id);
        // After the order is saved again, the line must still point to 40 and not to 41, the
        // second variant's id.
        QCOMPARE(w.pos.db
                     .scalar(QStringLiteral("SELECT transaction_menu_order_pricelist_ID FROM "
                                            "cafe_transaction_menu_order WHERE "
                                            "transaction_menu_order_transaction_ID = ?"),
                             {id})
                     .toString(),
                 QStringLiteral("40"));
    }

    // Two products of one price and code, held, settle into two lines under the "HI" code and the same id;
    // the receipt names the cashier who took the payment, as every sale's receipt does.
    void settleHeldOrder()
    {
        HistoryWorld w;
        // Two products that agree in price and variant code; only the product and its pricelist id
        // tell them apart, all the way from holding to settling.
        CartService cart = w.oneCoffee();
        cart.addToCart(w.product(QStringLiteral("Kopi B")), 15000, QStringLiteral("reg"));
        const qint64 id = w.save(QStringLiteral("HOLD0007"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        OrderCard *card = w.card(QStringLiteral("HOLD0007"));
        QVERIFY(card);
        QTest::mouseClick(w.cardButton(card, "payButton"), Qt::LeftButton);
        auto *checkout = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
        QVERIFY(checkout);
        // The checkout starts with the name stored on the held order, so the cashier need not type
        // it again.
        QCOMPARE(checkout->findChild<QLineEdit *>(QStringLiteral("customerNameEdit"))->text(),
                 QStringLiteral("Sari"));
        // Two coffees at 15000, paid with the exact amount.
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:30000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);
        const QString text =
            receipt->findChild<QPlainTextEdit *>(QStringLiteral("receiptText"))->toPlainText();
        QVERIFY_CONTAINS(text, QStringLiteral("HI0007"));
        // The line breaks on both sides make this a match of the whole line, so a longer name
        // would not pass.
        QVERIFY_CONTAINS(text, QStringLiteral("\nCashier      : Kasir Satu\n"));
        press(receipt, "doneButton");
        // Polled, because the notice comes after the receipt has closed and the payment has run to
        // its end.
        QTRY_COMPARE(w.noticeText(), QStringLiteral("Order completed successfully."));

        const QVariantMap row = w.row(id);
        // The digits stay and the prefix changes from "HOLD" to "HI".
        QCOMPARE(row.value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HI0007"));
        QCOMPARE(row.value(QStringLiteral("transaction_status_ID")).toInt(), 4);
        // One row in all: the held order is updated in place and no second order is written beside
        // it.
        QCOMPARE(w.pos.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 1);
        // Two distinct pricelist ids prove that the products were not merged into one while
        // settling.
        QCOMPARE(w.pos.scalar(QStringLiteral("SELECT COUNT(DISTINCT transaction_menu_order_pricelist_ID) "
                                             "FROM cafe_transaction_menu_order")),
                 2);
        // The settled sale is sent to the store server once; the request goes out in the
        // background, hence the polling.
        QTRY_COMPARE(w.pos.server.postRequests("save_transaction").size(), 1);
        // The card is looked up under the new code. The pointer taken before the payment is not
        // used again, since the list may have been drawn anew.
        OrderCard *paid = w.card(QStringLiteral("HI0007"));
        QVERIFY(paid);
        QVERIFY(!w.cardButton(paid, "voidButton"));
        QVERIFY(!w.cardButton(paid, "payButton"));
    }

    // Settling a held order paid in cash opens the counter printer's drawer once; printing its receipt
    // there, and again, does not open it again.
    void settleInCashOpensTheDrawerOnce()
    {
        HistoryWorld w;
        w.save(QStringLiteral("HOLD0005"), w.oneCoffee(), QStringLiteral("2"));
        // A local network printer that counts its connections and keeps the bytes it receives; the
        // till is pointed at its port.
        FakeNetworkPrinter fake;
        CounterPrinterModel counter;
        counter.kind = CounterPrinterModel::Kind::Network;
        counter.host = QStringLiteral("127.0.0.1");
        counter.port = fake.port();
        counter.drawer = CounterPrinterModel::Drawer::Pin2;
        // Saved before the screen opens, so the till has its counter printer and drawer by the
        // time of the payment.
        w.pos.db.saveCounterPrinter(counter);
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0005")), "payButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:20000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);
        // The drawer has a connection to itself, made before anything is printed. Waiting for it
        // here keeps it apart from the two prints below.
        QTRY_COMPARE(fake.connections, 1);
        // The receipt is held as a plain QDialog, which has no such signal at compile time, so the
        // spy connects by the signal's text.
        QSignalSpy printed(receipt, SIGNAL(printFinished()));
        // Each print has to be reported as finished before the next press; the limit of ten
        // seconds applies to each.
        for (int copy = 1; copy <= 2; ++copy) {
            press(receipt, "counterPrintButton");
            QTRY_COMPARE_WITH_TIMEOUT(printed.count(), copy, 10000);
        }
        // One connection for the drawer and one for each of the two prints.
        QCOMPARE(fake.connections, 3);
        // fromHex() skips the spaces, which separate the commands for the reader. The drawer's
        // bytes come first, then "1b40 1b7402", the opening that
        // reprintOnTheCounterPrinterNeverOpensTheDrawer() expects of a receipt printed by itself.
        QVERIFY(fake.printed.startsWith(QByteArray::fromHex("1b40 1b700032fa 1b40 1b7402")));
        // Counted over all three connections, so a second pulse sent with either print would show.
        QCOMPARE(fake.printed.count(QByteArray::fromHex("1b70")), 1);
        QCOMPARE(fake.printed.count("HI0005"), 4); // each copy names it: two prints of two copies
        press(receipt, "doneButton");
        QTRY_COMPARE(w.noticeText(), QStringLiteral("Order completed successfully."));
    }

    // A settle belongs to the shift in which it is paid, and a void to the one in which it is made: with
    // none open, either first asks for the opening cash (a cancel pays or voids nothing); the settle and
    // the void are recorded in the shift opened then.
    void settleAndVoidGoToTheShiftOpenNow()
    {
        HistoryWorld w;
        // Keeps open() from opening a shift of its own, which would hide the prompts this test is
        // about.
        w.pos.openShift = false;
        ShiftService().open(0, QStringLiteral("Ayu"));
        const qint64 held = w.save(QStringLiteral("HOLD0001"), w.oneCoffee(), QStringLiteral("2"));
        const qint64 doomed = w.save(QStringLiteral("HOLD0002"), w.oneCoffee(), QStringLiteral("2"));
        // save() writes straight to the store and past the till, so the holds are recorded by
        // hand, in the first shift.
        ShiftService().record(ShiftEvent::Hold, held);
        ShiftService().record(ShiftEvent::Hold, doomed);
        // Closing leaves no shift open, while both orders stay held over the change of shift.
        ShiftService().closeZ(0, QStringLiteral("Ayu"));
        QVERIFY(w.open());
        // One spy serves both cancelled attempts; each wait() below stands for the end of the
        // action started just before it.
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);

        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0002")), "voidButton"), Qt::LeftButton);
        QDialog *prompt = waitDialog(QStringLiteral("openShiftDialog"));
        QVERIFY(prompt);
        press(prompt, "cashCancelButton");
        QVERIFY(done.wait(5000));
        // A check that something does not happen needs some waiting: 200 ms in which the next
        // dialog must stay away.
        QVERIFY(!waitDialog(QStringLiteral("voidConfirmDialog"), 200));
        QCOMPARE(w.row(doomed).value(QStringLiteral("transaction_status_ID")).toInt(), 2);
        // The card is fetched again after the cancel, which must leave the order held and still
        // open to being voided.
        QVERIFY(w.cardButton(w.card(QStringLiteral("HOLD0002")), "voidButton"));

        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "payButton"), Qt::LeftButton);
        prompt = waitDialog(QStringLiteral("openShiftDialog"));
        QVERIFY(prompt);
        press(prompt, "cashCancelButton");
        QVERIFY(done.wait(5000));
        QVERIFY(!waitDialog(QStringLiteral("checkoutDialog"), 200));
        QCOMPARE(w.row(held).value(QStringLiteral("transaction_status_ID")).toInt(), 2);

        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "payButton"), Qt::LeftButton);
        prompt = waitDialog(QStringLiteral("openShiftDialog"));
        QVERIFY(prompt);
        // An opening cash other than the first shift's 0, so the two shifts can be told apart in
        // the recorded events.
        QTest::keyClicks(prompt->findChild<QLineEdit *>(QStringLiteral("cashAmountEdit")),
                         QStringLiteral("50000"));
        press(prompt, "cashConfirmButton");
        // This time the checkout follows the prompt in the same action, without a second press of
        // the button.
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:50000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);
        press(receipt, "doneButton");
        // The stored status is the sign that the settle is done, so the void that follows starts
        // from a finished action.
        QTRY_COMPARE(w.row(held).value(QStringLiteral("transaction_status_ID")).toInt(), 4);

        QTRY_VERIFY(w.card(QStringLiteral("HOLD0002")));
        // The shift opened for the payment is still open, so the confirmation comes at once with
        // no prompt before it.
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0002")), "voidButton"), Qt::LeftButton);
        QDialog *ask = waitDialog(QStringLiteral("voidConfirmDialog"));
        QVERIFY(ask);
        press(ask, "confirmVoidButton");
        QTRY_COMPARE(w.row(doomed).value(QStringLiteral("transaction_status_ID")).toInt(), 5);

        // Read in the order of recording. A closed shift has its Z number, an open one has none
        // and is written as "open".
        const auto events = w.pos.db.select(QStringLiteral(
            "SELECT s.z_number AS z, s.opening_cash AS cash, o.event AS e, o.transaction_id AS id "
            "FROM till_shift_order o JOIN till_shift s ON s.id = o.shift_id ORDER BY o.id"));
        QStringList seen;
        for (const QVariantMap &e : events)
            seen << (e.value(QStringLiteral("z")).isNull() ? QStringLiteral("open")
                                                           : e.value(QStringLiteral("z")).toString()) +
                        QLatin1Char(':') + e.value(QStringLiteral("cash")).toString() + QLatin1Char(':') +
                        e.value(QStringLiteral("e")).toString() + QLatin1Char(':') +
                        e.value(QStringLiteral("id")).toString();
        const QString h = QString::number(held), d = QString::number(doomed);
        // Both holds stay with shift 1 and its opening cash of 0; the settle and the void belong
        // to the shift opened with 50000, although the orders were held before it.
        QCOMPARE(seen, (QStringList{QStringLiteral("1:0:hold:") + h, QStringLiteral("1:0:hold:") + d,
                                    QStringLiteral("open:50000:settle:") + h,
                                    QStringLiteral("open:50000:void:") + d}));
        // The report of the open shift: the settle counts as its one sale and the void as its one
        // void. No held order is left, since both have been dealt with.
        const std::optional<ShiftReport> x = ShiftService().xReport();
        QVERIFY(x);
        QCOMPARE(x->salesCount, 1);
        QCOMPARE(x->voidCount, 1);
        QCOMPARE(x->heldOpenCount, 0);
        // The shift's first code is the one given on settling, not the code under which the order
        // was held.
        QCOMPARE(x->firstCode, w.row(held).value(QStringLiteral("transaction_CODE")).toString());
    }

    // A held order's line notes reach the settled receipt, in the customer's and the barista's copy, and
    // a later reprint; the line with a note and the same coffee without one stay two lines.
    void lineNotesReachSettledAndReprintedReceipts()
    {
        HistoryWorld w;
        CartService cart;
        const ProductRef kopi = w.product(QStringLiteral("Kopi A"));
        // The two entries with the same note merge into one line of quantity 2; the third, without
        // a note, has to remain a line of its own. The payment below is for all three: 45000.
        cart.addToCart(kopi, 15000, QStringLiteral("reg"), nullptr, QStringLiteral("kurang gula"));
        cart.addToCart(kopi, 15000, QStringLiteral("reg"), nullptr, QStringLiteral("kurang gula"));
        cart.addToCart(kopi, 15000, QStringLiteral("reg"));
        const qint64 id = w.save(QStringLiteral("HOLD0009"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0009")), "payButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:45000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);
        // A row of 48 equals signs separates the two copies in the receipt's text, so splitting
        // there gives the customer's copy first and the barista's second.
        const QStringList copies = receipt->findChild<QPlainTextEdit *>(QStringLiteral("receiptText"))
                                       ->toPlainText()
                                       .split(QString(48, u'='));
        QCOMPARE(copies.size(), 2);
        // Two at 15000 make 30.000. The note stands directly under its own line, and the same
        // coffee without a note follows with no note carried over.
        QVERIFY2(copies.at(0).contains(QStringLiteral("= 30.000\n    Note: kurang gula\nKopi A (reg)\n")),
                 qPrintable(copies.at(0)));
        // The barista's copy has quantities without prices: 12 characters of name, 19 spaces and
        // one digit fill a line of 32.
        const QString staffLines = QStringLiteral("Kopi A (reg)") + QString(19, u' ') +
                                   QStringLiteral("2\n    Note: kurang gula\nKopi A (reg)") +
                                   QString(19, u' ') + QStringLiteral("1\n");
        QVERIFY2(copies.at(1).contains(staffLines), qPrintable(copies.at(1)));
        press(receipt, "doneButton");
        QTRY_COMPARE(w.noticeText(), QStringLiteral("Order completed successfully."));
        QCOMPARE(w.row(id).value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HI0009"));

        // Created after the settle has ended, so the signal awaited below belongs to the reprint.
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HI0009")), "printReceiptButton"),
                          Qt::LeftButton);
        QDialog *choice = waitDialog(QStringLiteral("printChoiceDialog"));
        QVERIFY(choice);
        press(choice, "bluetoothButton");
        QVERIFY(chooseFirstPrinter());
        QVERIFY(done.wait(5000));
        const QStringList printed = printedLines(w.thermal);
        // One note in each of the two copies. The name comes four times, because each copy has
        // both lines.
        QCOMPARE(printed.filter(QStringLiteral("Note: kurang gula")).size(), 2);
        QCOMPARE(printed.filter(QStringLiteral("Kopi A (reg)")).size(), 4);
    }

    // "Bluetooth" on the settled order's receipt closes the receipt before the printer choice opens, and
    // prints the settled code, stepped past the sale that already carries "HI0003".
    void settledReceiptOnBluetoothClosesFirst()
    {
        HistoryWorld w;
        CartService cart = w.oneCoffee();
        // Takes the code that "HOLD0003" would turn into, so settling has to find another one.
        const qint64 sale = w.save(QStringLiteral("HI0003"), cart, QStringLiteral("4"));
        const qint64 held = w.save(QStringLiteral("HOLD0003"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0003")), "payButton"), Qt::LeftButton);
        QVERIFY(waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog")));
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:15000")});
        // A guarded pointer, which becomes null if the dialog is deleted on closing; the event
        // filter below reads it at just that time.
        QPointer<QDialog> receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);

        // Whether the receipt was still on screen when the printer choice appeared.
        struct ShowWatch : QObject {
            QPointer<QDialog> receipt;
            // The start value -1 means that the choice was never seen, 1 that the receipt was
            // still visible and 0 that it was gone. The check for 0 therefore also fails when the
            // filter caught nothing.
            int receiptShownAtChoice = -1;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Show && o->objectName() == QLatin1String("printerSelectionDialog"))
                    receiptShownAtChoice = receipt && receipt->isVisible() ? 1 : 0;
                // Watches and never holds an event back.
                return false;
            }
        } watch;
        watch.receipt = receipt;
        // Installed on the application, because the printer dialog does not exist yet and so
        // cannot be given a filter itself.
        qApp->installEventFilter(&watch);
        press(receipt, "bluetoothButton");
        QVERIFY(chooseFirstPrinter());
        qApp->removeEventFilter(&watch);
        QCOMPARE(watch.receiptShownAtChoice, 0);
        // One step past the code in use: 0003 becomes 0004, and the paper shows the code that is
        // stored, not the one first tried.
        QTRY_VERIFY(printedLines(w.thermal).join(u'\n').contains(QStringLiteral("HI0004")));
        QTRY_COMPARE(w.noticeText(), QStringLiteral("Order completed successfully."));
        QCOMPARE(w.row(held).value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HI0004"));
        // The earlier sale keeps its code; the settled order is the one that gives way.
        QCOMPARE(w.row(sale).value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HI0003"));
    }

    // On a till with a number, a settled code that another sale carries steps in tens: its last digit,
    // the till's, stays.
    void settledCodeOnANumberedTillKeepsItsDigit()
    {
        HistoryWorld w;
        // The variable holds for the whole process. The guard below removes it even when a failed
        // check leaves the function early, or later tests would run as till 5.
        qputenv("SELVANE_TILL_NUMBER", "5");
        const auto unset = qScopeGuard([] { qunsetenv("SELVANE_TILL_NUMBER"); });
        CartService cart = w.oneCoffee();
        w.save(QStringLiteral("HI0703123455"), cart, QStringLiteral("4"));
        // Ends in 5 like the sale above, so both codes come from the same till.
        const qint64 held = w.save(QStringLiteral("HOLD0703123455"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0703123455")), "payButton"),
                          Qt::LeftButton);
        QVERIFY(waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog")));
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:15000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);
        press(receipt, "doneButton");
        QTRY_COMPARE(w.noticeText(), QStringLiteral("Order completed successfully."));
        // From ...3455 the next code is ...3465. A step of one would give ...3456, whose last
        // digit would be another till's.
        QCOMPARE(w.row(held).value(QStringLiteral("transaction_CODE")).toString(),
                 QStringLiteral("HI0703123465"));
    }

    // "Export CSV" writes the orders that the search and the status filter show, newest first, to the file
    // chosen in the dialog; read back, every row is the stored order, awkward names included.
    void exportWritesTheShownOrders()
    {
        HistoryWorld w;
        // Each name tries a different part of the format: quotes, a comma, a line break within a
        // field, accents, characters outside the basic plane and a text that a spreadsheet would
        // run as a formula. "Joko" is there to be filtered out.
        const QStringList names{QStringLiteral("Budi \"Si Kopi\" Santoso"),
                                QStringLiteral("Rina, Dewi"),
                                QStringLiteral("Baris satu\r\nbaris dua"),
                                QStringLiteral("Zoë Café"),
                                QStringLiteral("Tamu ☕🎉"),
                                QStringLiteral("=HYPERLINK(\"a\")"),
                                QStringLiteral("Sari"),
                                QStringLiteral("Joko")};
        int n = 0;
        // Every name gets a finished and a held order, so the status filter has eight orders to
        // leave out of the file.
        for (const QString &name : names) {
            ++n;
            w.save(QStringLiteral("HI00%1").arg(n), w.oneCoffee(), QStringLiteral("4"), {}, name);
            w.save(QStringLiteral("HOLD00%1").arg(n), w.oneCoffee(), QStringLiteral("2"), {}, name);
        }
        QVERIFY(w.open());
        auto *status = w.screen->findChild<QComboBox *>(QStringLiteral("statusFilter"));
        QTRY_VERIFY(status->findData(QStringLiteral("4")) >= 0);
        status->setCurrentIndex(status->findData(QStringLiteral("4")));
        // The status is chosen first and the search narrows it down; both have to apply to the
        // export, not just to the cards.
        w.screen->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(QStringLiteral("a"));

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("export/orders.csv"));
        // The folder has to exist before the dialog is told to use a file inside it.
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QSignalSpy finished(w.screen.get(), &OrderHistoryContent::exportFinished);
        QTest::mouseClick(w.screen->findChild<QPushButton *>(QStringLiteral("exportCsvButton")),
                          Qt::LeftButton);
        auto *dialog = openDialog<QFileDialog>();
        QVERIFY(dialog);
        dialog->selectFile(target);
        // Invoked by name, since QFileDialog does not offer accept() publicly.
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(finished.wait(5000));

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<test::CsvFile> csv = test::readCsv(file.readAll());
        QVERIFY(csv);
        // The file has to begin with a byte order mark and use CRLF alone for its line ends.
        QVERIFY(csv->bom && csv->crlfOnly);
        QList<QStringList> expected;
        // The expected rows come straight from the tables and not from the history service, so the
        // export is checked against what is stored.
        for (const QVariantMap &r : w.pos.db.select(QStringLiteral(
                 "SELECT t.transaction_CODE AS code, t.transaction_DATE AS date, t.transaction_CUSTOMER_NAME "
                 "AS "
                 "name, s.name AS status, t.transaction_GRAND_TOTAL AS total FROM cafe_transaction t LEFT "
                 "JOIN order_statuses s ON CAST(s.id AS INTEGER) = t.transaction_status_ID WHERE "
                 "t.transaction_status_ID = 4 ORDER BY t.transaction_DATE DESC"))) {
            const QString name = r.value(QStringLiteral("name")).toString();
            const QString code = r.value(QStringLiteral("code")).toString();
            // Repeats the search rule on the SQL rows: an "a" in either the name or the code. The
            // codes here are "HI00" with a digit and have none, so the name decides.
            if (!name.toLower().contains(u'a') && !code.toLower().contains(u'a'))
                continue;
            // A name that starts with "=" is expected with an apostrophe before it, so that a
            // spreadsheet shows it as text and does not calculate it.
            expected << QStringList{code, r.value(QStringLiteral("date")).toString(),
                                    name.startsWith(u'=') ? QStringLiteral("'") + name : name,
                                    r.value(QStringLiteral("status")).toString(),
                                    QString::number(r.value(QStringLiteral("total")).toLongLong())};
        }
        QCOMPARE(expected.size(), 7); // every name but Joko's has an "a"
        QList<QStringList> written;
        // Skips the heading and picks the columns that the query above supplies; column 4 is not
        // compared here.
        for (const QStringList &row : csv->rows.mid(1))
            written << QStringList{row.value(0), row.value(1), row.value(2), row.value(3), row.value(5)};
        QCOMPARE(written, expected);
        QTRY_VERIFY(w.noticeText().contains(QStringLiteral("Exported 7 orders")));
    }

    // A failure after the save still shows the sale as paid, without "Void" or "Process Payment".
    void failureAfterTheSaveReloads()
    {
        HistoryWorld w;
        CartService cart = w.oneCoffee();
        const qint64 id = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "payButton"), Qt::LeftButton);
        QVERIFY(waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog")));
        // Dropped while the checkout is already open: the payment can still be saved, and what
        // fails is a later step that needs the store's profile.
        w.pos.db.exec(QStringLiteral("DROP TABLE store_profile"));
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:15000")});
        QVERIFY(done.wait(5000));
        // The message names the order by its new code, which tells the cashier that the money is
        // booked and must not be taken a second time.
        QVERIFY(w.noticeText().startsWith(QStringLiteral("Order HI0001 is paid")));
        QCOMPARE(Notice::find(w.screen.get())->kind(), Notice::Kind::Error);
        QCOMPARE(w.row(id).value(QStringLiteral("transaction_status_ID")).toInt(), 4);
        // Found under the settled code, so the list was read again although the action ended in an
        // error.
        OrderCard *paid = w.card(QStringLiteral("HI0001"));
        QVERIFY(paid);
        QVERIFY(!w.cardButton(paid, "voidButton"));
        QVERIFY(!w.cardButton(paid, "payButton"));
    }

    void voidAsksFirstAndRefusesAnOrderNoLongerHeld()
    {
        HistoryWorld w;
        CartService cart = w.oneCoffee();
        const qint64 first = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        const qint64 second = w.save(QStringLiteral("HOLD0002"), cart, QStringLiteral("2"));
        QVERIFY(w.open());

        // Cancel changes nothing.
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "voidButton"), Qt::LeftButton);
        auto *ask = waitDialog(QStringLiteral("voidConfirmDialog"));
        QVERIFY(ask);
        QCOMPARE(ask->windowTitle(), QStringLiteral("Void Order"));
        QVERIFY(looksLikeADialog(ask));
        QCOMPARE(
            ask->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
            QStringLiteral("Are you sure you want to void order HOLD0001? This action cannot be undone."));
        QCOMPARE(ask->findChild<QPushButton *>(QStringLiteral("confirmVoidButton"))->text(),
                 QStringLiteral("Void"));
        QCOMPARE(ask->findChild<QPushButton *>(QStringLiteral("confirmVoidButton"))->property("kind"),
                 QVariant(QStringLiteral("danger")));
        // One spy for all three attempts; a cancelled void ends with the same signal as one
        // carried out.
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        press(ask, "cancelButton");
        QVERIFY(done.wait(5000));
        // Still status 2, held, after the cancel.
        QCOMPARE(w.row(first).value(QStringLiteral("transaction_status_ID")).toInt(), 2);

        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "voidButton"), Qt::LeftButton);
        ask = waitDialog(QStringLiteral("voidConfirmDialog"));
        press(ask, "confirmVoidButton");
        QVERIFY(done.wait(5000));
        QCOMPARE(w.noticeText(), QStringLiteral("Order voided."));
        // Status 5 is the voided one. The order keeps its row and its "HOLD" code, under which its
        // card is found below.
        QCOMPARE(w.row(first).value(QStringLiteral("transaction_status_ID")).toInt(), 5);
        OrderCard *voided = w.card(QStringLiteral("HOLD0001"));
        QCOMPARE(
            voided->findChild<QLabel *>(QStringLiteral("statusBadge"))->property("badgeColor").toString(),
            OrderCard::statusColor(QStringLiteral("5")).name());
        QVERIFY(!w.cardButton(voided, "voidButton"));
        QVERIFY(!w.cardButton(voided, "payButton"));
        // A void is sent to the store server like a sale; polled, as the upload runs on after the
        // action has ended.
        QTRY_VERIFY(!w.pos.server.postRequests("save_transaction").isEmpty());

        // The second order is paid elsewhere while its card still offers "Void": refused.
        w.pos.db.exec(
            QStringLiteral("UPDATE cafe_transaction SET transaction_status_ID = 4 WHERE transaction_ID = ?"),
            {second});
        // The screen has not read the change made by the SQL above, so the card still has the
        // button. The refusal has to come from the stored status at the time of the void, not from
        // what the card shows.
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0002")), "voidButton"), Qt::LeftButton);
        ask = waitDialog(QStringLiteral("voidConfirmDialog"));
        press(ask, "confirmVoidButton");
        QVERIFY(done.wait(5000));
        QCOMPARE(w.noticeText(), QStringLiteral("Order HOLD0002 is no longer held."));
        // The payment made elsewhere stands: the void has not overwritten status 4.
        QCOMPARE(w.row(second).value(QStringLiteral("transaction_status_ID")).toInt(), 4);
        // The refusal also refreshes the list, so the button that no longer applies is gone.
        QVERIFY(!w.cardButton(w.card(QStringLiteral("HOLD0002")), "voidButton"));
    }

    // A void the store refuses is said, not swallowed: the order stays held and its card keeps "Void".
    void refusedVoidIsReported()
    {
        HistoryWorld w;
        CartService cart = w.oneCoffee();
        const qint64 id = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        // Added after the order is saved and the screen is open. It refuses updates of the orders
        // table, so reading goes on working and the void is what fails.
        w.pos.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON cafe_transaction "
                                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "voidButton"), Qt::LeftButton);
        auto *ask = waitDialog(QStringLiteral("voidConfirmDialog"));
        QVERIFY(ask);
        press(ask, "confirmVoidButton");
        QVERIFY(done.wait(5000));
        QVERIFY2(w.noticeText().startsWith(QStringLiteral("Order HOLD0001 could not be voided: ")),
                 qPrintable(w.noticeText()));
        // The database's own reason reaches the notice, behind the sentence that names the order.
        QVERIFY_CONTAINS(w.noticeText(), QStringLiteral("disk is full"));
        QCOMPARE(w.row(id).value(QStringLiteral("transaction_status_ID")).toInt(), 2);
        QVERIFY(w.cardButton(w.card(QStringLiteral("HOLD0001")), "voidButton"));
    }

    // A reprint carries the stored date and cashier and the TOTAL that was paid, after the order's discount
    // was withdrawn; "Bluetooth" closes its dialog first and prints on the thermal printer.
    void reprintShowsStoredDateCashierAndTotal()
    {
        HistoryWorld w;
        // A fixed date in the past, which the receipt can show only if it uses the stored time and
        // not the current one.
        const TimePoint then = dates::fromLocalDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        CartService cart = w.oneCoffee();
        cart.orderDiscount = w.discount(QStringLiteral("Member"));
        qint64 id = 0;
        {
            // The clock is replaced for the save alone and restored at the end of the block, so
            // the reprint itself runs on the real time.
            FixedClock clock(then);
            ClockGuard guard(clock);
            id = w.save(QStringLiteral("HI0001"), cart, QStringLiteral("4"),
                        {Payment{QStringLiteral("Cash"), 13500.0}});
        }
        // Without its record the discount can be known only from the amounts in the order: 15000
        // less 10 % is the 13500 that was paid.
        w.pos.db.saveDiscounts({});
        Q_UNUSED(id);
        StoreProfileModel wide = w.pos.db.getStoreProfile();
        // Paper of 80 mm changes the layout, which the system print below shows as 42 characters
        // per line.
        wide.paperSize = 80;
        w.pos.db.updateStoreProfile(wide);
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HI0001")), "printReceiptButton"),
                          Qt::LeftButton);
        QDialog *choice = waitDialog(QStringLiteral("printChoiceDialog"));
        QVERIFY(choice);
        QCOMPARE(choice->windowTitle(), QStringLiteral("PRINT RECEIPT"));
        QVERIFY(looksLikeADialog(choice));
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        press(choice, "bluetoothButton");
        // The choice has to be gone before a printer is picked, so that the two dialogs do not lie
        // on top of each other.
        QTRY_VERIFY(!choice->isVisible());
        QVERIFY(chooseFirstPrinter());
        QVERIFY(done.wait(5000));
        const QString printed = printedLines(w.thermal).join(u'\n');
        QVERIFY2(printed.contains(QStringLiteral("01-03-2026 08:30")), qPrintable(printed));
        QVERIFY_CONTAINS(printed, QStringLiteral("Kasir Satu"));
        QStringList totals;
        // Collects each total line of the printout, so all copies are tested and not just the
        // first.
        for (const QString &line : printedLines(w.thermal))
            if (line.trimmed().startsWith(QStringLiteral("TOTAL:")))
                totals << line.trimmed();
        // Without this check, a printout that had no total line at all would pass the loop below
        // unnoticed.
        QVERIFY(!totals.isEmpty());
        for (const QString &total : totals)
            QVERIFY2(total.endsWith(QStringLiteral("13.500")), qPrintable(total));

        // "System Print" hands the receipt's pages, laid out for the store's 80 mm paper, to the print
        // service and closes the dialog.
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HI0001")), "printReceiptButton"),
                          Qt::LeftButton);
        // The earlier dialog is closed and cannot be used again, so the pointer is set to the one
        // the second press opens.
        choice = waitDialog(QStringLiteral("printChoiceDialog"));
        press(choice, "systemPrintButton");
        QVERIFY(done.wait(5000));
        QCOMPARE(w.printService.jobs.size(), 1);
        QCOMPARE(w.printService.jobs.first().name, QStringLiteral("receipt.pdf"));
        QCOMPARE(w.printService.jobs.first().pages.format().charactersPerLine, 42);
        // A rule across the full width proves that the text itself was laid out for 42 characters,
        // not just labelled so.
        QVERIFY_CONTAINS(w.printService.jobs.first().pages.pages().first(), QString(42, u'-'));
        QVERIFY(w.noticeText().isEmpty() || !w.noticeText().startsWith(QStringLiteral("Printing failed")));
    }

    // With a counter printer set up, the reprint offers it beside "Bluetooth" and "System Print": the
    // stored receipt in two copies, cut after each, and never a drawer pulse, though the sale was paid in
    // cash and the printer has a drawer.
    void reprintOnTheCounterPrinterNeverOpensTheDrawer()
    {
        HistoryWorld w;
        // Paid in cash with 20000, which on a sale just made would be a reason to open the drawer;
        // on a reprint it must not be.
        w.save(QStringLiteral("HI0002"), w.oneCoffee(), QStringLiteral("4"),
               {Payment{QStringLiteral("Cash"), 20000.0}});
        FakeNetworkPrinter fake;
        CounterPrinterModel counter;
        counter.kind = CounterPrinterModel::Kind::Network;
        counter.host = QStringLiteral("127.0.0.1");
        counter.port = fake.port();
        // A drawer is configured on purpose, so that the missing pulse is due to the reprint and
        // not to the settings.
        counter.drawer = CounterPrinterModel::Drawer::Pin2;
        w.pos.db.saveCounterPrinter(counter);
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HI0002")), "printReceiptButton"),
                          Qt::LeftButton);
        QDialog *choice = waitDialog(QStringLiteral("printChoiceDialog"));
        QVERIFY(choice);
        auto *button = choice->findChild<QPushButton *>(QStringLiteral("counterPrintButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Print (Network)"));
        press(choice, "counterPrintButton");
        // Waits until the till has closed the connection, so the bytes checked below are the
        // complete print.
        QTRY_VERIFY_WITH_TIMEOUT(fake.closedByTill, 10000);
        QVERIFY2(fake.printed.contains("HI0002"), fake.printed.constData());
        QVERIFY_CONTAINS(fake.printed, "Kopi A");
        // Starts with the receipt straight away, where settleInCashOpensTheDrawerOnce() finds the
        // drawer's bytes before it.
        QVERIFY(fake.printed.startsWith(QByteArray::fromHex("1b40 1b7402")));
        QVERIFY_EXCLUDES(fake.printed, QByteArray::fromHex("1b70"));
        // Two cuts, one after each copy.
        QCOMPARE(fake.printed.count(QByteArray::fromHex("1d5601")), 2);
        // The receipt printer beside it stays unused: choosing the counter printer sends nothing
        // to the thermal one.
        QCOMPARE(w.thermal.entries(QStringLiteral("line ")), QStringList());
        QVERIFY(!w.noticeText().startsWith(QStringLiteral("Printing failed")));
    }
};

// Supplies main() with an application object for the widgets. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOrderHistory)
#include "test_order_history.moc"
