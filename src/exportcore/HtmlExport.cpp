/*
 * Writes the selected films as numbered HTML pages, with their pictures as files in PIX. Run
 * prepares the folder, reads all texts, then handles one page at a time: the picture checks of the
 * current page are awaited, the pictures of the next page are read and their checks started, and
 * meanwhile the rows, pictures and page file of the current one are written. The cursor is used
 * only on the calling thread; the check threads see nothing but bytes already read. The first
 * error ends the export, and a single sync closes a successful one.
 */
#include "exportcore/HtmlExport.h"

#include "exportcore/ExportFiles.h"
#include "exportcore/HtmlText.h"
#include "platform/Jpeg.h"
#include "platform/MainMod.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

// Threads that check pictures at once.
constexpr size_t kCheckThreads = 8;

void Line(QByteArray &page, const QByteArray &text)
{
    page += text;
    page += "\r\n";
}

// Holds the state of one export run. The request is kept by reference and must outlive the writer.
class HtmlWriter
{
public:
    explicit HtmlWriter(const HtmlExportRequest &r)
        : m_r(r), m_pix(r.folder + QStringLiteral("/PIX"))
    {
    }

    HtmlExportResult Run();

private:
    // The stored pictures of one film, by picture column, and whether each decodes.
    struct Pictures
    {
        std::array<QByteArray, 4> bytes;
        std::array<bool, 4> decodes{};
    };

    // The pictures of one page, read, their checks running on other threads
    // while the page before is written. The checks end before the pictures go.
    struct PagePictures
    {
        // The check threads refer to this vector, so it lives on the heap, where its address stays
        // the same when PagePictures is moved. It is declared before the futures so that it is
        // destroyed after them; the destructor of a future from std::async waits for its thread.
        std::unique_ptr<std::vector<Pictures>> films;
        std::vector<std::future<void>> checks;

        const std::vector<Pictures> &Checked()
        {
            // get() waits for the thread and passes on an exception thrown in it. The decodes
            // flags may be read only after this.
            for (auto &check : checks)
                check.get();
            checks.clear();
            return *films;
        }
    };

    QByteArray HeaderLines() const;
    bool AnyPicture() const;
    PagePictures ReadPictures(int first, int last) const;
    Status WriteRow(QByteArray &rows, const FilmTexts &texts, const Pictures &pictures);
    Status WritePicture(const QByteArray &bytes, QString &name);
    QString NewPictureName();
    QByteArray Page(int page, int pages, const QByteArray &rows) const;

    const HtmlExportRequest &m_r;
    const QString m_pix;
    // Names given out in this run, including those whose file could not be written.
    QSet<QString> m_names;
    int m_iPictures = 0;
};

// Picture columns come first, then text columns, both filtered by the boxes; WriteRow has to keep
// the same order or the cells slip under wrong captions.
QByteArray HtmlWriter::HeaderLines() const
{
    QByteArray lines;
    for (const ExportPictureField &f : ExportPictureFields())
        if (m_r.boxes[size_t(f.box)])
            Line(lines, "<td><b>" + HtmlText(m_r.captions.HeaderOf(f)) + "</b></td>");
    for (const ExportTextField &f : ExportTextFields())
        if (m_r.boxes[size_t(f.box)])
            Line(lines, f.headOpen + HtmlText(m_r.captions.HeaderOf(f)) + f.headClose);
    return lines;
}

// A name no picture of this export and no file left in PIX has.
QString HtmlWriter::NewPictureName()
{
    for (;;)
    {
        const QString name = MakeUniqueName(QString(), QStringLiteral(".jpg"));
        // lstat also finds a link whose target is gone, so such a name counts as taken.
        struct stat info;
        if (m_names.contains(name) ||
            ::lstat(QFile::encodeName(m_pix + QLatin1Char('/') + name).constData(), &info) == 0)
            continue;
        m_names.insert(name);
        return name;
    }
}

bool HtmlWriter::AnyPicture() const
{
    for (const ExportPictureField &f : ExportPictureFields())
        if (m_r.boxes[size_t(f.box)])
            return true;
    return false;
}

