// The pull of the day's transactions: the server's copy is merged into the local transaction tables.

#include "services/database/sync_common.h"
#include "services/database_service.h"
#include "services/store_client.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>

#include <cstdio>
#include <vector>
#include <QTimeZone>

namespace selvane {

namespace {

// ---- date texts ----

// Reads exactly `count` ASCII digits at `pos`.
bool digits(const QString &t, qsizetype pos, int count, int *out)
{
    // Checked before the loop so that at() never reads past the end. On failure *out is left
    // unwritten, so a caller may read it only after a true result.
    if (pos + count > t.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = t.at(pos + i);
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *out = v;
    return true;
}

// Past the end this gives the null character, which equals no separator, so a text that is too
// short fails the comparison instead of reading out of range.
QChar charAt(const QString &t, qsizetype pos) { return pos < t.size() ? t.at(pos) : QChar(); }

// The parts exactly as written in the text, with no conversion applied; normalizeDate() subtracts
// the offset later. Without a zone, zoned stays false and the time counts as local wall time.
struct ParsedDate
{
    QDate date;
    int hour = 0, minute = 0, second = 0, micros = 0;
    bool zoned = false;
    int offsetSeconds = 0; // east of UTC
};

// yyyy-MM-dd, optionally followed by "T" or " " and HH:mm[:ss[.fraction]], optionally followed by "Z" or
// ±hh:mm. Fractions keep microseconds (digits beyond the sixth are dropped).
std::optional<ParsedDate> parseIsoDate(const QString &t)
{
    ParsedDate p;
    int y, mo, d;
    // The checks run from left to right and stop at the first failure, so y, mo and d are read
    // only once all three have been filled.
    if (!digits(t, 0, 4, &y) || charAt(t, 4) != u'-' || !digits(t, 5, 2, &mo) || charAt(t, 7) != u'-'
        || !digits(t, 8, 2, &d))
        return std::nullopt;
    p.date = QDate(y, mo, d);
    // Digits alone are not enough: "2024-02-30" has the right shape but is no calendar day.
    if (!p.date.isValid())
        return std::nullopt;
    qsizetype pos = 10;
    // A bare date is complete here and keeps the zero time, so "2024-05-01" means midnight without
    // a zone.
    if (pos == t.size())
        return p;
    if (t.at(pos) != u'T' && t.at(pos) != u' ')
        return std::nullopt;
    ++pos;
    if (!digits(t, pos, 2, &p.hour) || charAt(t, pos + 2) != u':' || !digits(t, pos + 3, 2, &p.minute))
        return std::nullopt;
    pos += 5;
    // Seconds are optional: in "10:30Z" the character here is the zone mark, and parsing goes
    // straight on to the zone.
    if (pos < t.size() && t.at(pos) == u':') {
        if (!digits(t, pos + 1, 2, &p.second))
            return std::nullopt;
        pos += 3;
        if (pos < t.size() && t.at(pos) == u'.') {
            ++pos;
            const qsizetype start = pos;
            int micros = 0, used = 0;
            while (pos < t.size() && t.at(pos) >= u'0' && t.at(pos) <= u'9') {
                // Digits after the sixth no longer count towards the value, but pos still moves
                // over them so that the zone behind them is found.
                if (used < 6) {
                    micros = micros * 10 + (t.at(pos).unicode() - u'0');
                    ++used;
                }
                ++pos;
            }
            if (pos == start)
                return std::nullopt;
            // Scales a short fraction up to microseconds: ".25" leaves micros at 25 with two
            // digits used, and four multiplications make it 250000.
            for (; used < 6; ++used)
                micros *= 10;
            p.micros = micros;
        }
    }
    // Only now is each part checked for its range. An hour of 24 or a leap second of 60 is
    // refused, and normalizeDate() then keeps the text as it came.
    if (p.hour > 23 || p.minute > 59 || p.second > 59)
        return std::nullopt;
    if (pos == t.size())
        return p;
    if (t.at(pos) == u'Z' && pos + 1 == t.size()) {
        p.zoned = true;
        return p;
    }
    if (t.at(pos) == u'+' || t.at(pos) == u'-') {
        int oh, om;
        // The length is tested first, which makes the direct at(pos + 3) valid and also refuses
        // anything after the offset.
        if (pos + 6 != t.size() || !digits(t, pos + 1, 2, &oh) || t.at(pos + 3) != u':' || !digits(t, pos + 4, 2, &om)
            || oh > 23 || om > 59)
            return std::nullopt;
        p.zoned = true;
        // West of UTC is negative: "-03:30" gives -(10800 + 1800) = -12600.
        p.offsetSeconds = (oh * 3600 + om * 60) * (t.at(pos) == u'-' ? -1 : 1);
        return p;
    }
    return std::nullopt;
}

// Writes three fraction digits, or six when the microseconds are not whole milliseconds: 250000
// gives ".250", 250400 gives ".250400". Stored dates are compared as texts in findLocal(), so one
// moment must always be written in the same form.
QString dateTimeText(const QDate &date, const QTime &time, int micros)
{
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(), date.day(),
                          time.hour(), time.minute(), time.second(), micros / 1000);
    if (micros % 1000 != 0)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), "%03d", micros % 1000);
    return QString::fromLatin1(buf, n);
}

