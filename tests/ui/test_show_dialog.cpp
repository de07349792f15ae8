// Waiting on a dialog: the wait ends once with the dialog's result, also when the dialog is destroyed first.

#include "ui/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QtTest>

#include <optional>

using namespace selvane;

namespace {
enum class Ending { Accept, Reject, Delete, AcceptThenDelete, DeleteParent };

struct Waiter {
    std::optional<int> result;
    int resumed = 0;
    // What the waiter's own guards said when the wait ended.
    bool sawDialog = false;
    bool sawParent = false;
};

QCoro::Task<> await(QDialog *dialog, Waiter *into)
{
    const QPointer<QDialog> dialogGuard(dialog);
    const QPointer<QObject> parentGuard(dialog ? dialog->parent() : nullptr);
    into->result = co_await showDialog(dialog);
    into->sawDialog = !dialogGuard.isNull();
    into->sawParent = !parentGuard.isNull();
    ++into->resumed;
}
} // namespace

Q_DECLARE_METATYPE(Ending)

class TestShowDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsOnceWithTheResult_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("expected");
        QTest::newRow("accepted") << Ending::Accept << int(QDialog::Accepted);
        QTest::newRow("rejected") << Ending::Reject << int(QDialog::Rejected);
        QTest::newRow("deleted while open") << Ending::Delete << int(QDialog::Rejected);
        QTest::newRow("accepted, deleted before the answer arrives")
            << Ending::AcceptThenDelete << int(QDialog::Accepted);
        QTest::newRow("its parent torn down while open") << Ending::DeleteParent << int(QDialog::Rejected);
    }

    void endsOnceWithTheResult()
    {
        QFETCH(Ending, ending);
        QFETCH(int, expected);
        auto *parent = new QWidget;
        parent->show();
        QPointer<QDialog> dialog = new QDialog(parent);
        Waiter waiter;
        QCoro::Task<> task = await(dialog, &waiter);
        // Opened window-modal, without a nested event loop.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(waiter.resumed, 0);

        switch (ending) {
        case Ending::Accept: dialog->accept(); break;
        case Ending::Reject: dialog->reject(); break;
        case Ending::Delete: delete dialog; break;
        case Ending::AcceptThenDelete:
            dialog->accept();
            delete dialog;
            break;
        case Ending::DeleteParent:
            delete parent;
            parent = nullptr;
            break;
        }
        QTRY_COMPARE(waiter.resumed, 1);
        QCOMPARE(waiter.result, expected);
        QVERIFY(task.isReady());
        // A dialog or parent that went reads as gone to the waiter, so it never touches one half destroyed.
        QCOMPARE(waiter.sawDialog, ending == Ending::Accept || ending == Ending::Reject);
        QCOMPARE(waiter.sawParent, ending != Ending::DeleteParent);
        // Nothing resumes it a second time: not the dialog going later, not more turns of the event loop.
        delete dialog;
        delete parent;
        QCoreApplication::processEvents();
        QCOMPARE(waiter.resumed, 1);
    }

    void destroyedDialogEndsTheWaitAfterItsDestruction()
    {
        // Not from inside the destructor, where the waiter would run beside a half-destroyed widget.
        QWidget parent;
        auto *dialog = new QDialog(&parent);
        Waiter waiter;
        QCoro::Task<> task = await(dialog, &waiter);
        delete dialog;
        QCOMPARE(waiter.resumed, 0);
        QTRY_COMPARE(waiter.resumed, 1);
        QCOMPARE(waiter.result, int(QDialog::Rejected));
        QVERIFY(!waiter.sawDialog);
    }

    void dialogGoneBeforeTheWaitEndsAtOnce()
    {
        QPointer<QDialog> gone = new QDialog;
        delete gone;
        Waiter waiter;
        QCoro::Task<> task = await(gone, &waiter);
        QCOMPARE(waiter.resumed, 1);
        QCOMPARE(waiter.result, int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestShowDialog)
#include "test_show_dialog.moc"
