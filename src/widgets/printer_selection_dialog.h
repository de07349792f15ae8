#pragma once

#include "services/printing/thermal_printer.h"

#include <QDialog>

#include <optional>

class QListWidget;

namespace selvane {

// "Select Printer": one row per paired device, in the order given, with a printer icon, the device's name
// ("Unknown Device" when it has none) and its address below. No buttons: choosing a row closes it with
// that device; Escape or the window's close button close it with none.
class PrinterSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrinterSelectionDialog(const QList<PairedDevice> &devices, QWidget *parent = nullptr);

    // The index of the chosen device, once a row was chosen.
    std::optional<int> chosen() const { return m_chosen; }

    QListWidget *list() const { return m_list; }

private:
    void choose(int row);

    QListWidget *m_list;
    std::optional<int> m_chosen;
};

} // namespace selvane
