#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace selvane {

// The bar at the top of a screen: the title and, when asked for, the menu button at its left.
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBar(const QString &title, bool withMenuButton, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QToolButton *menuButton() const { return m_menu; }
    // Puts a widget at the right end of the bar (the bar owns it).
    void addTrailing(QWidget *widget);

Q_SIGNALS:
    void menuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elide();

    QString m_full;
    QLabel *m_title;
    QToolButton *m_menu = nullptr;
};

} // namespace selvane
