/*
 * Switches between a busy bar and one content widget. The loading page is added first and so is
 * current from the start; adding the content does not change that, only setLoading does.
 */
#include "ui/loading_stack.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace selvane {

LoadingStack::LoadingStack(const QString &spinnerName, QWidget *parent, int spinnerWidth)
    : QStackedWidget(parent), m_loadingPage(new QWidget(this))
{
    auto *column = new QVBoxLayout(m_loadingPage);
    m_spinner = new QProgressBar(m_loadingPage);
    m_spinner->setObjectName(spinnerName);
    // No end is known: the bar runs to and fro until the data is there.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setMaximumWidth(spinnerWidth);
    column->addWidget(m_spinner, 0, Qt::AlignCenter);
    addWidget(m_loadingPage);
}

void LoadingStack::setContent(QWidget *content)
{
    Q_ASSERT(!m_content);
    m_content = content;
    addWidget(content);
}

void LoadingStack::setLoading(bool loading)
{
    // Without content the bar stays, even when loading is said to be over.
    setCurrentWidget(loading || !m_content ? m_loadingPage : m_content);
}

bool LoadingStack::isLoading() const { return currentWidget() == m_loadingPage; }

} // namespace selvane
