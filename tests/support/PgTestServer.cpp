/*
 * Runs a throwaway PostgreSQL cluster through the server's command-line tools. RunTool starts each
 * of them and leaves the reason of a failure in m_why. Start makes the cluster once and then
 * starts the server on it; Psql and CreateDatabase need it running, and Uri builds addresses from
 * the same folder and port. m_initialized outlives a Stop, so a later Start finds the same
 * databases.
 */
#include "PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>
#include <unistd.h>

namespace
{

constexpr const char *kSuperuser = "tvk";
// With no TCP listener the port only names the socket file, .s.PGSQL.5432 in this server's own
// folder, so servers running side by side do not clash.
constexpr int kPort = 5432;

} // namespace

namespace
{

// As root the server runs as `postgres`, which must reach the folder: /tmp is
// open to every user where a TMPDIR under root's home is not. The socket's
// path must also stay short (about 100 bytes).
QString ServerFolderTemplate()
{
    const QString base = geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath();
    return base + QStringLiteral("/tvk-pg-XXXXXX");
}

} // namespace

// A missing temporary folder or missing server programs are not reported here: Start checks both
// and fills m_why.
PgTestServer::PgTestServer() : m_dir(ServerFolderTemplate()), m_bin(BinDir()) {}

PgTestServer::~PgTestServer()
{
    // If the fast stop fails, the immediate one ends the server without a clean shutdown, which is
    // enough for data about to be deleted. It has to happen here: m_dir removes the folder right
    // after this body.
    if (m_running && !Stop(QStringLiteral("fast")))
        Stop(QStringLiteral("immediate"));
}

QString PgTestServer::BinDir()
{
    const QString forced = qEnvironmentVariable("TVK_PG_BINDIR");
    if (!forced.isEmpty())
        return forced;
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, newest first: as text "9" would come before "16". A name that is no
    // whole number, such as "9.6", counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : versions)
    {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return QString();
}

QString PgTestServer::SocketDir() const
{
    return m_dir.path();
}

QString PgTestServer::DataDir() const
{
    return m_dir.path() + QStringLiteral("/data");
}

// True only for a normal exit with code 0. `output` is also filled when the program ended with an
// error, but stays untouched when it did not start or ran out of time.
bool PgTestServer::RunTool(const QString &tool, const QStringList &arguments, QString *output,
                           int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The tools must not pick up a caller's server settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name :
         {QStringLiteral("PGHOST"), QStringLiteral("PGPORT"), QStringLiteral("PGDATABASE"),
          QStringLiteral("PGUSER"), QStringLiteral("PGSERVICE"), QStringLiteral("PGDATA")})
        environment.remove(name);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // The caller's current folder may be closed to the postgres user; this one belongs to whoever
    // runs the server.
    process.setWorkingDirectory(m_dir.path());
    const QString program = m_bin + QLatin1Char('/') + tool;
    if (m_asPostgres)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    if (!process.waitForStarted(10000))
    {
        m_why = tool + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    if (!process.waitForFinished(timeoutMs))
    {
        process.kill();
        process.waitForFinished(5000);
        m_why = tool + QStringLiteral(" did not finish in time");
        return false;
    }
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        m_why =
            tool + QStringLiteral(" failed (exit %1): ").arg(process.exitCode()) + text.trimmed();
        return false;
    }
    return true;
}

