#pragma once

#include "services/backup_status.h"

#include <QDateTime>
#include <QString>

namespace selvane::backup_health {

// How long ago `taken` was at `now`, as the screens say it ("3 jam yang lalu", "2 hari yang lalu").
QString age(const QDateTime &taken, const QDateTime &now);

// The last good backup with its date and age, or that there is none.
QString lastGood(const AutomaticBackupState &state, const QDateTime &now);

// The red notice of a failed automatic backup: why it failed and the last good backup.
QString failureNotice(const AutomaticBackupState &state, const QDateTime &now);

// The backup card's line on the automatic backups: the last one and its age, or, after a failure, when it
// failed, why, and the last good one.
QString statusLine(const AutomaticBackupState &state, const QDateTime &now);

} // namespace selvane::backup_health
