#pragma once

#include "ui/form_dialog.h"

class QLineEdit;

namespace selvane {

// Adds a category. An empty name does nothing; a failed save keeps the dialog open with a red message.
class CategoryDialog : public FormDialog
{
    Q_OBJECT

public:
    explicit CategoryDialog(QWidget *parent = nullptr);

private:
    void save() override;

    QLineEdit *m_name;
};

} // namespace selvane
