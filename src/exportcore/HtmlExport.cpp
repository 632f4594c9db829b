#include "exportcore/HtmlExport.h"

#include "exportcore/ExportFiles.h"
#include "exportcore/HtmlText.h"
#include "platform/Jpeg.h"
#include "storage/FilmStore.h"
#include "storage/RecordCursor.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// Threads that read and code pictures at most.
constexpr size_t kCodeThreads = 8;

void Line(QByteArray &page, const QByteArray &text)
{
    page += text;
    page += "\r\n";
}

// The pictures of one film as the export writes them, by picture column: the
// stored picture coded again at the export's quality, empty when the field is
// empty or does not decode.
struct Pictures
{
    std::array<QByteArray, 4> bytes;
    // A decoded picture that could not be coded again, or a coding thread out
    // of memory: the export fails with it.
    Status failure;
};

// Reads the pictures of the selected films, decodes them and codes them again
// at the export's quality, on a few threads, a bounded number of films ahead
// of the writer, which takes them film by film in order. While it runs the
// cursor is its own.
class PictureCoder
{
public:
    PictureCoder(const HtmlExportRequest &r, const std::array<bool, 4> &columns);
    ~PictureCoder();
    PictureCoder(const PictureCoder &) = delete;
    PictureCoder &operator=(const PictureCoder &) = delete;

    // The pictures of film k, read and coded; films are taken in order and
    // each is held only until the next one is asked for.
    const Pictures &Film(int k);

private:
    void Work();
    void Code(int k, Pictures &p);
    size_t Slot(int k) const { return size_t(k) % m_slots.size(); }

    const HtmlExportRequest &m_r;
    const std::array<bool, 4> m_columns;
    const int m_count;
    std::mutex m_cursor;
    std::mutex m_lock;
    std::condition_variable m_room;
    std::condition_variable m_coded;
    // Film k is in slot k % size while it is ahead of the writer.
    std::vector<Pictures> m_slots;
    std::vector<char> m_ready;
    int m_next = 0;
    // The films before this one the writer is done with.
    int m_taken = 0;
    // The film the writer waits for, -1 while it writes.
    int m_awaited = -1;
    // Sleeping threads are woken together once this many films have room.
    int m_wake = 1;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

PictureCoder::PictureCoder(const HtmlExportRequest &r, const std::array<bool, 4> &columns)
    : m_r(r), m_columns(columns), m_count(r.films.Count())
{
    // Decoding and coding the pictures again is most of the work: it runs on
    // up to eight threads, a core left to the writer, which creates one file
    // after another. Four films a thread keep every thread busy while the
    // writer waits for the next film; never more than two pages of films are
    // held.
    const unsigned cores = std::thread::hardware_concurrency();
    const size_t threads = std::clamp<size_t>(cores > 1 ? cores - 1 : 2, 2, kCodeThreads);
    const size_t ahead = std::clamp<size_t>(4 * threads, 8, 2 * kFilmsPerPage);
    m_slots.resize(ahead);
    m_ready.assign(ahead, 0);
    m_wake = int(std::min(threads, ahead / 2));
    try
    {
        for (size_t t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { Work(); });
    }
    catch (const std::system_error &)
    {
        // Fewer threads; with none the writer codes each film itself.
    }
}

PictureCoder::~PictureCoder()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_room.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void PictureCoder::Code(int k, Pictures &p)
{
    const auto &fields = ExportPictureFields();
    FilmColumnSet columns;
    for (size_t i = 0; i < fields.size(); ++i)
        if (m_columns[i])
            columns.set(size_t(fields[i].field));
    ::Film film;
    {
        const std::lock_guard<std::mutex> lock(m_cursor);
        m_r.films.MakeCurrent(k);
        film = ReadFilm(*m_r.films.cursor, columns);
    }
    std::array<QByteArray, 4> stored;
    for (size_t i = 0; i < fields.size(); ++i)
        if (m_columns[i])
            stored[i] = fields[i].cover
                            ? film.cover
                            : film.shots[size_t(fields[i].field - FilmColumn::SnapShot1)];
    for (size_t i = 0; i < fields.size(); ++i)
    {
        QImage image;
        if (stored[i].isEmpty() || !DecodeJpegBuffer(image, stored[i]))
            continue;
        int64_t size = 0;
        const Status coded = EncodeJpegBuffer(image, p.bytes[i], size, m_r.jpegQuality);
        if (!coded)
        {
            p.failure = coded.error.isEmpty()
                            ? Status::Error(QStringLiteral("Failed to save to JPG"))
                            : coded;
            return;
        }
        p.bytes[i].truncate(qsizetype(size));
    }
}

void PictureCoder::Work()
{
    for (;;)
    {
        int k = 0;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_room.wait(lock, [this] {
                return m_stop || m_next >= m_count || m_next < m_taken + int(m_slots.size());
            });
            if (m_stop || m_next >= m_count)
                return;
            k = m_next++;
        }
        Pictures p;
        try
        {
            Code(k, p);
        }
        catch (const std::bad_alloc &)
        {
            // An exception must not leave a thread; the writer reports it.
            p = Pictures();
            p.failure = Status::Error(QString::fromLocal8Bit(std::strerror(ENOMEM)));
        }
        bool awaited = false;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_slots[Slot(k)] = std::move(p);
            m_ready[Slot(k)] = 1;
            awaited = k == m_awaited;
        }
        if (awaited)
            m_coded.notify_one();
    }
}

