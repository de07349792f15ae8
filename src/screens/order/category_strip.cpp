#include "screens/order/category_strip.h"

#include <QButtonGroup>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace selvane {

namespace {

// Lays its items out left to right and wraps onto a new row when the width is used up.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent) : QLayout(parent) {}
    ~FlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int i) const override { return m_items.value(i); }
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    int arrange(const QRect &rect, bool apply) const
    {
        const int gap = 8;
        const QMargins m = contentsMargins();
        const QRect area = rect.marginsRemoved(m);
        int x = area.x();
        int y = area.y();
        int rowHeight = 0;
        for (QLayoutItem *item : m_items) {
            const QSize hint = item->sizeHint();
            if (x + hint.width() > area.right() + 1 && rowHeight > 0) {
                x = area.x();
                y += rowHeight + gap;
                rowHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + gap;
            rowHeight = std::max(rowHeight, hint.height());
        }
        return y + rowHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

CategoryStrip::CategoryStrip(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("categoryStrip"));
    auto *flow = new FlowLayout(this);
    flow->setContentsMargins(12, 4, 12, 4);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        if (index >= 0 && index < m_categories.size())
            Q_EMIT categoryChosen(m_categories.at(index).id);
    });
}

void CategoryStrip::setCategories(const QList<CategoryModel> &categories)
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_categories = categories;
    for (qsizetype i = 0; i < m_categories.size(); ++i) {
        QString label = m_categories.at(i).label;
        // A button reads "&" as a mnemonic marker; the label is shown as it is.
        label.replace(u'&', QStringLiteral("&&"));
        auto *chip = new QPushButton(label, this);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setProperty("categoryId", m_categories.at(i).id);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setStyleSheet(QStringLiteral("QPushButton { border-radius: 14px; padding: 6px 14px; }"
                                           "QPushButton:checked { background: palette(highlight);"
                                           " color: palette(highlighted-text); }"));
        m_group->addButton(chip, int(i));
        layout()->addWidget(chip);
    }
    updateGeometry();
}

void CategoryStrip::setSelected(const QString &categoryId)
{
    // An exclusive group cannot show "none checked" by unchecking; switch exclusivity off for that.
    m_group->setExclusive(false);
    for (qsizetype i = 0; i < m_categories.size(); ++i)
        m_group->button(int(i))->setChecked(m_categories.at(i).id == categoryId);
    m_group->setExclusive(true);
}

} // namespace selvane
