#pragma once

#include <QStringList>

// The schema version this program writes (TvkMeta.SchemaVersion). A file
// without the TvkMeta table is version 0; a newer one is never opened.
constexpr int kSchemaVersion = 4;

// Column names of the two tables in their fixed order; code addresses the
// fields by these numbers.
inline const QStringList &StorageColumns()
{
    static const QStringList names = {
        QStringLiteral("MovieName"),  QStringLiteral("Label"),       QStringLiteral("Janr"),
        QStringLiteral("Year"),       QStringLiteral("Country"),     QStringLiteral("Company"),
        QStringLiteral("Regisser"),   QStringLiteral("Role"),        QStringLiteral("Time"),
        QStringLiteral("Resolution"), QStringLiteral("AudioFormat"), QStringLiteral("FPS"),
        QStringLiteral("FileLen"),    QStringLiteral("CDN"),         QStringLiteral("Video"),
        QStringLiteral("FileName"),   QStringLiteral("User"),        QStringLiteral("Annotation"),
        QStringLiteral("TimeMS"),     QStringLiteral("SnapShot1"),   QStringLiteral("SnapShot2"),
        QStringLiteral("SnapShot3"),  QStringLiteral("FrontFace"),   QStringLiteral("key"),
    };
    return names;
}

// Numbers of Storage's columns, in the order of StorageColumns().
namespace FilmColumn
{
enum : int
{
    MovieName,
    Label,
    Janr,
    Year,
    Country,
    Company,
    Regisser,
    Role,
    Time,
    Resolution,
    AudioFormat,
    FPS,
    FileLen,
    CDN,
    Video,
    FileName,
    User,
    Annotation,
    TimeMS,
    SnapShot1,
    SnapShot2,
    SnapShot3,
    FrontFace,
    Key,
    kCount,
    // The film list shows the columns before Annotation.
    kListCount = Annotation,
};
} // namespace FilmColumn

// The name of a column of Storage by its number.
inline const QString &FilmColumnName(int column)
{
    return StorageColumns()[column];
}

inline const QStringList &ActerColumns()
{
    static const QStringList names = {QStringLiteral("Name"), QStringLiteral("Bio"),
                                      QStringLiteral("Face"), QStringLiteral("key")};
    return names;
}
