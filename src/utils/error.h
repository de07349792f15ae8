#pragma once

#include <QString>

#include <exception>

namespace selvane {

// The one error type of the system. Its text is "Exception: " followed by the message, and that text is
// what a screen shows, as it is.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(text().toUtf8()) {}

    const QString &message() const { return m_message; }
    QString text() const { return QStringLiteral("Exception: ") + m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text a screen or a log line shows for any exception: an Error keeps its own text, anything else
// gets the same "Exception: " prefix once.
inline QString errorText(const std::exception &e)
{
    if (auto *err = dynamic_cast<const Error *>(&e))
        return err->text();
    return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

} // namespace selvane
