// The small UI kit the screens share: the loading stack, the row buttons and the form dialog's frame.

#include "ui/form_dialog.h"
#include "ui/loading_stack.h"
#include "ui/row_actions.h"
#include "ui/theme_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace selvane;

namespace {
// A form of one required field.
class NameForm : public FormDialog
{
public:
    // Each part gets an object name, which is how the tests find it. The error label is kept
    // because save() fills it and clears it again.
    explicit NameForm(QWidget *parent = nullptr)
        : FormDialog(QStringLiteral("nameForm"), QStringLiteral("Name"), parent)
    {
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("nameEdit"));
        addField(QStringLiteral("Nama"), m_edit);
        m_error = addFieldError(QStringLiteral("nameError"));
        addButtons(QStringLiteral("nameCancel"), QStringLiteral("nameSave"), QStringLiteral("Simpan"));
    }
    // Counts every call of save(), refused ones included, so a test can tell a button that did
    // nothing from a save turned down for an empty field.
    int saves = 0;

protected:
    void save() override
    {
        ++saves;
        // The error is set before the early return and on both outcomes: an empty field shows the
        // message, and a filled one passes a null string that clears what an earlier attempt left
        // behind.
        form::setFieldError(m_error,
                            m_edit->text().isEmpty() ? QStringLiteral("Nama harus diisi") : QString());
        if (m_edit->text().isEmpty())
            return;
        accept();
    }

private:
    QLineEdit *m_edit;
    QLabel *m_error;
};

// Whether the icon is drawn, somewhere, in this colour.
bool drawnIn(const QIcon &icon, const QColor &color)
{
    const QImage image = icon.pixmap(20).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Asks for full opacity because the soft edges of an icon blend with transparency. One
            // solid pixel of the exact colour is enough.
            if (c.alpha() == 255 && c.rgb() == color.rgb())
                return true;
        }
    return false;
}
} // namespace

// The tests work on the kit's widgets directly, without the application around them. They find the
// parts by object name and judge them by visibility, drawn colour and dialog result.
class TestUiKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadingStackShowsTheBarUntilTheContentIsThere()
    {
        QWidget page;
        auto *stack = new LoadingStack(QStringLiteral("pageSpinner"), &page);
        auto *column = new QVBoxLayout(&page);
        column->addWidget(stack);
        page.show();
        auto *spinner = page.findChild<QProgressBar *>(QStringLiteral("pageSpinner"));
        QVERIFY(spinner);
        // The stack starts out loading, before any content has been set. The page is shown first
        // because a child of a hidden window never counts as visible.
        QVERIFY(spinner->isVisible());
        QVERIFY(stack->isLoading());

        // Created without a parent and never shown by the test. It can become visible only if the
        // stack takes it into the page and brings it to the front.
        auto *content = new QLabel(QStringLiteral("rows"));
        stack->setContent(content);
        stack->setLoading(false);
        QVERIFY(content->isVisible());
        QVERIFY(!spinner->isVisible());
        QVERIFY(!stack->isLoading());

        // Going back to loading hides the content but does not delete it, since the label is still
        // read afterwards.
        stack->setLoading(true);
        QVERIFY(spinner->isVisible());
        QVERIFY(!content->isVisible());
    }

    void rowButtonsDrawInTheThemeColours()
    {
        QWidget row;
        QToolButton *edit =
            row_actions::editButton(QStringLiteral("editThing"), QStringLiteral("Edit"), &row);
        QToolButton *remove =
            row_actions::deleteButton(QStringLiteral("deleteThing"), QStringLiteral("Hapus"), &row);
        QCOMPARE(row.findChild<QToolButton *>(QStringLiteral("editThing")), edit);
        QCOMPARE(row.findChild<QToolButton *>(QStringLiteral("deleteThing")), remove);
        QCOMPARE(edit->toolTip(), QStringLiteral("Edit"));
        QCOMPARE(remove->toolTip(), QStringLiteral("Hapus"));
        // Each icon is checked for its own colour and for the absence of the other's. Swapped
        // colours, or an icon drawn in both, would fail.
        QVERIFY(drawnIn(edit->icon(), currentTheme().primary));
        QVERIFY(!drawnIn(edit->icon(), currentTheme().error));
        QVERIFY(drawnIn(remove->icon(), currentTheme().error));
        QVERIFY(!drawnIn(remove->icon(), currentTheme().primary));
    }

    void formDialogCancelsSavesAndIgnoresEnter()
    {
        NameForm dialog;
        // open() returns at once, so the test can go on to click and type. exec() would hold it in
        // a nested event loop until the dialog closed.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("nameSave"));
        auto *error = dialog.findChild<QLabel *>(QStringLiteral("nameError"));
        QVERIFY(edit && save && error);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Name"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("nameCancel"))->text(),
                 QStringLiteral("Batal"));

        // Enter in a field presses no button: neither the save nor "Batal" is the default.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.saves, 0);
        QVERIFY(dialog.isVisible());

        // The error label exists from the start but stays hidden until a save is refused.
        QVERIFY(!error->isVisible());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(dialog.saves, 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Nama harus diisi"));

        QTest::keyClicks(edit, QStringLiteral("Sari"));
        QTest::mouseClick(save, Qt::LeftButton);
        // The result can still be read after the dialog has closed because it lives on the stack
        // and is not deleted by closing.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!error->isVisible());

        // A fresh form, since the first one has already been accepted. Cancelling has to reject it
        // without passing through save(), which the counter at 0 confirms.
        NameForm cancelled;
        cancelled.open();
        QSignalSpy rejected(&cancelled, &QDialog::rejected);
        QTest::mouseClick(cancelled.findChild<QPushButton *>(QStringLiteral("nameCancel")), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(cancelled.saves, 0);
    }
};

QTEST_MAIN(TestUiKit)
#include "test_ui_kit.moc"
