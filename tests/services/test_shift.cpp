/*
 * Runs till shifts through opening, recording of order events and closing, then compares the X and
 * Z reports, the CSV exports, the backups and the printed text with the stored order rows. Most
 * tests start from one scripted day of two shifts, whose constructor closes the first shift and
 * leaves the second open at 18:00. Expected figures are mostly read back with plain SQL, so the
 * reports are not checked against their own arithmetic. An order is first stored in the database
 * and then recorded as a shift event; one test leaves out the second step to exercise the
 * recovery. The clock is set by hand, because the time decides which day and which shift an order
 * falls in.
 */
#include "support/sales_fixture.h"
#include "support/compare.h"

#include "services/database/backups.h"
#include "services/shift_service.h"
#include "support/csv_reader.h"
#include "utils/dates.h"
#include "utils/error.h"

#include <QSqlQuery>
#include <QTest>

using namespace selvane;

namespace {
// Joins ids with commas for an SQL IN (...) list. An empty list gives an empty string, and SQLite
// accepts IN () as matching nothing, which the "another day" export case relies on.
QString ids(const QList<qint64> &list)
{
    QStringList parts;
    for (qint64 id : list)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
} // namespace

// Each slot builds its own shop, so the tests share no state through this class and can run in any
// order.
class TestShift : public QObject
{
    Q_OBJECT

    // Two shifts of one day (4 May 2025): the first sells once and holds an order that the second settles;
    // the second sells with discounts and split payments, voids one held order and leaves another open.
    struct Day : test::SalesShop {
        // Declared in the derived struct, so it is built after the shop base with its clock and
        // database.
        ShiftService shifts;
        // Ids are kept in the order the events were recorded. checkFigures takes the first and
        // last entry of a sales list as the report's first and last order code, so new sales must
        // be appended in sequence.
        QList<qint64> firstSales, secondSales, voided, stillHeld;
        // Held in the first shift and settled in the second, so it counts as an open hold in z1
        // and as the first sale of the shift after it.
        qint64 heldAcross = 0;
        // The first shift's report as returned at its close, kept to show that later events do not
        // alter it.
        ShiftReport z1;

        // Stores an order without telling the shift about it; the caller has to record the event
        // itself. Status "4" is used for paid sales and "2" for held orders. Payments are written
        // as "Method:amount", parted by "|", and an empty string means none. Passing an id in
        // "over" stores the cart over that held order, which is how a hold is settled.
        qint64 save(const QString &code, const CartService &cart, const QString &pay, const char *status,
                    std::optional<qint64> over = std::nullopt)
        {
            return test::saveOrder(db, code, cart, QStringLiteral("Guest"), test::payments(pay), std::nullopt,
                                   QLatin1String(status), over);
        }

