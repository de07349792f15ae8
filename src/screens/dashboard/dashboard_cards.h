#pragma once

#include "models/sales_summary.h"

#include <QFrame>

class QLabel;
class QListWidget;
class QStackedWidget;

namespace selvane {

// A titled card of the dashboard; the three figure cards below fill its body.
class DashboardCard : public QFrame
{
    Q_OBJECT

public:
    DashboardCard(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    // Narrow windows use smaller type.
    virtual void setCompactType(bool compact);

protected:
    QWidget *body() const { return m_body; }
    static QFont scaled(QFont font, bool compact, double factor = 1.0);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_body;
};

// "Sales Summary": today's total and number of transactions.
class SalesSummaryCard : public DashboardCard
{
    Q_OBJECT

public:
    explicit SalesSummaryCard(QWidget *parent = nullptr);
    void setFigures(double totalSales, qint64 transactionCount);
    void setCompactType(bool compact) override;

private:
    QLabel *m_total = nullptr;
    QLabel *m_count = nullptr;
};

// "Sales by Payment Method": one line per method in the order given.
class SalesByPaymentMethodCard : public DashboardCard
{
    Q_OBJECT

public:
    explicit SalesByPaymentMethodCard(QWidget *parent = nullptr);
    void setFigures(const PaymentMethodTotals &breakdown);

private:
    QStackedWidget *m_stack;
    QListWidget *m_list;
};

// "Product Sales": units per product name, every row.
class PopularProductsCard : public DashboardCard
{
    Q_OBJECT

public:
    explicit PopularProductsCard(QWidget *parent = nullptr);
    void setFigures(const QList<ProductSales> &rows);

private:
    QStackedWidget *m_stack;
    QListWidget *m_list;
};

} // namespace selvane
