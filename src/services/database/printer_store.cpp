/*
 * Keeps the counter printer's settings in a single database row, id 1, which a save overwrites and
 * a load turns back into a model. Both first run the table's create statement, so that statement
 * must succeed when the table already exists. Loading replaces unusable values with defaults,
 * while saving writes the model unchecked.
 */
#include "services/database/printer_store.h"

#include "services/database/schema.h"
#include "services/database/sql.h"

namespace selvane {

void PrinterStore::ensureTable() { sql::run(schema::createCounterPrinterTableStatement()); }

CounterPrinterModel PrinterStore::getCounterPrinter()
{
    ensureTable();
    const QList<QVariantMap> rows = sql::rows(QStringLiteral("SELECT * FROM counter_printer WHERE id = 1"));
    CounterPrinterModel printer;
    // Nothing saved yet: the caller gets the model as default-constructed.
    if (rows.isEmpty())
        return printer;
    const QVariantMap &r = rows.first();
    printer.kind = CounterPrinterModel::kindFromName(r.value(QStringLiteral("kind")).toString());
    printer.host = r.value(QStringLiteral("host")).toString();
    const int port = r.value(QStringLiteral("port")).toInt();
    // A null or non-numeric port reads as 0 and so, like 70000, becomes the default; 9100 stays.
    printer.port = port > 0 && port < 65536 ? port : CounterPrinterModel::kDefaultPort;
    printer.device = r.value(QStringLiteral("device")).toString();
    printer.cutter = r.value(QStringLiteral("cutter")).toInt() != 0;
    printer.drawer = CounterPrinterModel::drawerFromName(r.value(QStringLiteral("drawer")).toString());
    const int pulse = r.value(QStringLiteral("pulse_ms")).toInt();
    printer.pulseMs = pulse > 0 ? pulse : CounterPrinterModel::kDefaultPulseMs;
    // Anything but exactly "PC858" loads as PC850, even if saved otherwise.
    printer.codePage = r.value(QStringLiteral("code_page")).toString() == QLatin1String("PC858")
                           ? QStringLiteral("PC858")
                           : QStringLiteral("PC850");
    return printer;
}

void PrinterStore::saveCounterPrinter(const CounterPrinterModel &printer)
{
    ensureTable();
    // REPLACE drops the old row whole, so a column left out here would lose its stored value.
    sql::run(QStringLiteral("INSERT OR REPLACE INTO counter_printer (id, kind, host, port, device, cutter, "
                            "drawer, pulse_ms, code_page) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {CounterPrinterModel::kindName(printer.kind), printer.host, printer.port, printer.device,
              printer.cutter ? 1 : 0, CounterPrinterModel::drawerName(printer.drawer), printer.pulseMs,
              printer.codePage});
}

} // namespace selvane
