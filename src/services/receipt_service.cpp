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

// The text in lines of at most `width` characters, broken at blanks; a word longer than a line is broken
// inside it. Line breaks typed in the text are kept, and blank lines are dropped.
QStringList wrapWords(const QString &text, int width)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    width = qMax(width, 1);
    QStringList lines;
    for (const QString &paragraph : text.split(breaks)) {
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && length(line) + 1 + length(word) <= width) {
                line += QLatin1Char(' ') + word;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            while (length(word) > width) {
                lines << cut(word, width);
                word = word.mid(cut(word, width).size());
            }
            line = word;
        }
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// Each line of the text centred; a text longer than the width goes on over further lines, broken at blanks.
QStringList centredLines(const QString &text, int width)
{
    QStringList lines;
    for (const QString &line : wrapWords(text, width))
        lines << ReceiptService::padCenter(line, width);
    return lines;
}

// The prefix, then the text wrapped in the room beside it; further lines start under the text's first
// character.
QStringList indented(const QString &prefix, const QString &text, int width)
{
    const int indent = length(prefix);
    QStringList lines = wrapWords(text, width - indent);
    if (lines.isEmpty())
        return {prefix};
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i] = (i == 0 ? prefix : QString(indent, QLatin1Char(' '))) + lines.at(i);
    return lines;
}

// The label padded so that the value ends at the last column. A label too long for the room beside the
// value goes on over further lines, the value on its last one.
QStringList labelValue(const QString &label, const QString &value, int width)
{
    QStringList lines = wrapWords(label, width - length(value) - 1);
    if (lines.isEmpty())
        lines << QString();
    lines.last() = padRight(lines.last(), width - length(value)) + value;
    return lines;
}

// An item's line "q X p = amount" (or its discount), right-aligned; when it is wider than the receipt, the
// amount goes right-aligned on a line of its own.
QStringList rightAligned(const QString &left, const QString &right, int width)
{
    const QString whole = left + QLatin1Char(' ') + right;
    if (length(whole) <= width)
        return {whole.rightJustified(width, QLatin1Char(' '))};
    return {left.rightJustified(width, QLatin1Char(' ')), right.rightJustified(width, QLatin1Char(' '))};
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

// Where a copy's values start: its labels are padded to `column` characters and followed by ": ". The
// printed date's label, the longest, may have a wider column of its own.
struct FactColumns {
    int column;
    int printedDateColumn;
};

// On 58 mm paper both copies align their values after the longest label, so that a date fits beside it;
// on 80 mm paper the customer copy leaves more room and the staff copy less.
FactColumns customerColumns(int width) { return width >= 42 ? FactColumns{17, 17} : FactColumns{13, 13}; }
FactColumns staffColumns(int width) { return width >= 42 ? FactColumns{9, 17} : FactColumns{9, 13}; }

// "Label : value", the value going on over further lines in its own column when it is longer than the
// room beside the label. A label longer than its column pushes the value along, but always leaves room.
QStringList factLine(const QString &label, int column, const QString &value, int width)
{
    const int room = qMin(qMax(column, length(label)), width - 12);
    return indented(padRight(cut(label, room), room) + QStringLiteral(": "), value, width);
}

// The order's code, dates, customer, cashier (when named) and note.
void orderFacts(QStringList &out, const Order &order, const ReceiptFrame &f, FactColumns columns,
                const std::optional<QString> &cashierName)
{
    const int w = f.width;
    const int c = columns.column;
    out << factLine(receiptText("Order ID"), c, order.code, w);
    out << factLine(receiptText("Date"), c, dateText(f.orderTime), w);
    if (f.reprint)
        out << factLine(receiptText("Printed Date"), columns.printedDateColumn, dateText(f.printTime), w);
    out << factLine(receiptText("Customer"), c, order.customerName, w);
    if (cashierName && !cashierName->isEmpty())
        out << factLine(receiptText("Cashier"), c, *cashierName, w);
    if (f.hasNote)
        out << factLine(receiptText("Note"), c, *order.note, w);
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
        out << centredLines(line.trimmed(), w);
    if (!profile.storePhone.isEmpty())
        out << centredLines(profile.storePhone, w);
    if (!profile.receiptHeader.isEmpty())
        out << centredLines(profile.receiptHeader, w);
    out << f.separator;
    orderFacts(out, order, f, customerColumns(w), cashierName);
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
        out << rightAligned(QString::number(line.quantity) + QStringLiteral(" X ") +
                                Formatters::formatPrice(price),
                            QStringLiteral("= ") + Formatters::formatPrice(amount), w);
        if (lineDiscount > 0) {
            out << rightAligned(receiptText("Discount (") +
                                    Formatters::formatPercent(line.discountPercentage()) +
                                    QStringLiteral("%)"),
                                QStringLiteral("= -") + Formatters::formatPrice(lineDiscount), w);
        }
        if (line.note && !line.note->isEmpty())
            out << indented(receiptText("    Note: "), *line.note, w);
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
        // The minus sign sits directly before the amount.
        out << labelValue(receiptText("Discount (") +
                              Formatters::formatPercent(order.orderDiscount->percentage) +
                              QStringLiteral("%)"),
                          QLatin1Char('-') + Formatters::formatPrice(discountAmount), w);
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
    out << centredLines(profile.receiptFooter.isEmpty() ? receiptText("Thank you for your order!")
                                                        : profile.receiptFooter,
                        w);
    out << f.separator;
}

// The staff copy: no prices, no cashier, no payments.
void staffCopy(QStringList &out, const Order &order, const StoreProfileModel &profile, const ReceiptFrame &f)
{
    const int w = f.width;
    out << ReceiptService::padCenter(profile.storeName.toUpper() + receiptText(" - STAFF COPY"), w);
    out << f.separator;
    orderFacts(out, order, f, staffColumns(w), std::nullopt);
    out << f.separator;
    out << receiptText("Item").leftJustified(w - 4, QLatin1Char(' ')) +
               receiptText("Qty").rightJustified(4, QLatin1Char(' '));
    out << f.separator;
    for (const OrderLine &line : order.lines) {
        out << padRight(cut(itemTitle(line), w - 4), w - 4) +
                   QString::number(line.quantity).rightJustified(4, QLatin1Char(' '));
        if (line.note && !line.note->isEmpty())
            out << indented(receiptText("    Note: "), *line.note, w);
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
