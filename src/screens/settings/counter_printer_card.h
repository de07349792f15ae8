#pragma once

#include "models/counter_printer_model.h"
#include "ui/form_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace selvane {

// "Counter printer": the raw ESC/POS printer at the counter (none, network, USB or the Bluetooth printer
// chosen above), its cutter, cash drawer and code page, and a test print on it. Loaded and saved with the
// rest of the settings, into the till's own table.
class CounterPrinterCard : public QWidget
{
    Q_OBJECT

public:
    using TestLines = std::function<QList<std::pair<QString, int>>(int width)>;

    CounterPrinterCard(TestLines testLines, QWidget *parent = nullptr);

    void load();
    // Checks the host or the device of the printer chosen and shows what is wrong under its field; the
    // field found wrong, or nothing.
    std::optional<form::FieldProblem> validate();
    void save();
    // The paper size chosen on the screen, for the width shown.
    void setPaperSize(qint64 paperSize);

    CounterPrinterModel printer() const;
    QCoro::Task<> testPrint();

Q_SIGNALS:
    void printed();

private:
    QWidget *buildNetworkRow(QWidget *card);
    QWidget *buildDeviceRow(QWidget *card);
    QWidget *buildOptions(QWidget *card);
    void refresh();

    TestLines m_testLines;
    int m_width = 32;
    bool m_printing = false;
    QComboBox *m_kind;
    QWidget *m_networkRow;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLabel *m_hostError;
    QWidget *m_deviceRow;
    QLineEdit *m_device;
    QLabel *m_deviceError;
    QWidget *m_options;
    QCheckBox *m_cutter;
    QComboBox *m_drawer;
    QSpinBox *m_pulse;
    QComboBox *m_codePage;
    QLabel *m_widthLabel;
    QPushButton *m_testPrint;
    form::FieldChecks m_checks;
};

} // namespace selvane
