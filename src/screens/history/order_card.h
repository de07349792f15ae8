#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace selvane {

class ElidedLabel;
struct StoredOrder;

// One stored order in the history list: title, status badge, upload mark, its line groups and total, and
// its actions. The card shows an order; the list gives it a new one after every reload.
class OrderCard : public QFrame
{
    Q_OBJECT

public:
    explicit OrderCard(QWidget *parent = nullptr);

    void setEntry(const StoredOrder &entry);

    // The badge colour of a status id: held orange, finished green, void red, any other grey.
    static QColor statusColor(const QString &statusId);

Q_SIGNALS:
    void printRequested();
    void voidRequested();
    void payRequested();

private:
    ElidedLabel *m_title;
    QLabel *m_badge;
    QLabel *m_synced;
    QLabel *m_lines;
    QLabel *m_total;
    QToolButton *m_print;
    QWidget *m_heldActions;
    QPushButton *m_void;
    QPushButton *m_pay;
};

} // namespace selvane
