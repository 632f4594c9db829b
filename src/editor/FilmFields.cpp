/*
 * Converts a film between the columns of a record and the texts the editor holds. Reading goes
 * through a lookup function given by the caller, and writing yields a list of names and values for
 * the caller to store, so neither direction touches a cursor or a control. The defaults of a new
 * record are made here too, and the storing side turns its "0" time into a clock text.
 */
#include "editor/FilmFields.h"

#include "media/FilmIntake.h"

namespace
{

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
    const auto text = [&](const char *name) { return TextOf(column(QLatin1String(name))); };
    f.MovieName = text("MovieName");
    f.Label = text("Label");
    f.Janr = text("Janr");
    f.Country = text("Country");
    f.Year = text("Year");
    f.Regisser = text("Regisser");
    f.Role = text("Role");
    f.User = text("User");
    f.CDN = text("CDN");
    f.FileName = text("FileName");
    f.Annotation = text("Annotation");
    f.FileLen = text("FileLen");
    f.Time = text("Time");
    f.Video = text("Video");
    f.FPS = text("FPS");
    f.Resolution = text("Resolution");
    f.AudioFormat = text("AudioFormat");
    f.TimeMS = text("TimeMS");
    return f;
}

FilmFields ClearedFilmFields()
{
    // The other fields stay empty strings.
    FilmFields f;
    f.FileLen = f.Time = f.FPS = f.TimeMS = QStringLiteral("0");
    f.CDN = QStringLiteral("0");
    return f;
}

QList<QPair<QString, QVariant>> FilmColumnsToStore(FilmFields &f)
{
    // A path of 300 characters loses its first 45, which keeps the file's own name at the end.
    if (f.FileName.size() > kFileNameWidth)
        f.FileName = f.FileName.right(kFileNameWidth);
    // Only the exact text "0" is replaced; an empty time is stored empty.
    const QString time = f.Time == QLatin1String("0") ? QStringLiteral("00:00:00") : f.Time;
    // The one column written as a number; the rest go out as text.
    const qint64 fileLen = f.FileLen.isEmpty() ? 0 : qint64(LenientWholeNumber(f.FileLen));
    // Video and AudioFormat are cut only in this list, while the caller's copy keeps them whole.
    return {
        {QStringLiteral("FileLen"), QVariant(fileLen)},
        {QStringLiteral("Time"), time},
        {QStringLiteral("Video"), f.Video.left(kVideoWidth)},
        {QStringLiteral("FPS"), f.FPS},
        {QStringLiteral("Resolution"), f.Resolution},
        {QStringLiteral("AudioFormat"), f.AudioFormat.left(kAudioFormatWidth)},
        {QStringLiteral("TimeMS"), f.TimeMS},
        {QStringLiteral("MovieName"), f.MovieName},
        {QStringLiteral("Label"), f.Label},
        {QStringLiteral("Janr"), f.Janr},
        {QStringLiteral("Country"), f.Country},
        {QStringLiteral("Year"), f.Year},
        {QStringLiteral("Regisser"), f.Regisser},
        {QStringLiteral("Role"), f.Role},
        {QStringLiteral("User"), f.User},
        {QStringLiteral("CDN"), f.CDN},
        {QStringLiteral("FileName"), f.FileName},
        {QStringLiteral("Annotation"), f.Annotation},
    };
}
