/*
 * Copies the database to a chosen place and restores it from a listed backup or a picked file. The
 * three buttons start coroutines that set m_busy while a dialog is open, and refresh disables the
 * buttons from that flag. Both ways of restoring lead to confirmAndRestore, the one place where
 * the data is replaced. loadBackups rereads list and status and then calls refresh, so it closes
 * each backup and each answered restore question. The finished signals come last, once the section
 * is up to date.
 */
#include "screens/settings/backup_section.h"

#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/backup_health.h"
#include "ui/flow_layout.h"
#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "ui/theme_service.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/backoffice_kit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace selvane {

namespace {
// Takes the suggested path apart, because the dialog wants folder and file name separately:
// /home/kasir/toko.db opens in /home/kasir with toko.db filled in. An empty result means that
// nothing was chosen or that the dialog was destroyed while open.
QCoro::Task<QString> saveFileDialog(QWidget *parent, QString suggested)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, BackupSection::tr("Simpan Cadangan Database"));
    dialog->setObjectName(QStringLiteral("backupFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(BackupSection::tr("Database SQLite (*.db)"));
    // Added to a name typed without an ending: toko becomes toko.db.
    dialog->setDefaultSuffix(QStringLiteral("db"));
    dialog->setDirectory(QFileInfo(suggested).path());
    dialog->selectFile(QFileInfo(suggested).fileName());
    const int result = co_await showDialog(dialog);
    if (!dialog)
        co_return QString();
    const QString chosen = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->deleteLater();
    co_return chosen;
}

QCoro::Task<QString> openFileDialog(QWidget *parent)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, BackupSection::tr("Pilih File Database"));
    dialog->setObjectName(QStringLiteral("restoreFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The second filter admits files with other endings; whether a file can serve is decided by
    // backupProblem in restoreFromFile, not by its name.
    dialog->setNameFilters({BackupSection::tr("Database SQLite (*.db *.sqlite *.sqlite3)"),
                            BackupSection::tr("Semua file (*)")});
    dialog->setDirectory(QDir::homePath());
    const int result = co_await showDialog(dialog);
    if (!dialog)
        co_return QString();
    const QString chosen = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->deleteLater();
    co_return chosen;
}

// One chooser shared by all sections of the process, empty until set. backupNow uses
// saveFileDialog while it is empty, so setting an empty one brings the file dialog back.
BackupSection::SaveLocationChooser &chooser()
{
    static BackupSection::SaveLocationChooser c;
    return c;
}
} // namespace

void BackupSection::setSaveLocationChooser(SaveLocationChooser c) { chooser() = std::move(c); }

BackupSection::BackupSection(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("backupCard"));
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(tr("Cadangan Data"), this);
    heading->setProperty("role", QStringLiteral("sectionHeading"));
    layout->addWidget(heading);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("backupInfo"));
    m_info->setWordWrap(true);
    m_info->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_info);
    m_automaticStatus = new QLabel(this);
    m_automaticStatus->setObjectName(QStringLiteral("automaticBackupStatus"));
    m_automaticStatus->setWordWrap(true);
    m_automaticStatus->setTextFormat(Qt::PlainText); // carries an error text and file names
    layout->addWidget(m_automaticStatus);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setMinimumHeight(120);
    m_list->setMaximumHeight(180);
    layout->addWidget(m_list);
    // The buttons wrap onto further rows in a narrow window.
    auto *buttons = new FlowLayout;
    m_backupNow = new QPushButton(tr("Backup Sekarang"), this);
    m_backupNow->setObjectName(QStringLiteral("backupNowButton"));
    m_backupNow->setProperty("kind", QStringLiteral("outlined"));
    m_restore = new QPushButton(tr("Pulihkan Cadangan"), this);
    m_restore->setObjectName(QStringLiteral("restoreBackupButton"));
    m_restore->setProperty("kind", QStringLiteral("outlined"));
    m_restoreFile = new QPushButton(tr("Pulihkan dari File"), this);
    m_restoreFile->setObjectName(QStringLiteral("restoreFromFileButton"));
    m_restoreFile->setProperty("kind", QStringLiteral("outlined"));
    buttons->addWidget(m_backupNow);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_restoreFile);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &BackupSection::refresh);
    connect(m_backupNow, &QPushButton::clicked, this,
            [this] { fireAndForget(backupNow(), QStringLiteral("Backup now")); });
    connect(m_restore, &QPushButton::clicked, this,
            [this] { fireAndForget(restoreSelected(), QStringLiteral("Restore a backup")); });
    connect(m_restoreFile, &QPushButton::clicked, this,
            [this] { fireAndForget(restoreFromFile(), QStringLiteral("Restore from a file")); });
    loadBackups();
}

