#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace selvane {

namespace form {
// The caption above a field.
QLabel *fieldLabel(const QString &text, QWidget *parent);
// A small red text under a form field, hidden while empty.
QLabel *fieldError(const QString &objectName, QWidget *parent);
void setFieldError(QLabel *label, const QString &text);
} // namespace form

// The frame of a modal form: the title in the window frame and as the heading, the fields in one column
// under it, and at the bottom "Batal" (rejects) beside a primary button that calls save(). Neither button
// is the dialog's default, so Enter in a field presses neither; each form says itself what Enter does.
class FormDialog : public QDialog
{
    Q_OBJECT

protected:
    FormDialog(const QString &objectName, const QString &title, QWidget *parent);

    // What the primary button does; it accepts the dialog when the form is saved.
    virtual void save() = 0;

    QLabel *heading() const { return m_heading; }
    // The heading's row, for a picture beside it.
    QHBoxLayout *headingRow() const { return m_headingRow; }
    // The column under the heading, where the fields go.
    QVBoxLayout *column() const { return m_column; }
    // A caption and the field under it.
    void addField(const QString &label, QWidget *field);
    // The red text under the field added last, hidden while empty.
    QLabel *addFieldError(const QString &objectName);
    // The row of buttons, added after the fields.
    void addButtons(const QString &cancelName, const QString &saveName, const QString &saveText);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

private:
    QHBoxLayout *m_headingRow;
    QLabel *m_heading;
    QVBoxLayout *m_column;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace selvane
