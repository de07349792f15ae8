#pragma once

#include <QString>

class QAction;
class QLineEdit;

namespace selvane::secret_field {

// The eye button at the end of a field that holds a secret (a password, a PIN). The screen keeps whether
// the text is hidden in its state, flips it when the button is triggered, and shows it with `show`.
QAction *addToggle(QLineEdit *edit, const QString &objectName);

// Hidden: dots and a crossed-out eye; shown: the text and an open eye. The tooltip names what pressing the
// button does next.
void show(QLineEdit *edit, QAction *toggle, bool hidden,
          const QString &showTip = QStringLiteral("Show password"),
          const QString &hideTip = QStringLiteral("Hide password"));

} // namespace selvane::secret_field