// Drops the selection along with the old items. A failure is only logged and the section stays
// usable, since restoring from a file does not need the list.
void BackupSection::loadBackups()
{
    m_list->clear();
    try {
        DatabaseService db;
        // Set before the listing so that the info text can name the folder even when listBackups
        // throws.
        m_folder = QDir::toNativeSeparators(db.backupFolder());
        for (const BackupFile &b : db.listBackups()) {
            auto *item = new QListWidgetItem(b.taken.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) +
                                                 QStringLiteral("  ·  ") + b.name,
                                             m_list);
            // The shown text is only for reading; restoreSelected takes the full path from here.
            item->setData(Qt::UserRole, b.path);
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Backups could not be listed: ") + errorText(e));
    }
    m_automatic = BackupStatus::current();
    refresh();
}

// Works from the members without reading the database: m_automatic dates from the last
// loadBackups, but is worded against the present time.
void BackupSection::refresh()
{
    m_info->setText(
        tr("Cadangan otomatis dibuat sekali sehari saat login pertama dan setelah setiap laporan Z; 14 "
           "cadangan terbaru disimpan di %1.")
            .arg(m_folder));
    m_automaticStatus->setText(
        backup_health::statusLine(m_automatic, dates::toLocalDateTime(Clock::instance().now())));
    const QString role = m_automatic.lastFailed ? QStringLiteral("error") : QStringLiteral("muted");
    // A style sheet rule that selects on a property is not applied again when the property
    // changes, so the label is unpolished and polished. The comparison saves that work when the
    // role stays the same.
    if (m_automaticStatus->property("role").toString() != role) {
        m_automaticStatus->setProperty("role", role);
        m_automaticStatus->style()->unpolish(m_automaticStatus);
        m_automaticStatus->style()->polish(m_automaticStatus);
    }
    m_backupNow->setEnabled(!m_busy);
    // An item can be current without being selected, so both are required.
    m_restore->setEnabled(!m_busy && m_list->currentItem() && m_list->currentItem()->isSelected());
    m_restoreFile->setEnabled(!m_busy);
}

// The section may be gone when the chosen path arrives, so self is tested before m_busy is reset.
// With nothing chosen or a failed copy it still reloads the list and emits backupFinished.
QCoro::Task<> BackupSection::backupNow()
{
    QPointer<BackupSection> self(this);
    m_busy = true;
    refresh();
    // No colons in the time, since Windows does not allow them in file names.
    const QString stamp =
        dates::toLocalDateTime(Clock::instance().now()).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString suggested = QDir::home().filePath(QStringLiteral("selvane-%1.db").arg(stamp));
    // A copy, so that a chooser replaced during the wait does not affect this run.
    const SaveLocationChooser choose = chooser() ? chooser() : SaveLocationChooser(saveFileDialog);
    const QString target = co_await choose(this, suggested);
    if (!self)
        co_return;
    m_busy = false;
    if (!target.isEmpty()) {
        try {
            DatabaseService().backupTo(target);
            Notice::show(this, tr("Cadangan disimpan: %1").arg(QDir::toNativeSeparators(target)),
                         Notice::Kind::Success);
        } catch (const std::exception &e) {
            Notice::show(this, tr("Gagal membuat cadangan: ") + errorText(e), Notice::Kind::Error);
        }
    }
    // A copy written into the backups folder belongs in the list at once.
    loadBackups();
    Q_EMIT backupFinished();
}

