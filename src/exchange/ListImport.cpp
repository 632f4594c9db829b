/*
 * Reads film lists exported by IMDb and Letterboxd and turns their rows into Film entries in an
 * IncomingFilms. ReadCsvFile (a file on disk) or ParseText (a zip entry) yields a header and rows,
 * and Columns then finds each field by its header name. IMDb rows are not merged with one another,
 * while Letterboxd tables share a key-to-index hash, so a film met again only fills gaps in its
 * first entry. The IMDb id and the rating travel in the annotation's reference line. An error can
 * leave `films` partly filled, so its content counts only with an Ok status.
 */
#include "exchange/ListFormats.h"

#include "exchange/FilmTexts.h"
#include "exchange/InputFile.h"
#include "exchange/ReferenceLine.h"
#include "exchange/ZipArchive.h"
#include "storage/CsvImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace
{

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Column numbers by header name, letter case and blanks ignored.
class Columns
{
public:
    explicit Columns(const QStringList &header)
    {
        for (int i = 0; i < header.size(); ++i)
        {
            QString name = header[i].trimmed().toLower();
            // A byte order mark can stand only before the first name; left there, it would keep
            // that column from being found.
            if (i == 0 && name.startsWith(QChar(0xFEFF)))
                name = name.mid(1);
            // Of two columns with the same name the first wins. The second is then in no `used`
            // list, so Unused reports it as unknown.
            if (!m_index.contains(name))
                m_index.insert(name, i);
        }
    }
    // Tries the names in the order given: with both "Title" and "Name" in a header, Of({"Title",
    // "Name"}) gives the column of "Title". The result is -1 when none is present, which Cell
    // reads as an empty value.
    int Of(std::initializer_list<const char *> names) const
    {
        for (const char *name : names)
        {
            const auto it = m_index.find(QString::fromLatin1(name).toLower());
            if (it != m_index.end())
                return it.value();
        }
        return -1;
    }
    // `used` may hold -1 for columns the file lacks; that matches no index here, so callers can
    // pass the results of Of unchecked.
    QStringList Unused(const QStringList &header, const QList<int> &used) const
    {
        QStringList rest;
        for (int i = 0; i < header.size(); ++i)
            if (!used.contains(i) && !header[i].trimmed().isEmpty())
                rest.append(header[i].trimmed());
        return rest;
    }

private:
    QHash<QString, int> m_index;
};

// Gives an empty string both for a column the file lacks (-1) and for a row shorter than the
// header, so callers need no range check.
QString Cell(const CsvImport::CsvRecord &row, int column)
{
    return column < 0 ? QString() : row.values.value(column).trimmed();
}

// Leaves both fields untouched when the text is no whole number from 1 to 99999. Both are derived
// from seconds: "142" gives 142 * 60 = 8520, so TimeMS becomes "8520" and Time the text LengthText
// makes of 8520.
void SetLength(Film &film, const QString &minutes)
{
    bool ok = false;
    const qint64 m = minutes.toLongLong(&ok);
    if (ok && m > 0 && m < 100000)
    {
        film.Time = LengthText(m * 60);
        film.TimeMS = QString::number(m * 60);
    }
}

// A whole CSV text (a zip entry) as header and rows.
Status ParseText(const QByteArray &bytes, const QString &name, QStringList &header,
                 QList<CsvImport::CsvRecord> &rows)
{
    const QString text = CsvImport::DecodeCsv(bytes);
    QList<CsvImport::CsvRecord> records;
    Status status = CsvImport::ParseCsv(text, CsvImport::DetectSeparator(text), records);
    if (!status)
        return Status::Error(QStringLiteral("%1: %2").arg(name, status.error));
    if (records.isEmpty())
        return Status::Error(QStringLiteral("%1: no header row").arg(name));
    // The first record is taken out of the list, so `rows` holds data rows only, as it does after
    // ReadCsvFile.
    header = records.takeFirst().values;
    rows = records;
    return Status::Ok();
}

// Reads the file record by record until the reader reports its end. A fault halfway returns with
// the rows read so far still in `rows`, so the caller must look at the status first.
Status ReadCsvFile(const QString &path, QStringList &header, QList<CsvImport::CsvRecord> &rows)
{
    CsvImport::CsvReader reader;
    Status status = reader.Open(path);
    if (!status)
        return Status::Error(
            QStringLiteral("%1: %2; nothing was stored").arg(Native(path), status.error));
    header = reader.Header();
    rows.clear();
    for (;;)
    {
        CsvImport::CsvRecord row;
        bool end = false;
        if (!(status = reader.Next(row, end)))
            return Status::Error(
                QStringLiteral("%1: %2; nothing was stored").arg(Native(path), status.error));
        if (end)
            return Status::Ok();
        rows.append(std::move(row));
    }
}

// Binary junk read as text makes no header a list would have.
bool LooksLikeText(const QStringList &header)
{
    // A line break inside a quoted header name is refused too, being below 0x20. An empty header
    // passes, and it is the callers' check for required columns that turns it away.
    for (const QString &name : header)
        for (const QChar c : name)
            if (c.unicode() < 0x20 && c != u'\t')
                return false;
    return true;
}

} // namespace

