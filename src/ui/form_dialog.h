#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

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

// A field that a check found wrong: the field, and the notice that names it and says what is wrong.
struct FieldProblem {
    QWidget *field = nullptr;
    QString message;
};

// The checks of a column of fields, each with the red text under its field. A field that shows an error
// is checked again whenever it changes, so the error goes as soon as the field is corrected.
class FieldChecks
{
public:
    FieldChecks() = default;
    FieldChecks(const FieldChecks &) = delete;
    FieldChecks &operator=(const FieldChecks &) = delete;

    // `problem` says what is wrong with the field now, or nothing; `name` is the field's caption for the
    // notice. `changed` is the field's signal of a change.
    template <typename Field, typename Signal> void add(Field *field, Signal changed, QLabel *error,
                                                        const QString &name, std::function<QString()> problem)
    {
        m_checks.push_back({field, error, name, problem});
        const std::size_t index = m_checks.size() - 1;
        QObject::connect(field, changed, error, [this, index] { recheck(index); });
    }

    // Checks every field and shows each error under its field; the first field found wrong, in the order
    // they were added, or nothing.
    std::optional<FieldProblem> validate();

private:
    struct Check {
        QWidget *field;
        QLabel *error;
        QString name;
        std::function<QString()> problem;
    };
    void recheck(std::size_t index);
    std::vector<Check> m_checks;
};

// Brings a field that is wrong to the person's attention: a notice naming it, the page around it scrolled
// so that it shows, and the focus in it.
void reveal(const FieldProblem &problem);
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
