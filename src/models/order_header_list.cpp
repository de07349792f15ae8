/*
 * Keeps order headers packed in blocks: rows in one set, their code and name bytes in another, so
 * a growing list copies no finished row. `append` starts a row and the setters then fill in that
 * last row; the readers take a row by index and make its strings on demand. Flags in each row tell
 * which values were stored, and where a code or name was not, the readers fall back to the id or a
 * shared default name.
 */
#include "models/order_header_list.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace selvane {

OrderHeaderList::OrderHeaderList() = default;
OrderHeaderList::~OrderHeaderList() = default;
OrderHeaderList::OrderHeaderList(OrderHeaderList &&) noexcept = default;
OrderHeaderList &OrderHeaderList::operator=(OrderHeaderList &&) noexcept = default;

// Drops the rows and what they refer to; the status names and the default name stay for the next
// fill.
void OrderHeaderList::clear()
{
    m_rowBlocks.clear();
    m_size = 0;
    m_textBlocks.clear();
    m_textRoom = 0;
    m_wideStatuses.clear();
    m_statusTexts.clear();
}

void OrderHeaderList::truncate(qsizetype rows)
{
    // The texts of the rows let go stay in their blocks, unused.
    if (rows < m_size)
        m_size = std::max<qsizetype>(rows, 0);
}

void OrderHeaderList::append(qint64 id, bool uploaded, double grandTotal)
{
    // After `truncate` the row blocks are still there and get filled again, so a new one comes
    // only when all of them are full.
    if (m_size == qsizetype(m_rowBlocks.size()) * kBlockRows)
        m_rowBlocks.emplace_back(new Row[kBlockRows]); // not zeroed: each row is written as it comes
    ++m_size;
    last() = Row{id, grandTotal, nullptr, 0, 0, 0, quint8(uploaded ? kUploaded : 0)};
}

namespace {

quint32 sizeOf(qsizetype size)
{
    if (quint64(size) > std::numeric_limits<quint32>::max())
        throw std::length_error("a stored text of more than 4 GiB");
    return quint32(size);
}

} // namespace

// Adds bytes right behind the row's texts, which must be the newest in the last block, because
// code and name are read as one run. With 5 bytes there, 10 to add and room for 4, a new block
// takes the 5 and then the 10.
void OrderHeaderList::appendText(Row &r, QByteArrayView utf8)
{
    const qsizetype had = r.codeSize + r.nameSize;
    if (m_textBlocks.empty() || utf8.size() > m_textRoom) {
        // The row's texts so far move with it to a new block.
        const qsizetype size = std::max(kTextBlockBytes, had + utf8.size());
        TextBlock block{std::unique_ptr<char[]>(new char[std::size_t(size)]), size};
        if (had > 0)
            std::memcpy(block.bytes.get(), r.text, std::size_t(had));
        r.text = block.bytes.get();
        m_textBlocks.push_back(std::move(block));
        m_textRoom = size - had;
    }
    // The row's first text starts where the free bytes do: in a block of 100 with 40 left, at byte
    // 60.
    if (!r.text)
        r.text = m_textBlocks.back().bytes.get() + (m_textBlocks.back().size - m_textRoom);
    if (!utf8.isEmpty())
        std::memcpy(const_cast<char *>(r.text) + had, utf8.data(), std::size_t(utf8.size()));
    m_textRoom -= utf8.size();
}

void OrderHeaderList::setCode(QByteArrayView utf8)
{
    // A name already set is copied out first, since the new code is written over the old texts and
    // the name must follow it.
    Row &r = last();
    // The code comes before the name in the row's bytes.
    const QByteArray name = r.flags & kHasName ? QByteArray(r.text + r.codeSize, r.nameSize) : QByteArray();
    m_textRoom += r.codeSize + r.nameSize;
    r.codeSize = r.nameSize = 0;
    r.text = r.flags & kHasName ? r.text : nullptr;
    // Checked before any byte is written, as the row keeps its sizes in 32 bits.
    const quint32 size = sizeOf(utf8.size());
    appendText(r, utf8);
    r.codeSize = size;
    r.flags |= kHasCode;
    if (r.flags & kHasName) {
        appendText(r, name);
        r.nameSize = quint32(name.size());
    }
}