        // Plays the whole day in time order. Amounts in the tests below, such as 43440 cash or
        // 111.060 net, follow from these carts and payments, so a change here has to be carried
        // through to them.
        Day()
        {
            // Set before the shift opens, so that the opening and the morning's orders are stamped
            // 4 May 07:00 and not with the real time.
            clock.set(test::localTime(2025, 5, 4, 7, 0));
            shifts.open(150000, QStringLiteral("Ayu"));

            CartService one;
            one.addToCart(latte, 18000, QStringLiteral("LAT-REG"));
            // 20000 is handed over for an 18000 latte, so 2000 goes back and the drawer gains
            // 18000.
            firstSales << save(QStringLiteral("HI-1"), one, QStringLiteral("Cash:20000"), "4");
            shifts.record(ShiftEvent::Sale, firstSales.last());

            CartService held;
            // The member discount sits on the line, not on the order: each 22000 croissant comes
            // down to 19800, giving 39600 for the two.
            held.addToCart(croissant, 22000, QStringLiteral("CRS"), member);
            held.addToCart(croissant, 22000, QStringLiteral("CRS"), member);
            heldAcross = save(QStringLiteral("HOLD-2"), held, QString(), "2");
            shifts.record(ShiftEvent::Hold, heldAcross);

            clock.set(test::localTime(2025, 5, 4, 12, 0));
            // The count equals the opening 150000 plus 18000 of cash sales, so this close has no
            // cash difference.
            z1 = shifts.closeZ(168000, QStringLiteral("Budi"));

            clock.set(test::localTime(2025, 5, 4, 12, 30));
            shifts.open(200000, QStringLiteral("Budi"));

            // Settled here: paid in this shift, so it is this shift's sale.
            held.setDiscount(staff);
            // The order discount applies after the line discounts: 44000 becomes 39600 with the
            // member lines, then 37620 with the staff discount. The card payment is exact, so
            // there is no change.
            secondSales << save(QStringLiteral("HI-2"), held, QStringLiteral("EDC:37620"), "4", heldAcross);
            shifts.record(ShiftEvent::Settle, heldAcross);

            // Split payment with change taken off the cash.
            CartService split;
            split.addToCart(latte, 22000, QStringLiteral("LAT-LRG"), member);
            split.addToCart(latte, 22000, QStringLiteral("LAT-LRG"), member);
            split.addToCart(croissant, 22000, QStringLiteral("CRS"));
            split.setDiscount(member);
            // Lines come to 19800 + 19800 + 22000 = 61600, and the member discount on the order
            // brings that to 55440. After 30000 by QRIS, 25440 is still due, so that much of the
            // 50000 cash is kept.
            secondSales << save(QStringLiteral("HI-3"), split,
                                QStringLiteral("QRIS Mandiri:30000|Cash:50000"), "4");
            shifts.record(ShiftEvent::Sale, secondSales.last());

            // Two cash payments: the change comes off the first.
            CartService cash;
            cash.addToCart(latte, 18000, QStringLiteral("LAT-REG"));
            // 25000 is given for 18000, so the change of 7000 is larger than the first payment
            // alone. Whatever each row holds, the two must sum to 18000 and still count as two
            // cash payments.
            secondSales << save(QStringLiteral("HI-4"), cash, QStringLiteral("Cash:5000|Cash:20000"), "4");
            shifts.record(ShiftEvent::Sale, secondSales.last());

            CartService doomed;
            doomed.addToCart(latte, 18000, QStringLiteral("LAT-REG"));
            doomed.addToCart(croissant, 22000, QStringLiteral("CRS"));
            voided << save(QStringLiteral("HOLD-5"), doomed, QString(), "2");
            shifts.record(ShiftEvent::Hold, voided.last());
            // The void is stored first and recorded after, the same order as for sales. The order
            // was worth 40000, which has to show up as the void amount and stay out of the net.
            db.voidOrder(voided.last());
            shifts.record(ShiftEvent::Void, voided.last());

            CartService open;
            open.addToCart(croissant, 22000, QStringLiteral("CRS"));
            // Never settled or voided here, so the second shift ends with one open hold of 22000.
            stillHeld << save(QStringLiteral("HOLD-6"), open, QString(), "2");
            shifts.record(ShiftEvent::Hold, stillHeld.last());
            // Reports and closes made by the tests happen at this time, still on 4 May, which the
            // summary of "today" depends on.
            clock.set(test::localTime(2025, 5, 4, 18, 0));
        }

