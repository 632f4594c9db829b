/*
 * Merges films read from another program's file into the catalogue. Run reads the catalogue's
 * films into memory, indexes them by IMDb id and by title with year, then takes the incoming films
 * in order, matching each to a known one or trying to add it. All of it happens inside one
 * transaction, which ImportFilms commits and PreviewImport rolls back, so a preview makes the same
 * adds and meets the same refusals. For matched films FillableColumns decides, by IsEmptyValue,
 * what they could still take. The summary is emptied again whenever a failure or a cancel undoes
 * the work.
 */
#include "exchange/ExchangeImport.h"

#include "exchange/ReferenceLine.h"
#include "platform/Sqlite.h"
#include "storage/Database.h"

#include <QHash>

#include <optional>
#include <vector>

namespace
{

// The words the summary uses for the columns.
QString ColumnWord(int column)
{
    // The column number is the index, so the words must stand in the order of FilmColumn; a column
    // added there needs its word here at the same place.
    static const char *const kWords[FilmColumn::kCount] = {
        "title",     "label",        "genre",        "year",         "country",  "studio",
        "director",  "cast",         "length",       "frame size",   "audio",    "frame rate",
        "file size", "disc",         "video codec",  "file name",    "borrower", "annotation",
        "seconds",   "screenshot 1", "screenshot 2", "screenshot 3", "cover",    "key"};
    return QString::fromLatin1(kWords[column]);
}

// Title in folded case and year, both trimmed. The separator keeps the two apart: without it,
// "Blade" with year 1982 and "Blade1982" with no year would give the same key.
QString SameKey(const Film &film)
{
    return film.MovieName.trimmed().toCaseFolded() + u'\x1f' + film.Year.trimmed();
}

// Decides both what an incoming film brings and what a stored one lacks, so a placeholder such as
// "00:00:00" neither fills a gap nor stops a real value from filling it.
bool IsEmptyValue(const Film &film, int column)
{
    if (column == FilmColumn::FileLen)
        return !film.FileLen || *film.FileLen == 0;
    if (const QByteArray *picture = film.Picture(column))
        return picture->isEmpty();
    const QString *text = film.Text(column);
    if (!text)
        return true;
    const QStringView value = QStringView(*text).trimmed();
    // What the editor stores for a film saved without a video file.
    if (column == FilmColumn::Time)
        return value.isEmpty() || value == QLatin1String("00:00:00") || value == u'0';
    if (column == FilmColumn::FPS || column == FilmColumn::TimeMS || column == FilmColumn::CDN)
        return value.isEmpty() || value == u'0';
    return value.isEmpty();
}

bool HasPicture(const Film &film)
{
    return !film.cover.isEmpty() || std::any_of(film.shots.begin(), film.shots.end(),
                                                [](const QByteArray &b) { return !b.isEmpty(); });
}

QString Named(const IncomingFilm &in)
{
    const QString title = in.film.MovieName.trimmed();
    const QString year = in.film.Year.trimmed();
    return QStringLiteral("%1: \"%2\"%3")
        .arg(in.where, title, year.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(year));
}

void NoteCuts(const IncomingFilm &in, const QList<int> &cut, const FilmSchema &schema,
              ExchangeSummary &summary)
{
    for (int column : cut)
    {
        ++summary.cut;
        summary.lines.append(QStringLiteral("%1: %2 cut to %3 characters")
                                 .arg(Named(in), ColumnWord(column))
                                 .arg(schema.width[size_t(column)]));
    }
}

Status Run(Database &database, const IncomingFilms &incoming, const ExchangeImportOptions &options,
           ExchangeSummary &summary, const std::function<bool(int, int)> &progress, bool keep)
{
    summary = ExchangeSummary();
    if (!database.Connection() || database.IsReadOnly())
        return Status::Error(QStringLiteral("The catalogue is open read-only."));
    FilmSchema schema;
    Status status = FilmSchema::Read(database, schema);
    if (!status)
        return status;
    // Only the columns this catalogue has and some film brings are written.
    FilmColumnSet columns;
    // The set is the union over the incoming films: if one of a hundred brings a genre, the genre
    // column is written for every film added.
    for (const IncomingFilm &in : incoming.films)
        for (int c = 0; c < FilmColumn::Key; ++c)
            if (schema.present[size_t(c)] && !IsEmptyValue(in.film, c))
                columns.set(size_t(c));
    FilmColumnSet readable = TextFilmColumns();
    for (int c = 0; c < FilmColumn::kCount; ++c)
        if (!schema.present[size_t(c)])
            readable.reset(size_t(c));

    SqliteTransaction transaction(*database.Connection());
    if (!(status = transaction.Begin()))
        return status;
    // The summary is emptied along with the rollback, so it does not report films that are no
    // longer there.
    const auto fail = [&](const Status &why) {
        transaction.Rollback();
        summary = ExchangeSummary();
        return why;
    };

    // The maps hold indexes, not pointers, because push_back may move the films. insert replaces
    // an earlier entry, so of several films with the same key the last one remembered is matched.
    std::vector<Film> known;
    QHash<QString, size_t> byTitle, byImdb;
    const auto remember = [&](const Film &film, const QString &id) {
        known.push_back(film);
        byTitle.insert(SameKey(film), known.size() - 1);
        if (!id.isEmpty())
            byImdb.insert(id, known.size() - 1);
    };
    status = WalkFilms(database, readable, [&](const Film &film) {
        if (!film.MovieName.trimmed().isEmpty())
            remember(film, ReadReferenceLine(film.Annotation).imdbId);
    });
    if (!status)
        return fail(status);

    FilmWriter writer;
    if (columns.any() && !(status = writer.Open(database, columns)))
        return fail(status);
    FilmFit fit;
    fit.cut = columns;
    fit.cut.reset(FilmColumn::FileName);
    fit.cutKeepingEnd.set(FilmColumn::FileName);

    const int total = int(incoming.films.size());
    for (int i = 0; i < total; ++i)
    {
        // Asked at film 0, 64, 128 and so on. A cancel is no error: the status is Ok, and only the
        // cancelled flag in the emptied summary tells it from a finished run.
        if (progress && i % 64 == 0 && !progress(i, total))
        {
            transaction.Rollback();
            summary = ExchangeSummary();
            summary.cancelled = true;
            return Status::Ok();
        }
        const IncomingFilm &in = incoming.films[i];
        // The IMDb id is tried first and wins even when the titles differ. With no id, or one not
        // seen before, title and year decide.
        const QString id = ReadReferenceLine(in.film.Annotation).imdbId;
        std::optional<size_t> match;
        if (!id.isEmpty() && byImdb.contains(id))
            match = byImdb.value(id);
        else if (byTitle.contains(SameKey(in.film)))
            match = byTitle.value(SameKey(in.film));
        if (match)
        {
            Film &existing = known[*match];
            ++summary.existing;
            // Remembered films carry no pictures, so the stored ones are read when the incoming
            // film has some. Without this a stored cover would look empty and be taken for a gap
            // to fill.
            if (HasPicture(in.film))
            {
                Film pictures;
                if (!(status =
                          ReadFilm(database, existing.key, pictures,
                                   FilmColumns({FilmColumn::SnapShot1, FilmColumn::SnapShot2,
                                                FilmColumn::SnapShot3, FilmColumn::FrontFace}))))
                    return fail(status);
                existing.shots = pictures.shots;
                existing.cover = pictures.cover;
            }
            FilmColumnSet fill = FillableColumns(existing, in.film);
            for (int c = 0; c < FilmColumn::kCount; ++c)
                if (!schema.present[size_t(c)])
                    fill.reset(size_t(c));
            QStringList words;
            for (int c = 0; c < FilmColumn::kCount; ++c)
                if (fill.test(size_t(c)))
                    words.append(ColumnWord(c));
            if (fill.none() || !options.fillEmpty)
            {
                if (fill.any())
                    ++summary.fillable;
                summary.lines.append(
                    fill.none() ? QStringLiteral("%1: skipped: exists").arg(Named(in))
                                : QStringLiteral("%1: skipped: exists; the file has %2 it lacks")
                                      .arg(Named(in), words.join(QStringLiteral(", "))));
            }
            else
            {
                ++summary.fillable;
                Film merged = existing;
                for (int c = 0; c < FilmColumn::Key; ++c)
                {
                    if (!fill.test(size_t(c)))
                        continue;
                    // A stored annotation gets here only because it has no reference line yet. Its
                    // text stays, and just the incoming reference is added to it.
                    if (c == FilmColumn::Annotation && !IsEmptyValue(existing, c))
                        merged.Annotation = WithReferenceLine(
                            existing.Annotation, ReadReferenceLine(in.film.Annotation));
                    else
                        merged.SetValue(c, in.film.Value(c));
                }
                FilmFit fillFit;
                fillFit.cut = fill;
                QList<int> cut;
                if (!(status = FitFilm(schema, fillFit, fill, merged, &cut)))
                    return fail(status);
                if (!(status = UpdateFilm(database, merged, fill)))
                    return fail(status);
                NoteCuts(in, cut, schema, summary);
                ++summary.filled;
                summary.filledKeys.append(existing.key);
                summary.lines.append(QStringLiteral("%1: skipped: exists; filled %2")
                                         .arg(Named(in), words.join(QStringLiteral(", "))));
                // Later entries for the same film now see the filled values and do not fill them
                // again. An id just gained is indexed, so they can match by it too.
                existing = merged;
                const QString newId = ReadReferenceLine(merged.Annotation).imdbId;
                if (!newId.isEmpty())
                    byImdb.insert(newId, *match);
            }
            existing.shots = {};
            existing.cover.clear();
            continue;
        }
        Film film = in.film;
        film.key = 0;
        QList<int> cut;
        // Add is tried only if the fit succeeded. A failure of either is listed as not stored and
        // the loop goes on, whereas a failure while filling a matched film ends the import.
        status = FitFilm(schema, fit, columns, film, &cut);
        if (status)
            status = writer.Add(film);
        if (!status)
        {
            ++summary.notStored;
            summary.lines.append(QStringLiteral("%1: not stored: %2").arg(Named(in), status.error));
            continue;
        }
        NoteCuts(in, cut, schema, summary);
        ++summary.added;
        // Remembered so that a second entry for the same film in this file counts as existing
        // instead of being added twice.
        Film texts = film;
        texts.shots = {};
        texts.cover.clear();
        remember(texts, id);
    }
    // The last chance to cancel before the commit; it is asked even when there are no films at
    // all.
    if (progress && !progress(total, total))
    {
        transaction.Rollback();
        summary = ExchangeSummary();
        summary.cancelled = true;
        return Status::Ok();
    }
    if (!keep)
    {
        transaction.Rollback();
        return Status::Ok();
    }
    if (!(status = transaction.Commit()))
        return fail(status);
    return Status::Ok();
}

} // namespace

FilmColumnSet FillableColumns(const Film &existing, const Film &incoming)
{
    FilmColumnSet fill;
    for (int c = 0; c < FilmColumn::Key; ++c)
        if (!IsEmptyValue(incoming, c) && IsEmptyValue(existing, c))
            fill.set(size_t(c));
    // A film with an annotation of its own still takes the IMDb id it lacks.
    const ReferenceLine have = ReadReferenceLine(existing.Annotation);
    const ReferenceLine bring = ReadReferenceLine(incoming.Annotation);
    // The annotation is the one column that can be set here though the film has a value in it, so
    // whoever fills it must add to the text and not replace it.
    if (!IsEmptyValue(existing, FilmColumn::Annotation) && have.IsEmpty() && !bring.IsEmpty())
        fill.set(FilmColumn::Annotation);
    return fill;
}

Status ImportFilms(Database &database, const IncomingFilms &incoming,
                   const ExchangeImportOptions &options, ExchangeSummary &summary,
                   const std::function<bool(int, int)> &progress)
{
    return Run(database, incoming, options, summary, progress, true);
}

Status PreviewImport(Database &database, const IncomingFilms &incoming, ExchangeSummary &summary)
{
    return Run(database, incoming, {}, summary, {}, false);
}