// ---- the records of an answer ----

// The elements (of an array) or member values (of an object) that are objects; none for anything else.
std::vector<const Json *> objectsOf(const Json &value)
{
    // The pointers lead into the given value, so the list may be used only while that value lives
    // and is not changed.
    std::vector<const Json *> list;
    if (value.is_array() || value.is_object()) {
        for (const Json &element : value) {
            if (element.is_object())
                list.push_back(&element);
        }
    }
    return list;
}

// Prepared statements kept for one merge: the merge runs thousands of the same few statements.
class Statements
{
public:
    // The member order matters on destruction: m_cache is declared after m_db, so the cached
    // queries go before the connection object they were made from.
    explicit Statements(DatabaseService &db) : m_db(db.database()) {}

    // Prepares a statement on its first use and afterwards only binds and executes it again. The
    // returned query lives in the cache: the same SQL run again replaces its result, and a new SQL
    // text may move the entry, so the caller must take what it needs before the next run().
    QSqlQuery &run(const QString &sql, const QVariantList &binds)
    {
        auto it = m_cache.find(sql);
        if (it == m_cache.end()) {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                throw Error(q.lastError().text());
            it = m_cache.insert(sql, q);
        }
        QSqlQuery &q = it.value();
        // Binding is by position, so the list must hold one value for each "?" in the order of the
        // SQL text.
        for (qsizetype i = 0; i < binds.size(); ++i)
            q.bindValue(int(i), binds.at(i));
        if (!q.exec())
            throw Error(q.lastError().text());
        return q;
    }

private:
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_cache;
};

// The twelve header members taken over, in the column order of the table.
const char *const kHeaderColumns[] = {
    "transaction_CUSTOMER_NAME", "transaction_DATE",        "transaction_admin_ID",
    "transaction_DATE_CREATED",  "transaction_DATE_MODIFIED", "transaction_NOT_DELETED",
    "transaction_VOID_FLAG",     "transaction_GRAND_TOTAL", "transaction_discount_percentage_ID",
    "transaction_NOTE",          "transaction_CODE",        "transaction_status_ID",
};

// One server header prepared for the local table. The map keeps what was actually sent, which
// findLocal() needs to tell a missing member from a default; the four numbers beside it already
// have their fallbacks applied and are what gets stored.
struct Header
{
    std::map<std::string, Json> values; // the members present (not null), dates normalised
    qint64 notDeleted = 1;
    qint64 voidFlag = 0;
    double grandTotal = 0.0;
    qint64 status = 4;

    // Null when the header lacks the member. The pointer leads into the map and is good only as
    // long as this Header.
    const Json *value(const char *column) const
    {
        const auto it = values.find(column);
        return it == values.end() ? nullptr : &it->second;
    }
    QVariant bind(const char *column) const
    {
        // An empty QVariant binds as NULL, which is what the IS comparisons in findLocal() and the
        // UPDATE rely on for missing members.
        const Json *v = value(column);
        return v ? sync::bindValue(*v) : QVariant();
    }
    // The code when it is present and not empty.
    QString code() const
    {
        const Json *v = value("transaction_CODE");
        return v ? json::scalarText(*v) : QString();
    }
};

