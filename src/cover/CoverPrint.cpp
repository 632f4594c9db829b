/*
 * Takes a composed sheet to its two outputs, a printer job and a PDF file, both painted by
 * PaintCoverSheet. The PDF is built whole in memory first, so a painting failure, seen as an empty
 * byte array, is reported before the disk is touched. WriteWhole then writes, syncs, renames and
 * syncs the folder, in that order. Failures reach the caller as a Status that names the path or
 * the printer.
 */
#include "cover/CoverPrint.h"

#include "cover/CoverSheet.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Reads errno, so it has to run before any other call that may change it.
QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The rename is durable only once the folder's entry is on disk too.
void SyncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

Status WriteWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so a failing write reports the system's own reason at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::Error(path + QStringLiteral(": ") + file.errorString());
    // Cleared so that a nonzero value afterwards belongs to this write; if it stays 0, Qt's own
    // text is used.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
    {
        // Taken before cancelWriting, whose own system calls may overwrite errno.
        const QString error = errno != 0 ? SystemError() : file.errorString();
        file.cancelWriting();
        return Status::Error(path + QStringLiteral(": ") + error);
    }
    // The bytes must be on disk before commit renames the file, or a crash could leave the
    // target's name on incomplete data.
    if (::fsync(file.handle()) != 0)
    {
        const QString error = SystemError();
        file.cancelWriting();
        return Status::Error(path + QStringLiteral(": ") + error);
    }
    if (!file.commit())
        return Status::Error(path + QStringLiteral(": ") + file.errorString());
    SyncFolderOf(path);
    return Status::Ok();
}

} // namespace

Status PrintCoverSheet(QPrinter &printer, const CoverSheet &sheet)
{
    // The painter's origin is the corner of the printable area.
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer))
        return Status::Error(
            QStringLiteral("The printer \"%1\" cannot be started.").arg(printer.printerName()));
    PaintCoverSheet(painter, sheet);
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return Status::Error(QStringLiteral("The printer \"%1\" did not take the cover.")
                                 .arg(printer.printerName()));
    return Status::Ok();
}

QByteArray CoverPdfBytes(const CoverSheet &sheet, const QString &title)
{
    // The buffer outlives the inner block, so the painter and writer are finished before its bytes
    // are read.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // With no margins the painter's origin is the page corner, so sheet millimetres are page
        // millimetres.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tavro Video Catalog"));
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        PaintCoverSheet(painter, sheet);
        painter.end();
    }
    return buffer.data();
}

Status WriteCoverPdf(const CoverSheet &sheet, const QString &path, const QString &title)
{
    const QByteArray bytes = CoverPdfBytes(sheet, title);
    if (bytes.isEmpty())
        return Status::Error(path + QStringLiteral(": the PDF could not be made."));
    return WriteWhole(path, bytes);
}
