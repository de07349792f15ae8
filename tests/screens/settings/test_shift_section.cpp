/*
 * Drives the settings card for shifts through its buttons and dialogs and checks what the cashier
 * sees, what the database holds and what is printed or exported. Each test builds its own World,
 * prepares shifts and orders through the services, then opens the card and presses its buttons.
 * Sales never go through the card: they are saved and recorded directly, and the card's reports
 * must pick them up. The running count of actionFinished signals marks the end of each action,
 * cancelled ones included, so the steps within a test depend on their order.
 */
#include "screens/settings/shift_section.h"
#include "services/cart_service.h"
#include "services/receipt_service.h"
#include "services/shift_service.h"
#include "support/blocked_backup_folder.h"
#include "support/compare.h"
#include "support/csv_reader.h"
#include "support/fixture_base.h"
#include "support/recording_printing.h"
#include "support/saved_orders.h"
#include "support/widget_driver.h"
#include "widgets/receipt_printer.h"
#include "support/pdf_tools.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace selvane;
using namespace selvane::test;

namespace {

// A failed check here returns from this helper only; the calling test runs on and fails at its
// next step. Amounts are typed as a user would, with the thousands dot ("100.000") or without it
// ("117000").
void typeCash(const QString &dialogName, const QString &amount)
{
    QDialog *dialog = waitDialog(dialogName);
    QVERIFY2(dialog, qPrintable(dialogName));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("cashAmountEdit")), amount);
    pressEnabled(dialog, "cashConfirmButton");
}

// A report line on 58 mm paper: the label on the left, the value ending in column 32.
QString row(const QString &label, const QString &value)
{
    // "Short" (5) and "-1.000" (6) get 21 spaces between them, which makes 32. A pair longer than
    // 32 gives a negative count, for which QString makes no padding, so label and value would
    // touch.
    return label + QString(32 - label.size() - value.size(), QLatin1Char(' ')) + value;
}

// Reads the report while it stays open; the caller still has to close it. Without a dialog the
// text is empty, so the caller's checks on it fail instead of dereferencing null.
QString shownReport()
{
    QDialog *dialog = waitDialog(QStringLiteral("shiftReportDialog"));
    return dialog ? dialog->findChild<QPlainTextEdit *>(QStringLiteral("receiptText"))->toPlainText()
                  : QString();
}

} // namespace

class TestShiftSection : public QObject
{
    Q_OBJECT

    struct World : FixtureBase, RecordingPrinting {
        // Null until open(). As a member it is destroyed before the base classes, so the database
        // and print service they provide outlive the card.
        std::unique_ptr<ShiftSection> card;

        World()
        {
            // The signed-in user is static state of AuthService, not part of this World, so the
            // destructor has to replace it.
            AuthService::setCurrentUser(UserModel{QStringLiteral("1"), QStringLiteral("Administrator"),
                                                  QStringLiteral("admin"), QStringLiteral("admin")});
            // The name 'Cash' is the one the tests put in their Payment values.
            db.exec(
                QStringLiteral("INSERT INTO payment_types (id, name) VALUES ('1', 'Cash'), ('2', 'QRIS')"));
        }
        ~World() { AuthService::setCurrentUser(UserModel{}); }