        double sum(const QString &sql, const QList<qint64> &of)
        {
            return db.scalar(sql.arg(ids(of))).toDouble();
        }
        // The figures a report must show for these orders, read from the stored rows with plain SQL.
        void checkFigures(const ShiftReport &r, const QList<qint64> &sales, double opening)
        {
            QCOMPARE(r.salesCount, sales.size());
            const double net = sum(QStringLiteral("SELECT SUM(transaction_GRAND_TOTAL) FROM cafe_transaction "
                                                  "WHERE transaction_ID IN (%1)"),
                                   sales);
            const double gross = sum(
                QStringLiteral("SELECT SUM(transaction_menu_order_PRICE) FROM cafe_transaction_menu_order "
                               "WHERE transaction_menu_order_transaction_ID IN (%1)"),
                sales);
            const double itemDiscounts = sum(
                QStringLiteral("SELECT SUM(transaction_menu_order_DISCOUNT) FROM cafe_transaction_menu_order "
                               "WHERE transaction_menu_order_transaction_ID IN (%1)"),
                sales);
            QCOMPARE(r.net, net);
            QCOMPARE(r.gross, gross);
            QCOMPARE(r.itemDiscounts, itemDiscounts);
            // The order discount is what remains between gross and net once the line discounts are
            // taken off. For the second shift: 128000 - 8800 - 111060 = 8140.
            QCOMPARE(r.orderDiscounts, gross - itemDiscounts - net);
            const QList<QVariantMap> paid = db.select(
                QStringLiteral(
                    "SELECT pt.name AS method, COUNT(*) AS n, SUM(p.transaction_payment_NOMINAL) AS a "
                    "FROM cafe_transaction_payment p JOIN payment_types pt ON pt.id = "
                    "p.transaction_payment_payment_type_ID WHERE "
                    "p.transaction_payment_transaction_ID IN (%1) GROUP BY pt.name ORDER BY pt.name")
                    .arg(ids(sales)));
            QStringList expected, got;
            double cash = 0;
            for (const QVariantMap &row : paid) {
                expected << row.value(QStringLiteral("method")).toString() + QLatin1Char(':') +
                                row.value(QStringLiteral("n")).toString() + QLatin1Char(':') +
                                test::real(row.value(QStringLiteral("a")));
                // Only the method named "Cash" goes into the drawer. Without such a row the value
                // stays 0, and the expected cash is then just the opening amount.
                if (row.value(QStringLiteral("method")).toString() == QStringLiteral("Cash"))
                    cash = row.value(QStringLiteral("a")).toDouble();
            }
            for (const ShiftPaymentTotal &p : r.payments)
                got << p.method + QLatin1Char(':') + QString::number(p.count) + QLatin1Char(':') +
                           test::real(p.amount);
            // Brings the report's payments into the name order of the SQL result, so this check
            // does not depend on the order in which the report lists them.
            got.sort();
            QCOMPARE(got, expected);
            QCOMPARE(r.openingCash, opening);
            QCOMPARE(r.cashSales, cash);
            QCOMPARE(r.cashExpected, opening + cash);
            const QList<QVariantMap> codes = db.select(
                QStringLiteral(
                    "SELECT transaction_CODE AS c FROM cafe_transaction WHERE transaction_ID IN (%1, %2)")
                    .arg(sales.first())
                    .arg(sales.last()));
            // Looked up by id, because a settled order no longer carries its hold code: the order
            // stored as HOLD-2 must be reported as HI-2.
            QCOMPARE(r.firstCode, db.scalar(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction "
                                                           "WHERE transaction_ID = ?"),
                                            {sales.first()})
                                      .toString());
            QCOMPARE(r.lastCode, db.scalar(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction "
                                                          "WHERE transaction_ID = ?"),
                                           {sales.last()})
                                     .toString());
            Q_UNUSED(codes);
        }

    private:
    };

