#include "services/database/transaction.h"

#include "services/database/connection.h"
#include "services/database/sql.h"

namespace selvane {

Transaction::Transaction(Mode mode)
{
    sql::run(mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN DEFERRED"));
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    // Never throws: a destructor that threw would end the program. A connection closed meanwhile has no
    // transaction left to roll back.
    QSqlDatabase db = Connection::ifOpen();
    if (db.isValid())
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    sql::run(QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace selvane
