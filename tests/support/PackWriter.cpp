/*
 * Turns a map into key=value lines in sorted key order, then puts the section header before the
 * body and replaces the file; the checks are non-fatal, so the path comes back even after a failed
 * write.
 */
#include "PackWriter.h"

#include "platform/WindowsText.h"

#include <QFile>
#include <gtest/gtest.h>

QString WritePackFile(const QString &path, const QString &body)
{
    const QByteArray bytes = EncodeWindowsText(QStringLiteral("[Language]\r\n") + body);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    return path;
}

QString WritePackFile(const QString &path, const std::map<QString, QString> &keys)
{
    QString body;
    for (const auto &[key, value] : keys)
        body += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    return WritePackFile(path, body);
}
