/*
 * Builds a contact sheet from a film and encodes or saves it. MakeContactSheet checks the request,
 * reads the technical values, opens a decoder, picks the frames, fixes the tile size, decodes the
 * tiles on several threads and only then settles the header and draws. The order matters because
 * the header depends on how many tiles failed, while the tile size must be known before decoding.
 * A null tile image is the one signal of a failed frame, from the worker threads through to the
 * drawing. MakeSheetJpeg and SaveSheetFile turn the finished image into bytes.
 */
#include "media/ContactSheet.h"

#include "media/TechnicalTexts.h"
#include "media/clsAVIInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Jpeg.h"
#include "platform/MainMod.h"
#include "platform/VideoDecoder.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace
{
// The calling thread counts as one of these workers, so at most three extra threads are started.
constexpr int kMaxWorkers = 4;
constexpr int kMaxTiles = 400;
constexpr int kMinWidth = 64;
constexpr int kMaxWidth = 16384;
const QColor kBack(32, 32, 32);
// Fills the place of a tile whose image is null, so the grid keeps its shape.
const QColor kDamaged(128, 128, 128);

// Tile images for frames [from, to) of `frames`, scaled to `size`; a frame that
// cannot be decoded stays a null image.
void DecodeRange(VideoDecoder &decoder, const std::vector<int64_t> &frames, size_t from, size_t to,
                 QSize size, std::vector<QImage> &tiles)
{
    // Only tiles[from] up to tiles[to - 1] are written. Threads given separate ranges can
    // therefore fill the same vector without a lock.
    for (size_t i = from; i < to; ++i)
    {
        QImage frame;
        // The aspect ratio is ignored on purpose: `size` already has the display shape, so a film
        // with non-square pixels is stretched to look right here.
        if (decoder.Frame(frames[i], frame) && !frame.isNull())
            tiles[i] = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB888);
    }
}

// Each worker decodes one stretch of the frames with a decoder of its own,
// so that it walks forward through the file; the calling thread takes the
// first stretch with `opened`, and any stretch no thread could be started for.
void DecodeTiles(VideoDecoder &opened, const QString &file, const std::vector<int64_t> &frames,
                 QSize size, std::vector<QImage> &tiles)
{
    // hardware_concurrency may return 0 when the number is not known, hence the lower bound of 1.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // `frames` must not be empty, or `workers` would be 0 and the division below would fail.
    // MakeContactSheet returns earlier in that case.
    const size_t workers = std::min({size_t(kMaxWorkers), frames.size(), size_t(cores)});
    // The vector gets its full size before any thread starts, because a later reallocation would
    // pull the elements away from under the workers.
    tiles.assign(frames.size(), QImage());
    // Rounded up so that no frame is left over. With 16 frames and 4 workers each takes 4; with 5
    // frames and 4 workers the stretches are 2, 2 and 1, and the fourth worker is not needed.
    const size_t per = (frames.size() + workers - 1) / workers;
    VideoDecoder::Limits limits;
    // The cores are shared out among the decoders: 16 cores and 4 workers give each 4 threads.
    // `opened` was created by the caller and is not affected.
    limits.threads = int(std::max(1u, cores / unsigned(workers)));
    std::vector<std::thread> threads;
    size_t started = per; // frames before this have a thread (or the caller)
    for (; started < frames.size(); started += per)
    {
        const size_t from = started;
        const size_t to = std::min(frames.size(), from + per);
        try
        {
            // `from` and `to` are copied because they end with this pass of the loop. The rest is
            // held by reference, which is valid because the threads are joined before this
            // function returns.
            threads.emplace_back([&, from, to] {
                VideoDecoder decoder(limits);
                // If the worker's decoder cannot open the file, its whole stretch stays null and
                // is counted as damaged.
                if (decoder.Open(file))
                    DecodeRange(decoder, frames, from, to, size, tiles);
            });
        }
        catch (const std::system_error &)
        {
            // `started` still marks the stretch that got no thread. With 16 frames in fours and a
            // failure on the second thread it is 8, so the caller decodes 0 to 3 and then 8 to 15.
            break;
        }
    }
    DecodeRange(opened, frames, 0, std::min(per, frames.size()), size, tiles);
    // After a loop without failure `started` is at or past the end, and this call does nothing.
    DecodeRange(opened, frames, started, frames.size(), size, tiles);
    for (std::thread &t : threads)
        t.join();
}