Status ReadImdbCsv(const QString &path, IncomingFilms &films)
{
    // Starts from an empty result, so nothing of an earlier import is mixed in.
    films = IncomingFilms();
    films.kind = QStringLiteral("IMDb");
    QStringList header;
    QList<CsvImport::CsvRecord> rows;
    Status status = ReadCsvFile(path, header, rows);
    if (!status)
        return status;
    const Columns c(header);
    const int id = c.Of({"Const"}), title = c.Of({"Title"}), year = c.Of({"Year"}),
              directors = c.Of({"Directors"}), genres = c.Of({"Genres"}),
              runtime = c.Of({"Runtime (mins)"}), rating = c.Of({"Your Rating"});
    // Only the id and title columns are required. The others may be missing, and their fields then
    // stay empty.
    if (!LooksLikeText(header) || title < 0 || id < 0)
        return Status::Error(
            QStringLiteral("%1: not an IMDb list (no \"Const\" and \"Title\" columns); "
                           "nothing was stored")
                .arg(Native(path)));
    // Read but not kept: the catalogue has no column for them.
    const QList<int> used = {id,
                             title,
                             year,
                             directors,
                             genres,
                             runtime,
                             rating,
                             c.Of({"Position"}),
                             c.Of({"Created"}),
                             c.Of({"Modified"}),
                             c.Of({"URL"}),
                             c.Of({"Title Type"}),
                             c.Of({"Num Votes"}),
                             c.Of({"Release Date"}),
                             c.Of({"Date Rated"}),
                             c.Of({"IMDb Rating"})};
    // What remains here was neither stored nor knowingly dropped, so it is reported by name.
    films.unknownFields = c.Unused(header, used);
    for (const CsvImport::CsvRecord &row : rows)
    {
        IncomingFilm in;
        in.where = QStringLiteral("line %1").arg(row.line);
        Film &film = in.film;
        film.MovieName = Cell(row, title);
        // A film without a title is noted with its line and skipped; the rest of the import goes
        // on.
        if (film.MovieName.isEmpty())
        {
            films.notes.append(QStringLiteral("%1: no title; left out").arg(in.where));
            continue;
        }
        film.Year = YearOf(Cell(row, year));
        film.Regisser = JoinList(SplitList(Cell(row, directors)));
        film.Janr = JoinList(SplitList(Cell(row, genres)));
        SetLength(film, Cell(row, runtime));
        ReferenceLine reference;
        reference.imdbId = ImdbIdOf(Cell(row, id));
        // Only the bad id is left out: the film itself is still added. An empty cell is no mistake
        // and gets no note.
        if (reference.imdbId.isEmpty() && !Cell(row, id).isEmpty())
            films.notes.append(
                QStringLiteral("%1: \"%2\" is no IMDb id; left out").arg(in.where, Cell(row, id)));
        reference.rating = RatingOutOfTen(Cell(row, rating), 10);
        // The annotation holds nothing but the reference line: id "tt0111161" with rating "9"
        // gives "IMDb: tt0111161, rating 9/10", and with neither it stays empty.
        film.Annotation = WithReferenceLine(QString(), reference);
        films.films.append(in);
    }
    return Status::Ok();
}