        // Separate from the constructor so that a test can open shifts, sell or block the backup
        // folder before the card exists. button() needs this call first; sell() does not.
        bool open()
        {
            card = std::make_unique<ShiftSection>(
                std::make_shared<PlatformReceiptPrinter>(PlatformReceiptPrinter::Options{false, false}));
            card->resize(520, 480);
            card->show();
            return QTest::qWaitForWindowExposed(card.get());
        }
        // One seeded product at 18000, sold or held and recorded as the till's sale paths record it.
        qint64 sell(const QString &code, const QString &status, const QList<Payment> &payments)
        {
            CartService cart;
            cart.addToCart(std::make_shared<ProductModel>(db.getProducts().first()), 18000);
            const qint64 id =
                test::saveOrder(db, code, cart, QStringLiteral("Guest"), payments, std::nullopt, status);
            // The order is saved first because the shift event refers to its id. Status "2" is
            // recorded as a hold, anything else as a sale; the tests pass "4" for a sold order.
            ShiftService().record(status == QStringLiteral("2") ? ShiftEvent::Hold : ShiftEvent::Sale, id);
            return id;
        }
        // Gives null for an unknown name, and the callers dereference it directly.
        QPushButton *button(const char *name)
        {
            return card->findChild<QPushButton *>(QString::fromLatin1(name));
        }
    };

private Q_SLOTS:
    // Open, X, Z with the held-orders warning and the counted cash, then the Z among the past reports.
    void shiftFromOpenToZ()
    {
        World w;
        QVERIFY(w.open());
        // Counts over the whole test: 1 after opening, 2 after the X, 3 after the refused Z, 4
        // after the Z, 5 after the reprint.
        QSignalSpy done(w.card.get(), &ShiftSection::actionFinished);
        QCOMPARE(w.card->findChild<QLabel *>(QStringLiteral("shiftStatus"))->text(),
                 QStringLiteral("No shift is open."));
        QVERIFY(!w.button("xReportButton")->isEnabled());
        QVERIFY(!w.button("zReportButton")->isEnabled());

        pressEnabled(w.card.get(), "openShiftButton");
        typeCash(QStringLiteral("openShiftDialog"), QStringLiteral("100.000"));
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(w.card->findChild<QLabel *>(QStringLiteral("shiftStatus"))
                    ->text()
                    .contains(QStringLiteral("100.000")));
        QVERIFY(!w.button("openShiftButton")->isEnabled());

        // 20000 is handed over for an 18000 order, so the drawer gains 18000 and not the full
        // payment.
        w.sell(QStringLiteral("HI-1"), QStringLiteral("4"), {Payment{QStringLiteral("Cash"), 20000.0}});
        w.sell(QStringLiteral("HOLD-2"), QStringLiteral("2"), {});

        pressEnabled(w.card.get(), "xReportButton");
        const QString x = shownReport();
        QVERIFY2(x.contains(QStringLiteral("X REPORT")), qPrintable(x));
        // 100000 at opening plus the 18000 sale. The held order's 18000 has its own line and must
        // not raise the expected cash.
        QVERIFY2(x.contains(row(QStringLiteral("Cash expected"), QStringLiteral("118.000"))), qPrintable(x));
        QVERIFY2(x.contains(row(QStringLiteral("Held orders open (1)"), QStringLiteral("18.000"))),
                 qPrintable(x));
        pressEnabled(waitDialog(QStringLiteral("shiftReportDialog")), "closeButton");
        QTRY_COMPARE(done.size(), 2);

        // A held order still open: the Z waits for a yes, and a no closes nothing.
        pressEnabled(w.card.get(), "zReportButton");
        QDialog *warning = waitDialog(QStringLiteral("heldOrdersWarningDialog"));
        QVERIFY(warning);
        pressEnabled(warning, "confirmCancelButton");
        QTRY_COMPARE(done.size(), 3);
        // The open shift is the row without closed_at; it must still be there after the refusal.
        QCOMPARE(
            w.db.scalar(QStringLiteral("SELECT COUNT(*) FROM till_shift WHERE closed_at IS NULL")).toInt(),
            1);

        pressEnabled(w.card.get(), "zReportButton");
        pressEnabled(waitDialog(QStringLiteral("heldOrdersWarningDialog")), "confirmDeleteButton");
        // 117000 counted against 118000 expected leaves the drawer 1000 short, shown as "-1.000".
        typeCash(QStringLiteral("countedCashDialog"), QStringLiteral("117000"));
        const QString z = shownReport();
        QVERIFY2(z.contains(QStringLiteral("Z REPORT #1")), qPrintable(z));
        QVERIFY2(z.contains(row(QStringLiteral("Cash counted"), QStringLiteral("117.000"))), qPrintable(z));
        QVERIFY2(z.contains(row(QStringLiteral("Short"), QStringLiteral("-1.000"))), qPrintable(z));

        // Printed through the receipt's page path.
        pressEnabled(waitDialog(QStringLiteral("shiftReportDialog")), "printButton");
        QTRY_COMPARE(w.printService.jobs.size(), 1);
#ifndef _WIN32 // read back with pdftotext (support/linux_tools.h)
        const QString printed = PdfFile(w.pdf.document(w.printService.jobs.first().pages)).text();
        QVERIFY2(printed.contains(QStringLiteral("Z REPORT #1")), qPrintable(printed));
        // Compared without spaces, because text read back from a PDF need not keep the padding
        // between label and value.
        QVERIFY2(withoutSpace(printed).contains(QStringLiteral("Short-1.000")), qPrintable(printed));
#endif
        QTRY_COMPARE(done.size(), 4);

        // Needs no WHERE, since this test opens a single shift.
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT z_number FROM till_shift")).toInt(), 1);
        QVERIFY(w.button("openShiftButton")->isEnabled());
        QVERIFY(!w.button("zReportButton")->isEnabled());
        auto *list = w.card->findChild<QListWidget *>(QStringLiteral("zReportList"));
        QCOMPARE(list->count(), 1);
        list->setCurrentRow(0);
        pressEnabled(w.card.get(), "reprintZButton");
        // The reprint has to equal the text shown at the close, character for character.
        QCOMPARE(shownReport(), z);
        pressEnabled(waitDialog(QStringLiteral("shiftReportDialog")), "closeButton");
        QTRY_COMPARE(done.size(), 5);
    }

