/*
 * Runs a private cupsd inside a temporary folder and drives it with the CUPS command-line tools.
 * Start writes the configuration, launches the daemon, polls until it answers and then adds the
 * first queue; further queues need that running daemon. The socket, logs and device files are all
 * located through Path, and the tools are run through Run, which points them at this scheduler
 * instead of the system's. A step that fails returns false and leaves its reason in m_error, so
 * Error() has meaning only right after a false result.
 */
#include "PrivateCups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace
{

// Used both to create the queues and to read their margins, so PrintableCornerMm describes the
// same driver the jobs go through.
const QString kPpd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

QString Cupsd()
{
    // Given a list of folders, findExecutable searches only those and ignores PATH.
    return QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

QString Tool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    // PATH comes first; /usr/sbin is the fallback because lpadmin often lives there and an
    // ordinary user's PATH may leave it out.
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin")})
                           : found;
}

bool WriteText(const QString &path, const QString &text)
{
    QFile file(path);
    // Sizes are compared in UTF-8 bytes, the unit write() returns; a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

PrivateCups::PrivateCups() : m_dir(QDir::tempPath() + QStringLiteral("/tvkcups-XXXXXX")) {}

// The body runs before the members are destroyed, so the daemon is stopped before QTemporaryDir
// removes the folder it writes to. It gets five seconds to exit on terminate() before it is
// killed.
PrivateCups::~PrivateCups()
{
    if (m_cupsd && m_cupsd->state() != QProcess::NotRunning)
    {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(5000))
        {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
}

bool PrivateCups::Installed()
{
    return QFileInfo::exists(kPpd) && !Cupsd().isEmpty() &&
           !Tool(QStringLiteral("lpadmin")).isEmpty() && !Tool(QStringLiteral("lpstat")).isEmpty();
}

QString PrivateCups::Path(const QString &name) const
{
    return m_dir.path() + QLatin1Char('/') + name;
}

QString PrivateCups::Socket() const
{
    return Path(QStringLiteral("cups.sock"));
}

QString PrivateCups::DeviceFile(const QString &queue) const
{
    // An empty name falls back to m_queue, which Start sets, so "TvkCover" and "" both give
    // out/TvkCover.out once that queue was started.
    return Path(QStringLiteral("out/%1.out").arg(queue.isEmpty() ? m_queue : queue));
}

QString PrivateCups::Log() const
{
    QFile log(Path(QStringLiteral("log/error_log")));
    // Only the last 4000 bytes are kept, since the text is appended to error messages.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
}

QString PrivateCups::PageLog() const
{
    QFile log(Path(QStringLiteral("log/page_log")));
    // A log that cannot be opened reads as empty, so comparing it before and after an action also
    // works when nothing was ever printed.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QPointF PrivateCups::PrintableCornerMm(const QString &paper) const
{
    // *ImageableArea A4/A4: "left bottom right top" in points from the bottom-left corner.
    QFile ppd(kPpd);
    if (!ppd.open(QIODevice::ReadOnly))
        return QPointF();
    // The closing slash keeps A4 from also matching longer names that begin with A4.
    const QByteArray prefix = "*ImageableArea " + paper.toLatin1() + '/';
    const QByteArray paperSize = "*PaperDimension " + paper.toLatin1() + '/';
    QList<double> area, size;
    for (const QByteArray &line : ppd.readAll().split('\n'))
    {
        const auto numbers = [&] {
            QList<double> values;
            const QByteArray quoted = line.mid(line.indexOf('"') + 1).split('"').value(0);
            for (const QByteArray &n : quoted.split(' '))
                values << n.toDouble();
            return values;
        };
        if (line.startsWith(prefix))
            area = numbers();
        else if (line.startsWith(paperSize))
            size = numbers();
    }
    // A paper the PPD does not list, or a line with an unexpected count of numbers, gives a null
    // point.
    if (area.size() != 4 || size.size() != 2)
        return QPointF();
    constexpr double kMmPerPt = 25.4 / 72;
    // PPD heights count up from the bottom edge, so the top margin is paper height minus the
    // area's top. With a height of 842 and an area of "18 36 577 806", the corner is 18 pt = 6.35
    // mm from the left and 36 pt = 12.7 mm from the top.
    return QPointF(area[0] * kMmPerPt, (size[1] - area[3]) * kMmPerPt);
}

bool PrivateCups::Run(const QString &tool, const QStringList &arguments, QByteArray *out)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), Socket());
    process.setProcessEnvironment(env);
    process.start(Tool(tool), arguments);
    // A tool that cannot start or runs past 30 seconds fails here too, not only one with a nonzero
    // exit code. `out` is then left untouched.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
    {
        m_error =
            tool + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}

bool PrivateCups::Start(const QString &queue)
{
    m_queue = queue;
    if (!m_dir.isValid())
    {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    for (const char *folder : {"etc", "spool", "cache", "state", "log", "tmp", "out"})
        QDir(m_dir.path()).mkpath(QLatin1String(folder));
    // Filters and the file device run as the scheduler's user, not as root.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755));
    // The hex digits read like octal modes: 7777 lets everyone write, while 7755 above lets other
    // users enter the main folder but not change it.
    QFile::setPermissions(Path(QStringLiteral("tmp")), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(Path(QStringLiteral("out")), QFileDevice::Permissions(0x7777));
    const QString conf =
        QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                       "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n"
                       "</Location>\n<Policy default>\n<Limit All>\nOrder allow,deny\n"
                       "Allow all\n</Limit>\n</Policy>\n")
            .arg(Socket());
    // FileDevice Yes is what lets AddQueue use a file: device. arg() replaces every %1 with the
    // same folder.
    const QString files = QStringLiteral("FileDevice Yes\nServerRoot %1/etc\nRequestRoot %1/spool\n"
                                         "CacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                                         "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\nServerBin /usr/lib/cups\n"
                                         "DataDir /usr/share/cups\n")
                              .arg(m_dir.path());
    if (!WriteText(Path(QStringLiteral("etc/cupsd.conf")), conf) ||
        !WriteText(Path(QStringLiteral("etc/cups-files.conf")), files))
    {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground as our direct child, so state() and terminate() act on
    // the daemon itself.
    m_cupsd->start(Cupsd(), {QStringLiteral("-f"), QStringLiteral("-c"),
                             Path(QStringLiteral("etc/cupsd.conf")), QStringLiteral("-s"),
                             Path(QStringLiteral("etc/cups-files.conf"))});
    if (!m_cupsd->waitForStarted(10000))
    {
        m_error = QStringLiteral("cupsd did not start: ") + m_cupsd->errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray status;
    // The socket file is checked first, so lpstat is not run before there is something to connect
    // to. The reply text is checked as well as the exit code.
    while (!(QFileInfo::exists(Socket()) &&
             Run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status) &&
             status.contains("is running")))
    {
        // An early exit ends the wait at once instead of using up the 15 seconds.
        if (m_cupsd->state() == QProcess::NotRunning || clock.elapsed() > 15000)
        {
            m_error = QStringLiteral("cupsd did not come up: ") +
                      QString::fromUtf8(m_cupsd->readAll()) + Log();
            return false;
        }
        QThread::msleep(100);
    }
    return AddQueue(queue);
}

bool PrivateCups::AddQueue(const QString &queue)
{
    // After -p, -E enables the queue and makes it accept jobs; placed before it, the option would
    // ask for encryption instead.
    return Run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file://") + DeviceFile(queue), QStringLiteral("-P"), kPpd});
}

bool PrivateCups::WaitForJobDone(int seconds, const QString &queue)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000)
    {
        QByteArray pending;
        const QString name = queue.isEmpty() ? m_queue : queue;
        // An empty job list alone could mean the job has not been queued yet, so the device file
        // must also have content. Output left from an earlier job would satisfy that too, so
        // callers remove the file before printing.
        if (Run(QStringLiteral("lpstat"), {QStringLiteral("-o"), name}, &pending) &&
            pending.trimmed().isEmpty() && QFileInfo(DeviceFile(name)).size() > 0)
            return true;
        QThread::msleep(200);
    }
    m_error = QStringLiteral("the job did not finish: ") + Log();
    return false;
}