// Goes through the text form so that 1 and "1" read alike; a missing value or one that is not an
// integer gives the fallback.
qint64 integerOr(const Json *value, qint64 fallback)
{
    return value ? sync::parseInteger(json::scalarText(*value)).value_or(fallback) : fallback;
}

Header headerFrom(const Json &object)
{
    Header h;
    for (const char *column : kHeaderColumns) {
        const Json *v = sync::member(object, column);
        if (!v)
            continue;
        // Among the header columns, "DATE" occurs only in the three date names. Normalising before
        // matching lets the same moment be found again whatever its notation:
        // "2024-05-01T10:00:00+07:00" and "2024-05-01T03:00:00Z" both become
        // "2024-05-01T03:00:00.000Z".
        if (v->is_string() && std::string_view(column).find("DATE") != std::string_view::npos)
            h.values.emplace(column, DatabaseService::normalizeDate(json::toQString(*v)).toStdString());
        else
            h.values.emplace(column, *v);
    }
    // The flag is accepted under either spelling, the column's own name first. Only the number in
    // notDeleted carries the result of this choice, so the flag must be stored from there and not
    // from the map.
    const Json *notDeleted = sync::member(object, "transaction_NOT_DELETED");
    if (!notDeleted)
        notDeleted = sync::member(object, "transaction_NOT_DELETE");
    h.notDeleted = integerOr(notDeleted, 1);
    h.voidFlag = integerOr(sync::member(object, "transaction_VOID_FLAG"), 0);
    const Json *total = sync::member(object, "transaction_GRAND_TOTAL");
    h.grandTotal = total ? sync::parseDecimal(json::scalarText(*total)).value_or(0.0) : 0.0;
    // With no readable status the header counts as 4, the id of "Selesai" in the default statuses
    // of sync_reference.cpp.
    h.status = integerOr(sync::member(object, "transaction_status_ID"), 4);
    return h;
}

struct Match
{
    qint64 id = 0;
    bool pending = false; // is_synced 0: a local change not sent yet
};

// Gives the matching row with the lowest id, so that repeated pulls settle on the same row when
// several match. The condition becomes part of the SQL text; values belong in binds.
std::optional<Match> firstRow(Statements &st, const QString &where, const QVariantList &binds)
{
    QSqlQuery &q = st.run(QStringLiteral("SELECT transaction_ID, is_synced FROM cafe_transaction WHERE ") + where
                              + QStringLiteral(" ORDER BY transaction_ID LIMIT 1"),
                          binds);
    std::optional<Match> match;
    if (q.next())
        match = Match{q.value(0).toLongLong(), q.value(1).toLongLong() == 0};
    // Ends the read at once, since the query stays in the cache and would otherwise remain active
    // during the writes that follow. The values have been copied out by now.
    q.finish();
    return match;
}

// The local transaction a server header stands for.
std::optional<Match> findLocal(Statements &st, const Header &h)
{
    // Three lookups, from the surest to the weakest: by code, by date with total and customer
    // name, and last by the stored values of an incomplete header without a code.
    const QString code = h.code();
    if (!code.isEmpty()) {
        if (auto m = firstRow(st, QStringLiteral("transaction_CODE = ?"), {code}))
            return m;
    }
    const Json *date = h.value("transaction_DATE");
    const Json *total = h.value("transaction_GRAND_TOTAL");
    const Json *name = h.value("transaction_CUSTOMER_NAME");
    // All three must be present because "= NULL" matches no row. When they are, this lookup
    // decides alone: no match means a new transaction, and the last lookup is not tried.
    if (date && total && name) {
        return firstRow(st,
                        QStringLiteral("transaction_DATE = ? AND transaction_GRAND_TOTAL = ? "
                                       "AND transaction_CUSTOMER_NAME = ?"),
                        {sync::bindValue(*date), sync::bindValue(*total), sync::bindValue(*name)});
    }
    // A code that was not found, on a header too incomplete for the second lookup, stands for a
    // new transaction.
    if (!code.isEmpty())
        return std::nullopt;
    // A header without a code that lacks its date, total or customer name: recognise the row an earlier
    // pull stored from it, by the values that pull stored. A member the header lacks matches only a
    // column that is NULL too (the total only the 0 that stands for a missing total), and the row must
    // have no code either (NULL, or "" when the header sends an empty code), so a local sale never
    // matches. The creation date joins the key, so that two code-less headers differing only there stay
    // two transactions.
    return firstRow(st,
                    QStringLiteral("transaction_CODE IS ? AND transaction_DATE IS ? AND transaction_DATE_CREATED IS ? "
                                   "AND transaction_CUSTOMER_NAME IS ? AND transaction_GRAND_TOTAL = ?"),
                    {h.bind("transaction_CODE"), h.bind("transaction_DATE"), h.bind("transaction_DATE_CREATED"),
                     h.bind("transaction_CUSTOMER_NAME"), h.grandTotal});
}