    // A Z with no held order open asks no question; cancelling the counted cash closes nothing.
    void zWithoutHeldOrdersAsksOnlyTheCash()
    {
        World w;
        ShiftService().open(50000, QStringLiteral("Ayu"));
        QVERIFY(w.open());
        QSignalSpy done(w.card.get(), &ShiftSection::actionFinished);
        pressEnabled(w.card.get(), "zReportButton");
        QDialog *ask = waitDialog(QStringLiteral("countedCashDialog"));
        QVERIFY(ask);
        // Checked once the cash dialog is up, with a short wait, because on success this call runs
        // to its full timeout.
        QVERIFY(!waitDialog(QStringLiteral("heldOrdersWarningDialog"), 100));
        pressEnabled(ask, "cashCancelButton");
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(ShiftService().isOpen());
    }

    // A past Z's and the open shift's sales lines go to the file chosen in the dialog, each only its own
    // shift's; cancelling the dialog writes nothing.
    void salesLinesExportedFromTheCard()
    {
        World w;
        const QList<Payment> cash{Payment{QStringLiteral("Cash"), 20000.0}};
        ShiftService().open(50000, QStringLiteral("Ayu"));
        w.sell(QStringLiteral("HI-1"), QStringLiteral("4"), cash);
        // 50000 at opening plus one sale of 18000, so the count matches; the next shift starts
        // with the same 68000.
        ShiftService().closeZ(68000);
        ShiftService().open(68000, QStringLiteral("Budi"));
        w.sell(QStringLiteral("HI-2"), QStringLiteral("4"), cash);
        w.sell(QStringLiteral("HI-3"), QStringLiteral("4"), cash);
        QVERIFY(w.open());
        QSignalSpy done(w.card.get(), &ShiftSection::actionFinished);
        // An empty file name stands for cancelling the dialog.
        const auto exportTo = [&](const char *button, const QString &file) {
            pressEnabled(w.card.get(), button);
            auto *dialog = waitDialog<QFileDialog>(QStringLiteral("exportCsvFileDialog"));
            QVERIFY(dialog);
            if (file.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(file);
                // QFileDialog::accept() is protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        };
        const auto codesIn = [](const QString &file) {
            QFile f(file);
            QStringList codes;
            if (!f.open(QIODevice::ReadOnly))
                return codes;
            const std::optional<CsvFile> csv = readCsv(f.readAll());
            // Skips the header row and takes the first column, the order code. A file that can't
            // be opened or parsed gives an empty list, which fails the comparison.
            for (const QStringList &row : csv ? csv->rows.mid(1) : QList<QStringList>{})
                codes << row.value(0);
            return codes;
        };
        const QString zFile = QDir(w.env.dir()).filePath(QStringLiteral("z1.csv"));
        const QString openFile = QDir(w.env.dir()).filePath(QStringLiteral("open.csv"));

        // Exporting a past Z needs a selected row, so the button stays disabled until one is
        // chosen.
        QVERIFY(!w.button("exportZCsvButton")->isEnabled());
        w.card->findChild<QListWidget *>(QStringLiteral("zReportList"))->setCurrentRow(0);
        exportTo("exportZCsvButton", QString());
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!QFile::exists(zFile));
        exportTo("exportZCsvButton", zFile);
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(codesIn(zFile), QStringList{QStringLiteral("HI-1")});
        exportTo("exportShiftCsvButton", openFile);
        QTRY_COMPARE(done.size(), 3);
        QCOMPARE(codesIn(openFile), (QStringList{QStringLiteral("HI-2"), QStringLiteral("HI-3")}));
    }

    // The backup after a Z is tried at the close; when it fails, the administrator is told in red while
    // the report is shown and again once it is closed, with the last good backup. The Z stands either way.
    void failedBackupAfterZIsShown_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("written") << false;
        QTest::newRow("failed") << true;
    }

