#include "widgets/elided_label.h"

#include <QTextDocument>

namespace selvane {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Names and addresses come from the cashier and the server: shown as they are, never as markup.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    // One line, whatever the stored text holds: its line breaks become blanks.
    m_full = text;
    for (QChar &c : m_full)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    // A tooltip reads markup when it looks like some: such a text is escaped inside a paragraph.
    setToolTip(Qt::mightBeRichText(text)
                   ? QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>")
                   : text);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_full), QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, contentsRect().width())));
}

} // namespace selvane
