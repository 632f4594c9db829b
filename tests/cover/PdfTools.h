#pragma once

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// poppler-utils and ghostscript, installed by scripts/deps, read what the
// program wrote: nothing of the program's own reads its output back.
struct ToolRun
{
    bool ran = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun RunTool(const QString &tool, const QStringList &arguments)
{
    ToolRun run;
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
    {
        run.err = tool.toUtf8() + " is not installed (scripts/deps installs it)";
        return run;
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000))
    {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ran = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The first page of a PDF rendered at `dpi`.
inline QImage RenderPdfPage(const QString &pdf, const QString &prefix, int dpi)
{
    const ToolRun run = RunTool(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                 QStringLiteral("-singlefile"), pdf, prefix});
    if (!run.ran || run.exitCode != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The value of one "Key: value" line of pdfinfo.
inline QString PdfInfo(const QString &pdf, const QString &key)
{
    const ToolRun run = RunTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

inline QString PdfText(const QString &pdf)
{
    return QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out);
}