QCoro::Task<> BackupSection::restoreSelected()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item) {
        Q_EMIT restoreFinished();
        co_return;
    }
    // Only the path is handed on, not the item: confirmAndRestore ends with loadBackups, which
    // deletes the items.
    co_await confirmAndRestore(item->data(Qt::UserRole).toString());
}

QCoro::Task<> BackupSection::restoreFromFile()
{
    QPointer<BackupSection> self(this);
    m_busy = true;
    refresh();
    const QString file = co_await openFileDialog(this);
    if (!self)
        co_return;
    m_busy = false;
    refresh();
    if (file.isEmpty()) {
        Q_EMIT restoreFinished();
        co_return;
    }
    // Checked before the question: nothing is replaced by a file that cannot serve.
    std::optional<QString> why;
    // No value means the file can be used. A check that itself throws counts as a reason too, so
    // confirmAndRestore is reached only with a file that passed.
    try {
        why = DatabaseService().backupProblem(file);
    } catch (const std::exception &e) {
        why = errorText(e);
    }
    if (why) {
        Notice::show(this,
                     tr("File %1 bukan database kasir yang dapat dipulihkan: %2. Data sekarang "
                        "tidak diubah.")
                         .arg(QDir::toNativeSeparators(file), *why),
                     Notice::Kind::Error);
        Q_EMIT restoreFinished();
        co_return;
    }
    co_await confirmAndRestore(file);
}

// Replaces the data only after a click on the accept button. Whether the restore was confirmed,
// declined or failed, the list is reloaded and restoreFinished emitted, unless the section is
// gone.
QCoro::Task<> BackupSection::confirmAndRestore(QString backup)
{
    QPointer<BackupSection> self(this);
    QPointer<QMessageBox> question = new QMessageBox(this);
    question->setObjectName(QStringLiteral("confirmRestoreDialog"));
    question->setIcon(QMessageBox::Warning);
    question->setWindowTitle(tr("Pulihkan Cadangan"));
    question->setText(tr("Ganti data sekarang dengan cadangan %1?").arg(QFileInfo(backup).fileName()));
    question->setInformativeText(tr("Pesanan yang disimpan setelah cadangan ini dibuat tidak ada di "
                                    "dalamnya. File database sekarang tidak dihapus: file itu "
                                    "disimpan dengan nama lain di folder yang sama."));
    QPushButton *cancel = question->addButton(tr("Batal"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelRestoreButton"));
    QPushButton *yes = question->addButton(tr("Pulihkan"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("confirmRestoreButton"));
    // Enter therefore declines; replacing the data takes a deliberate choice.
    question->setDefaultButton(cancel);
    m_busy = true;
    refresh();
    co_await showDialog(question);
    if (!self)
        co_return;
    m_busy = false;
    // With buttons of its own the message box's result code does not tell which was clicked, so
    // the button is compared. Closing the window counts as declining, and so does a question that
    // no longer exists.
    const bool confirmed = question && question->clickedButton() == yes;
    if (question)
        question->deleteLater();
    if (confirmed) {
        try {
            const QString aside = DatabaseService().restoreBackup(backup);
            Notice::show(this,
                         tr("Database dipulihkan dari %1. File sebelumnya disimpan sebagai %2")
                             .arg(QFileInfo(backup).fileName(), QDir::toNativeSeparators(aside)),
                         Notice::Kind::Success);
            // Emitted only when restoreBackup returned normally, not when it threw.
            Q_EMIT restored();
        } catch (const RestoredButNotOpened &e) {
            // The file was replaced: saying the restore failed would not be true.
            Notice::show(this,
                         tr("Cadangan sudah dipulihkan, tetapi database belum dapat dibuka: ") + errorText(e),
                         Notice::Kind::Error);
        } catch (const std::exception &e) {
            Notice::show(this, tr("Gagal memulihkan cadangan: ") + errorText(e), Notice::Kind::Error);
        }
    }
    // Needed after a declined question too: m_busy was reset above, but the buttons are enabled
    // again only by the refresh in here.
    loadBackups();
    Q_EMIT restoreFinished();
}

} // namespace selvane