namespace
{

// One Letterboxd table into films, merged with those before it by name and year.
void TakeLetterboxd(const QString &source, const QStringList &header,
                    const QList<CsvImport::CsvRecord> &rows, IncomingFilms &films,
                    QHash<QString, qsizetype> &byName)
{
    const Columns c(header);
    const int title = c.Of({"Title", "Name"}), year = c.Of({"Year"}),
              directors = c.Of({"Directors"}), imdb = c.Of({"imdbID"}), rating = c.Of({"Rating"}),
              rating10 = c.Of({"Rating10"}), review = c.Of({"Review"}), tags = c.Of({"Tags"});
    const QList<int> used = {title,
                             year,
                             directors,
                             imdb,
                             rating,
                             rating10,
                             review,
                             tags,
                             c.Of({"Date"}),
                             c.Of({"Letterboxd URI", "LetterboxdURI"}),
                             c.Of({"WatchedDate", "Watched Date"}),
                             c.Of({"Rewatch"}),
                             c.Of({"tmdbID"})};
    // Up to four tables of one zip pass through here, so a name already reported is not added
    // again.
    for (const QString &name : c.Unused(header, used))
        if (!films.unknownFields.contains(name))
            films.unknownFields.append(name);
    for (const CsvImport::CsvRecord &row : rows)
    {
        const QString where = source + QStringLiteral("line %1").arg(row.line);
        Film film;
        film.MovieName = Cell(row, title);
        if (film.MovieName.isEmpty())
        {
            films.notes.append(QStringLiteral("%1: no title; left out").arg(where));
            continue;
        }
        film.Year = YearOf(Cell(row, year));
        film.Regisser = JoinList(SplitList(Cell(row, directors)));
        film.Label = JoinList(SplitList(Cell(row, tags)));
        ReferenceLine reference;
        reference.imdbId = ImdbIdOf(Cell(row, imdb));
        // "Rating" counts out of 5, so "4.5" becomes "9". "Rating10" is asked only when that gives
        // nothing, and is already out of 10.
        reference.rating = RatingOutOfTen(Cell(row, rating), 5);
        if (reference.rating.isEmpty())
            reference.rating = RatingOutOfTen(Cell(row, rating10), 10);
        film.Annotation = WithReferenceLine(WithCrLf(Cell(row, review)), reference);
        // Titles differing only in letter case share a key. The separator keeps title and year
        // from running into each other, and films of the same title from different years stay
        // apart.
        const QString key = film.MovieName.toCaseFolded() + u'\x1f' + film.Year;
        const auto it = byName.find(key);
        if (it == byName.end())
        {
            // The hash keeps a position rather than a pointer, because appending may move the
            // films in memory. Positions stay valid as long as films are only appended.
            byName.insert(key, films.films.size());
            films.films.append({film, where});
            continue;
        }
        // The row is a film already taken, from an earlier table or from this one. Only columns
        // that FillableColumns marks are changed, and `where` still names the row where the film
        // first appeared.
        Film &have = films.films[it.value()].film;
        const FilmColumnSet fill = FillableColumns(have, film);
        for (int col = 0; col < FilmColumn::Key; ++col)
        {
            if (!fill.test(size_t(col)))
                continue;
            // An annotation is text and reference line in one, so the parts are merged separately
            // and the earlier value wins in each. When the column is marked, "Rating: 9/10" met by
            // "Great.\r\nRating: 8/10" becomes "Great.\r\nRating: 9/10". Copying the whole value
            // would lose the earlier rating.
            if (col == FilmColumn::Annotation)
            {
                ReferenceLine merged = ReadReferenceLine(have.Annotation);
                const ReferenceLine more = ReadReferenceLine(film.Annotation);
                if (merged.imdbId.isEmpty())
                    merged.imdbId = more.imdbId;
                if (merged.rating.isEmpty())
                    merged.rating = more.rating;
                QString text = WithoutReferenceLine(have.Annotation);
                if (text.isEmpty())
                    text = WithoutReferenceLine(film.Annotation);
                have.Annotation = WithReferenceLine(text, merged);
            }
            else
                have.SetValue(col, film.Value(col));
        }
    }
}

} // namespace

