#include "services/database/variant_lookup.h"

#include "services/database/sql.h"
#include "utils/error.h"

#include <QSqlQuery>

namespace selvane {

namespace {

// Writes to the products on this connection are counted by temporary triggers; writes by any other
// connection show in data_version, and a rebuilt table in schema_version. A new connection has no counter
// yet, which the check below sees as a failure and answers with a rebuild.
const QString kCheck =
    QStringLiteral("SELECT n, (SELECT data_version FROM pragma_data_version), "
                   "(SELECT schema_version FROM pragma_schema_version) FROM temp.selvane_product_writes");

void installCounter()
{
    sql::run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS selvane_product_writes (n INTEGER NOT NULL)"));
    sql::run(QStringLiteral("INSERT INTO temp.selvane_product_writes SELECT 0 "
                            "WHERE NOT EXISTS (SELECT 1 FROM temp.selvane_product_writes)"));
    for (const char *event : {"INSERT", "UPDATE", "DELETE"}) {
        const QString kind = QString::fromLatin1(event);
        sql::run(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS selvane_product_") + kind.toLower() +
                 QStringLiteral(" AFTER ") + kind +
                 QStringLiteral(" ON main.products BEGIN UPDATE selvane_product_writes SET n = n + 1; END"));
    }
}

std::tuple<qint64, qint64, qint64> productState()
{
    QSqlQuery q = sql::run(kCheck);
    if (!q.next())
        return {-1, -1, -1};
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
}

} // namespace

QList<qint64> VariantLookup::variantIds(const QString &text)
{
    QList<qint64> ids;
    const QLatin1String colon("\":\"");
    const auto is = [&text](qsizetype i, char lower) { return (text.at(i).unicode() | 0x20) == lower; };
    qsizetype from = 0;
    while (true) {
        // `":"` preceded by `"id`, the key compared in ASCII case only, as LIKE does.
        const qsizetype at = text.indexOf(colon, from);
        if (at < 0)
            break;
        from = at + 1;
        if (at < 3 || text.at(at - 3) != u'"' || !is(at - 2, 'i') || !is(at - 1, 'd'))
            continue;
        const qsizetype start = at + colon.size();
        const qsizetype end = text.indexOf(u'"', start);
        if (end < 0)
            break;
        // Only the text an integer is written as can equal the pattern of an integer id ("012" never does).
        const QStringView value = QStringView(text).mid(start, end - start);
        bool ok = false;
        const qint64 id = value.toLongLong(&ok, 10);
        if (ok && QString::number(id) == value && !ids.contains(id))
            ids << id;
    }
    return ids;
}

const VariantLookup &VariantLookup::current()
{
    static VariantLookup lookup;
    std::tuple<qint64, qint64, qint64> state{-1, -1, -1};
    bool counted = true;
    try {
        state = productState();
    } catch (const Error &) {
        counted = false; // a connection opened since: nothing counts its writes yet
    }
    if (counted && state == lookup.m_built)
        return lookup;

    QHash<qint64, QList<Product>> byId;
    QSqlQuery q = sql::run(QStringLiteral("SELECT name, variants_json FROM products ORDER BY rowid"));
    while (q.next()) {
        const QVariant json = q.value(1);
        if (json.isNull())
            continue;
        const Product product{q.value(0), json};
        for (const qint64 id : variantIds(json.toString()))
            byId[id].append(product);
    }
    q.finish();
    // The triggers go with a rebuilt table: put them back before the state is taken as built.
    installCounter();
    lookup.m_byId = std::move(byId);
    lookup.m_built = productState();
    return lookup;
}

const QList<VariantLookup::Product> *VariantLookup::productsOf(qint64 variantId) const
{
    const auto it = m_byId.constFind(variantId);
    return it == m_byId.constEnd() ? nullptr : &*it;
}

} // namespace selvane
