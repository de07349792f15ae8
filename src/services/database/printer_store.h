#pragma once

#include "models/counter_printer_model.h"

namespace selvane {

// The counter printer's settings in the till's own table `counter_printer` (one row, id 1), created on
// first use. It sits beside the synchronised tables and is never sent to the server.
class PrinterStore
{
public:
    // The stored settings; no printer when nothing is stored.
    CounterPrinterModel getCounterPrinter();
    void saveCounterPrinter(const CounterPrinterModel &printer);

private:
    void ensureTable();
};

} // namespace selvane
