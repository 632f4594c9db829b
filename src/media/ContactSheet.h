#pragma once

#include "platform/Status.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// A contact sheet: a grid of a film's frames at even times, each with its time
// in a corner, under a header with the film's technical texts. Drawing text
// needs a QGuiApplication (for its fonts); nothing here shows a window.

// The labels of the header, as the list's column headers name the values, and
// the line that counts the frames that could not be decoded ("%1" the count).
struct SheetCaptions
{
    QString fileName;
    QString size;
    QString time;
    QString resolution;
    QString fps;
    QString video;
    QString audio;
    QString damaged;
};

// The captions from a language pack: `read` gets each key and the number of
// the list column it heads (0 for a text of the sheet's own) and gives the
// pack's text, or the program's own when the pack lacks the key; `fallback`
// is the program's own text of a key that heads no column.
SheetCaptions ReadSheetCaptions(
    const std::function<QString(const QString &key, int column, const QString &fallback)> &read);

struct SheetRequest
{
    QString file;
    int columns = 4;
    int rows = 4;
    int width = 1600;
};

// Numbers of the frames shown for `tiles` tiles of a film of `frameCount`
// frames: tile i shows the frame at (i + 0.5) / tiles of the length; a film
// with fewer frames than tiles shows every frame it has.
std::vector<int64_t> SheetFrames(int64_t frameCount, int tiles);
// "HH:MM:SS" of frame `frame` at `fps` frames a second (00:00:00 without a rate).
QString SheetTimeText(int64_t frame, double fps);

// Where things go on a sheet `width` pixels wide: a header of `headerLines`
// lines of `lineHeight` pixels, then `tiles` tiles in rows of `columns`, each
// as wide as the columns allow and as high as `displayAspect` makes it.
struct SheetGeometry
{
    int width = 0;
    int height = 0;
    int gap = 0;
    int headerHeight = 0;
    int columns = 0;
    int rows = 0;
    int tileWidth = 0;
    int tileHeight = 0;

    QRect Tile(int i) const;
};
SheetGeometry SheetLayout(int width, int columns, int tiles, double displayAspect, int headerLines,
                          int lineHeight);

struct ContactSheet
{
    QImage image;                // the sheet as drawn
    std::vector<int64_t> frames; // the frame of every tile
    std::vector<QImage> tiles;   // each tile before its time was drawn (null: not decoded)
    SheetGeometry geometry;
    QStringList header; // the header's lines
    int damaged = 0;    // tiles whose frame could not be decoded
};

// Decodes the frames on up to four threads and draws the sheet. Fails (and
// leaves no image) when the file cannot be read as a film, when the request
// is out of range, or when no frame at all could be decoded.
Status MakeContactSheet(const SheetRequest &request, const SheetCaptions &captions,
                        ContactSheet &sheet);

// True when `path` ends in ".png" (any case): the sheet is then saved as PNG.
bool IsPngName(const QString &path);
// True when `path` ends in ".jpg" or ".jpeg" (any case).
bool IsSheetJpegName(const QString &path);
// The sheet of `file` with the default grid and width as JPEG bytes at `quality`.
Status MakeSheetJpeg(const QString &file, const SheetCaptions &captions, int quality,
                     QByteArray &jpeg);
// Writes the sheet replacing `path` whole: PNG for a ".png" name, else JPEG at `quality`.
Status SaveSheetFile(const QImage &sheet, const QString &path, int quality);
