#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace selvane {

// The transient message at the bottom of the window: green for success, red for failure, orange for a
// precondition the user must meet first. One bar per window; a new message replaces the one shown.
class Notice : public QLabel
{
    Q_OBJECT

public:
    enum class Kind { Success, Error, Warning };
    Q_ENUM(Kind)

    // Shows the message in the window that holds `from` (a dialog counts as part of the window of the
    // screen that opened it). Returns the bar.
    static Notice *show(QWidget *from, const QString &text, Kind kind);

    // The bar of the window that holds `from`, if one has been made.
    static Notice *find(QWidget *from);

    // How long a message stays; 4 seconds unless changed (tests shorten it).
    static std::chrono::milliseconds duration();
    static void setDuration(std::chrono::milliseconds d);

    static QColor colorFor(Kind kind);

    Kind kind() const { return m_kind; }

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Notice(QWidget *host);
    void place();
    void present(const QString &text, Kind kind);

    Kind m_kind = Kind::Success;
    QTimer m_timer;
};

} // namespace selvane
