#include "ui/title_bar.h"

#include "ui/icons.h"

#include <QHBoxLayout>

namespace selvane {

TitleBar::TitleBar(const QString &title, bool withMenuButton, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    if (withMenuButton) {
        m_menu = new QToolButton(this);
        m_menu->setObjectName(QStringLiteral("menuButton"));
        m_menu->setIcon(icons::icon(IconKind::Menu, Qt::white, 24));
        m_menu->setIconSize(QSize(24, 24));
        m_menu->setToolTip(QStringLiteral("Menu"));
        m_menu->setCursor(Qt::PointingHandCursor);
        connect(m_menu, &QToolButton::clicked, this, &TitleBar::menuRequested);
        row->addWidget(m_menu);
    } else {
        row->addSpacing(8);
    }
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    row->addWidget(m_title, 1);
}

void TitleBar::setTitle(const QString &title) { m_title->setText(title); }
QString TitleBar::title() const { return m_title->text(); }

} // namespace selvane
