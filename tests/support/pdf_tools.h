#pragma once

// Reads PDF bytes with the poppler command-line tools, as a person's PDF reader would (Linux only: see
// support/linux_tools.h).

#include "support/linux_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace selvane::test {

class PdfFile
{
public:
    explicit PdfFile(const QByteArray &bytes)
    {
        m_file.setFileTemplate(QStringLiteral("receipt-XXXXXX.pdf"));
        if (m_file.open()) {
            m_file.write(bytes);
            m_file.flush();
        }
    }

    QString info() const { return run(QStringLiteral("pdfinfo"), {}); }
    QString fonts() const { return run(QStringLiteral("pdffonts"), {}); }

    int pages() const
    {
        return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info()).captured(1).toInt();
    }

    // Width and height in points of page n (from 1).
    QSizeF pageSize(int page) const
    {
        const QString text = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                                             QStringLiteral("-l"), QString::number(page)});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page))
                .match(text);
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }

    // The text of page n (from 1), or of the whole document with page = 0, in its printed layout.
    QString text(int page = 0) const
    {
        QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                 << QString::number(page);
        return run(QStringLiteral("pdftotext"), args, true);
    }

private:
    QString run(const QString &tool, QStringList args, bool toStdout = false) const
    {
        args << m_file.fileName();
        if (toStdout)
            args << QStringLiteral("-");
        QProcess process;
        process.start(tool, args);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QStringLiteral("%1 failed: %2")
                .arg(tool, QString::fromUtf8(process.readAllStandardError()));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    mutable QTemporaryFile m_file;
};

// The text without any white space: what must survive wrapping and page layout.
inline QString withoutSpace(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace selvane::test
