/*
 * Carries a film's text fields between the catalogue's columns and the editor. Loading reads
 * columns by name through a callback into FilmFields; saving turns FilmFields into a Film with its
 * long texts cut, then into name and value pairs in the order of one shared column list. That list
 * leaves out the pictures, which EditorPage stores separately. Saving may also change the
 * FilmFields it is given.
 */
#include "editor/FilmFields.h"

#include "media/FilmIntake.h"
#include "storage/CatalogSchema.h"

namespace
{

// An invalid variant and a NULL column both read as an empty text, so callers need not tell them
// apart.
QString TextOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

} // namespace

FilmFields FilmFieldsFrom(const std::function<QVariant(const QString &)> &column)
{
    FilmFields f;
    const auto text = [&](int c) { return TextOf(column(FilmColumnName(c))); };
    f.MovieName = text(FilmColumn::MovieName);
    f.Label = text(FilmColumn::Label);
    f.Janr = text(FilmColumn::Janr);
    f.Country = text(FilmColumn::Country);
    f.Year = text(FilmColumn::Year);
    f.Regisser = text(FilmColumn::Regisser);
    f.Role = text(FilmColumn::Role);
    f.User = text(FilmColumn::User);
    f.CDN = text(FilmColumn::CDN);
    f.FileName = text(FilmColumn::FileName);
    f.Annotation = text(FilmColumn::Annotation);
    f.FileLen = text(FilmColumn::FileLen);
    f.Time = text(FilmColumn::Time);
    f.Video = text(FilmColumn::Video);
    f.FPS = text(FilmColumn::FPS);
    f.Resolution = text(FilmColumn::Resolution);
    f.AudioFormat = text(FilmColumn::AudioFormat);
    f.TimeMS = text(FilmColumn::TimeMS);
    return f;
}

// Texts not set here stay null strings, which FilmToStore turns into empty ones.
FilmFields ClearedFilmFields()
{
    FilmFields f;
    f.FileLen = f.Time = f.FPS = f.TimeMS = QStringLiteral("0");
    f.CDN = QStringLiteral("0");
    return f;
}

const std::array<int, 18> &SavedFilmColumns()
{
    using namespace FilmColumn;
    // The size must match the list: with fewer names the array would still compile, and the rest
    // would be 0 and pass for column numbers.
    static const std::array<int, 18> columns = {
        FileLen, Time,    Video, FPS,      Resolution, AudioFormat, TimeMS, MovieName, Label,
        Janr,    Country, Year,  Regisser, Role,       User,        CDN,    FileName,  Annotation};
    return columns;
}

FilmColumnSet SavedFilmColumnSet()
{
    FilmColumnSet set;
    for (int c : SavedFilmColumns())
        set.set(size_t(c));
    return set;
}

Film FilmToStore(FilmFields &f, const FilmSchema *schema)
{
    // A box left empty is stored as an empty text, never as NULL.
    const auto stored = [](const QString &text) {
        return text.isNull() ? QString(QLatin1String("")) : text;
    };
    Film film;
    film.MovieName = stored(f.MovieName);
    film.Label = stored(f.Label);
    film.Janr = stored(f.Janr);
    film.Country = stored(f.Country);
    film.Year = stored(f.Year);
    film.Regisser = stored(f.Regisser);
    film.Role = stored(f.Role);
    film.User = stored(f.User);
    film.CDN = stored(f.CDN);
    film.FileName = stored(f.FileName);
    film.Annotation = stored(f.Annotation);
    // ClearedFilmFields leaves "0" here, so a film without a known running time is stored as
    // "00:00:00"; f.Time itself keeps "0".
    film.Time = f.Time == QLatin1String("0") ? QStringLiteral("00:00:00") : stored(f.Time);
    film.Video = stored(f.Video);
    film.FPS = stored(f.FPS);
    film.Resolution = stored(f.Resolution);
    film.AudioFormat = stored(f.AudioFormat);
    film.TimeMS = stored(f.TimeMS);
    film.FileLen = f.FileLen.isEmpty() ? 0 : int64_t(LenientWholeNumber(f.FileLen));
    // The technical texts come from the file and are cut to their columns; a
    // file name keeps its end, which names the file. The typed boxes hold no
    // more than their columns take.
    FilmFit fit;
    fit.cut = FilmColumns({FilmColumn::Video, FilmColumn::AudioFormat});
    fit.cutKeepingEnd = FilmColumns({FilmColumn::FileName});
    const FilmColumnSet cut = fit.cut | fit.cutKeepingEnd;
    // Without a schema, or when FitFilm returns false, the fixed widths below apply. A
    // 300-character path then loses its first 45 characters and keeps the last 255.
    if (schema && FitFilm(*schema, fit, cut, film))
    {
        // Handed back so that EditorPage::StoreFilmFields can show the name as it was cut.
        f.FileName = film.FileName;
        return film;
    }
    CutText(film.FileName, kFileNameWidth, true);
    CutText(film.Video, kVideoWidth);
    CutText(film.AudioFormat, kAudioFormatWidth);
    f.FileName = film.FileName;
    return film;
}

QList<QPair<QString, QVariant>> FilmColumnsToStore(FilmFields &f)
{
    // Must come before the loop: the pairs take the cut texts from film, not from f.
    const Film film = FilmToStore(f);
    QList<QPair<QString, QVariant>> columns;
    for (int c : SavedFilmColumns())
        columns.append({FilmColumnName(c), film.Value(c)});
    return columns;
}