// The pictures of films first..last-1; checking that they decode, the
// costly part of writing a picture, is shared out to a few threads.
HtmlWriter::PagePictures HtmlWriter::ReadPictures(int first, int last) const
{
    PagePictures page;
    page.films = std::make_unique<std::vector<Pictures>>(size_t(std::max(0, last - first)));
    // The films are still sized, with empty pictures, so Run can index them as usual.
    if (!AnyPicture())
        return page;
    std::vector<Pictures> &films = *page.films;
    const RecordCursor &cursor = *m_r.films.cursor;
    for (int k = first; k < last; ++k)
    {
        m_r.films.MakeCurrent(k);
        const auto &fields = ExportPictureFields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (m_r.boxes[size_t(fields[i].box)] && cursor.FieldSize(fields[i].field) > 0)
                films[size_t(k - first)].bytes[i] = cursor.FieldBytes(fields[i].field);
    }
    // The pictures are numbered through, four to a film: number 6 is film 1, picture 2.
    const size_t total = films.size() * 4;
    const size_t threads =
        std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kCheckThreads);
    for (size_t t = 0; t < threads; ++t)
    {
        page.checks.push_back(std::async(std::launch::async, [&films, t, threads, total] {
            // Thread t takes every threads-th number. With 3 threads, thread 1 checks 1, 4, 7 and
            // so on. Each slot belongs to exactly one thread, so no lock is needed.
            for (size_t i = t; i < total; i += threads)
            {
                Pictures &p = films[i / 4];
                const QByteArray &bytes = p.bytes[i % 4];
                p.decodes[i % 4] = !bytes.isEmpty() && JpegDecodes(bytes);
            }
        }));
    }
    return page;
}

// The field already holds a JPEG stream: once it is known to decode, its bytes
// are the file (coding it again would only lose quality and time).
Status HtmlWriter::WritePicture(const QByteArray &bytes, QString &name)
{
    const QString candidate = NewPictureName();
    const Status written = WriteExportFile(m_pix + QLatin1Char('/') + candidate, bytes, false);
    if (!written)
        return written;
    // Set only after the file is written, so the caller never links to a picture that failed.
    name = candidate;
    ++m_iPictures;
    return Status::Ok();
}

Status HtmlWriter::WriteRow(QByteArray &rows, const FilmTexts &texts, const Pictures &pictures)
{
    Line(rows, "<tr>");
    const auto &fields = ExportPictureFields();
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (!m_r.boxes[size_t(fields[i].box)])
            continue;
        QString name;
        // A missing or undecodable picture leaves the name empty, and HtmlPictureCell then writes
        // a blank cell that keeps the columns in line.
        if (pictures.decodes[i])
        {
            const Status written = WritePicture(pictures.bytes[i], name);
            if (!written)
                return written;
        }
        Line(rows, HtmlPictureCell(name));
    }
    for (const ExportTextField &f : ExportTextFields())
    {
        if (!m_r.boxes[size_t(f.box)])
            continue;
        const QString &value = texts.text[size_t(f.field)];
        // Some browsers draw no border around an empty cell, hence the space.
        if (value.isEmpty())
        {
            Line(rows, "<td>&nbsp;</td>");
            continue;
        }
        rows += f.smallFont ? "<td><FONT SIZE=-1>" : "<td>";
        AppendHtmlText(rows, value);
        Line(rows, f.smallFont ? "</font></td>" : "</td>");
    }
    Line(rows, "</tr>");
    return Status::Ok();
}

QByteArray HtmlWriter::Page(int page, int pages, const QByteArray &rows) const
{
    const QByteArray navigation = HtmlNavigation(page, pages, m_r.films.Count(), m_r.recordCount);
    QByteArray out;
    // Leaves room for the frame around the rows, to save repeated growing of the buffer.
    out.reserve(rows.size() + 2048);
    Line(out, "<html><body bgcolor=A0A0A5>");
    // The text helpers must deliver bytes that are valid in this declared encoding.
    Line(out, "<meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>");
    Line(out, HtmlText(m_r.captions.mainCaption) + "<br>");
    Line(out, "<p align=center>" + navigation + "</p><br>");
    Line(out, "<table bgcolor=b0b0b0 border=1 width=100% cellpadding=2 cellspacing=0><tr>");
    out += HeaderLines();
    out += rows;
    Line(out, "</table>");
    Line(out, "<p align='center'>" + navigation + "</p><br>");
    Line(out, "</body></html>");
    return out;
}

