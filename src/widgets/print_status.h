#pragma once

#include <QObject>
#include <QString>

namespace selvane {

// The observable status text of a Bluetooth print: a screen owns one, the printing status dialog shows it
// and changes with it. It keeps its last text after a print; the next print overwrites it.
class PrintStatus : public QObject
{
    Q_OBJECT

public:
    explicit PrintStatus(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

Q_SIGNALS:
    void changed(const QString &text);

private:
    QString m_text;
};

} // namespace selvane
