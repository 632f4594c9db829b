#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class FrmMain;
class QLockFile;

// Registers the page objects of the pages built outside app (src/main.cpp).
using WirePages = std::function<void(FrmMain &)>;

// The window program: the single-instance guard, the splash, then the main
// window. Returns the exit status.
int Main(int argc, char **argv, const WirePages &wirePages);

// The name of the guard shared by every start of the program.
QString InstanceName();

// Allows one running copy per user. The first copy holds a lock file and
// listens on a local socket; a later copy asks it to raise its window.
class InstanceGuard : public QObject
{
    Q_OBJECT

public:
    InstanceGuard();
    ~InstanceGuard() override;

    // True when no other copy runs; this copy then owns the guard for its life.
    bool IsFirstInstance(const QString &name);
    // Asks the running copy to restore and raise its window; false when none answered.
    bool ActivatePrevInstance();

signals:
    // A later copy asked this one to come to the front.
    void ActivationRequested();

private:
    class Listener;
    QString m_sPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<Listener> m_listener;
};
