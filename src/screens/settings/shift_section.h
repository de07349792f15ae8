#pragma once

#include <QCoroTask>
#include <QFrame>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace selvane {

class ReceiptPrinter;

// The settings card for the till's shifts: the shift open now, opening one with the drawer's cash, an X
// report of it at any time, the Z report that closes it (asking the cash counted, and warning first while
// held orders are still open), and the past Z reports to show and print again; the sales lines of the open
// shift or of a past one are exported as CSV.
class ShiftSection : public QFrame
{
    Q_OBJECT

public:
    explicit ShiftSection(std::shared_ptr<ReceiptPrinter> printer = nullptr, QWidget *parent = nullptr);

    void load();
    QCoro::Task<> openShift();
    QCoro::Task<> showXReport();
    QCoro::Task<> takeZReport();
    QCoro::Task<> reprintSelected();
    // The sales lines of the open shift, or of the selected past Z report's shift, as a CSV file.
    QCoro::Task<> exportOpenShift();
    QCoro::Task<> exportSelected();

Q_SIGNALS:
    // After each action above has ended, on every path (tests wait on them).
    void actionFinished();
    // A Z report has closed the shift (and its backup has been tried).
    void zClosed();

private:
    QCoro::Task<> showReport(QString text, QString title);
    // Shows in red that the backup after the Z failed; false when it did not.
    bool showFailedBackup();
    void refresh();

    std::shared_ptr<ReceiptPrinter> m_printer;
    bool m_open = false;
    bool m_busy = false;
    QLabel *m_status;
    QListWidget *m_list;
    QPushButton *m_openShift;
    QPushButton *m_xReport;
    QPushButton *m_zReport;
    QPushButton *m_reprint;
    QPushButton *m_exportShift;
    QPushButton *m_exportZ;
    qint64 m_openId = 0;
};

} // namespace selvane