const Pictures &PictureCoder::Film(int k)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (k > 0)
    {
        // The film before is written: its slot takes the next film ahead.
        m_slots[Slot(k - 1)] = Pictures();
        m_ready[Slot(k - 1)] = 0;
        m_taken = k;
        // Threads sleep only when no film has room: waking them a few films at a
        // time spares the writer a wake-up per film.
        if (m_taken + int(m_slots.size()) - m_next == m_wake)
            m_room.notify_all();
    }
    if (m_threads.empty())
    {
        m_next = k + 1;
        lock.unlock();
        Code(k, m_slots[Slot(k)]);
        return m_slots[Slot(k)];
    }
    m_awaited = k;
    m_coded.wait(lock, [&] { return m_ready[Slot(k)] != 0; });
    m_awaited = -1;
    return m_slots[Slot(k)];
}

class HtmlWriter
{
public:
    explicit HtmlWriter(const HtmlExportRequest &r) : m_r(r), m_folder(r.folder) {}

    HtmlExportResult Run();

private:
    QByteArray HeaderLines() const;
    std::array<bool, 4> PictureColumns() const;
    Status WriteRow(QByteArray &rows, const FilmTexts &texts, const Pictures &pictures,
                    const QString &film);
    std::vector<QString> FilmFiles() const;
    Status WriteSheetCell(QByteArray &rows, const QString &film);
    QByteArray Page(int page, int pages, const QByteArray &rows) const;

    const HtmlExportRequest &m_r;
    ExportFolderUpdate m_folder;
    int m_iPictures = 0;
};

QByteArray HtmlWriter::HeaderLines() const
{
    QByteArray lines;
    for (const ExportPictureField &f : ExportPictureFields())
        if (m_r.boxes[size_t(f.box)])
            Line(lines, "<td><b>" + HtmlText(m_r.captions.HeaderOf(f)) + "</b></td>");
    for (const ExportTextField &f : ExportTextFields())
        if (m_r.boxes[size_t(f.box)])
            Line(lines, f.headOpen + HtmlText(m_r.captions.HeaderOf(f)) + f.headClose);
    if (m_r.makeSheet)
        Line(lines, "<td><b>" + HtmlText(m_r.sheetCaption) + "</b></td>");
    return lines;
}

std::array<bool, 4> HtmlWriter::PictureColumns() const
{
    std::array<bool, 4> columns{};
    const auto &fields = ExportPictureFields();
    for (size_t i = 0; i < fields.size(); ++i)
        columns[i] = m_r.boxes[size_t(fields[i].box)];
    return columns;
}

