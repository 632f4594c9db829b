/*
 * Copies a film catalogue between SQLite files and a PostgreSQL database, and proves the copy by
 * reading both sides back and comparing SHA-256 digests. CopyCatalogue reads the source inside one
 * snapshot, prepares an empty destination, writes films, other tables and people between BeginCopy
 * and FinishCopy, then reopens the destination and hands both engines to Compare.
 * CompareCatalogues runs the same check alone. BackupServerCatalogue builds on CopyCatalogue: it
 * copies into a temporary folder, renames the results into place and then rotates the older
 * copies. Files made during a copy are tracked so that a failed write or check can remove them.
 */
#include "storage/CatalogCopy.h"

#include "platform/Postgres.h"
#include "platform/Sqlite.h"
#include "storage/Backups.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/FilmEngine.h"
#include "storage/ServerSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>

namespace
{

// Feeds one value to the hash as kind, length, colon and bytes. The texts "a" and "bc" give
// T1:aT2:bc, while "ab" and "c" give T2:abT1:c, so moving a character between neighbouring columns
// changes the digest.
void AddValue(QCryptographicHash &hash, const QVariant &value)
{
    // The kind and the length go in too, so NULL, "" and a shifted boundary differ.
    if (!value.isValid())
    {
        // NULL is the single byte N with no length. Only an invalid QVariant gets here: one that
        // holds a null QString is still valid and would hash as T0: like an empty text.
        hash.addData(QByteArrayView("N", 1));
        return;
    }
    QByteArray bytes;
    char kind = 'T';
    if (value.typeId() == QMetaType::QByteArray)
    {
        bytes = value.toByteArray();
        kind = 'B';
    }
    else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
    {
        // Int and LongLong share one decimal form, so an engine that returns 12 as 32 bits and one
        // that returns it as 64 bits both give I2:12.
        bytes = QByteArray::number(value.toLongLong());
        kind = 'I';
    }
    else
        bytes = value.toString().toUtf8();
    const QByteArray head = kind + QByteArray::number(bytes.size()) + ':';
    hash.addData(head);
    hash.addData(bytes);
}

QByteArray FilmDigest(const Film &film)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        // The key stays out of the digest because Compare already pairs the films by key.
        if (c != FilmColumn::Key)
            AddValue(hash, film.Value(c));
    }
    return hash.result();
}

QByteArray PersonDigest(const Person &person)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A null member is turned into an invalid QVariant here, since AddValue would otherwise take
    // it for an empty value and NULL and "" would compare equal.
    AddValue(hash, person.Name.isNull() ? QVariant() : QVariant(person.Name));
    AddValue(hash, person.Bio.isNull() ? QVariant() : QVariant(person.Bio));
    AddValue(hash, person.Face.isNull() ? QVariant() : QVariant(person.Face));
    return hash.result();
}

int64_t PictureBytes(const Film &film)
{
    int64_t bytes = film.cover.size();
    for (const QByteArray &shot : film.shots)
        bytes += shot.size();
    return bytes;
}

// The tables a copy moves besides the films, the people and TvkMeta (which
// each side keeps for itself): loans, discs and what else the templates hold.
QStringList OtherTables()
{
    QStringList tables;
    if (!ServerTableNames(tables))
        return {};
    for (const char *own : {"Storage", "Acter", "TvkMeta"})
        tables.removeAll(QLatin1String(own));
    return tables;
}

// Hashes the values by position without their column names, so two digests are comparable only
// when both sides list their columns in the same order; CompareTable checks that separately.
QByteArray RowDigest(const QVariantList &row)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QVariant &value : row)
        AddValue(hash, value);
    return hash.result();
}

// The rows of `table` on both sides, as sets of digests.
Status CompareTable(FilmEngine &from, FilmEngine &to, const QString &table)
{
    QStringList columns;
    QList<QByteArray> source;
    QList<QByteArray> copy;
    Status status = from.WalkTable(table, columns,
                                   [&](const QVariantList &row) { source.append(RowDigest(row)); });
    if (!status)
        return status;
    // The names must match in order too, as the row digests depend on it. When the source reports
    // no columns the names are not compared, but the copy must then still have no rows, because
    // the source list is empty.
    QStringList copyColumns;
    if (!(status = to.WalkTable(table, copyColumns,
                                [&](const QVariantList &row) { copy.append(RowDigest(row)); })))
        return status;
    // Sorting makes the order in which each engine returns its rows irrelevant while duplicates
    // still count: A, A, B against A, B, B differs although both have three rows.
    std::sort(source.begin(), source.end());
    std::sort(copy.begin(), copy.end());
    // A source without the table (an older file) leaves it empty in the copy.
    if ((columns != copyColumns && !columns.isEmpty()) || source != copy)
        return Status::Error(QStringLiteral("The copy differs: %1 rows of %2 in the source, %3 in "
                                            "the copy, or not the same.")
                                 .arg(source.size())
                                 .arg(table)
                                 .arg(copy.size()));
    return Status::Ok();
}

