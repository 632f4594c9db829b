/*
 * Turns the film's title, annotation, picture and fonts into a list of placed texts and a picture
 * placement, then paints that list on a device. ComposeCoverSheet does the measuring, against a
 * fixed 1200 dpi image, and stores positions in millimetres; PaintCoverSheet only converts them to
 * device units. FitFront can be called again on a composed sheet, since it changes the picture's
 * placement and leaves the texts alone. RenderCoverSheet is the same painting on a white image.
 */
#include "cover/CoverSheet.h"

#include "cover/CoverText.h"
#include "platform/Rounding.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <vector>

const QRectF CoverSheet::kFrontSquare(35, 25, 120, 120);
const QRectF CoverSheet::kBackOuter(29, 145, 149, 117);
// The inner frame leaves a 6 mm strip on each side of the outer one, 29 to 35 and 172 to 178,
// where the spine titles stand.
const QRectF CoverSheet::kBackInner(35, 145, 137, 117);

namespace
{

constexpr double kMmPerInch = 25.4;
constexpr double kFrontSideMm = 120;
// Fonts are measured as on paper, unhinted, so that the screen, the printer
// and a PDF break the lines at the same words.
constexpr int kMeasureDpi = 1200;

// The image is static because font metrics are made from the returned pointer on later calls too.
// Only its resolution matters: 1200 / 0.0254 gives 47244 dots per metre.
const QPaintDevice *MeasureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

class Measure
{
public:
    explicit Measure(const QFont &font)
        : m_metrics(font, MeasureDevice()), m_perMm(kMeasureDpi / kMmPerInch)
    {
    }
    double Width(const QString &text) const { return m_metrics.horizontalAdvance(text) / m_perMm; }
    double LineHeight() const { return m_metrics.height() / m_perMm; }

private:
    QFontMetricsF m_metrics;
    double m_perMm;
};

QFont PaperFont(const QFont &font)
{
    QFont paper(font);
    paper.setHintingPreference(QFont::PreferNoHinting);
    return paper;
}

// The font PrintRotatedText makes: whole points, bold or normal, the
// holder's italic, underline and strikethrough.
QFont SpineFont(const QFont &holder)
{
    QFont font(PaperFont(holder));
    // A font sized in pixels reports a point size of -1, and 12 is used instead. The lower bound
    // of 1 below is there because Qt refuses a point size of 0.
    const double size = holder.pointSizeF() > 0 ? holder.pointSizeF() : 12;
    font.setPointSize(std::max<int>(1, int(RoundHalfEven(size))));
    font.setWeight(holder.bold() ? QFont::Bold : QFont::Normal);
    return font;
}

SheetText SpineTitle(const QString &title, const QFont &font, const QColor &color, QPointF at,
                     int angle)
{
    // Measured with the very font stored in the result, so the shortening fits the text that is
    // painted.
    const Measure measure(font);
    const QString text =
        ShortenSpineText(title, [&](const QString &t) { return measure.Width(t); });
    return SheetText{text, font, color, at, angle};
}

// The part `source` of `picture` sampled to `size`, nearest pixel, in the
// picture's format. A screen bitmap gets the cover this way: one pass over the
// pixels shown, where painting it scaled would first convert the whole picture.
QImage SampleTo(const QImage &picture, const QRectF &source, QSize size)
{
    const QImage rgb = picture.format() == QImage::Format_RGB888
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB888);
    QImage out(size, QImage::Format_RGB888);
    // Source pixels per output pixel. With 300 source pixels shown on 100, the step is 3 and
    // output pixel 0 samples at 1.5, which is column 1.
    const double stepX = source.width() / size.width();
    const double stepY = source.height() / size.height();
    // Byte offsets of the sampled columns, worked out once for all rows; the factor 3 is the bytes
    // of an RGB888 pixel. The clamp keeps a source edge from reading outside the picture.
    std::vector<int> columns(size_t(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columns[size_t(x)] =
            std::clamp(int(source.left() + (x + 0.5) * stepX), 0, rgb.width() - 1) * 3;
    for (int y = 0; y < size.height(); ++y)
    {
        const int row = std::clamp(int(source.top() + (y + 0.5) * stepY), 0, rgb.height() - 1);
        const uchar *in = rgb.constScanLine(row);
        uchar *line = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
        {
            const uchar *pixel = in + columns[size_t(x)];
            line[3 * x] = pixel[0];
            line[3 * x + 1] = pixel[1];
            line[3 * x + 2] = pixel[2];
        }
    }
    return out;
}

} // namespace

QColor ColourOfBgr(uint32_t bgr)
{
    // Red is the low byte: 0x00C0FFFF gives red 255, green 255, blue 192. The top byte is ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QString CoverTitle(const QString &movieName)
{
    return movieName.isEmpty() ? QStringLiteral("Movie") : movieName;
}

FrontPlacement FitFrontPicture(QSize pixels, bool scale, bool prop, double screenDpiX,
                               double screenDpiY)
{
    const QRectF square = CoverSheet::kFrontSquare;
    FrontPlacement placement;
    const double w = pixels.width();
    const double h = pixels.height();
    placement.source = QRectF(0, 0, w, h);
    // An empty picture keeps an empty target, and the divisions below never see a zero side.
    if (w <= 0 || h <= 0)
        return placement;
    if (scale && !prop)
    {
        placement.target = square;
    }
    else if (scale)
    {
        // A picture of 300 x 400 pixels gives r = 0.75 and a target of 90 x 120 mm.
        const double r = std::min(h / w, w / h);
        const QSizeF size =
            h > w ? QSizeF(kFrontSideMm * r, kFrontSideMm) : QSizeF(kFrontSideMm, kFrontSideMm * r);
        placement.target = QRectF(square.topLeft(), size);
    }
    else
    {
        // Its own size on the screen, cut at the square's right and bottom edges.
        const double wMm = w / screenDpiX * kMmPerInch;
        const double hMm = h / screenDpiY * kMmPerInch;
        const double shownW = std::min(wMm, kFrontSideMm);
        const double shownH = std::min(hMm, kFrontSideMm);
        placement.target = QRectF(square.topLeft(), QSizeF(shownW, shownH));
        // The source is cut in the same proportion as the target, so the scale stays true. 600
        // pixels at 96 dpi are 158.75 mm; 120 mm are shown, which is about 453.5 pixels.
        placement.source = QRectF(0, 0, w * shownW / wMm, h * shownH / hMm);
    }
    return placement;
}

void CoverSheet::FitFront(bool scale, bool prop)
{
    front = FitFrontPicture(cover.size(), scale, prop, screenDpiX, screenDpiY);
}

CoverSheet ComposeCoverSheet(const CoverInput &input)
{
    CoverSheet sheet;
    // FitFront reads these two, so they are set before it is called below.
    sheet.screenDpiX = input.screenDpiX;
    sheet.screenDpiY = input.screenDpiY;
    const QString title = CoverTitle(input.title);
    const QFont fontH = PaperFont(input.fontH);
    sheet.texts.append(SheetText{QStringLiteral("Tavro Video Catalog - ") + title, fontH, Qt::black,
                                 QPointF(1, 1), 0});

    const QFont spine = SpineFont(input.fontV);
    const QColor colorV = ColourOfBgr(input.colorV);
    // Turned 90 degrees, this title runs upwards from y = 260 in the left strip; the next, turned
    // 270, runs downwards from y = 147 in the right one.
    sheet.texts.append(SpineTitle(title, spine, colorV, QPointF(29, 260), 900));
    sheet.texts.append(SpineTitle(title, spine, colorV, QPointF(178, 147), 2700));

    const Measure measure(fontH);
    const QColor colorH = ColourOfBgr(input.colorH);
    const QList<WrappedLine> lines =
        WrapText(BackText(title, input.annotation), 37, 170, 147, measure.LineHeight(),
                 [&](const QString &t) { return measure.Width(t); });
    for (const WrappedLine &line : lines)
        sheet.texts.append(SheetText{line.text, fontH, colorH, QPointF(37, line.y), 0});

    // The cover goes in before FitFront, which takes the picture's size from it.
    sheet.cover = input.cover;
    sheet.FitFront(input.scale, input.prop);
    return sheet;
}

void PaintCoverSheet(QPainter &painter, const CoverSheet &sheet)
{
    const QPaintDevice *device = painter.device();
    const double perMmX = device->logicalDpiX() / kMmPerInch;
    const double perMmY = device->logicalDpiY() / kMmPerInch;
    const auto point = [&](QPointF mm) { return QPointF(mm.x() * perMmX, mm.y() * perMmY); };
    const auto rect = [&](const QRectF &mm) {
        return QRectF(point(mm.topLeft()), point(mm.bottomRight()));
    };

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const SheetText &text : sheet.texts)
    {
        painter.save();
        painter.translate(point(text.at));
        // Qt turns clockwise for positive degrees, hence the minus sign: 900 becomes -90.
        painter.rotate(-text.angle / 10.0);
        painter.setFont(text.font);
        painter.setPen(text.color);
        const QFontMetricsF metrics(text.font, device);
        // drawText places the baseline, so the ascent moves the text down until the top of its
        // cell lies at the origin. The metrics are those of the target device, to match the glyphs
        // drawn there.
        painter.drawText(QPointF(0, metrics.ascent()), text.text);
        painter.restore();
    }
    if (sheet.HasCover())
    {
        // Whatever a smaller picture leaves free in the square shows white.
        painter.fillRect(rect(CoverSheet::kFrontSquare), Qt::white);
        const QRectF target = rect(sheet.front.target);
        // A printer or a PDF gets every pixel of the cover and filters it
        // itself; a screen bitmap gets it sampled, as the original sheet did.
        const QRect pixels = target.toRect();
        // A target that rounds to no pixels must not reach SampleTo, which divides by the width
        // and height.
        if (device->devType() == QInternal::Image && !pixels.isEmpty())
            painter.drawImage(pixels.topLeft(),
                              SampleTo(sheet.cover, sheet.front.source, pixels.size()));
        else
            painter.drawImage(target, sheet.cover, sheet.front.source);
    }
    QPen pen(Qt::black);
    // One pixel wide at 96 dpi, 12.5 units at 1200 dpi.
    pen.setWidthF(CoverSheet::kLineMm * perMmX);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Drawn last, so the picture cannot hide the frame lines.
    for (const QRectF &frame :
         {CoverSheet::kFrontSquare, CoverSheet::kBackOuter, CoverSheet::kBackInner})
        painter.drawRect(rect(frame));
    painter.restore();
}

QImage RenderCoverSheet(const CoverSheet &sheet, QSize pixels, double dpiX, double dpiY)
{
    QImage image(pixels, QImage::Format_RGB32);
    // Set before painting, because PaintCoverSheet takes its scale from the image's resolution. At
    // 96 dpi this is 3780 dots per metre, and the 210 mm width needs about 794 pixels.
    image.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCoverSheet(painter, sheet);
    return image;
}