Status ReadLetterboxd(const QString &path, IncomingFilms &films)
{
    films = IncomingFilms();
    films.kind = QStringLiteral("Letterboxd");
    QFile file;
    Status opened = OpenInputFile(path, file);
    if (!opened)
        return opened;
    // The first bytes decide between zip and CSV, not the file's extension. The file is closed
    // again because both readers open it by path themselves.
    const bool zipped = LooksLikeZip(file.peek(4));
    file.close();
    QHash<QString, qsizetype> byName;
    if (!zipped)
    {
        QStringList header;
        QList<CsvImport::CsvRecord> rows;
        Status status = ReadCsvFile(path, header, rows);
        if (!status)
            return status;
        const Columns c(header);
        if (!LooksLikeText(header) || c.Of({"Title", "Name"}) < 0)
            return Status::Error(
                QStringLiteral("%1: not a Letterboxd file (no \"Title\" or \"Name\" "
                               "column); nothing was stored")
                    .arg(Native(path)));
        TakeLetterboxd(QString(), header, rows, films, byName);
        return Status::Ok();
    }
    ZipReader zip;
    ZipLimits limits;
    // Bounds what unpacking may take up: 256 MiB for one entry and 1 GiB for all together.
    limits.entrySize = qint64(256) << 20;
    limits.totalSize = qint64(1) << 30;
    Status status = zip.Open(path, limits);
    if (!status)
        return status;
    // The order sets precedence, since later tables only fill gaps: a rating taken from diary.csv
    // is kept over a different one in ratings.csv.
    const char *const tables[] = {"watched.csv", "diary.csv", "ratings.csv", "reviews.csv"};
    bool any = false;
    for (const char *table : tables)
    {
        const QString name = QString::fromLatin1(table);
        if (!zip.Contains(name))
            continue;
        // Set once a table is present, even one with a header and no rows, so such an account
        // imports as empty and not as an error.
        any = true;
        QByteArray bytes;
        if (!(status = zip.Read(name, bytes)))
            return status;
        QStringList header;
        QList<CsvImport::CsvRecord> rows;
        if (!(status = ParseText(bytes, Native(path) + u':' + name, header, rows)))
            return Status::Error(status.error + QStringLiteral("; nothing was stored"));
        // One table without a name column fails the whole import, although films of earlier tables
        // are already in `films`.
        if (Columns(header).Of({"Name", "Title"}) < 0)
            return Status::Error(QStringLiteral("%1: %2 has no \"Name\" column; nothing was stored")
                                     .arg(Native(path), name));
        TakeLetterboxd(name + QStringLiteral(": "), header, rows, films, byName);
    }
    if (!any)
        return Status::Error(
            QStringLiteral("%1: the zip file holds none of watched.csv, diary.csv, "
                           "ratings.csv and reviews.csv; nothing was stored")
                .arg(Native(path)));
    // Reached only when one of the four tables was found; a zip with nothing but the watchlist has
    // already been refused above.
    if (zip.Contains(QStringLiteral("watchlist.csv")))
        films.notes.append(
            QStringLiteral("watchlist.csv: films to watch are not films owned; left out"));
    return Status::Ok();
}
