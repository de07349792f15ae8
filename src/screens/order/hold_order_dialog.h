#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

namespace selvane {

// Asks for the customer name and a note before the cart is stored as a held order. "Save Pending" is
// always enabled; the caller drops a blank name.
class HoldOrderDialog : public QDialog
{
    Q_OBJECT

public:
    struct Entry {
        QString name; // trimmed
        QString note; // trimmed
    };

    explicit HoldOrderDialog(QWidget *parent = nullptr);

    const std::optional<Entry> &entry() const { return m_entry; }

private:
    std::optional<Entry> m_entry;
    QLineEdit *m_name;
    QLineEdit *m_note;
};

} // namespace selvane