HtmlExportResult HtmlWriter::Run()
{
    HtmlExportResult result;
    const int films = m_r.films.Count();
    // Checked before the folder is prepared, so an empty selection does not delete the old export.
    if (films == 0 || !m_r.films.cursor)
        return result;
    result.status = PrepareExportFolder(m_r.folder);
    if (!result.status)
        return result;
    // All texts are read before the first picture, because both readings move the same cursor.
    const std::vector<FilmTexts> texts = ReadFilmTexts(m_r.films, m_r.boxes);
    const int pages = HtmlPageCount(films);
    PagePictures next = ReadPictures(0, std::min(kFilmsPerPage, films));
    for (int p = 1; p <= pages; ++p)
    {
        QByteArray rows;
        const int first = (p - 1) * kFilmsPerPage;
        const int last = std::min(p * kFilmsPerPage, films);
        // The finished page is taken out before next is filled again. On the last page nothing
        // more is read.
        PagePictures current = std::move(next);
        const std::vector<Pictures> &pictures = current.Checked();
        if (p < pages)
            next = ReadPictures(last, std::min(last + kFilmsPerPage, films));
        for (int k = first; k < last; ++k)
        {
            result.status = WriteRow(rows, texts[size_t(k)], pictures[size_t(k - first)]);
            // Updated before the status is tested, so a failed export still reports how many
            // pictures were written.
            result.pictures = m_iPictures;
            if (!result.status)
                return result;
        }
        const QString path = m_r.folder + QLatin1Char('/') + HtmlPageName(p);
        // The page follows its pictures, so it refers only to files already in PIX.
        result.status = WriteExportFile(path, Page(p, pages, rows), false);
        result.pictures = m_iPictures;
        if (!result.status)
            return result;
        result.pages << path;
    }
    result.status = SyncExportFolder(m_r.folder);
    return result;
}

} // namespace

int HtmlPageCount(int films)
{
    // Rounds up: exactly kFilmsPerPage films fit on one page, and one film more needs a second.
    return films <= 0 ? 0 : (films + kFilmsPerPage - 1) / kFilmsPerPage;
}

QString HtmlPageName(int page)
{
    return QStringLiteral("tvk%1.htm").arg(page);
}

QByteArray HtmlNavigation(int page, int pages, int films, int32_t recordCount)
{
    QByteArray line;
    for (int q = 1; q <= pages; ++q)
    {
        if (q > 1)
            line += ", ";
        const QByteArray number = QByteArray::number(q);
        if (q == page)
            line += number;
        else
            line += "<a href='tvk" + number + ".htm'><b>" + number + "</b></a>";
    }
    // Film numbers shown to the reader start at 1, and the last page ends at the number of films.
    // The figure after the slash is recordCount, which FilmExport fills with the size of the whole
    // catalogue and not of the selection.
    const int first = (page - 1) * kFilmsPerPage + 1;
    const int last = std::min(page * kFilmsPerPage, films);
    line += "<br>" + QByteArray::number(first) + '-' + QByteArray::number(last) + " / " +
            QByteArray::number(recordCount);
    return line;
}

QByteArray HtmlPictureCell(const QString &name)
{
    if (name.isEmpty())
        return "<td>&nbsp;</td>";
    // The path is relative to the page, so the export folder can be moved as a whole.
    const QByteArray ref = "PIX/" + HtmlText(name);
    return "<td><A HREF='" + ref + "'><IMG SRC='" + ref + "' BORDER=0 width=100 height=60></A></td>";
}

HtmlExportResult WriteHtmlExport(const HtmlExportRequest &request)
{
    return HtmlWriter(request).Run();
}