// Both engines' films and people alike, key by key.
Status Compare(FilmEngine &from, FilmEngine &to, bool people, CopyReport &report)
{
    // Holds a 32-byte digest per source film instead of the film itself, so the pictures of a
    // whole catalogue need not be in memory at once.
    QHash<int64_t, QByteArray> digests;
    Status status = from.Walk(AllFilmColumns(), [&](const Film &film) {
        digests.insert(film.key, FilmDigest(film));
        report.pictureBytes += PictureBytes(film);
    });
    if (!status)
        return status;
    int64_t found = 0;
    int64_t differing = 0;
    int64_t firstDiffering = 0;
    if (!(status = to.Walk(AllFilmColumns(), [&](const Film &film) {
            ++found;
            const auto at = digests.constFind(film.key);
            if (at == digests.constEnd() || *at != FilmDigest(film))
            {
                // The old value of the counter is tested, so only the first mismatch met in the
                // walk sets the key for the message.
                if (differing++ == 0)
                    firstDiffering = film.key;
            }
        })))
        return status;
    // Both tests are needed. With source keys 1, 2, 3 and copy keys 1, 3 nothing differs, but 2
    // films are found instead of 3; with copy keys 1, 2, 4 the counts agree, but film 4 has no
    // match in the source.
    if (found != digests.size() || differing)
        return Status::Error(
            QStringLiteral("The copy differs: %1 films in the source, %2 in the copy, %3 not the "
                           "same (the first: film %4).")
                .arg(digests.size())
                .arg(found)
                .arg(differing)
                .arg(firstDiffering));
    report.films = found;
    for (const QString &table : OtherTables())
    {
        if (!(status = CompareTable(from, to, table)))
            return status;
    }
    // Without people the check ends here, and report.people keeps its 0.
    if (!people)
        return Status::Ok();
    QHash<int64_t, QByteArray> persons;
    if (!(status = from.WalkPeople(
              [&](const Person &person) { persons.insert(person.key, PersonDigest(person)); },
              true)))
        return status;
    found = 0;
    differing = 0;
    if (!(status = to.WalkPeople(
              [&](const Person &person) {
                  ++found;
                  const auto at = persons.constFind(person.key);
                  if (at == persons.constEnd() || *at != PersonDigest(person))
                      ++differing;
              },
              true)))
        return status;
    if (found != persons.size() || differing)
        return Status::Error(QStringLiteral("The copy differs: %1 people in the source, %2 in the "
                                            "copy, %3 not the same.")
                                 .arg(persons.size())
                                 .arg(found)
                                 .arg(differing));
    report.people = found;
    return Status::Ok();
}

// A new empty file from the template: its blank record goes, the copy brings its own rows.
Status EmptyFileFromTemplate(int id, const QString &path, const QByteArray &table)
{
    Status status = WriteTemplate(id, path);
    if (!status)
        return status;
    std::unique_ptr<SqliteConnection> connection;
    if (!(status = SqliteConnection::Open(path, false, connection)))
        return status;
    // The table name is joined into the SQL as it is, so it must be a plain identifier; the
    // callers pass literals. The connection closes on return, before an engine opens the file.
    return connection->Execute("DELETE FROM " + table);
}

} // namespace

Status InitServerCatalogue(const QString &uri)
{
    // Tested before connecting, so that a file path gets a clear message instead of a connection
    // error.
    if (!IsServerCatalog(uri))
        return Status::Error(
            QStringLiteral("%1 is no server catalogue (postgresql://... or service=...).")
                .arg(uri));
    std::unique_ptr<PgConnection> connection;
    Status status = PgConnection::Open(uri, connection);
    if (!status)
        return status;
    return CreateServerCatalog(*connection);
}

