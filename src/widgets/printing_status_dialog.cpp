/*
 * Shows a print's status text while the print runs. The text is read once at construction and then
 * follows PrintStatus::changed. reject() does nothing, and closeEvent() ignores the event until
 * finish() has set m_finishing.
 */
#include "widgets/printing_status_dialog.h"

#include "widgets/print_status.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace selvane {

PrintingStatusDialog::PrintingStatusDialog(PrintStatus *status, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("printingStatusDialog"));
    setWindowTitle(tr("Printer Status"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setMinimumWidth(280);

    auto *progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("printProgress"));
    // Equal limits of 0 give the bar its busy look; PrintStatus carries text, not progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);

    m_text = new QLabel(status ? status->text() : QString(), this);
    m_text->setObjectName(QStringLiteral("printStatusText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(progress);
    layout->addWidget(m_text);

    // A null status is allowed: the text then stays empty. The connection ends by itself when
    // either the status or the label is destroyed.
    if (status)
        connect(status, &PrintStatus::changed, m_text, &QLabel::setText);
}

QString PrintingStatusDialog::statusText() const { return m_text->text(); }

void PrintingStatusDialog::finish()
{
    // Set before done(), so that a close event sent while closing is passed on to QDialog.
    m_finishing = true;
    done(QDialog::Accepted);
}

// Escape asks for reject(): the print is still running, so the dialog stays.
void PrintingStatusDialog::reject() {}

void PrintingStatusDialog::closeEvent(QCloseEvent *event)
{
    if (m_finishing)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace selvane
