#pragma once

#include "services/backup_status.h"

#include <QCoroTask>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace selvane {

// The settings card for the database's backups: where the daily backups go, the list of them, a backup to
// a file of the administrator's choosing, and the restore of a listed backup after a question.
class BackupSection : public QFrame
{
    Q_OBJECT

public:
    // Asks where a backup goes, starting from a suggested path; the empty text when the choice is
    // cancelled. The default is a save-file dialog, opened with open() and awaited.
    using SaveLocationChooser = std::function<QCoro::Task<QString>(QWidget *parent, QString suggested)>;

    explicit BackupSection(QWidget *parent = nullptr);

    // Replaces the chooser of every section made afterwards; an empty function brings back the dialog.
    static void setSaveLocationChooser(SaveLocationChooser chooser);

    // Reads the list of backups and the state of the automatic ones again.
    void loadBackups();
    QCoro::Task<> backupNow();
    QCoro::Task<> restoreSelected();
    // Asks for any database file (a backup kept elsewhere), checks it before anything is replaced, and
    // restores it after the same question as a listed backup. A file that is not a sound database of this
    // till is refused with the reason, and nothing changes.
    QCoro::Task<> restoreFromFile();

Q_SIGNALS:
    // After backupNow and restoreSelected (or restoreFromFile) have ended, on every path (tests wait on
    // them).
    void backupFinished();
    void restoreFinished();
    // The database file was replaced: what is shown from it must be read again.
    void restored();

private:
    void refresh();
    QCoro::Task<> confirmAndRestore(QString backup);

    QString m_folder;
    AutomaticBackupState m_automatic;
    QLabel *m_info;
    QLabel *m_automaticStatus;
    QListWidget *m_list;
    QPushButton *m_backupNow;
    QPushButton *m_restore;
    QPushButton *m_restoreFile;
    bool m_busy = false;
};

} // namespace selvane
