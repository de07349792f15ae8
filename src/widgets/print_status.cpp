/*
 * Stores the status text and announces every setText(), even an unchanged one.
 */
#include "widgets/print_status.h"

namespace selvane {

PrintStatus::PrintStatus(QObject *parent) : QObject(parent), m_text(tr("Starting...")) {}

void PrintStatus::setText(const QString &text)
{
    m_text = text;
    Q_EMIT changed(text);
}

} // namespace selvane