// Builds the column list from what the header has, and returns the new local id under which the
// lines and payments are stored. Headers with the same set of members share one cached statement.
qint64 insertHeader(Statements &st, const Header &h)
{
    QStringList columns;
    QVariantList binds;
    for (const char *column : kHeaderColumns) {
        const QString name = QLatin1String(column);
        // These four columns are written for every header, fallbacks included. A missing total is
        // thus stored as 0, the value the last lookup in findLocal() expects.
        if (name == u"transaction_NOT_DELETED")
            binds << h.notDeleted;
        else if (name == u"transaction_VOID_FLAG")
            binds << h.voidFlag;
        else if (name == u"transaction_GRAND_TOTAL")
            binds << h.grandTotal;
        else if (name == u"transaction_status_ID")
            binds << h.status;
        else if (const Json *v = h.value(column))
            binds << sync::bindValue(*v);
        else
            continue; // the schema's default
        // Reached only when a value was bound above, which keeps the names and the values in step.
        columns << name;
    }
    // The row comes from the server, so it starts as sent; the upload selects rows where this is
    // 0.
    columns << QStringLiteral("is_synced");
    binds << 1;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery &q = st.run(QStringLiteral("INSERT INTO cafe_transaction (") + columns.join(QStringLiteral(", "))
                              + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')',
                          binds);
    // Must be read before another statement runs, as a later insert would change it.
    return q.lastInsertId().toLongLong();
}

// Takes over the server's state for a known row. The sale date, creation date, admin and discount
// keep their local values. A missing name, note or modification date becomes NULL, while a missing
// or empty code keeps the stored one through COALESCE.
void updateHeader(Statements &st, qint64 id, const Header &h)
{
    const QString code = h.code();
    st.run(QStringLiteral("UPDATE cafe_transaction SET transaction_CUSTOMER_NAME = ?, transaction_NOTE = ?, "
                           "transaction_DATE_MODIFIED = ?, transaction_GRAND_TOTAL = ?, transaction_NOT_DELETED = ?, "
                           "transaction_VOID_FLAG = ?, transaction_status_ID = ?, "
                           "transaction_CODE = COALESCE(?, transaction_CODE), is_synced = 1 WHERE transaction_ID = ?"),
            {h.bind("transaction_CUSTOMER_NAME"), h.bind("transaction_NOTE"), h.bind("transaction_DATE_MODIFIED"),
             h.grandTotal, h.notDeleted, h.voidFlag, h.status, code.isEmpty() ? QVariant() : h.bind("transaction_CODE"),
             id});
    // Lines and payments are replaced as a whole: the caller inserts the server's set afterwards.
    // Without these deletions every repeated pull would add the same rows again.
    st.run(QStringLiteral("DELETE FROM cafe_transaction_menu_order WHERE transaction_menu_order_transaction_ID = ?"), {id});
    st.run(QStringLiteral("DELETE FROM cafe_transaction_payment WHERE transaction_payment_transaction_ID = ?"), {id});
}

// The record's lines (or payments) that belong to one header: all of them when the record has one header or
// the header has no id; else those whose pairing member, as text, equals the header's id as text.
std::vector<const Json *> pairedWith(const std::vector<const Json *> &rows, const char *pairingMember,
                                     const Json &header, size_t headerCount)
{
    const Json *headerId = sync::member(header, "transaction_ID");
    // With a single header there is nothing to tell apart, so the rows need no pairing member at
    // all.
    if (headerCount < 2 || !headerId)
        return rows;
    const QString idText = json::scalarText(*headerId);
    std::vector<const Json *> selected;
    for (const Json *row : rows) {
        const Json *pairing = sync::member(*row, pairingMember);
        // Comparing texts lets 12 match "12". With headers 7 and 8, a line naming "7" goes to the
        // first only, and a line naming neither is left out.
        if (pairing && json::scalarText(*pairing) == idText)
            selected.push_back(row);
    }
    return selected;
}