bool PgTestServer::Start()
{
    if (m_running)
        return true;
    if (!m_dir.isValid())
    {
        m_why = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    if (m_bin.isEmpty())
    {
        m_why = QStringLiteral("no PostgreSQL server programs (initdb, pg_ctl) under "
                               "/usr/lib/postgresql; scripts/deps installs the package "
                               "`postgresql`");
        return false;
    }
    // initdb refuses root: the cluster then belongs to the package's own user.
    m_asPostgres = geteuid() == 0;
    if (m_asPostgres)
    {
        // QTemporaryDir opens the folder to its owner alone, here root, so postgres could not
        // write in it. RunTool cannot do this step, as it would already run as postgres.
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir.path()});
        if (!chown.waitForFinished(10000) || chown.exitCode() != 0)
        {
            m_why = QStringLiteral("cannot give %1 to the postgres user (is the package "
                                   "`postgresql` installed?): ")
                        .arg(m_dir.path()) +
                    QString::fromUtf8(chown.readAllStandardError()).trimmed();
            return false;
        }
    }
    // initdb refuses a folder that is already filled, so a restart must skip it. Trust
    // authentication is what lets the URIs go without a password, and --no-sync saves the flush to
    // disk for data that is thrown away.
    if (!m_initialized &&
        !RunTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), DataDir(), QStringLiteral("-U"),
                  QString::fromLatin1(kSuperuser), QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync"),
                  QStringLiteral("--locale=C.UTF-8")}))
        return false;
    m_initialized = true;
    // Only the socket in the test's own folder: no TCP port at all (a
    // benchmark adds the loopback, and only the loopback).
    const QString options =
        m_loopbackPort > 0
            ? QStringLiteral("-c listen_addresses='127.0.0.1' -k %1 -p %2")
                  .arg(m_dir.path())
                  .arg(m_loopbackPort)
            : QStringLiteral("-c listen_addresses='' -k %1 -p %2").arg(m_dir.path()).arg(kPort);
    // -w returns only once the server takes connections, so Psql can follow Start at once; -o
    // passes its text on to the server itself.
    if (!RunTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), DataDir(), QStringLiteral("-l"),
                  m_dir.path() + QStringLiteral("/server.log"), QStringLiteral("-o"), options,
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                  QStringLiteral("start")}))
    {
        QFile log(m_dir.path() + QStringLiteral("/server.log"));
        if (log.open(QIODevice::ReadOnly))
            m_why += QStringLiteral("; server log: ") + QString::fromUtf8(log.readAll()).trimmed();
        return false;
    }
    m_running = true;
    return true;
}

// A server that is not running counts as stopped. After a failure m_running stays true, so the
// destructor can still try the immediate mode.
bool PgTestServer::Stop(const QString &mode)
{
    if (!m_running)
        return true;
    if (!RunTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), DataDir(), QStringLiteral("-m"),
                                            mode, QStringLiteral("-w"), QStringLiteral("stop")}))
        return false;
    m_running = false;
    return true;
}

QString PgTestServer::Uri(const QString &database, const QString &user) const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("host"), m_dir.path());
    // Needed over the socket too, since the port is part of the socket's file name; it must be the
    // one Start passed with -p.
    query.addQueryItem(QStringLiteral("port"),
                       QString::number(m_loopbackPort > 0 ? m_loopbackPort : kPort));
    query.addQueryItem(QStringLiteral("user"),
                       user.isEmpty() ? QString::fromLatin1(kSuperuser) : user);
    url.setQuery(query);
    // QUrl writes "postgresql:/db" for an empty host; libpq wants three slashes.
    return QStringLiteral("postgresql://") + url.path(QUrl::FullyEncoded) + QLatin1Char('?') +
           query.toString(QUrl::FullyEncoded);
}

// -X skips the user's psqlrc, and -q, -A and -t leave bare rows, so SELECT 1 gives just "1" and a
// line end. Errors and notices arrive in the same text.
bool PgTestServer::Psql(const QString &database, const QString &sql, QString *output)
{
    if (!m_running)
    {
        m_why = QStringLiteral("the server is not running");
        return false;
    }
    const bool asPostgres = m_asPostgres;
    // psql connects as the superuser through the socket; any user may run it.
    m_asPostgres = false;
    const bool ok =
        RunTool(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                 QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QStringLiteral("-d"), Uri(database), QStringLiteral("-c"), sql},
                output);
    // Put back whether psql succeeded or not: pg_ctl refuses root, so Stop must run as postgres
    // again.
    m_asPostgres = asPostgres;
    return ok;
}

// Connects to the `postgres` database, as the new one does not exist yet. template0 allows a
// choice of encoding whatever template1 uses, and the quotes keep the name's upper and lower case.
QString PgTestServer::CreateDatabase(const QString &name)
{
    if (!Psql(
            QStringLiteral("postgres"),
            QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name)))
        return QString();
    return Uri(name);
}

QString PgTestServer::LoopbackUri(const QString &database) const
{
    if (m_loopbackPort <= 0)
        return QString();
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(QString::fromLatin1(kSuperuser))
        .arg(m_loopbackPort)
        .arg(database);
}
