/*
 * Builds a catalogue file of generated films, so that measurements run on repeatable data. The
 * work starts from the catalogue template, empties its Storage table and inserts the rows through
 * one prepared statement inside one transaction. A few JPEG pictures are generated beforehand from
 * fixed seeds and shared among the rows. Texts and numbers depend on the film's number alone, so
 * equal arguments give equal rows. A database step that fails ends the work and its status goes to
 * the caller.
 */
#include "CatalogMaker.h"

#include "platform/Sqlite.h"
#include "storage/Database.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStringList>

namespace
{

// The writer stores through the buffer into `bytes`; the format is named because a buffer has no
// file extension to take it from.
QByteArray Encode(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A gradient with noise, so the size can be steered by the quality.
QImage NoisyGradient(int seed)
{
    QRandomGenerator random{quint32(seed)};
    QImage image(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
    {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
        {
            const int noise = int(random.bounded(48));
            // Sums past 255 wrap and leave sharp edges in the gradient: x = 319, noise 47 and seed
            // 6 give 254 + 47 + 240 = 541, stored as 29.
            line[3 * x] = uchar((x * 255 / 320 + noise + seed * 40) & 0xFF);
            line[3 * x + 1] = uchar((y * 255 / 240 + noise) & 0xFF);
            line[3 * x + 2] = uchar(((x + y) / 3 + noise * (seed % 3)) & 0xFF);
        }
    }
    return image;
}

// Binary search over the JPEG quality, relying on the size growing with it. The first try is (5 +
// 100) / 2 = 52; if that is too small the next is 76, if too large 28. When no quality hits the
// range, the last encoding tried is returned.
QByteArray PictureOfSize(int seed)
{
    const QImage image = NoisyGradient(seed);
    int low = 5, high = 100;
    QByteArray best = Encode(image, 50);
    while (low <= high)
    {
        const int quality = (low + high) / 2;
        best = Encode(image, quality);
        if (best.size() < 15 * 1024)
            low = quality + 1;
        else if (best.size() > 25 * 1024)
            high = quality - 1;
        else
            break;
    }
    return best;
}

// The calls must keep the order of kColumns, since `i` simply counts the parameters from 1 to 23:
// 19 values, then four pictures.
void BindFilm(SqliteStatement &insert, int n, const QList<QByteArray> &pictures, bool withPictures)
{
    static const QStringList genres = {"драма", "комедия", "фантастика", "триллер", "мультфильм"};
    static const QStringList countries = {"Россия", "США", "Франция", "Япония", "Италия"};
    int i = 1;
    insert.BindText(i++, QStringLiteral("Фильм номер %1: долгое название картины").arg(n));
    insert.BindText(i++, QStringLiteral("метка %1").arg(n % 17));
    insert.BindText(i++, genres[n % genres.size()]);
    insert.BindText(i++, QString::number(1950 + n % 70));
    insert.BindText(i++, countries[n % countries.size()]);
    insert.BindText(i++, QStringLiteral("x"));
    insert.BindText(i++, QStringLiteral("Режиссёр %1").arg(n % 500));
    insert.BindText(i++, QStringLiteral("Актёр %1, Актриса %2, Актёр %3, Актриса %4")
                             .arg(n % 300)
                             .arg(n % 301)
                             .arg(n % 302)
                             .arg(n % 303));
    insert.BindText(i++, QStringLiteral("01:%1:07").arg(n % 60, 2, 10, QLatin1Char('0')));
    insert.BindText(i++, QStringLiteral("720 x 304"));
    insert.BindText(i++, QStringLiteral("MPEG Layer-3, 48000 Hz, 128 kbit/s, stereo"));
    insert.BindText(i++, QStringLiteral("23.976"));
    insert.BindInt64(i++, 700000 + n);
    insert.BindText(i++, QString::number(n % 400));
    insert.BindText(i++, QStringLiteral("DivX 5"));
    insert.BindText(i++, QStringLiteral("film_%1.avi").arg(n));
    insert.BindText(i++, n % 9 == 0 ? QStringLiteral("Петров") : QString());
    insert.BindText(i++, QStringLiteral("Описание фильма %1. ").arg(n).repeated(8));
    insert.BindText(i++, QString::number(5400 + n % 3000));
    // Neighbouring films start one picture further on: with six pictures film 1 gets numbers 1 to
    // 4, film 5 gets 5, 0, 1 and 2.
    for (int p = 0; p < 4; ++p)
        insert.BindBlob(i++, withPictures ? pictures[(n + p) % pictures.size()] : QByteArray());
}

const QByteArray kColumns = "MovieName, Label, Janr, Year, Country, Company, Regisser, Role, "
                            "Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, "
                            "User, Annotation, TimeMS, SnapShot1, SnapShot2, SnapShot3, FrontFace";

} // namespace

QList<QByteArray> BenchPictures(int count)
{
    QList<QByteArray> pictures;
    for (int i = 0; i < count; ++i)
        pictures.append(PictureOfSize(i + 1));
    return pictures;
}

Status MakeBenchCatalog(const QString &path, int films)
{
    return MakeBenchCatalog(path, films, true);
}

Status MakeBenchCatalog(const QString &path, int films, bool withPictures)
{
    QFile::remove(path);
    Status status = WriteTemplate(kCatalogTemplate, path);
    if (!status)
        return status;
    const QList<QByteArray> pictures = BenchPictures(6);
    std::unique_ptr<SqliteConnection> connection;
    if (!(status = SqliteConnection::Open(path, false, connection)) ||
        !(status = connection->Execute("PRAGMA synchronous = OFF")))
        return status;
    SqliteTransaction transaction(*connection);
    // The template's own rows go, so that exactly `films` rows remain.
    if (!(status = transaction.Begin()) || !(status = connection->Execute("DELETE FROM Storage")))
        return status;
    std::unique_ptr<SqliteStatement> insert;
    status = connection->Prepare("INSERT INTO Storage (" + kColumns +
                                     ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                     "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
                                     "?21, ?22, ?23)",
                                 insert);
    if (!status)
        return status;
    for (int n = 1; n <= films; ++n)
    {
        BindFilm(*insert, n, pictures, withPictures);
        if (insert->Step() != SqliteStep::Done)
            return Status::Error(connection->ErrorText());
        // SQLite takes new bindings only after a reset. Old values survive it, but BindFilm
        // overwrites all 23.
        insert->Reset();
    }
    return transaction.Commit();
}
