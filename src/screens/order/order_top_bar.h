#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace selvane {

// The search field above the menu, with the bold title "Order" above it in the compact layout. Every
// change of the text is reported at once; there is no search button.
class OrderTopBar : public QWidget
{
    Q_OBJECT

public:
    explicit OrderTopBar(QWidget *parent = nullptr);

    // Compact: title above a full-width field. Wide: the field alone, `fieldWidth` wide.
    void setCompact(bool compact, int fieldWidth);
    // Shows the query without moving the cursor when it is already shown.
    void setQuery(const QString &query);
    QLineEdit *searchEdit() const { return m_search; }

Q_SIGNALS:
    void queryChanged(const QString &query);

private:
    QLabel *m_title;
    QLineEdit *m_search;
};

} // namespace selvane
