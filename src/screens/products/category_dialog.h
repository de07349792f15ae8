#pragma once

#include <QDialog>

class QLineEdit;

namespace selvane {

// Adds a category. An empty name does nothing; a failed save keeps the dialog open with a red message.
class CategoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CategoryDialog(QWidget *parent = nullptr);

private:
    void save();

    QLineEdit *m_name;
};

} // namespace selvane
