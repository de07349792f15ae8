#include "services/receipt_service.h"

#include "utils/dates.h"
#include "utils/formatters.h"

#include <QCoreApplication>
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

namespace {

QString receiptText(const char *text) { return QCoreApplication::translate("ReceiptService", text); }

// What both copies of a receipt share.
struct ReceiptFrame {
    int width;
    QString separator;
    TimePoint printTime;
    TimePoint orderTime;
    bool reprint;
    bool hasNote;
};

// The labels of an order's facts, as each copy aligns them.
struct FactLabels {
    QString code;
    QString date;
    QString customer;
    QString note;
};

// The order's code, dates, customer, cashier (when named) and note.
void orderFacts(QStringList &out, const Order &order, const ReceiptFrame &f, const FactLabels &labels,
                const std::optional<QString> &cashierName)
{
    out << labels.code + order.code;
    out << labels.date + dateText(f.orderTime);
    if (f.reprint)
        out << receiptText("Printed Date     : ") + dateText(f.printTime);
    out << labels.customer + order.customerName;
    if (cashierName && !cashierName->isEmpty())
        out << receiptText("Cashier          : ") + *cashierName;
    if (f.hasNote)
        out << labels.note + *order.note;
}

// The customer copy's head: the store, then the order's code, dates, customer, cashier and note.
void customerHead(QStringList &out, const Order &order, const StoreProfileModel &profile,
                  const std::optional<QString> &cashierName, const ReceiptFrame &f)
{
    const int w = f.width;
    out << QString();
    out << ReceiptService::padCenter(profile.storeName, w);
    // An address typed over several lines keeps its lines, each centred on its own.
    for (const QString &line : ReceiptService::addressLines(profile.storeAddress))
        out << ReceiptService::padCenter(line.trimmed(), w);
    if (!profile.storePhone.isEmpty())
        out << ReceiptService::padCenter(profile.storePhone, w);
    if (!profile.receiptHeader.isEmpty())
        out << ReceiptService::padCenter(profile.receiptHeader, w);
    out << f.separator;
    orderFacts(out, order, f,
               {receiptText("Order ID         : "), receiptText("Date             : "),
                receiptText("Customer         : "), receiptText("Note             : ")},
               cashierName);
    out << f.separator;
}

// The customer copy's items with their prices and discounts; returns their sum.
double customerItems(QStringList &out, const Order &order, const ReceiptFrame &f)
{
    const int w = f.width;
    out << receiptText("Item").leftJustified(w, QLatin1Char(' '));
    out << f.separator;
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
            out << QString(receiptText("Discount (") + Formatters::formatPercent(line.discountPercentage()) +
                           QStringLiteral("%) = -") + Formatters::formatPrice(lineDiscount))
                       .rightJustified(w, QLatin1Char(' '));
        }
        if (line.note && !line.note->isEmpty())
            out << receiptText("    Note: ") + *line.note;
        runningSum += amount - lineDiscount;
    }
    out << f.separator;
    return runningSum;
}

// The customer copy's totals, change, payments and footer.
void customerTotals(QStringList &out, const Order &order, const StoreProfileModel &profile, double itemsSum,
                    const ReceiptFrame &f)
{
    const int w = f.width;
    out << labelValue(receiptText("Subtotal:"), Formatters::formatPrice(itemsSum), w);
    const double discountAmount = order.orderDiscountAmount;
    if (order.orderDiscount) {
        const QString amountText = Formatters::formatPrice(discountAmount);
        out << QString(receiptText("Discount (") +
                       Formatters::formatPercent(order.orderDiscount->percentage) + QStringLiteral("%)"))
                       .leftJustified(w - int(amountText.size()) - 1, QLatin1Char(' ')) +
                   QLatin1Char('-') + amountText;
    }
    const double total = order.subtotal - order.itemDiscounts - discountAmount;
    out << labelValue(receiptText("TOTAL:"), Formatters::formatPrice(total), w);

    // The change handed back in cash, as the order save takes it off the cash payments.
    const double change = cashChange(order.payments, total);
    if (change > 0.01)
        out << labelValue(receiptText("RETURN:"), Formatters::formatPrice(change), w);
    out << f.separator;
    out << receiptText("PAYMENT DETAILS:");
    for (const Payment &payment : order.payments)
        out << labelValue(payment.method, Formatters::formatPrice(payment.amount), w);
    out << f.separator;
    out << ReceiptService::padCenter(
        profile.receiptFooter.isEmpty() ? receiptText("Thank you for your order!") : profile.receiptFooter,
        w);
    out << f.separator;
}

// The staff copy: no prices, no cashier, no payments.
void staffCopy(QStringList &out, const Order &order, const StoreProfileModel &profile, const ReceiptFrame &f)
{
    const int w = f.width;
    out << ReceiptService::padCenter(profile.storeName.toUpper() + receiptText(" - STAFF COPY"), w);
    out << f.separator;
    orderFacts(out, order, f,
               {receiptText("Order ID : "), receiptText("Date     : "), receiptText("Customer : "),
                receiptText("Note     : ")},
               std::nullopt);
    out << f.separator;
    out << receiptText("Item").leftJustified(w - 4, QLatin1Char(' ')) +
               receiptText("Qty").rightJustified(4, QLatin1Char(' '));
    out << f.separator;
    for (const OrderLine &line : order.lines) {
        out << padRight(cut(itemTitle(line), w - 4), w - 4) +
                   QString::number(line.quantity).rightJustified(4, QLatin1Char(' '));
        if (line.note && !line.note->isEmpty())
            out << receiptText("    Note: ") + *line.note;
    }
    out << f.separator;
}

} // namespace

QString ReceiptService::generateTextReceipt(const Order &order, const StoreProfileModel &profile,
                                            const std::optional<QString> &cashierName)
{
    ReceiptFrame frame;
    frame.width = lineWidth(profile);
    frame.separator = QString(frame.width, QLatin1Char('-'));
    frame.printTime = Clock::instance().now();
    frame.orderTime = order.date.value_or(frame.printTime);
    frame.reprint = order.date.has_value() && *order.date != frame.printTime;
    frame.hasNote = order.note && !order.note->isEmpty();

    QStringList out;
    customerHead(out, order, profile, cashierName, frame);
    const double itemsSum = customerItems(out, order, frame);
    customerTotals(out, order, profile, itemsSum, frame);
    out << QStringLiteral("[SECTION_BREAK]");
    staffCopy(out, order, profile, frame);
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