Status HtmlWriter::WriteRow(QByteArray &rows, const FilmTexts &texts, const Pictures &pictures,
                            const QString &film)
{
    Line(rows, "<tr>");
    const auto &fields = ExportPictureFields();
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (!m_r.boxes[size_t(fields[i].box)])
            continue;
        QString name;
        if (!pictures.bytes[i].isEmpty())
        {
            const Status written = m_folder.WritePicture(pictures.bytes[i], name);
            if (!written)
                return written;
            ++m_iPictures;
        }
        Line(rows, HtmlPictureCell(name));
    }
    for (const ExportTextField &f : ExportTextFields())
    {
        if (!m_r.boxes[size_t(f.box)])
            continue;
        const QString &value = texts.text[size_t(f.field)];
        if (value.isEmpty())
        {
            Line(rows, "<td>&nbsp;</td>");
            continue;
        }
        rows += f.smallFont ? "<td><FONT SIZE=-1>" : "<td>";
        AppendHtmlText(rows, value);
        Line(rows, f.smallFont ? "</font></td>" : "</td>");
    }
    if (m_r.makeSheet)
    {
        const Status written = WriteSheetCell(rows, film);
        if (!written)
            return written;
    }
    Line(rows, "</tr>");
    return Status::Ok();
}

// The films' file names, read before the picture threads take the cursor.
std::vector<QString> HtmlWriter::FilmFiles() const
{
    std::vector<QString> files;
    if (!m_r.makeSheet)
        return files;
    for (int k = 0; k < m_r.films.Count(); ++k)
    {
        m_r.films.MakeCurrent(k);
        files.push_back(ReadFilm(*m_r.films.cursor, FilmColumns({FilmColumn::FileName})).FileName);
    }
    return files;
}

// A film whose file is not at hand (a disc not inserted) or not a film has
// no sheet, which is no failure of the export; a sheet not written is.
Status HtmlWriter::WriteSheetCell(QByteArray &rows, const QString &film)
{
    QByteArray jpeg;
    QString name;
    if (!film.isEmpty() && m_r.makeSheet(film, jpeg))
    {
        const Status written = m_folder.WritePicture(jpeg, name);
        if (!written)
            return written;
        ++m_iPictures;
    }
    Line(rows, HtmlSheetCell(name, m_r.sheetCaption));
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
    if (films == 0 || !m_r.films.cursor)
        return result;
    result.status = m_folder.Begin();
    if (!result.status)
        return result;
    const std::vector<FilmTexts> texts = ReadFilmTexts(m_r.films, m_r.boxes);
    const std::vector<QString> files = FilmFiles();
    const std::array<bool, 4> columns = PictureColumns();
    std::unique_ptr<PictureCoder> coder;
    if (std::find(columns.begin(), columns.end(), true) != columns.end())
        coder = std::make_unique<PictureCoder>(m_r, columns);
    const Pictures none;
    const int pages = HtmlPageCount(films);
    for (int p = 1; p <= pages; ++p)
    {
        QByteArray rows;
        const int first = (p - 1) * kFilmsPerPage;
        const int last = std::min(p * kFilmsPerPage, films);
        for (int k = first; k < last; ++k)
        {
            const Pictures &pictures = coder ? coder->Film(k) : none;
            result.status = pictures.failure
                                ? WriteRow(rows, texts[size_t(k)], pictures,
                                           files.empty() ? QString() : files[size_t(k)])
                                : pictures.failure;
            if (!result.status)
                return result;
        }
        result.status = m_folder.WritePage(HtmlPageName(p), Page(p, pages, rows));
        if (!result.status)
            return result;
    }
    coder.reset();
    result.status = m_folder.Commit(result.pages);
    // Pages put in place before a failure keep their pictures.
    if (!result.pages.isEmpty())
        result.pictures = m_iPictures;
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

QByteArray HtmlSheetCell(const QString &name, const QString &caption)
{
    if (name.isEmpty())
        return "<td>&nbsp;</td>";
    return "<td><A HREF='PIX/" + HtmlText(name) + "'>" + HtmlText(caption) + "</A></td>";
}

QByteArray HtmlPictureCell(const QString &name)
{
    if (name.isEmpty())
        return "<td>&nbsp;</td>";
    const QByteArray ref = "PIX/" + HtmlText(name);
    return "<td><A HREF='" + ref + "'><IMG SRC='" + ref +
           "' BORDER=0 width=100 height=60></A></td>";
}

HtmlExportResult WriteHtmlExport(const HtmlExportRequest &request)
{
    return HtmlWriter(request).Run();
}
