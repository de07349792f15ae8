#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;

namespace selvane {

class PrintStatus;

// "Printer Status": a busy indicator above the current print status, bold and centred. It has no buttons,
// and neither Escape nor the window's close button closes it: only finish() does, which the print that
// opened it calls through its one-shot close.
class PrintingStatusDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrintingStatusDialog(PrintStatus *status, QWidget *parent = nullptr);

    QString statusText() const;

    // Closes the dialog (finished with Accepted).
    void finish();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_text;
    bool m_finishing = false;
};

} // namespace selvane
