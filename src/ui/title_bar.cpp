/*
 * Lays out a row of fixed height: an optional menu button, the title, then whatever is added at
 * the end. The full title lives in m_full while the label shows a shortened copy, so title() must
 * read the member and not the label. An event filter on the label shortens the text afresh as its
 * size or font changes.
 */
#include "ui/title_bar.h"

#include "ui/icons.h"
#include "ui/theme_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>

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
        // The button is its own context, so its icon follows the preset for as long as the button
        // exists.
        ThemeService::follow(m_menu, [menu = m_menu](const ThemeData &t) {
            menu->setIcon(icons::icon(IconKind::Menu, t.onPrimary, 24));
        });
        m_menu->setIconSize(QSize(24, 24));
        m_menu->setToolTip(tr("Menu"));
        m_menu->setCursor(Qt::PointingHandCursor);
        connect(m_menu, &QToolButton::clicked, this, &TitleBar::menuRequested);
        row->addWidget(m_menu);
    } else {
        // Together with the left margin of 8 this matches the right margin of 16.
        row->addSpacing(8);
    }
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setTextFormat(Qt::PlainText);
    // A title longer than the bar ends in an ellipsis instead of widening the page or being cut.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->installEventFilter(this);
    row->addWidget(m_title, 1);
    setTitle(title);
}

void TitleBar::setTitle(const QString &title)
{
    m_full = title;
    m_title->setToolTip(title);
    elide();
}

QString TitleBar::title() const { return m_full; }

// The title's stretch of 1 takes the spare width and so keeps added widgets at the right end.
void TitleBar::addTrailing(QWidget *widget) { layout()->addWidget(widget); }

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // The label's font comes from the style sheet: elide again whenever its size or its font changes.
    if (watched == m_title && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        elide();
    return QWidget::eventFilter(watched, event);
}

void TitleBar::elide()
{
    // Starting from the full text lets the title grow back when room returns. The label's ignored
    // width hint keeps the new text from causing another resize.
    m_title->setText(m_title->fontMetrics().elidedText(m_full, Qt::ElideRight,
                                                       std::max(0, m_title->contentsRect().width())));
}

} // namespace selvane