QFont SheetFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points keep the text in proportion to the sheet whatever the screen's
    // resolution; below 8 pixels the size is not reduced further.
    font.setPixelSize(std::max(8, pixels));
    font.setBold(bold);
    return font;
}

QString Labelled(const QString &label, const QString &value)
{
    return label.isEmpty() ? value : label + QStringLiteral(": ") + value;
}

// Gives three lines, plus one when there is an audio format and one when `damaged` is above zero.
// The layout uses the number of lines, so a line added here makes the header taller by itself.
QStringList HeaderLines(const QString &file, const TechnicalTexts &t, const SheetCaptions &c,
                        int damaged)
{
    const QString spacer = QStringLiteral("    ");
    QStringList lines;
    lines << Labelled(c.fileName, FileNameOf(file));
    lines << Labelled(c.size, t.m_sFileLen) + spacer + Labelled(c.time, t.m_sTime) + spacer +
                 Labelled(c.resolution, t.m_sResolution) + spacer + Labelled(c.fps, t.m_sFPS);
    lines << Labelled(c.video, t.g_sVideo);
    if (!t.m_sAudioFormat.isEmpty())
        lines << Labelled(c.audio, t.m_sAudioFormat);
    // The caption is copied first, since replace changes the string it is called on.
    if (damaged > 0)
        lines << QString(c.damaged).replace(QStringLiteral("%1"), QString::number(damaged));
    return lines;
}