QVariant valueOr(const Json &row, const char *key, const QVariant &fallback)
{
    const Json *v = sync::member(row, key);
    return v ? sync::bindValue(*v) : fallback;
}

// Brings row dates to the same form as the header dates; an empty text becomes the current time.
QString dateOf(const Json &row, const char *key)
{
    return DatabaseService::normalizeDate(sync::memberText(row, key));
}

// Stores the line under the local transaction id, which need not equal the id the server sent. The
// line's own server id is not taken over.
void insertLine(Statements &st, qint64 transactionId, const Json &line)
{
    // The discount may come under either of two names; the longer one wins when both are present.
    const Json *discountId = sync::member(line, "transaction_menu_order_discount_percentage_ID");
    if (!discountId)
        discountId = sync::member(line, "transaction_menu_order_discount_ID");
    st.run(QStringLiteral("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                           "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                           "transaction_menu_order_DATE_CREATED, transaction_menu_order_NOT_DELETED, "
                           "transaction_menu_order_admin_ID, transaction_menu_order_DISCOUNT, "
                           "transaction_menu_order_discount_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {transactionId, valueOr(line, "transaction_menu_order_pricelist_ID", QVariant()),
             valueOr(line, "transaction_menu_order_PRICE", QVariant()),
             dateOf(line, "transaction_menu_order_DATE_CREATED"),
             valueOr(line, "transaction_menu_order_NOT_DELETED", 1),
             valueOr(line, "transaction_menu_order_admin_ID", QVariant()),
             valueOr(line, "transaction_menu_order_DISCOUNT", 0),
             discountId ? sync::bindValue(*discountId) : QVariant()});
}

// Like insertLine(), this ties the row to the local id. Payments carry their own is_synced, set to
// 1 here because the server already has them.
void insertPayment(Statements &st, qint64 transactionId, const Json &payment)
{
    st.run(QStringLiteral("INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                           "transaction_payment_transaction_ID, transaction_payment_NOMINAL, "
                           "transaction_payment_DATE_CREATED, transaction_payment_NOT_DELETED, is_synced) "
                           "VALUES (?, ?, ?, ?, ?, 1)"),
            {valueOr(payment, "transaction_payment_payment_type_ID", QVariant()), transactionId,
             valueOr(payment, "transaction_payment_NOMINAL", QVariant()),
             dateOf(payment, "transaction_payment_DATE_CREATED"),
             valueOr(payment, "transaction_payment_NOT_DELETED", 1)});
}

} // namespace

// Text with a zone becomes UTC ending in "Z", text without one keeps its wall time and gets no
// suffix, an empty text becomes the current time, and anything unreadable is returned unchanged.
QString DatabaseService::normalizeDate(const QString &text)
{
    if (text.isEmpty())
        return dates::nowIso();
    const auto p = parseIsoDate(text);
    if (!p)
        return text;
    const QTime time(p->hour, p->minute, p->second);
    if (!p->zoned)
        return dateTimeText(p->date, time, p->micros); // already local wall time
    // The offset is subtracted to reach UTC, and the day may change with it:
    // "2024-05-01T03:00:00+07:00" less 25200 seconds is "2024-04-30T20:00:00.000Z". The
    // microseconds are passed on separately, since an offset of whole minutes cannot alter them.
    const QDateTime utc =
        QDateTime(p->date, time, Qt::UTC).addSecs(-p->offsetSeconds);
    return dateTimeText(utc.date(), utc.time(), p->micros) + u'Z';
}

