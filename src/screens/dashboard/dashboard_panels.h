#pragma once

#include "models/sales_summary.h"

#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QStackedWidget;

namespace selvane {

class PopularProductsCard;
class SalesByPaymentMethodCard;
class SalesSummaryCard;

// Lays out the dashboard's figures: a progress indicator while loading, the error text when there is
// nothing to show, otherwise the three cards, stacked below 900 pixels of window width and in two columns
// from 900 on.
class DashboardPanels : public QWidget
{
    Q_OBJECT

public:
    struct Figures {
        double totalSales = 0.0;
        qint64 transactionCount = 0;
        QList<ProductSales> productSales;
        PaymentMethodTotals paymentBreakdown;
        bool isLoading = true;
        std::optional<QString> error;
    };

    explicit DashboardPanels(QWidget *parent = nullptr);

    void setFigures(const Figures &figures);
    // Arranges the cards for this window width.
    void setWindowWidth(int width);
    bool isTwoColumn() const { return m_twoColumn; }
    bool isCompactType() const { return m_compactType; }

private:
    void arrange();

    QStackedWidget *m_stack;
    QLabel *m_error;
    QWidget *m_cards;
    QGridLayout *m_grid;
    SalesSummaryCard *m_summary;
    SalesByPaymentMethodCard *m_payments;
    PopularProductsCard *m_products;
    bool m_twoColumn = false;
    bool m_compactType = false;
    bool m_arranged = false;
};

} // namespace selvane
