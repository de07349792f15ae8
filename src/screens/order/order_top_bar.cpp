/*
 * Stacks a bold title over a search field and reports each text change through queryChanged. The
 * constructor sets no field width, so setCompact has to be called to settle on one of the two
 * layouts.
 */
#include "screens/order/order_top_bar.h"

#include "screens/order/order_icons.h"
#include "ui/theme_service.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace selvane {

OrderTopBar::OrderTopBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderTopBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    m_title = new QLabel(tr("Order"), this);
    m_title->setObjectName(QStringLiteral("orderTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setPlaceholderText(tr("Search menu..."));
    m_search->setClearButtonEnabled(true);
    QAction *searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    ThemeService::follow(searchIcon, [searchIcon](const ThemeData &t) {
        searchIcon->setIcon(order_icons::icon(order_icons::Search, t.onSurface, 18));
    });
    column->addWidget(m_search, 0, Qt::AlignLeft);
    connect(m_search, &QLineEdit::textChanged, this, &OrderTopBar::queryChanged);
}

void OrderTopBar::setCompact(bool compact, int fieldWidth)
{
    m_title->setVisible(compact);
    if (compact) {
        // Undoes the fixed width of the wide layout, which had set both limits. The empty
        // alignment below then lets the field stretch across the column.
        m_search->setMinimumWidth(0);
        m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        layout()->setAlignment(m_search, Qt::Alignment());
    } else {
        m_search->setFixedWidth(fieldWidth);
        layout()->setAlignment(m_search, Qt::AlignLeft);
    }
}

void OrderTopBar::setQuery(const QString &query)
{
    // Setting a different text also emits queryChanged. The comparison ends the round trip when a
    // receiver hands the same query back.
    if (m_search->text() != query)
        m_search->setText(query);
}

} // namespace selvane
