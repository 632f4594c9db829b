#include "exchange/InputFile.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Status OpenInputFile(const QString &path, QFile &file)
{
    file.close();
    const QString native = QDir::toNativeSeparators(path);
    const auto refuse = [&](const QString &why) {
        return Status::Error(QStringLiteral("%1: cannot be read (%2)").arg(native, why));
    };
    // Opened without blocking, so that a pipe with no writer cannot hang the
    // open; what was opened is then checked, not what the name pointed to before.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return refuse(QStringLiteral("not a regular file"));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        return refuse(file.errorString());
    }
    return Status::Ok();
}
