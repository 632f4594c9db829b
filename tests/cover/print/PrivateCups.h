#pragma once

#include <QPointF>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A CUPS scheduler of the test's own: configuration, spool and socket in a
// temporary folder, one queue whose device is a file. Stopped with the object.
class PrivateCups
{
public:
    PrivateCups();
    ~PrivateCups();

    // True when cupsd and lpadmin are installed (scripts/deps installs them).
    static bool Installed();
    // Starts the scheduler and adds the queue; false with the reason in Error().
    bool Start(const QString &queue);
    QString Error() const { return m_error; }
    // What CUPS_SERVER must name to reach this scheduler.
    QString Socket() const;
    // Adds another queue with a file device of its own.
    bool AddQueue(const QString &queue);
    // The file a queue's device writes each job into ("" the first queue).
    QString DeviceFile(const QString &queue = QString()) const;
    // Waits until the queue has no pending job and its device file holds the
    // output; false after `seconds`.
    bool WaitForJobDone(int seconds, const QString &queue = QString());
    // The scheduler's error log (for failure messages) and its page log.
    QString Log() const;
    QString PageLog() const;
    // The top-left corner of the printable area of `paper`, in mm from the
    // paper's top-left corner, as the queue's PPD gives it.
    QPointF PrintableCornerMm(const QString &paper) const;

private:
    bool Run(const QString &tool, const QStringList &arguments, QByteArray *out = nullptr);
    QString Path(const QString &name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
    QString m_queue;
    QString m_error;
};