Status CompareCatalogues(const QString &from, const QString &to, CopyReport &report)
{
    std::unique_ptr<FilmEngine> source;
    std::unique_ptr<FilmEngine> copy;
    Status status = OpenFilmEngine(from, true, source);
    if (status)
        status = OpenFilmEngine(to, true, copy);
    if (!status)
        return status;
    report = CopyReport();
    // People are compared only if both sides have a register; otherwise the report says they were
    // skipped and the result rests on the films and the other tables.
    const bool people = source->HasPeople() && copy->HasPeople();
    report.peopleSkipped = !people;
    return Compare(*source, *copy, people, report);
}

Status CopyCatalogue(const QString &from, const QString &to, CopyReport &report)
{
    report = CopyReport();
    // The source is opened before the destination is touched, so a source that cannot be read
    // leaves no new file or table behind.
    std::unique_ptr<FilmEngine> source;
    Status status = OpenFilmEngine(from, true, source);
    if (!status)
        return status;
    // The copy and its check read the same moment while other programs write on.
    if (!(status = source->BeginSnapshot()))
        return status;

    // The files this call created, and so the only ones it may delete. It stays empty for a
    // server, has one entry when only the catalogue is new and two when the people register was
    // made as well.
    QStringList madeFiles;
    if (IsServerCatalog(to))
    {
        std::unique_ptr<PgConnection> connection;
        if (!(status = PgConnection::Open(to, connection)))
            return status;
        // to_regclass gives NULL for an unknown table, and the inner quotes keep the capital S. A
        // boolean arrives as the text "t" or "f"; with "t" the tables are used as they are, and
        // the count further down decides whether they are empty.
        PgResult existing;
        if (!(status =
                  connection->Run("SELECT to_regclass('\"Storage\"') IS NOT NULL", {}, existing)))
            return status;
        if (existing.Text(0, 0) != QLatin1String("t") &&
            !(status = CreateServerCatalog(*connection)))
            return status;
    }
    else
    {
        if (QFileInfo::exists(to))
            return Status::Error(
                QStringLiteral("%1 exists already; the copy writes a new file.").arg(to));
        if (!(status = EmptyFileFromTemplate(kCatalogTemplate, to, "Storage")))
        {
            // The path was free a moment ago, so whatever is there now is a partly made file of
            // this call.
            QFile::remove(to);
            return status;
        }
        madeFiles.append(to);
        const QString people = QFileInfo(to).absoluteDir().filePath(QStringLiteral("people.mdb"));
        if (!QFileInfo::exists(people))
        {
            if (!(status = EmptyFileFromTemplate(kPeopleTemplate, people, "Acter")))
            {
                QFile::remove(to);
                QFile::remove(people);
                return status;
            }
            madeFiles.append(people);
        }
    }
    const auto removeMade = [&] {
        for (const QString &file : madeFiles)
            QFile::remove(file);
    };

    // Declared outside the block because Compare needs it later. The block itself ends the life of
    // the writing engine before the destination is opened again for the check.
    bool people = false;
    {
        std::unique_ptr<FilmEngine> destination;
        if (!(status = OpenFilmEngine(to, false, destination)))
        {
            removeMade();
            return status;
        }
        int64_t films = 0;
        if (!(status = destination->Count(films)))
            return status;
        int64_t persons = 0;
        if (destination->HasPeople() &&
            !(status = destination->WalkPeople([&](const Person &) { ++persons; })))
            return status;
        // People count against the destination only when no file was made, that is, on a server. A
        // new catalogue file beside an existing register of 40 people passes: films is 0 and
        // madeFiles has one entry, which also makes `people` false below.
        if (films != 0 || (persons != 0 && madeFiles.isEmpty()))
            return Status::Error(
                QStringLiteral("%1 is not empty; the copy goes only into an empty catalogue.")
                    .arg(destination->DisplayName()));
        // A people register that was there before the copy is left as it is.
        people = source->HasPeople() && destination->HasPeople() &&
                 (IsServerCatalog(to) || madeFiles.size() == 2);
        report.peopleSkipped = !people;

        if (!(status = destination->BeginCopy()))
        {
            removeMade();
            return status;
        }
        // The walk callbacks return nothing and so cannot stop a walk. The first write error is
        // kept here, and the remaining rows are read but not written.
        Status copied;
        status = source->Walk(AllFilmColumns(), [&](const Film &film) {
            if (copied)
                copied = destination->CopyFilm(film);
        });
        for (const QString &table : OtherTables())
        {
            if (!status || !copied)
                break;
            QStringList columns; // none for a table an older source lacks
            // CopyRow receives `columns` while the walk is still running, so WalkTable has to fill
            // the list before it delivers the first row.
            status = source->WalkTable(table, columns, [&](const QVariantList &row) {
                if (copied)
                    copied = destination->CopyRow(table, columns, row);
            });
        }
        if (status && copied && people)
            status = source->WalkPeople(
                [&](const Person &person) {
                    if (copied)
                        copied = destination->CopyPerson(person);
                },
                true);
        // A read error in `status` takes precedence; the write error is reported only when the
        // walks themselves succeeded.
        if (status && !copied)
            status = copied;
        // A failure of FinishCopy lands in the same `status`, so it goes through the cleanup below
        // just like a failed walk.
        if (status)
            status = destination->FinishCopy();
        else
            destination->AbandonCopy();
        if (!status)
        {
            // The engine is closed first, because Windows does not delete a file that is still
            // open.
            destination.reset();
            removeMade();
            return status;
        }
    }

    // Read back through a connection of its own, as another program would.
    std::unique_ptr<FilmEngine> copy;
    status = OpenFilmEngine(to, true, copy);
    if (status)
        status = Compare(*source, *copy, people, report);
    if (status)
        return status;
    // A copy that does not read back the same is not left as if it were one.
    copy.reset();
    // With a server destination the rows were already finished by FinishCopy and there is no file
    // to delete, so the message only says that they remain.
    if (!madeFiles.isEmpty())
    {
        removeMade();
        status.error += QStringLiteral(" The copy was removed.");
    }
    else
        status.error += QStringLiteral(" The copy stays on the server as written.");
    return status;
}

