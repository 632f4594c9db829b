/*
 * Asks for a file name for a picture, writes the picture as BMP or JPEG by that name's ending, and
 * copies pictures to the clipboard. SavePictureReported wraps SavePictureByEnding and passes a
 * failure that has a text to ReportFailure.
 */
#include "app/pSaveDialog.h"

#include "app/FailureReport.h"
#include "platform/Status.h"
#include "platform/AtomicFile.h"
#include "widgets/Dialogs.h"
#include "platform/Jpeg.h"
#include "widgets/Dialogs.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>

QString pSaveDialog(int32_t jpegQuality)
{
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=") + QString::number(jpegQuality) +
                     QStringLiteral(" (*.jpg)|*.jpg");
    // Counted from 1, so 2 is the JPG pair of the filter above.
    request.filterIndex = 2;
    request.defaultExt = QStringLiteral("jpg");
    request.overwritePrompt = true;
    return TheDialogs().GetSaveFileName(request);
}

PictureEnding PictureEndingOf(const QString &path)
{
    // The dot is not looked at: "a.jpeg" gives "peg" and so Other, while "filmjpg" counts as Jpg.
    const QString ending = path.right(3).toLower();
    if (ending == QLatin1String("bmp"))
        return PictureEnding::Bmp;
    if (ending == QLatin1String("jpg"))
        return PictureEnding::Jpg;
    return PictureEnding::Other;
}

bool SavePictureByEnding(const QImage &picture, const QString &path, int32_t jpegQuality,
                         QString *error)
{
    // Returns false in every case, so "status || fail(...)" below yields true on success and
    // stores the reason otherwise.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (picture.isNull())
        return fail(QString());
    switch (PictureEndingOf(path))
    {
    case PictureEnding::Bmp: {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The BMP is encoded in memory first, so a picture that cannot be encoded leaves the file
        // on disk untouched.
        if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
            return fail(QStringLiteral("Cannot encode the picture as BMP"));
        const Status status = WriteFileAtomically(path, bytes);
        return status || fail(status.error);
    }
    case PictureEnding::Jpg: {
        const Status status = EncodeJpegFile(picture, path, jpegQuality);
        return status || fail(status.error);
    }
    default:
        return fail(QString());
    }
}

bool SavePictureReported(const AppState &state, const QImage &picture, const QString &path,
                         int32_t jpegQuality)
{
    QString error;
    if (SavePictureByEnding(picture, path, jpegQuality, &error) || error.isEmpty())
        return error.isEmpty();
    ReportFailure(state, Status::Error(error));
    return false;
}

void CopyPictureToClipboard(const QImage &picture)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!picture.isNull())
        clipboard->setImage(picture);
}
