#pragma once

#include "models/order_header.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace selvane {

// Years of order headers as the order history holds them: each row's numbers in place and its code and
// customer name as their stored UTF-8 bytes, made into texts only for the rows that are drawn or asked for.
// A row reads as the OrderHeader that at() makes of it: the code, or the id as text when none is stored;
// the customer's name, or the name set for orders without one; the status id as text with its name from
// the status names set last.
class OrderHeaderList
{
public:
    OrderHeaderList();
    ~OrderHeaderList();
    OrderHeaderList(OrderHeaderList &&) noexcept;
    OrderHeaderList &operator=(OrderHeaderList &&) noexcept;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear();
    // Keeps the first `rows` rows.
    void truncate(qsizetype rows);

    // ---- filling: a row's numbers, then whichever of its texts are stored, the code first ----

    void append(qint64 id, bool uploaded, double grandTotal);
    // The last row's code and customer name as stored, UTF-8.
    void setCode(QByteArrayView utf8);
    void setCustomerName(QByteArrayView utf8);
    // The last row's status: stored as an integer, or as any other value (its text).
    void setStatus(qint64 status);
    void setStatusText(const QString &status);
    // The status names by status number (a null name: the status has none).
    void setStatusNames(const QHash<qint64, QString> &names) { m_statusNames = names; }
    // What an order without a customer's name is called.
    void setNameWhenNone(const QString &name);

    // ---- reading ----

    qint64 id(qsizetype row) const { return rowAt(row).id; }
    bool uploaded(qsizetype row) const { return rowAt(row).flags & kUploaded; }
    double grandTotal(qsizetype row) const { return rowAt(row).grandTotal; }
    QString code(qsizetype row) const;
    QString customerName(qsizetype row) const;
    // Null when the order has no status.
    QString statusId(qsizetype row) const;
    std::optional<QString> statusName(qsizetype row) const;
    OrderHeader at(qsizetype row) const;

    // For matching without making texts: the code's and the customer name's UTF-8 bytes, the code's made
    // from the id in `digits` when none is stored (the view lives as long as `digits` and the list).
    QByteArrayView codeBytes(qsizetype row, char (&digits)[24]) const;
    QByteArrayView customerBytes(qsizetype row) const;
    // The status: none, a stored integer, or a stored text.
    enum class StatusKind : quint8 { None, Number, Text };
    StatusKind statusKind(qsizetype row) const;
    qint64 statusNumber(qsizetype row) const;
    const QString &statusText(qsizetype row) const { return m_statusTexts.at(rowAt(row).status); }

private:
    enum Flag : quint8 {
        kUploaded = 1,
        kHasCode = 2,
        kHasName = 4,
        kStatusNumber = 8, // status: the integer
        kStatusWide = 16,  // status: where the integer is in m_wideStatuses
        kStatusText = 32,  // status: where the text is in m_statusTexts
    };
    struct Row {
        qint64 id;
        double grandTotal;
        // The code's bytes, then the customer name's, in one of m_textBlocks.
        const char *text;
        qint32 status;
        quint32 codeSize;
        quint32 nameSize;
        quint8 flags;
    };
    // Rows and texts live in blocks that never move: years of rows are never copied to a larger block.
    static constexpr qsizetype kBlockRows = 2048;
    static constexpr qsizetype kTextBlockBytes = 64 * 1024;
    struct TextBlock {
        std::unique_ptr<char[]> bytes;
        qsizetype size;
    };

    const Row &rowAt(qsizetype row) const { return m_rowBlocks[row / kBlockRows][row % kBlockRows]; }
    Row &last() { return m_rowBlocks[(m_size - 1) / kBlockRows][(m_size - 1) % kBlockRows]; }
    // Adds bytes to the last row's texts, keeping them in one block.
    void appendText(Row &r, QByteArrayView utf8);
    static QString text(QByteArrayView utf8);

    std::vector<std::unique_ptr<Row[]>> m_rowBlocks;
    qsizetype m_size = 0;
    std::vector<TextBlock> m_textBlocks;
    // Room left in the last text block.
    qsizetype m_textRoom = 0;
    QList<qint64> m_wideStatuses;
    QList<QString> m_statusTexts;
    QHash<qint64, QString> m_statusNames;
    QString m_nameWhenNone;
    QByteArray m_nameWhenNoneUtf8;
};

} // namespace selvane
