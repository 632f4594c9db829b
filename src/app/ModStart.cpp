/*
 * Starts the program and keeps it to one running copy per user folder. The first copy holds a lock
 * file and listens on a local socket next to it; a later copy fails to get the lock, sends a raise
 * request over the socket and ends. In the first copy Main shows the splash, whose Activated
 * signal builds, loads and shows the main window, and a raise request goes to whichever of the two
 * exists.
 */
#include "app/ModStart.h"

#include "app/FrmMain.h"
#include "app/frmSplash.h"
#include "platform/StartTrace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

const char kRaise[] = "raise\n";

// Both copies must arrive at the same folder, or the second would find neither the lock nor the
// socket.
QString GuardFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

// The guard's socket address; false when the path does not fit.
bool SocketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // One byte must stay free for the closing zero that memset has put there. On Linux sun_path
    // has 108 bytes, so a name of 107 fits and one of 108 is refused.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

} // namespace

// A plain local socket, not Qt's: Qt Network and the libraries it brings
// (Kerberos, the proxy library) cost the window's start several
// milliseconds of loading for this one use.
class InstanceGuard::Listener
{
public:
    explicit Listener(InstanceGuard &guard) : m_guard(guard) {}
    ~Listener()
    {
        for (auto &[fd, notifier] : m_clients)
        {
            // A notifier must stop watching its descriptor before that is closed.
            notifier->setEnabled(false);
            delete notifier;
            ::close(fd);
        }
        delete m_notifier;
        if (m_fd >= 0)
        {
            ::close(m_fd);
            ::unlink(m_name.constData());
        }
    }

    // Call it only while the lock is held, since it removes whatever socket lies at the path.
    // Every failure is silent: the program runs on, but later copies can't raise its window.
    void Listen(const QString &path)
    {
        sockaddr_un address;
        if (!SocketAddress(path, address))
            return;
        m_name = QFile::encodeName(path);
        // A socket left by a copy that no longer runs (the lock said so).
        ::unlink(m_name.constData());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return;
        // Only this user may connect.
        const mode_t mask = ::umask(0077);
        // bind creates the socket file under the mask in force. The mask belongs to the whole
        // process, so it is put back at once, whether bind worked or not.
        const bool bound =
            ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::umask(mask);
        if (!bound || ::listen(m_fd, 8) != 0)
        {
            ::close(m_fd);
            // Tells the destructor that there is nothing to close or unlink.
            m_fd = -1;
            return;
        }
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, &m_guard, [this] { Accept(); });
    }

private:
    void Accept()
    {
        int client;
        // Takes all waiting connections in one go; the socket does not block, so accept4 fails
        // once the queue is empty and ends the loop.
        while ((client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
        {
            auto *notifier = new QSocketNotifier(qintptr(client), QSocketNotifier::Read);
            m_clients[client] = notifier;
            QObject::connect(notifier, &QSocketNotifier::activated, &m_guard,
                             [this, client] { Read(client); });
        }
    }

    void Read(int client)
    {
        char bytes[64];
        const ssize_t n = ::read(client, bytes, sizeof bytes);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // A request may come in pieces, such as "rai" and then "se", so the bytes are gathered per
        // connection.
        QByteArray &got = m_received[client];
        if (n > 0)
            got.append(bytes, n);
        const bool raise = got.contains("raise");
        // Waits for more unless the peer has closed, the read failed or 256 bytes came without the
        // word, which takes at least four reads of 64.
        if (n > 0 && !raise && got.size() < 256)
            return;
        // One request a connection: answered by closing it.
        m_clients[client]->setEnabled(false);
        // This runs inside the notifier's own signal, so deleting it directly would destroy it
        // while it is still emitting.
        m_clients[client]->deleteLater();
        // The system may give the same number to the next connection, so neither map may keep the
        // old entry.
        m_clients.erase(client);
        m_received.erase(client);
        ::close(client);
        // Comes last, so the sender is released before the window does its work.
        if (raise)
            emit m_guard.ActivationRequested();
    }

    InstanceGuard &m_guard;
    int m_fd = -1;
    QByteArray m_name;
    QSocketNotifier *m_notifier = nullptr;
    std::map<int, QSocketNotifier *> m_clients;
    std::map<int, QByteArray> m_received;
};

QString InstanceName()
{
    return QStringLiteral("TavroVideoCatalog") + QStringLiteral("_APPLICATION_MUTEX");
}

InstanceGuard::InstanceGuard() = default;

InstanceGuard::~InstanceGuard() = default;

// Must run before ActivatePrevInstance, which needs the path set here even when the lock is not
// obtained.
bool InstanceGuard::IsFirstInstance(const QString &name)
{
    m_sPath = GuardFolder() + QLatin1Char('/') + name;
    m_lock = std::make_unique<QLockFile>(m_sPath + QStringLiteral(".lock"));
    // A lock left by a copy that no longer runs is taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
    {
        m_lock.reset();
        return false;
    }
    // Created only with the lock in hand, because Listen unlinks the socket path.
    m_listener = std::make_unique<Listener>(*this);
    m_listener->Listen(m_sPath);
    return true;
}

bool InstanceGuard::ActivatePrevInstance()
{
    sockaddr_un address;
    if (!SocketAddress(m_sPath, address))
        return false;
    // The first copy may still be starting: try for a few seconds.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        {
            // Sends 6 bytes, without the closing zero. MSG_NOSIGNAL turns a connection closed by
            // the peer into an error instead of a signal that would end the process.
            const bool sent =
                ::send(fd, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRaise - 1);
            // The first copy closes the connection once it has read the request.
            pollfd wait{fd, POLLIN, 0};
            char rest[16];
            // Ends when read returns 0 on the close, or after a second of silence; the request
            // counts as delivered either way.
            while (sent && ::poll(&wait, 1, 1000) > 0 && ::read(fd, rest, sizeof rest) > 0)
            {
            }
            ::close(fd);
            if (sent)
                return true;
        }
        else
            ::close(fd);
        // If every connect is refused, the 20 pauses add up to about 2 seconds.
        QThread::msleep(100);
    }
    return false;
}

int Main(int argc, char **argv, const WirePages &wirePages)
{
    StartTrace::Mark("main");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavro"));
    QApplication::setApplicationName(QStringLiteral("TavroVideoCatalog"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavro Video Catalog"));
    // Made after the application object, since the listener's socket notifiers need Qt's event
    // handling.
    InstanceGuard guard;
    if (!guard.IsFirstInstance(InstanceName()))
    {
        guard.ActivatePrevInstance();
        return 0;
    }
    std::unique_ptr<FrmMain> form;
    // Becomes null if the splash is deleted elsewhere, which keeps the raise below and the final
    // delete from touching a dead object.
    QPointer<frmSplash> splash = new frmSplash;
    QObject::connect(splash, &frmSplash::Activated, splash, [&] {
        StartTrace::Mark("splash shown");
        form = std::make_unique<FrmMain>();
        form->SetSplash(splash);
        if (wirePages)
            wirePages(*form);
        StartTrace::Mark("window built");
        // The pages have to be wired by now, because Form_Load already builds the first one. The
        // window is shown only after that.
        form->Form_Load();
        form->show();
    });
    QObject::connect(&guard, &InstanceGuard::ActivationRequested, &app, [&] {
        if (form)
            form->ActivateFromOtherInstance();
        else if (splash)
            splash->raise();
    });
    splash->Show();
    const int status = app.exec();
    // Widgets must be gone before the QApplication, so the window and then the splash are
    // destroyed here.
    form.reset();
    delete splash.data();
    return status;
}