private Q_SLOTS:
    // Closes the connection left by the test before, so each test opens the database anew for its
    // own shop.
    void init() { DatabaseService::closeConnection(); }

    void figuresMatchTheStoredRows()
    {
        Day day;
        const std::optional<ShiftReport> x = day.shifts.xReport();
        QVERIFY(x);
        day.checkFigures(*x, day.secondSales, 200000);
        // An X report is a reading of a shift still open, so it has neither a number nor a counted
        // amount.
        QVERIFY(!x->zNumber);
        QVERIFY(!x->cashCounted);
        QCOMPARE(x->voidCount, 1);
        // The query has no SUM and reads the first row only, which is enough because exactly one
        // order was voided.
        QCOMPARE(x->voidAmount, day.sum(QStringLiteral("SELECT transaction_GRAND_TOTAL FROM cafe_transaction "
                                                       "WHERE transaction_ID IN (%1)"),
                                        day.voided));
        QCOMPARE(x->heldOpenCount, 1);
        QCOMPARE(x->heldOpenAmount, 22000.0);
        // Change came off the cash: 50000 given, only what the sale needed kept.
        QCOMPARE(x->cashSales, 25440.0 + 18000.0);

        // The second shift's orders are already stored by now, so this also shows that none of
        // them leaked into the first report.
        day.checkFigures(day.z1, day.firstSales, 150000);
        QCOMPARE(*day.z1.zNumber, 1);
        QCOMPARE(*day.z1.cashCounted, 168000.0);
        QCOMPARE(day.z1.cashDifference, 168000.0 - 168000.0);
        QCOMPARE(day.z1.heldOpenCount, 1); // the order held then, settled in the next shift
        QCOMPARE(day.z1.voidCount, 0);
        QCOMPARE(day.z1.openedBy, QStringLiteral("Ayu"));
        QCOMPARE(day.z1.closedBy, QStringLiteral("Budi"));
    }

    // A reference pull that drops "Cash" and "EDC" after the sales: the X still counts their payments
    // under those names, and the cash still in the drawer.
    void paymentTypesNoLongerListedKeepTheirNames()
    {
        Day day;
        // The new list holds QRIS Mandiri alone, while the stored payments still refer to the
        // types that are gone.
        day.db.savePaymentTypes({QVariantMap{{QStringLiteral("id"), QStringLiteral("2")},
                                             {QStringLiteral("name"), QStringLiteral("QRIS Mandiri")}}});
        const std::optional<ShiftReport> x = day.shifts.xReport();
        QVERIFY(x);
        QStringList methods;
        for (const ShiftPaymentTotal &p : x->payments)
            methods << p.method + u'=' + QString::number(p.count) + u'/' + QString::number(p.amount);
        // The method still listed comes first and the dropped ones follow. Cash has three
        // payments, one from HI-3 and two from HI-4, making 25440 + 18000 = 43440.
        QCOMPARE(methods, (QStringList{QStringLiteral("QRIS Mandiri=1/30000"), QStringLiteral("Cash=3/43440"),
                                       QStringLiteral("EDC=1/37620")}));
        QCOMPARE(x->cashSales, 43440.0);
        QCOMPARE(x->cashExpected, 200000.0 + 43440.0);
    }

    // The shifts of a day add up to the dashboard's summary of that day.
    void shiftsAddUpToTheDay()
    {
        Day day;
        const ShiftReport z2 = day.shifts.closeZ(232000);
        const SalesSummary summary = day.db.getTodaysSalesSummary();
        // One sale plus three. The held and the voided order must be missing from both sides, and
        // the order held across the close must count once.
        QCOMPARE(summary.transactionCount, day.z1.salesCount + z2.salesCount);
        QCOMPARE(summary.totalSales, day.z1.net + z2.net);
        QMap<QString, double> methods;
        for (const ShiftReport *r : std::initializer_list<const ShiftReport *>{&day.z1, &z2})
            for (const ShiftPaymentTotal &p : r->payments)
                methods[p.method] += p.amount;
        // Both bounds are the same noon, yet the sales were made at 07:00 and 12:30, so the totals
        // only match if the range is taken as whole days.
        const QDateTime today(QDate(2025, 5, 4), QTime(12, 0), Qt::LocalTime);
        QMap<QString, double> dashboard;
        for (const auto &[name, amount] : day.db.getSalesByPaymentMethod(today, today))
            dashboard[name] = amount;
        QCOMPARE(methods, dashboard);
        // A negative difference means cash is missing: 232000 counted against 243440 expected
        // gives -11440.
        QCOMPARE(z2.cashDifference, 232000.0 - (200000.0 + 43440.0));
    }

    void zNumbersRunInSequenceAndNeverChange()
    {
        Day day;
        const ShiftReport z2 = day.shifts.closeZ(234800);
        QCOMPARE(*z2.zNumber, 2);
        // A second close finds no open shift.
        QVERIFY_THROWS_EXCEPTION(Error, day.shifts.closeZ(0));
        // With no shift open there is nothing to read or to attach an event to: the X report is
        // empty and record returns false instead of throwing, unlike closeZ.
        QVERIFY(!day.shifts.xReport());
        QVERIFY(!day.shifts.record(ShiftEvent::Sale, day.secondSales.first()));

        // What happens after the close leaves the closed reports as they were.
        day.db.voidOrder(day.stillHeld.first());
        day.shifts.open(0, QStringLiteral("Ayu"));
        day.shifts.record(ShiftEvent::Void, day.stillHeld.first());
        // Only one shift may be open at a time, so opening over the running one throws.
        QVERIFY_THROWS_EXCEPTION(Error, day.shifts.open(0, QStringLiteral("Ayu")));
        const ShiftReport z3 = day.shifts.closeZ(0);
        QCOMPARE(*z3.zNumber, 3);
        // A shift without sales still takes the next number. Its single void is the order left
        // held by the second shift.
        QCOMPARE(z3.salesCount, 0);
        QCOMPARE(z3.voidCount, 1);

        const QList<ShiftReport> past = day.shifts.pastZReports();
        QCOMPARE(past.size(), 3);
        // The list runs from newest to oldest, so index 0 is the third close and index 2 the
        // first.
        QCOMPARE(*past.at(0).zNumber, 3);
        QCOMPARE(past.at(1).toJson(), z2.toJson());
        QCOMPARE(past.at(2).toJson(), day.z1.toJson());
        // The held order has been voided since, but the second report still counts it as open, as
        // it was at that close.
        QCOMPARE(past.at(1).heldOpenCount, 1);
        QCOMPARE(day.db.scalar(QStringLiteral("SELECT z_number FROM till_shift WHERE id = ?"), {z2.shiftId})
                     .toLongLong(),
                 2);
    }

    // A shift's and a day's sales lines, read back from the CSV file with a reader of its own, add up to the
    // stored line rows of exactly the sales in question (not the held, the voided, nor the other shift's),
    // and with the order discounts' rows to the net sales of the same sales.
    void salesLinesExportAddsUpToTheStoredRows()
    {
        Day day;
        // The name tests several CSV hazards at once: a leading equals sign, a comma, quotes, a
        // line break and characters outside ASCII.
        day.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_CUSTOMER_NAME = ? WHERE "
                                   "transaction_CODE = 'HI-3'"),
                    {QStringLiteral("=SUM(A1), \"Bu Ani\"\nmeja 2 ☕")});
        const std::optional<ShiftService::Open> open = day.shifts.current();
        QVERIFY(open);
        struct Case {
            const char *name;
            QByteArray bytes;
            QList<qint64> sales;
        };
        // The same checks run over one closed shift, the open shift, a whole day and a day without
        // sales. In the last case the file has its header and no rows, and every sum must be 0.
        const QList<Case> cases{
            {"first shift (Z #1)", day.shifts.salesLinesCsv(day.z1.shiftId), day.firstSales},
            {"the open shift", day.shifts.salesLinesCsv(open->id), day.secondSales},
            {"the day", ShiftService::daySalesLinesCsv(QDate(2025, 5, 4)), day.firstSales + day.secondSales},
            {"another day", ShiftService::daySalesLinesCsv(QDate(2025, 5, 5)), {}}};
        for (const Case &c : cases) {
            const std::optional<test::CsvFile> file = test::readCsv(c.bytes);
            QVERIFY2(file && file->bom && file->crlfOnly, c.name);
            QCOMPARE(
                file->rows.value(0),
                (QStringList{QStringLiteral("Order Code"), QStringLiteral("Date"), QStringLiteral("Customer"),
                             QStringLiteral("Product"), QStringLiteral("Variant"), QStringLiteral("Quantity"),
                             QStringLiteral("Unit Price"), QStringLiteral("Discount"),
                             QStringLiteral("Line Total"), QStringLiteral("Note")}));
            double units = 0, gross = 0, discount = 0, total = 0, orderDiscounts = 0;
            QSet<QString> codes, customers;
            for (const QStringList &row : file->rows.mid(1)) {
                QCOMPARE(row.size(), 10);
                codes << row.at(0);
                customers << row.at(2);
                // Added up before the branch below, because the order discount rows must lower the
                // total too; only with them does it come down to the net.
                total += row.at(8).toDouble();
                // An order discount is a row of its own, with the amount in the discount column
                // and no quantity. It is kept apart so that it does not mix with the line
                // discounts.
                if (row.at(3) == QStringLiteral("Order Discount")) {
                    QCOMPARE(row.at(5), QString());
                    orderDiscounts += row.at(7).toDouble();
                    continue;
                }
                units += row.at(5).toDouble();
                gross += row.at(5).toDouble() * row.at(6).toDouble();
                discount += row.at(7).toDouble();
            }
            const QString in = QStringLiteral("FROM cafe_transaction_menu_order WHERE "
                                              "transaction_menu_order_NOT_DELETED = 1 AND "
                                              "transaction_menu_order_transaction_ID IN (%1)");
            // The table holds one row per unit, while the export merges equal units into one line
            // with a quantity. That is why quantities are compared with a row count, and quantity
            // times unit price with the sum of prices.
            QCOMPARE(units, day.sum(QStringLiteral("SELECT COUNT(*) ") + in, c.sales));
            QCOMPARE(gross,
                     day.sum(QStringLiteral("SELECT SUM(transaction_menu_order_PRICE) ") + in, c.sales));
            QCOMPARE(discount,
                     day.sum(QStringLiteral("SELECT SUM(transaction_menu_order_DISCOUNT) ") + in, c.sales));
            QCOMPARE(
                orderDiscounts,
                gross - discount -
                    day.sum(QStringLiteral("SELECT SUM(transaction_GRAND_TOTAL) FROM cafe_transaction WHERE "
                                           "transaction_ID IN (%1)"),
                            c.sales));
            QCOMPARE(total,
                     day.sum(QStringLiteral("SELECT SUM(transaction_GRAND_TOTAL) FROM cafe_transaction "
                                            "WHERE transaction_ID IN (%1)"),
                             c.sales));
            QSet<QString> expected;
            for (const QVariantMap &row :
                 day.db.select(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction WHERE "
                                              "transaction_ID IN (%1)")
                                   .arg(ids(c.sales))))
                expected << row.value(QStringLiteral("transaction_CODE")).toString();
            // Comparing the sets of codes catches a wrong order being exported even where the sums
            // happen to agree.
            QCOMPARE(codes, expected);
            // Only the exports that include HI-3 can hold the changed name. It must come back with
            // an apostrophe in front, which makes a spreadsheet take it as text and not as a
            // formula.
            if (c.sales.contains(day.secondSales.at(1)))
                QVERIFY2(customers.contains(QStringLiteral("'=SUM(A1), \"Bu Ani\"\nmeja 2 ☕")), c.name);
        }
        // The variant is named from the menu.
        bool large = false;
        const std::optional<test::CsvFile> file = test::readCsv(cases.at(1).bytes);
        QVERIFY(file);
        // The two large lattes of HI-3 have to appear as one line with quantity 2.
        for (const QStringList &row : file->rows)
            large = large || (row.value(3) == QStringLiteral("Caffe Latte") &&
                              row.value(4) == QStringLiteral("Large") && row.value(5) == QStringLiteral("2"));
        QVERIFY(large);
    }

    // A file in which sales were stored without their shift record (the till stopped between the two writes
    // that a sale once took): opened again, the sale, the settle and the void cut off from their records
    // are counted by the Z of the shift in which they were stored. What was not this till's doing in that
    // shift stays out: a sale stored before it opened, an order pulled from another till, and an uploaded
    // held order that the server's copy says was settled elsewhere.
    void salesCutOffFromTheirShiftRecordCountInItsZ()
    {
        test::SalesShop shop;
        ShiftService shifts;
        // Each step gets its own minute, because the recovery has to tell what was stored before
        // the shift opened from what came after.
        const auto at = [&shop](int hour, int minute) {
            shop.clock.set(test::localTime(2025, 5, 4, hour, minute));
        };
        const auto save = [&shop](const QString &code, const CartService &cart, const QString &pay,
                                  const char *status, std::optional<qint64> over = std::nullopt) {
            return test::saveOrder(shop.db, code, cart, QStringLiteral("Guest"), test::payments(pay),
                                   std::nullopt, QLatin1String(status), over);
        };
        CartService latte, latteAndCroissant;
        latte.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        latteAndCroissant.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        latteAndCroissant.addToCart(shop.croissant, 22000, QStringLiteral("CRS"));

        at(7, 0);
        save(QStringLiteral("HI-BEFORE"), latte, QStringLiteral("Cash:18000"), "4");
        at(8, 0);
        shifts.open(100000, QStringLiteral("Ayu"));
        at(8, 10);
        // Saved without a record call, like the settle and the void further down: these are the
        // three events the reopening has to find.
        const qint64 sale = save(QStringLiteral("HI-CUT"), latte, QStringLiteral("Cash:20000"), "4");
        at(8, 20);
        // Written straight into the table as already synced, the way a pulled order looks. Its
        // 50000 would show in the net if it were taken for this till's sale.
        shop.db.exec(
            QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE, transaction_DATE, "
                           "transaction_DATE_CREATED, transaction_DATE_MODIFIED, transaction_GRAND_TOTAL, "
                           "transaction_status_ID, is_synced) VALUES ('HI-OTHER-TILL', ?, ?, ?, "
                           "50000, 4, 1)"),
            {dates::nowIso(), dates::nowIso(), dates::nowIso()});
        at(8, 30);
        const qint64 settled = save(QStringLiteral("HOLD-1"), latteAndCroissant, QString(), "2");
        shifts.record(ShiftEvent::Hold, settled);
        at(8, 40);
        // Stored over the held order, so the id stays that of "settled" and the missing event is a
        // settle, not a sale.
        save(QStringLiteral("HI-1"), latteAndCroissant, QStringLiteral("EDC:40000"), "4", settled);
        at(8, 45);
        const qint64 voided = save(QStringLiteral("HOLD-2"), latte, QString(), "2");
        shifts.record(ShiftEvent::Hold, voided);
        at(8, 46);
        shop.db.voidOrder(voided);
        at(8, 50);
        const qint64 elsewhere = save(QStringLiteral("HOLD-3"), latte, QString(), "2");
        shifts.record(ShiftEvent::Hold, elsewhere);
        at(8, 55);
        // Marks the held order as paid and synced, with no payment taken at this till. It must not
        // count as a sale, but it is no longer an open hold either.
        shop.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_status_ID = 4, "
                                    "transaction_CODE = 'HI-3', is_synced = 1, transaction_DATE_MODIFIED = ? "
                                    "WHERE transaction_ID = ?"),
                     {dates::nowIso(), elsewhere});
        at(9, 0);
        // Nothing is recovered while the connection stays open, so the cut-off sales are still
        // absent here.
        QCOMPARE(shifts.xReport()->salesCount, 0);

        // The recovery runs when the database is opened again, so the connection must be dropped
        // before the close for the Z to include those orders.
        DatabaseService::closeConnection();
        const ShiftReport z = shifts.closeZ(118000, QStringLiteral("Ayu"));
        QCOMPARE(z.salesCount, 2);
        // HI-CUT with 18000 and HI-1 with 40000. Only the first was paid in cash, and its 2000
        // change is not counted, so 118000 is expected in the drawer.
        QCOMPARE(z.net, 58000.0);
        QCOMPARE(z.cashSales, 18000.0);
        QCOMPARE(z.cashExpected, 118000.0);
        QCOMPARE(z.cashDifference, 0.0);
        QCOMPARE(z.voidCount, 1);
        QCOMPARE(z.voidAmount, 18000.0);
        QCOMPARE(z.heldOpenCount, 0);
        QCOMPARE(z.firstCode, QStringLiteral("HI-CUT"));
        QCOMPARE(z.lastCode, QStringLiteral("HI-1"));

        // Recorded once: a later open finds nothing left to record.
        const QString links =
            QStringLiteral("SELECT group_concat(event || '=' || transaction_id, ' ') FROM "
                           "(SELECT event, transaction_id FROM till_shift_order ORDER BY id)");
        // The three holds were recorded live and come first; the recovered events follow in the
        // order they happened. arg replaces every occurrence of a marker, so %1 and %2 each fill
        // two places.
        const QString expected = QStringLiteral("hold=%1 hold=%2 hold=%3 sale=%4 settle=%1 void=%2")
                                     .arg(settled)
                                     .arg(voided)
                                     .arg(elsewhere)
                                     .arg(sale);
        QCOMPARE(shop.db.scalar(links).toString(), expected);
        DatabaseService::closeConnection();
        QCOMPARE(shop.db.scalar(links).toString(), expected);
    }

    // Each Z is followed by a backup that holds it as frozen at the close.
    void everyZIsInABackup()
    {
        Day day;
        // Returns the stored report text of the given Z from the newest backup, or an empty string
        // if there is no backup, it cannot be opened or it lacks that Z.
        const auto zInNewestBackup = [](qint64 z) {
            const QList<BackupFile> backups = Backups::list();
            if (backups.isEmpty())
                return QString();
            QString text;
            {
                // Uses a separate named connection, read-only, so the check neither disturbs the
                // application's database nor changes the backup. The inner block destroys the
                // query and the handle before removeDatabase, which Qt requires.
                QSqlDatabase raw =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
                raw.setDatabaseName(backups.first().path);
                raw.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                QSqlQuery q(raw);
                if (raw.open() &&
                    q.exec(QStringLiteral("SELECT z_report FROM till_shift WHERE z_number = %1").arg(z)) &&
                    q.next())
                    text = q.value(0).toString();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
            return text;
        };
        // Only the close of the first shift has made a backup so far; opening shifts and storing
        // orders made none.
        QCOMPARE(Backups::list().size(), 1);
        QCOMPARE(zInNewestBackup(1), day.z1.toJson());
        const ShiftReport z2 = day.shifts.closeZ(232000);
        QCOMPARE(Backups::list().size(), 2);
        QCOMPARE(zInNewestBackup(2), z2.toJson());
    }

    // Pairs each paper size with its characters per line. The 13-letter shop name is centred by
    // padding to the full width, with the odd space on the right: 9 + 13 + 10 = 32 and 14 + 13 +
    // 15 = 42.
    void reportTextFitsThePaper_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("heading");
        QTest::newRow("58 mm") << 58 << 32 << QStringLiteral("         Selvane Store          \n");
        QTest::newRow("80 mm") << 80 << 42 << QStringLiteral("              Selvane Store               \n");
    }
    void reportTextFitsThePaper()
    {
        QFETCH(int, paper);
        QFETCH(int, width);
        QFETCH(QString, heading);
        Day day;
        StoreProfileModel profile = day.db.getStoreProfile();
        profile.paperSize = paper;
        // The X has to be taken before the close on the next line, since there is no open shift to
        // read afterwards.
        const QString x = ShiftService::reportText(*day.shifts.xReport(), profile);
        const QString z = ShiftService::reportText(day.shifts.closeZ(230000), profile);
        QVERIFY_CONTAINS(x, QStringLiteral("X REPORT"));
        QVERIFY_CONTAINS(z, QStringLiteral("Z REPORT #2"));
        QVERIFY_EXCLUDES(x, QStringLiteral("Cash counted"));
        QVERIFY2(x.startsWith(heading), qPrintable(x));
        QVERIFY2(z.startsWith(heading), qPrintable(z));
        for (const QString &text : {x, z}) {
            QVERIFY(text.endsWith(QLatin1Char('\n')));
            for (const QString &row : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                QVERIFY2(row.size() <= width, qPrintable(row));
        }
        const QString net = QStringLiteral("Net");
        // The label stands at the left edge and the amount at the right: 3 characters for "Net"
        // and 7 for "111.060" leave 22 spaces on the narrow paper and 32 on the wide one.
        QVERIFY_CONTAINS(z, net + QString(width - 3 - 7, QLatin1Char(' ')) + QStringLiteral("111.060"));
        // 230000 was counted against 243440 expected, so 13440 is missing and the difference is
        // printed as a shortage.
        QVERIFY_CONTAINS(z, QStringLiteral("Short"));
        QVERIFY_CONTAINS(z, QStringLiteral("  Cash (3)"));
    }
};

// Runs the tests with a core application, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestShift)
#include "test_shift.moc"
