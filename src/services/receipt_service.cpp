#include "services/receipt_service.h"

#include "utils/dates.h"
#include "utils/formatters.h"

#include <QCoroTimer>
#include <QRegularExpression>

namespace selvane {

namespace {

QString dateText(TimePoint t)
{
    return dates::toLocalDateTime(t).toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

QString itemTitle(const OrderLine &line)
{
    QString title = line.product ? line.product->name : QString();
    if (line.size)
        title += QStringLiteral(" (") + *line.size + QLatin1Char(')');
    return title;
}

// Widths count characters (code points), not UTF-16 units: an emoji in a store or product name is one
// column on paper, and a cut never splits its surrogate pair.
int length(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++n;
    return n;
}

// The first `count` characters.
QString cut(const QString &text, int count)
{
    qsizetype i = 0;
    for (int n = 0; n < count && i < text.size(); ++n)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

// Blanks on the right up to `width` characters; longer text stays as it is.
QString padRight(const QString &text, int width)
{
    const int gap = width - length(text);
    return gap > 0 ? text + QString(gap, QLatin1Char(' ')) : text;
}

// The label padded so that the value ends at the last column; a long label pushes the line past it.
QString labelValue(const QString &label, const QString &value, int width)
{
    return padRight(label, width - length(value)) + value;
}

} // namespace

QString ReceiptService::padCenter(const QString &text, int width)
{
    const int size = length(text);
    if (size >= width)
        return cut(text, width);
    const int gap = width - size;
    const int left = gap / 2;
    return QString(left, QLatin1Char(' ')) + text + QString(gap - left, QLatin1Char(' '));
}

QStringList ReceiptService::addressLines(const QString &address)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString &line : address.split(breaks))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

QString ReceiptService::generateTextReceipt(const Order &order, const StoreProfileModel &profile,
                                            const std::optional<QString> &cashierName)
{
    const QString &orderId = order.code;
    const QString &customerName = order.customerName;
    const std::optional<QString> &note = order.note;
    const std::optional<TimePoint> &date = order.date;
    const TimePoint printTime = Clock::instance().now();
    const TimePoint transactionTime = date.value_or(printTime);
    const bool reprint = date.has_value() && *date != printTime;
    const bool hasNote = note && !note->isEmpty();
    const int w = lineWidth(profile);
    const QString separator(w, QLatin1Char('-'));

    QStringList out;
    // Customer copy.
    out << QString();
    out << padCenter(profile.storeName, w);
    // An address typed over several lines keeps its lines, each centred on its own.
    for (const QString &line : addressLines(profile.storeAddress))
        out << padCenter(line.trimmed(), w);
    if (!profile.storePhone.isEmpty())
        out << padCenter(profile.storePhone, w);
    if (!profile.receiptHeader.isEmpty())
        out << padCenter(profile.receiptHeader, w);
    out << separator;
    out << QStringLiteral("Order ID         : ") + orderId;
    out << QStringLiteral("Date             : ") + dateText(transactionTime);
    if (reprint)
        out << QStringLiteral("Printed Date     : ") + dateText(printTime);
    out << QStringLiteral("Customer         : ") + customerName;
    if (cashierName && !cashierName->isEmpty())
        out << QStringLiteral("Cashier          : ") + *cashierName;
    if (hasNote)
        out << QStringLiteral("Note             : ") + *note;
    out << separator;
    out << QStringLiteral("Item").leftJustified(w, QLatin1Char(' '));
    out << separator;

    double runningSum = 0.0;
    for (const OrderLine &line : order.lines) {
        const double price = line.unitPrice;
        const double amount = price * double(line.quantity);
        const double lineDiscount = line.discountAmount();
        out << cut(itemTitle(line), w);
        out << QString(QString::number(line.quantity) + QStringLiteral(" X ") +
                       Formatters::formatPrice(price) + QStringLiteral(" = ") +
                       Formatters::formatPrice(amount))
                   .rightJustified(w, QLatin1Char(' '));
        if (lineDiscount > 0) {
            out << QString(QStringLiteral("Discount (") +
                           Formatters::formatPercent(line.discountPercentage()) + QStringLiteral("%) = -") +
                           Formatters::formatPrice(lineDiscount))
                       .rightJustified(w, QLatin1Char(' '));
        }
        if (line.note && !line.note->isEmpty())
            out << QStringLiteral("    Note: ") + *line.note;
        runningSum += amount - lineDiscount;
    }
    out << separator;
    out << labelValue(QStringLiteral("Subtotal:"), Formatters::formatPrice(runningSum), w);

    const double discountAmount = order.orderDiscountAmount;
    if (order.orderDiscount) {
        const QString amountText = Formatters::formatPrice(discountAmount);
        out << QString(QStringLiteral("Discount (") +
                       Formatters::formatPercent(order.orderDiscount->percentage) + QStringLiteral("%)"))
                       .leftJustified(w - int(amountText.size()) - 1, QLatin1Char(' ')) +
                   QLatin1Char('-') + amountText;
    }
    const double total = order.subtotal - order.itemDiscounts - discountAmount;
    out << labelValue(QStringLiteral("TOTAL:"), Formatters::formatPrice(total), w);

    // The change handed back in cash, as the order save takes it off the cash payments.
    const double change = cashChange(order.payments, total);
    if (change > 0.01)
        out << labelValue(QStringLiteral("RETURN:"), Formatters::formatPrice(change), w);
    out << separator;
    out << QStringLiteral("PAYMENT DETAILS:");
    for (const Payment &payment : order.payments)
        out << labelValue(payment.method, Formatters::formatPrice(payment.amount), w);
    out << separator;
    out << padCenter(profile.receiptFooter.isEmpty() ? QStringLiteral("Thank you for your order!")
                                                     : profile.receiptFooter,
                     w);
    out << separator;
    out << QStringLiteral("[SECTION_BREAK]");

    // Staff copy: no prices, no cashier, no payments.
    out << padCenter(profile.storeName.toUpper() + QStringLiteral(" - STAFF COPY"), w);
    out << separator;
    out << QStringLiteral("Order ID : ") + orderId;
    out << QStringLiteral("Date     : ") + dateText(transactionTime);
    if (reprint)
        out << QStringLiteral("Printed Date     : ") + dateText(printTime);
    out << QStringLiteral("Customer : ") + customerName;
    if (hasNote)
        out << QStringLiteral("Note     : ") + *note;
    out << separator;
    out << QStringLiteral("Item").leftJustified(w - 4, QLatin1Char(' ')) +
               QStringLiteral("Qty").rightJustified(4, QLatin1Char(' '));
    out << separator;
    for (const OrderLine &line : order.lines) {
        out << padRight(cut(itemTitle(line), w - 4), w - 4) +
                   QString::number(line.quantity).rightJustified(4, QLatin1Char(' '));
        if (line.note && !line.note->isEmpty())
            out << QStringLiteral("    Note: ") + *line.note;
    }
    out << separator;

    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {
std::chrono::milliseconds g_sectionPause{5000};

QStringList sectionsOf(const QString &text) { return text.split(QStringLiteral("[SECTION_BREAK]")); }

// A coarse timer may end up to 5 % early; the cashier is promised the whole pause to cut the paper.
QCoro::Task<> pauseFor(std::chrono::milliseconds pause)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(pause);
    co_await timer;
}
} // namespace

std::chrono::milliseconds ReceiptService::sectionPause() { return g_sectionPause; }
void ReceiptService::setSectionPause(std::chrono::milliseconds pause) { g_sectionPause = pause; }

QCoro::Task<> ReceiptService::printReceipt(QString text, qint64 paperSize) const
{
    PrintService *service = m_printService;
    const ReceiptPages pages = ReceiptPages::fromText(text, paperSize);
    const QString jobName = QStringLiteral("receipt.pdf");
    co_await service->printPages(jobName, pages);
}

QByteArray ReceiptService::receiptPdf(const QString &text, qint64 paperSize) const
{
    return m_pdfBuilder->document(ReceiptPages::fromText(text, paperSize));
}

QCoro::Task<> ReceiptService::printBluetooth(QString text,
                                             std::function<void(const QString &)> onStatus) const
{
    ThermalPrinter *printer = m_printer;
    if (!(co_await printer->isConnected()))
        co_return;
    printer->startJob();
    const QStringList sections = sectionsOf(text);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        onStatus(i == 0 ? QStringLiteral("Printing Customer Copy...")
                        : QStringLiteral("Printing Staff Copy..."));
        // Only the section as a whole is trimmed: a centred line keeps the blanks that centre it.
        const QStringList lines = ReceiptPages::trimSection(sections.at(i)).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.trimmed().isEmpty())
                co_await printer->lineFeed();
            else
                co_await printer->printLine(line, ThermalPrinter::kNormalSize, ThermalPrinter::kAlignLeft);
        }
        if (i + 1 < sections.size()) {
            for (int feed = 0; feed < 4; ++feed)
                co_await printer->lineFeed();
            onStatus(QStringLiteral("Please cut/tear paper..."));
            co_await pauseFor(g_sectionPause);
        }
    }
    onStatus(QStringLiteral("Finishing..."));
    for (int feed = 0; feed < 3; ++feed)
        co_await printer->lineFeed();
}

QCoro::Task<bool> ReceiptService::connectToDevice(PairedDevice device) const
{
    ThermalPrinter *printer = m_printer;
    if (co_await printer->isConnected())
        co_return true;
    co_return co_await printer->connectTo(std::move(device));
}

QCoro::Task<QList<PairedDevice>> ReceiptService::getBluetoothDevices() const
{
    QList<PairedDevice> devices = co_await m_printer->pairedDevices();
    for (PairedDevice &device : devices) {
        device.type = 0;
        device.connected = false;
    }
    co_return devices;
}

} // namespace selvane
