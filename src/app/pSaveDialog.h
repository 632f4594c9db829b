#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

struct AppState;

// The save-file dialog every picture-saving command shares: BMP or JPG (the
// JPEG quality in use shown in the second choice, which is preselected),
// default extension "jpg", overwrite confirmation. "" when cancelled.
QString pSaveDialog(int32_t jpegQuality);

// The file type a picture command writes, by the last three characters of
// the chosen name in any case.
enum class PictureEnding
{
    Bmp,
    Jpg,
    Other,
};
PictureEnding PictureEndingOf(const QString &path);

// Writes `picture` as BMP for a name ending in "bmp", as JPEG at `jpegQuality`
// for "jpg", and nothing for a null picture or any other ending (returns false
// then, with no error text). A failed write returns false with the reason in
// `error` and leaves an older file of that name whole.
bool SavePictureByEnding(const QImage &picture, const QString &path, int32_t jpegQuality,
                         QString *error = nullptr);
// The same for the picture commands: a failed write is told with a stop icon.
bool SavePictureReported(const AppState &state, const QImage &picture, const QString &path,
                         int32_t jpegQuality);

// The picture copy commands: empties the clipboard, then puts `picture` on it
// unless it is null.
void CopyPictureToClipboard(const QImage &picture);
