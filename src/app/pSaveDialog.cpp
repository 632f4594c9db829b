#include "app/pSaveDialog.h"

#include "platform/Jpeg.h"
#include "widgets/Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

QString pSaveDialog(int32_t jpegQuality)
{
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=") + QString::number(jpegQuality) +
                     QStringLiteral(" (*.jpg)|*.jpg");
    request.filterIndex = 2;
    request.defaultExt = QStringLiteral("jpg");
    request.overwritePrompt = true;
    return TheDialogs().GetSaveFileName(request);
}

PictureEnding PictureEndingOf(const QString &path)
{
    const QString ending = path.right(3).toLower();
    if (ending == QLatin1String("bmp"))
        return PictureEnding::Bmp;
    if (ending == QLatin1String("jpg"))
        return PictureEnding::Jpg;
    return PictureEnding::Other;
}

bool SavePictureByEnding(const QImage &picture, const QString &path, int32_t jpegQuality)
{
    if (picture.isNull())
        return false;
    switch (PictureEndingOf(path))
    {
    case PictureEnding::Bmp:
        return picture.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
    case PictureEnding::Jpg:
        return EncodeJpegFile(picture, path, jpegQuality);
    default:
        return false;
    }
}

void CopyPictureToClipboard(const QImage &picture)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!picture.isNull())
        clipboard->setImage(picture);
}
