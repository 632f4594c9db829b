#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace
{

Shell *g_installed = nullptr;

// The default application of a MIME type, asked of xdg-mime with an argument list.
QString DefaultApplication(const QString &mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess process;
    process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Also false when the process could not start, so an empty result stands both for no program
    // and for a failed lookup; XdgMime keeps the two apart.
    if (!process.waitForFinished(5000))
    {
        process.kill();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Runs xdg-mime with `arguments`; false when it is missing, hangs or fails.
bool XdgMime(const QStringList &arguments, QString &output)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess process;
    process.start(xdgMime, arguments);
    if (!process.waitForFinished(5000))
    {
        process.kill();
        // Gives the killed process up to a second to end before its QProcess is destroyed.
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

// With xdg-open, true means only that it started, not that the target could be opened.
bool OpenDetached(const QString &target)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return QProcess::startDetached(xdgOpen, {target});
    // Adds the scheme that a bare path or host name lacks, since openUrl needs a full URL.
    const QUrl url = QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

// xdg-open with no program for the file says so on its standard error and
// exits at once with a failure, after a detached start has already reported
// success. So it is watched for a moment: a quick failure is a failure; still
// running, it has handed the file to a program (or is that program) and is
// left to run.
bool OpenWatched(const QString &target)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(xdgOpen, {target});
    if (!process->waitForStarted(5000))
    {
        delete process;
        return false;
    }
    constexpr int kVerdictMs = 2000;
    if (process->waitForFinished(kVerdictMs))
    {
        const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return ok;
    }
    // Owned by nobody on purpose: the program ending must not end the editor.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

class SystemShell : public Shell
{
public:
    // Follows links and is false for folders, so a folder counts as not found below.
    bool FileExists(const QString &path) override { return QFileInfo(path).isFile(); }

    bool HasAssociatedProgram(const QString &path) override
    {
        if (!FileExists(path))
            return false;
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        return !DefaultApplication(type.name()).isEmpty();
    }

    bool Open(const QString &pathOrUrl) override { return OpenDetached(pathOrUrl); }

    Lookup FindAssociatedProgram(const QString &path) override
    {
        if (!FileExists(path))
            return Lookup::FileNotFound;
        QString type;
        if (!XdgMime({QStringLiteral("query"), QStringLiteral("filetype"), path}, type) ||
            type.isEmpty())
            return Lookup::Failed;
        // A type answer may carry parameters ("text/plain; charset=us-ascii").
        type = type.section(QLatin1Char(';'), 0, 0).trimmed();
        QString program;
        // A successful run with an empty answer means that no program is registered; only a failed
        // run is reported as Failed.
        if (!XdgMime({QStringLiteral("query"), QStringLiteral("default"), type}, program))
            return Lookup::Failed;
        return program.isEmpty() ? Lookup::NoProgram : Lookup::Found;
    }

    bool OpenInTextEditor(const QString &path) override
    {
        if (!DefaultApplication(QStringLiteral("text/plain")).isEmpty())
            return OpenWatched(path);
        for (const char *editor : {"gedit", "kate", "mousepad", "xed", "pluma", "leafpad"})
        {
            const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(editor));
            if (!exe.isEmpty())
                return QProcess::startDetached(exe, {path});
        }
        return OpenWatched(path);
    }
};

SystemShell &Real()
{
    static SystemShell shell;
    return shell;
}

} // namespace

// For shells that do not override it; this version cannot report Failed.
Shell::Lookup Shell::FindAssociatedProgram(const QString &path)
{
    if (!FileExists(path))
        return Lookup::FileNotFound;
    return HasAssociatedProgram(path) ? Lookup::Found : Lookup::NoProgram;
}

Shell &TheShell()
{
    return g_installed ? *g_installed : Real();
}

void InstallShell(Shell *shell)
{
    g_installed = shell;
}