void DrawTime(QPainter &p, const QRect &tile, const QString &text)
{
    const QFontMetrics metrics(p.font());
    const int pad = std::max(2, metrics.height() / 6);
    // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the outer
    // edge. For a tile 100 wide at x = 0, a text 40 wide and a pad of 2, the box starts at 56 and
    // ends on pixel 99.
    const QRect box(tile.right() + 1 - metrics.horizontalAdvance(text) - 2 * pad,
                    tile.bottom() + 1 - metrics.height() - 2 * pad,
                    metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 2 * pad);
    // On a very small tile the box can be larger than the tile; the intersection keeps the dark
    // backing off its neighbours.
    p.fillRect(box.intersected(tile), QColor(0, 0, 0, 160));
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

// Needs the geometry, header, frames and tiles of `s` to be final, with one frame number for each
// tile.
QImage Draw(const ContactSheet &s, double fps, int lineHeight, const QFont &headerFont)
{
    const SheetGeometry &g = s.geometry;
    QImage image(g.width, g.height, QImage::Format_RGB888);
    image.fill(kBack);
    QPainter p(&image);
    p.setFont(headerFont);
    p.setPen(Qt::white);
    for (qsizetype i = 0; i < s.header.size(); ++i)
        p.drawText(QRect(g.gap, g.gap + int(i) * lineHeight, g.width - 2 * g.gap, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, s.header[i]);
    // The smaller of the two limits makes the time fit both ways. A tile of 395 by 222 gives
    // min(27, 28), so 27 pixels.
    p.setFont(SheetFont(std::min(g.tileHeight / 8, g.tileWidth / 14), true));
    for (size_t i = 0; i < s.tiles.size(); ++i)
    {
        const QRect rect = g.Tile(int(i));
        if (s.tiles[i].isNull())
            p.fillRect(rect, kDamaged);
        else
            p.drawImage(rect.topLeft(), s.tiles[i]);
        // The time goes onto the sheet only, so the images in `s.tiles` stay unmarked. Damaged
        // tiles get their time as well.
        DrawTime(p, rect, SheetTimeText(s.frames[i], fps));
    }
    // Painting is ended explicitly so that the painter is no longer active on the image when it is
    // returned.
    p.end();
    return image;
}

} // namespace

SheetCaptions ReadSheetCaptions(
    const std::function<QString(const QString &key, int column, const QString &fallback)> &read)
{
    const auto header = [&read](int column) {
        // For column 16 this asks for the key "ListView.CH16".
        return read(QStringLiteral("ListView.CH%1").arg(column), column, QString());
    };
    SheetCaptions c;
    c.fileName = header(16);
    c.size = header(13);
    c.time = header(9);
    c.resolution = header(10);
    c.fps = header(12);
    c.video = header(15);
    c.audio = header(11);
    // The "%1" is left in the text here; HeaderLines fills in the number once it is known.
    c.damaged = read(QStringLiteral("Sheet.Damaged"), 0,
                     QStringLiteral("Кадров, которые не удалось прочитать: %1"));
    return c;
}

// For 100 frames and 4 tiles this gives 12, 37, 62 and 87. The last result is below frameCount,
// because (2 · tiles - 1) / (2 · tiles) is less than 1. An empty result means there is nothing to
// show.
std::vector<int64_t> SheetFrames(int64_t frameCount, int tiles)
{
    std::vector<int64_t> frames;
    if (frameCount <= 0 || tiles <= 0)
        return frames;
    if (frameCount < tiles)
    {
        for (int64_t n = 0; n < frameCount; ++n)
            frames.push_back(n);
        return frames;
    }
    // (2i + 1) · count / (2 · tiles), in whole numbers so that no rounding
    // of a long film's count moves a frame.
    for (int i = 0; i < tiles; ++i)
        frames.push_back(int64_t((__int128(2 * i + 1) * frameCount) / (2 * int64_t(tiles))));
    return frames;
}

QString SheetTimeText(int64_t frame, double fps)
{
    // Rounded down, so a time never runs ahead of its frame: frame 90000 at 25 gives 3600 seconds,
    // "01:00:00". The width of 2 is a minimum, and 100 hours or more take more digits.
    const int64_t seconds = fps > 0 ? int64_t(std::floor(double(frame) / fps)) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Tiles run left to right, then down. `columns` must not be 0, so this is for a geometry made by
// SheetLayout, not a default one. With 4 columns, tile 5 falls in column 1 of row 1.
QRect SheetGeometry::Tile(int i) const
{
    const int column = i % columns;
    const int row = i / columns;
    return QRect(gap + column * (tileWidth + gap), headerHeight + gap + row * (tileHeight + gap),
                 tileWidth, tileHeight);
}

SheetGeometry SheetLayout(int width, int columns, int tiles, double displayAspect, int headerLines,
                          int lineHeight)
{
    SheetGeometry g;
    g.width = width;
    g.columns = std::max(1, columns);
    // Rounded up, so a partly filled last row still gets its full height.
    g.rows = tiles > 0 ? (tiles + g.columns - 1) / g.columns : 0;
    g.gap = std::max(2, width / 400);
    // There is a gap on both sides of every column, hence columns + 1 gaps. Pixels left over by
    // the division stay at the right edge.
    g.tileWidth = std::max(1, (width - (g.columns + 1) * g.gap) / g.columns);
    const double aspect = displayAspect > 0 ? displayAspect : 4.0 / 3.0;
    g.tileHeight = std::max(1, int(std::lround(g.tileWidth / aspect)));
    g.headerHeight = g.gap + headerLines * lineHeight;
    // Example: width 1600, 4 columns, 16 tiles, 16:9 and 3 lines of 20 pixels give a gap of 4,
    // tiles of 395 by 222, a header of 64 and a height of 64 + 4 + 4 · 226 = 972. Tile must place
    // tiles by the same sums.
    g.height = g.headerHeight + g.gap + g.rows * (g.tileHeight + g.gap);
    return g;
}

Status MakeContactSheet(const SheetRequest &request, const SheetCaptions &captions,
                        ContactSheet &sheet)
{
    // Cleared before any check, so an early return does not leave an older sheet behind.
    sheet = ContactSheet();
    if (request.columns < 1 || request.rows < 1 || request.columns * request.rows > kMaxTiles)
        return Status::Error(QStringLiteral("the grid must hold 1 to %1 frames").arg(kMaxTiles));
    // Asks for 8 pixels a column where that exceeds the general minimum: 4 columns need 64, 20
    // columns need 160.
    const int least = std::max(kMinWidth, request.columns * 8);
    if (request.width < least || request.width > kMaxWidth)
        return Status::Error(
            QStringLiteral("the width must be %1 to %2 pixels").arg(least).arg(kMaxWidth));
    clsAVIInfo reader;
    if (!reader.ReadFile(request.file))
        return Status::Message(VideoDecoder::kCannotOpen,
                               QStringLiteral("not a film the program reads"));
    VideoDecoder decoder;
    const Status opened = decoder.Open(request.file);
    if (!opened)
        return opened;
    const std::vector<int64_t> frames =
        SheetFrames(decoder.FrameCount(), request.columns * request.rows);
    if (frames.empty())
        return Status::Message(VideoDecoder::kCannotDecode,
                               QStringLiteral("the film has no frames"));

    const TechnicalTexts texts = MakeTechnicalTexts(reader);
    const QFont headerFont = SheetFont(request.width / 90, false);
    const int lineHeight = QFontMetrics(headerFont).height() + 2;
    // The tiles' size does not depend on the header, whose last line waits
    // for the count of damaged frames.
    const int most = int(HeaderLines(request.file, texts, captions, 1).size());
    // The sample aspect turns stored pixels into the shape seen: 720 by 576 at 16:15 gives 4:3.
    // The 0 for an unknown height makes SheetLayout use its default.
    const double aspect =
        decoder.Height() > 0 ? decoder.Width() * decoder.SampleAspect() / decoder.Height() : 0;
    // This first layout serves to get the tile size for decoding; the header is counted with the
    // damage line included.
    sheet.geometry =
        SheetLayout(request.width, request.columns, int(frames.size()), aspect, most, lineHeight);
    sheet.frames = frames;
    DecodeTiles(decoder, request.file, frames,
                QSize(sheet.geometry.tileWidth, sheet.geometry.tileHeight), sheet.tiles);
    sheet.damaged = int(std::count_if(sheet.tiles.begin(), sheet.tiles.end(),
                                      [](const QImage &t) { return t.isNull(); }));
    if (sheet.damaged == int(frames.size()))
    {
        sheet = ContactSheet();
        return Status::Message(VideoDecoder::kCannotDecode,
                               QStringLiteral("no frame of the film could be decoded"));
    }
    sheet.header = HeaderLines(request.file, texts, captions, sheet.damaged);
    // Laid out again with the real number of lines, so an undamaged film has no blank line in its
    // header. Width, columns and aspect are unchanged, so the decoded tiles still fit.
    sheet.geometry = SheetLayout(request.width, request.columns, int(frames.size()), aspect,
                                 int(sheet.header.size()), lineHeight);
    double fps = reader.FrameRate();
    // Written as a negation so that a NaN rate also takes this path. The average rate is then
    // frames divided by length: 1500 frames over 60 give 25.
    if (!(fps > 0) && reader.PlayLength() > 0)
        fps = double(decoder.FrameCount()) / double(reader.PlayLength());
    sheet.image = Draw(sheet, fps, lineHeight, headerFont);
    return Status::Ok();
}

Status MakeSheetJpeg(const QString &file, const SheetCaptions &captions, int quality,
                     QByteArray &jpeg)
{
    jpeg.clear();
    SheetRequest request;
    request.file = file;
    ContactSheet sheet;
    Status status = MakeContactSheet(request, captions, sheet);
    int64_t size = 0;
    if (status)
        status = EncodeJpegBuffer(sheet.image, jpeg, size, quality);
    if (!status)
    {
        // Clears whatever a failed encoding may have left, so on failure the caller gets no bytes.
        jpeg.clear();
        return status;
    }
    // `size` is the encoded length the encoder reports; anything in the buffer beyond it is cut
    // off.
    jpeg.truncate(qsizetype(size));
    return status;
}

bool IsPngName(const QString &path)
{
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

bool IsSheetJpegName(const QString &path)
{
    return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

// The image is encoded completely in memory first, so an encoding error returns before `path` is
// touched. The name alone decides the format, and one without a known ending gets JPEG data.
Status SaveSheetFile(const QImage &sheet, const QString &path, int quality)
{
    QByteArray bytes;
    if (IsPngName(path))
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !sheet.save(&buffer, "PNG"))
            return Status::Error(path + QStringLiteral(": the PNG could not be made"));
    }
    else
    {
        int64_t size = 0;
        const Status encoded = EncodeJpegBuffer(sheet, bytes, size, quality);
        if (!encoded)
            return encoded;
        bytes.truncate(qsizetype(size));
    }
    return WriteFileAtomically(path, bytes);
}