Status BackupServerCatalogue(const QString &uri, const QString &folder, const QDateTime &now,
                             QString *made, QString *madePeople)
{
    // Apart from the copies of the program folder's own file, which share the folder.
    const QString kServerPrefix = QStringLiteral("tvk-server");
    const QString kServerPeoplePrefix = QStringLiteral("people-server");
    if (!QDir().mkpath(folder))
        return Status::Error(QStringLiteral("Cannot make the folder %1.").arg(folder));
    // Written and checked aside first: a failed copy leaves no file among the copies.
    QTemporaryDir work(folder + QStringLiteral("/.server-XXXXXX"));
    if (!work.isValid())
        return Status::Error(work.errorString());
    // CopyCatalogue puts people.mdb beside its target. This folder is new and empty, so the
    // register is always created there and never mistaken for an existing one. Being inside
    // `folder`, it also lets the renames below stay on one file system.
    const QString catalogue = work.filePath(QStringLiteral("tvk.mdb"));
    CopyReport report;
    Status status = CopyCatalogue(uri, catalogue, report);
    if (!status)
        return status;
    QString name = Backups::NameFor(kServerPrefix, now);
    QString peopleName = Backups::NameFor(kServerPeoplePrefix, now);
    // Two copies in one second: the second waits for a free name rather than replacing.
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + name) ||
                    QFileInfo::exists(folder + QLatin1Char('/') + peopleName);
         ++n)
    {
        // Both names get the same number even if only one was taken, so a catalogue and its
        // register remain recognisable as a pair: after name.mdb comes name-2.mdb, then
        // name-3.mdb.
        name = Backups::NameFor(kServerPrefix, now)
                   .replace(QStringLiteral(".mdb"), QStringLiteral("-%1.mdb").arg(n));
        peopleName = Backups::NameFor(kServerPeoplePrefix, now)
                         .replace(QStringLiteral(".mdb"), QStringLiteral("-%1.mdb").arg(n));
    }
    const QString target = folder + QLatin1Char('/') + name;
    const QString peopleTarget = folder + QLatin1Char('/') + peopleName;
    if (!QFile::rename(catalogue, target))
        return Status::Error(QStringLiteral("Cannot write %1.").arg(target));
    if (!report.peopleSkipped &&
        !QFile::rename(work.filePath(QStringLiteral("people.mdb")), peopleTarget))
    {
        // The catalogue is taken back when its register cannot follow, so half a pair is not left
        // among the backups.
        QFile::remove(target);
        return Status::Error(QStringLiteral("Cannot write %1.").arg(peopleTarget));
    }
    // Rotation comes after both renames, so a failed backup does not cost an older one. Each
    // prefix is rotated on its own.
    Backups::Rotate(folder, kServerPrefix);
    Backups::Rotate(folder, kServerPeoplePrefix);
    if (made)
        *made = target;
    // An empty path tells the caller that this backup has no people register.
    if (madePeople)
        *madePeople = report.peopleSkipped ? QString() : peopleTarget;
    return Status::Ok();
}