// Accepts several shapes of answer: a bare array, an array under "data" or "transactions", one
// single record, or an object whose values are the records. Any other JSON gives an empty list.
QList<Json> DatabaseService::transactionRecords(const Json &body)
{
    QList<Json> records;
    if (body.is_array()) {
        for (const Json &e : body)
            records.append(e);
    } else if (body.is_object()) {
        const auto data = body.find("data");
        const auto transactions = body.find("transactions");
        // The order decides when several members exist: an array under "data" wins over
        // "transactions", and both win over reading the object as one record.
        if (data != body.end() && data->is_array()) {
            for (const Json &e : *data)
                records.append(e);
        } else if (transactions != body.end() && transactions->is_array()) {
            for (const Json &e : *transactions)
                records.append(e);
        } else if (body.contains("transaction")) {
            records.append(body);
        } else {
            // Values that are not records, such as a status text beside them, are collected too;
            // mergeTransactions() passes over them.
            for (const Json &e : body)
                records.append(e);
        }
    }
    return records;
}

// Merges all records in one database transaction and returns how many headers were inserted or
// updated. An SQL error leaves by exception before the commit. Headers skipped as pending are not
// counted.
int DatabaseService::mergeTransactions(const QList<Json> &records)
{
    int stored = 0;
    Transaction tx(*this);
    {
        // The inner block ends the cached statements before the commit below.
        Statements st(*this);
        for (const Json &record : records) {
            if (!record.is_object())
                continue;
            const Json *headerValue = sync::member(record, "transaction");
            if (!headerValue) {
                logLine(QStringLiteral("Skipping record: Missing transaction header"));
                continue;
            }
            std::vector<const Json *> headers;
            // A record may carry one header or several; any other kind of value leaves the list
            // empty, and the record then stores nothing.
            if (headerValue->is_object())
                headers.push_back(headerValue);
            else if (headerValue->is_array())
                headers = objectsOf(*headerValue);
            const auto items = record.find("items");
            const auto payments = record.find("payments");
            const std::vector<const Json *> lines = items != record.end() ? objectsOf(*items) : std::vector<const Json *>();
            const std::vector<const Json *> pays = payments != record.end() ? objectsOf(*payments) : std::vector<const Json *>();

            for (const Json *object : headers) {
                if (object->empty())
                    continue;
                const Header header = headerFrom(*object);
                // Runs inside the same transaction as the inserts, so a header that appears twice
                // in one answer finds the row stored the first time and updates it.
                const std::optional<Match> match = findLocal(st, header);
                qint64 localId = 0;
                if (!match) {
                    localId = insertHeader(st, header);
                } else if (match->pending) {
                    // Its local change has not reached the server yet; the server's copy would overwrite it
                    // and mark it as sent. A later pull merges it, once the upload has taken it.
                    logLine(QStringLiteral("Skipping transaction ") + QString::number(match->id)
                            + QStringLiteral(": its local change has not been uploaded yet"));
                    continue;
                } else {
                    localId = match->id;
                    updateHeader(st, localId, header);
                }
                // Must come after the header step, which supplies localId and, for a known row,
                // has cleared its old lines and payments.
                for (const Json *line : pairedWith(lines, "transaction_menu_order_transaction_ID", *object, headers.size()))
                    insertLine(st, localId, *line);
                for (const Json *payment : pairedWith(pays, "transaction_payment_transaction_ID", *object, headers.size()))
                    insertPayment(st, localId, *payment);
                ++stored;
            }
        }
    }
    tx.commit();
    return stored;
}

QCoro::Task<> DatabaseService::syncTransactionsFromServer()
{
    // Uploading first lets rows the server has just accepted be merged below instead of being
    // skipped as pending. If another upload is already running this returns at once, and the
    // pending check in mergeTransactions() protects the rows still waiting. It stands outside the
    // try, so an exception from it reaches the caller.
    co_await DatabaseService().syncOrdersToServer();
    try {
        const QString path = QStringLiteral("/api_get/getTransactionToday");
        const StoreResponse response = co_await StoreClient().get(path);
        if (response.status != 200)
            co_return;
        const Json body = StoreClient::parseJson(response.text());
        const int count = DatabaseService().mergeTransactions(transactionRecords(body));
        // Zero does not have to mean an empty answer: it also results when every transaction in it
        // was skipped as pending.
        if (count < 1)
            logLine(QStringLiteral("Sync completed, but no valid transactions were found in the API response."));
        else
            logLine(QStringLiteral("Successfully imported ") + QString::number(count)
                    + QStringLiteral(" transactions from API."));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Failed to sync transactions from server: ") + failureText(e));
    }
}

} // namespace selvane
