/*
 * Arranges items in rows that wrap at the available width. One routine, arrange, serves both
 * passes: heightForWidth runs it without moving anything, setGeometry runs it to place the items,
 * so the height reported agrees with the rows drawn. The layout owns its items and deletes them at
 * the end.
 */
#include "ui/flow_layout.h"

#include <algorithm>

namespace selvane {

namespace {
constexpr int kGap = 8;
} // namespace

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }
int FlowLayout::count() const { return int(m_items.size()); }
// value() gives null for an index out of range, as QLayout expects of itemAt.
QLayoutItem *FlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

// As narrow as its widest item: everything else wraps.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        // An item whose widget is hidden counts as empty and must leave no gap.
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // right() is the last pixel inside, hence the + 1. In a width of 100, items of 40, 40 and
        // 20 start at 0 and 48, and the third would end at 116, so it wraps. The rowHeight test
        // keeps an item wider than the area from leaving an empty row above it.
        if (x + hint.width() > area.right() + 1 && rowHeight > 0) {
            x = area.x();
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + kGap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y already includes the top margin and the offset of rect, so only the offset is taken off
    // and the bottom margin added.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace selvane
