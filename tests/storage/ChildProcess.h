#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

// Starts the storage tests' second process and waits for its first report line.
inline void StartChild(QProcess &child, const QString &verb, const QString &path)
{
    child.start(QStringLiteral(TVK_STORAGE_CHILD), {verb, path});
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!child.canReadLine() && clock.elapsed() < 20000 && child.state() == QProcess::Running)
        child.waitForReadyRead(10);
    ASSERT_TRUE(child.canReadLine()) << child.readAllStandardError().toStdString();
}

inline void KillChild(QProcess &child)
{
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
}
