#pragma once

#include "models/category_model.h"

#include <QList>
#include <QWidget>

class QButtonGroup;

namespace selvane {

// A wrapping row of category chips in stored order; the selected category's chip is highlighted. Tapping a
// chip reports its category id.
class CategoryStrip : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryStrip(QWidget *parent = nullptr);

    // Rebuilds the chips; only needed when the categories themselves change.
    void setCategories(const QList<CategoryModel> &categories);
    void setSelected(const QString &categoryId);

Q_SIGNALS:
    void categoryChosen(const QString &categoryId);

private:
    QList<CategoryModel> m_categories;
    QButtonGroup *m_group;
};

} // namespace selvane
