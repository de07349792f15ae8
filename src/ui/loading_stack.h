#pragma once

#include <QStackedWidget>

class QProgressBar;

namespace selvane {

// A page that reads its data before it shows it: a busy bar, centred, while loading, and the page's own
// content once it has loaded. The screen keeps whether it is loading in its state and passes it on with
// setLoading from its refresh().
class LoadingStack : public QStackedWidget
{
    Q_OBJECT

public:
    // Starts loading. The bar carries `spinnerName` (tests wait for it to go) and is at most `spinnerWidth`
    // wide.
    LoadingStack(const QString &spinnerName, QWidget *parent, int spinnerWidth = 200);

    // The page shown once loading has ended; set once.
    void setContent(QWidget *content);
    void setLoading(bool loading);
    bool isLoading() const;

    QProgressBar *spinner() const { return m_spinner; }

private:
    QWidget *m_loadingPage;
    QProgressBar *m_spinner;
    QWidget *m_content = nullptr;
};

} // namespace selvane