void OrderHeaderList::setCustomerName(QByteArrayView utf8)
{
    Row &r = last();
    // Gives the old name's bytes back, so that a second name replaces the first directly behind
    // the code.
    m_textRoom += r.nameSize;
    r.nameSize = 0;
    const quint32 size = sizeOf(utf8.size());
    appendText(r, utf8);
    r.nameSize = size;
    r.flags |= kHasName;
}

void OrderHeaderList::setStatus(qint64 status)
{
    Row &r = last();
    r.flags &= quint8(~(kStatusNumber | kStatusWide | kStatusText));
    // The row has 32 bits for a status: 3 is kept in place, while 3000000000 goes to
    // `m_wideStatuses` and the row holds its index there.
    if (status >= std::numeric_limits<qint32>::min() && status <= std::numeric_limits<qint32>::max()) {
        r.status = qint32(status);
        r.flags |= kStatusNumber;
    } else {
        r.status = qint32(m_wideStatuses.size());
        m_wideStatuses.append(status);
        r.flags |= kStatusWide;
    }
}

void OrderHeaderList::setStatusText(const QString &status)
{
    Row &r = last();
    r.flags &= quint8(~(kStatusNumber | kStatusWide | kStatusText));
    r.status = qint32(m_statusTexts.size());
    m_statusTexts.append(status);
    r.flags |= kStatusText;
}

// Kept as UTF-8 too, so that `customerBytes` can return a view of it without converting.
void OrderHeaderList::setNameWhenNone(const QString &name)
{
    m_nameWhenNone = name;
    m_nameWhenNoneUtf8 = name.toUtf8();
}

QString OrderHeaderList::text(QByteArrayView utf8)
{
    // Stored empty is not absent: an empty text, not a null one.
    return utf8.isEmpty() ? QStringLiteral("") : QString::fromUtf8(utf8);
}

QString OrderHeaderList::code(qsizetype row) const
{
    const Row &r = rowAt(row);
    return r.flags & kHasCode ? text(QByteArrayView(r.text, r.codeSize)) : QString::number(r.id);
}

QString OrderHeaderList::customerName(qsizetype row) const
{
    const Row &r = rowAt(row);
    return r.flags & kHasName ? text(QByteArrayView(r.text + r.codeSize, r.nameSize)) : m_nameWhenNone;
}

OrderHeaderList::StatusKind OrderHeaderList::statusKind(qsizetype row) const
{
    const quint8 flags = rowAt(row).flags;
    if (flags & (kStatusNumber | kStatusWide))
        return StatusKind::Number;
    return flags & kStatusText ? StatusKind::Text : StatusKind::None;
}

qint64 OrderHeaderList::statusNumber(qsizetype row) const
{
    const Row &r = rowAt(row);
    return r.flags & kStatusWide ? m_wideStatuses.at(r.status) : r.status;
}

QString OrderHeaderList::statusId(qsizetype row) const
{
    switch (statusKind(row)) {
    case StatusKind::Number: return QString::number(statusNumber(row));
    case StatusKind::Text: return statusText(row);
    case StatusKind::None: break;
    }
    return {};
}

std::optional<QString> OrderHeaderList::statusName(qsizetype row) const
{
    // Only a status stored as an integer is one of the list's.
    if (statusKind(row) != StatusKind::Number)
        return std::nullopt;
    const auto it = m_statusNames.constFind(statusNumber(row));
    // A null name in the list counts as no name.
    if (it == m_statusNames.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

OrderHeader OrderHeaderList::at(qsizetype row) const
{
    return OrderHeader{id(row),         code(row),     customerName(row), statusId(row),
                       statusName(row), uploaded(row), grandTotal(row)};
}

// Without a stored code the view points into the caller's `digits`, so it lasts only as long as
// that buffer; 24 bytes hold any 64-bit id, which takes at most 20 characters with its sign.
QByteArrayView OrderHeaderList::codeBytes(qsizetype row, char (&digits)[24]) const
{
    const Row &r = rowAt(row);
    if (r.flags & kHasCode)
        return {r.text, qsizetype(r.codeSize)};
    const auto end = std::to_chars(digits, digits + sizeof digits, r.id).ptr;
    return {digits, qsizetype(end - digits)};
}

QByteArrayView OrderHeaderList::customerBytes(qsizetype row) const
{
    const Row &r = rowAt(row);
    return r.flags & kHasName ? QByteArrayView(r.text + r.codeSize, qsizetype(r.nameSize))
                              : QByteArrayView(m_nameWhenNoneUtf8);
}

} // namespace selvane
