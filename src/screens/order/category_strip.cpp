/*
 * Shows the categories as a wrapping row of checkable chips and reports the tapped one.
 * setCategories() gives each chip its position in m_categories as its group id, and the click
 * handler and setSelected() both rely on that id to get from chip to category. Selection comes
 * from outside: setSelected() checks chips without emitting categoryChosen, since idClicked
 * follows clicks and not setChecked().
 */
#include "screens/order/category_strip.h"

#include "ui/flow_layout.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QStyle>

namespace selvane {

CategoryStrip::CategoryStrip(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("categoryStrip"));
    auto *flow = new FlowLayout(this);
    flow->setContentsMargins(12, 4, 12, 4);
    // Chips wrap, so the height depends on the width; without this flag a parent layout would not
    // ask for it.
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
    // buttons() returns a copy of the list, so removing inside the loop is fine. The chips are
    // deleted at once, so this must not run from a chip's own click.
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
