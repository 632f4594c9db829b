#include "app/ModStart.h"

#include "app/FrmMain.h"
#include "app/frmSplash.h"
#include "platform/StartTrace.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

namespace
{

const char kRaise[] = "raise\n";

QString GuardFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

} // namespace

QString InstanceName()
{
    return QStringLiteral("TavroVideoCatalog") + QStringLiteral("_APPLICATION_MUTEX");
}

InstanceGuard::InstanceGuard() = default;

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
}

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
    QLocalServer::removeServer(m_sPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
        {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("raise"))
                    emit ActivationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server->listen(m_sPath);
    return true;
}

bool InstanceGuard::ActivatePrevInstance()
{
    // The first copy may still be starting: try for a few seconds.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        QLocalSocket socket;
        socket.connectToServer(m_sPath);
        if (socket.waitForConnected(250))
        {
            socket.write(kRaise);
            socket.waitForBytesWritten(1000);
            socket.waitForDisconnected(1000);
            return true;
        }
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
    InstanceGuard guard;
    if (!guard.IsFirstInstance(InstanceName()))
    {
        guard.ActivatePrevInstance();
        return 0;
    }
    std::unique_ptr<FrmMain> form;
    QPointer<frmSplash> splash = new frmSplash;
    QObject::connect(splash, &frmSplash::Activated, splash, [&] {
        StartTrace::Mark("splash shown");
        form = std::make_unique<FrmMain>();
        form->SetSplash(splash);
        if (wirePages)
            wirePages(*form);
        StartTrace::Mark("window built");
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
    form.reset();
    delete splash.data();
    return status;
}
