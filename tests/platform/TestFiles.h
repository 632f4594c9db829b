#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// File helpers shared by this folder's tests.

inline QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool Put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs `work` as a user without root's right to write anywhere (in a child
// process when the tests run as root); true when `work` returned true.
inline bool RunUnprivileged(const std::function<bool()> &work)
{
    if (geteuid() != 0)
        return work();
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
