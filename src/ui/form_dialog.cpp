/*
 * Supplies the parts of a modal form: labelled fields, error texts, the checks behind them and the
 * dialog frame. A derived form fills the column from top to bottom, so the order of the calls is
 * the order on screen. FieldChecks::validate shows the errors and returns the first problem, in
 * the shape that reveal takes to lead the person to that field.
 */
#include "ui/form_dialog.h"

#include "ui/notice.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace selvane {

namespace form {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    return label;
}

QLabel *fieldError(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("error"));
    label->setVisible(false);
    return label;
}

void setFieldError(QLabel *label, const QString &text)
{
    label->setText(text);
    // Hiding the empty label also frees its room in the layout.
    label->setVisible(!text.isEmpty());
}

// Does not stop at the first problem, so that all errors show together and errors of corrected
// fields are cleared. Only the first one is kept for the notice.
std::optional<FieldProblem> FieldChecks::validate()
{
    std::optional<FieldProblem> first;
    for (const Check &check : m_checks) {
        const QString problem = check.problem();
        setFieldError(check.error, problem);
        if (!problem.isEmpty() && !first)
            first = FieldProblem{check.field,
                                 QCoreApplication::translate("form", "%1: %2").arg(check.name, problem)};
    }
    return first;
}

// Runs on a change of the field, but leaves a field without an error alone, so nobody is corrected
// while still typing. Once the text is cleared, the field is not checked again until the next
// validate(). It takes an index because m_checks may move its elements as it grows.
void FieldChecks::recheck(std::size_t index)
{
    const Check &check = m_checks.at(index);
    if (!check.error->text().isEmpty())
        setFieldError(check.error, check.problem());
}

void reveal(const FieldProblem &problem)
{
    QWidget *field = problem.field;
    Notice::show(field, problem.message, Notice::Kind::Warning);
    // Only the nearest scroll area around the field is scrolled; a field outside of one is just
    // focused.
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(field);
            break;
        }
    }
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace form

FormDialog::FormDialog(const QString &objectName, const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 20);
    m_headingRow = new QHBoxLayout;
    m_heading = new QLabel(title, this);
    m_heading->setProperty("role", QStringLiteral("dialogTitle"));
    // The stretch gives the heading the spare width, so a widget added to this row later sits at
    // the right edge.
    m_headingRow->addWidget(m_heading, 1);
    m_column->addLayout(m_headingRow);
}

void FormDialog::addField(const QString &label, QWidget *field)
{
    m_column->addWidget(form::fieldLabel(label, this));
    m_column->addWidget(field);
}

// The label goes to the end of the column, so call this straight after adding the field it belongs
// to.
QLabel *FormDialog::addFieldError(const QString &objectName)
{
    QLabel *error = form::fieldError(objectName, this);
    m_column->addWidget(error);
    return error;
}

// Call this last, after the fields. Until then cancelButton() and saveButton() return null.
void FormDialog::addButtons(const QString &cancelName, const QString &saveName, const QString &saveText)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Batal"), this);
    m_cancel->setObjectName(cancelName);
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_save = new QPushButton(saveText, this);
    m_save->setObjectName(saveName);
    m_save->setProperty("kind", QStringLiteral("primary"));
    for (QPushButton *b : {m_cancel, m_save}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // would then press one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // save() is virtual and looked up at the click, so the derived form's own version runs.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

} // namespace selvane