    void failedBackupAfterZIsShown()
    {
        QFETCH(bool, fails);
        World w;
        ShiftService().open(50000, QStringLiteral("Ayu"));
        std::optional<BlockedBackupFolder> blocked;
        // The folder is blocked before the card opens and stays so until the test ends; being
        // declared after the World, the block is released before the World is destroyed.
        if (fails)
            blocked.emplace();
        QVERIFY(w.open());
        QSignalSpy done(w.card.get(), &ShiftSection::actionFinished);
        QSignalSpy closed(w.card.get(), &ShiftSection::zClosed);
        pressEnabled(w.card.get(), "zReportButton");
        typeCash(QStringLiteral("countedCashDialog"), QStringLiteral("50000"));
        QDialog *report = waitDialog(QStringLiteral("shiftReportDialog"));
        QVERIFY(report);
        // Compared without waiting: zClosed must already have been emitted by the time the report
        // is on screen.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!ShiftService().isOpen());
        // Empty when there is no notice, when it is hidden or when it is not an error.
        const auto red = [&w] {
            const Notice *n = Notice::find(w.card.get());
            return n && n->isVisible() && n->kind() == Notice::Kind::Error ? n->text() : QString();
        };
        const QString expected = fails ? QStringLiteral("Cadangan otomatis gagal: Exception: ") : QString();
        // Every string starts with an empty one, so the "written" row has to test for emptiness.
        // The failed row compares only the beginning, as the exception's own text follows.
        QVERIFY2(expected.isEmpty() ? red().isEmpty() : red().startsWith(expected), qPrintable(red()));
        pressEnabled(report, "closeButton");
        QTRY_COMPARE(done.size(), 1);
        QVERIFY2(expected.isEmpty() ? red().isEmpty() : red().startsWith(expected), qPrintable(red()));
        if (fails)
            QVERIFY_CONTAINS(red(), QStringLiteral("Belum ada cadangan yang berhasil."));
        else
            QCOMPARE(QDir(QFileInfo(w.env.databasePath()).dir().filePath(QStringLiteral("backups")))
                         .entryList(QDir::Files)
                         .size(),
                     1);
    }
};

QTEST_MAIN(TestShiftSection)
#include "test_shift_section.moc"
