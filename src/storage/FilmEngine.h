#pragma once

#include "platform/Status.h"
#include "storage/FilmList.h"
#include "storage/FilmStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class Database;
class PgConnection;

// One row of the people register (Acter).
struct Person
{
    int64_t key = 0;
    QString Name, Bio;
    QByteArray Face;

    bool operator==(const Person &) const = default;
};

// A change another program made to a film, as the server told it.
struct FilmChange
{
    enum Kind
    {
        Added,
        Changed,
        Removed,
        // The connection was lost meanwhile: changes may have been missed,
        // so the whole list is to be read again (key 0).
        Missed,
    };
    Kind kind = Changed;
    int64_t key = 0;

    bool operator==(const FilmChange &) const = default;
};

// The films of one catalogue, wherever it lives: the SQLite file (the
// default) or a database on a PostgreSQL server. The film store's operations
// and the walks of the list and the people register, the same for both.
class FilmEngine
{
public:
    virtual ~FilmEngine() = default;

    virtual bool IsReadOnly() const = 0;
    // The film table as the catalogue declares it (column widths and ranges).
    virtual const FilmSchema &Schema() const = 0;
    // A name for messages: the path, or the connection line without a password.
    virtual QString DisplayName() const = 0;

    // A new film in a transaction of its own; `film.key` gets its key.
    virtual Status Store(Film &film, const FilmColumnSet &columns, const FilmFit &fit = {}) = 0;
    // Writes `columns` of the film `film.key`; an Error when there is none.
    virtual Status Update(const Film &film, const FilmColumnSet &columns) = 0;
    // An Error when there is no film `key`.
    virtual Status Read(int64_t key, Film &film,
                        const FilmColumnSet &columns = AllFilmColumns()) = 0;
    // Every film in key order, `columns` and the key filled.
    virtual Status Walk(const FilmColumnSet &columns,
                        const std::function<void(const Film &)> &row) = 0;
    // An Error when there is no film `key`.
    virtual Status Remove(int64_t key) = 0;

    // The film's row version: a save raises it. A file has none (its lock
    // file lets one writer in): always 0 there.
    virtual Status ReadVersion(int64_t key, int64_t &version) = 0;
    // Update only when the film is still at `version` (read with it), which
    // then becomes the new one; else nothing is written and the Status is a
    // row conflict (kFilmChangedElsewhere or kFilmRemovedElsewhere).
    virtual Status UpdateIf(const Film &film, const FilmColumnSet &columns, int64_t &version) = 0;
    // Removal on the same terms.
    virtual Status RemoveIf(int64_t key, int64_t version) = 0;

    // From WatchFilms on, TakeFilmChanges gives the films other programs
    // added, changed or removed, waiting at most `waitMs` for the first. A
    // file has no other writer while this one holds it: never a change there.
    virtual Status WatchFilms() = 0;
    virtual Status TakeFilmChanges(int waitMs, QList<FilmChange> &changes) = 0;
    // The socket that becomes readable when a change may have come (-1: none).
    virtual int ChangeSocket() const = 0;

    // Reads that see one moment of the catalogue until EndSnapshot, whatever
    // other programs write meanwhile (a file is read under its own lock).
    virtual Status BeginSnapshot() = 0;
    virtual void EndSnapshot() = 0;
    virtual Status Count(int64_t &films) = 0;

    // The film list's walk: key and fields 0-16, as FilmList::Walk gives them.
    virtual Status
    WalkList(const std::function<void(int64_t key, const FilmList::Fields &)> &row) = 0;

    // Whether the catalogue has a people register (a file catalogue keeps it
    // in a file of its own, which may not be there).
    virtual bool HasPeople() const = 0;
    // The people register in key order (Bio and Face only when `everything`).
    virtual Status WalkPeople(const std::function<void(const Person &)> &row,
                              bool everything = false) = 0;
    virtual Status AddPerson(const QString &name, int64_t &key) = 0;
    // A person's row version and a save on the same terms as a film's
    // (ReadVersion, UpdateIf): Name, Bio and Face written.
    virtual Status ReadPersonVersion(int64_t key, int64_t &version) = 0;
    virtual Status UpdatePersonIf(const Person &person, int64_t &version) = 0;

    // A copy into this catalogue: one transaction, films and people added with
    // the keys they have. Nothing stays when Abandon comes instead of Finish.
    virtual Status BeginCopy() = 0;
    virtual Status CopyFilm(const Film &film) = 0;
    virtual Status CopyPerson(const Person &person) = 0;
    // The catalogue's other tables (loans, discs, ...) row by row, as they
    // are: `columns` gets the table's column names, `row` the values in that
    // order (an invalid QVariant for NULL). No columns and no row when the
    // catalogue has no such table (an older one).
    virtual Status WalkTable(const QString &table, QStringList &columns,
                             const std::function<void(const QVariantList &)> &row) = 0;
    virtual Status CopyRow(const QString &table, const QStringList &columns,
                           const QVariantList &values) = 0;
    virtual Status FinishCopy() = 0;
    virtual void AbandonCopy() = 0;
};

// A save refused because another program changed or removed the film since
// its version was read: Status::code, with Status::source kRowConflictSource.
constexpr int kFilmChangedElsewhere = 1;
constexpr int kFilmRemovedElsewhere = 2;
inline constexpr const char *kRowConflictSource = "row version";

// Opens the catalogue `catalog` names: a PostgreSQL URI or `service=` line
// (IsServerCatalog), else the path of a catalogue file, with the people
// register `people.mdb` beside it when there is one.
Status OpenFilmEngine(const QString &catalog, bool readOnly, std::unique_ptr<FilmEngine> &engine);

// The engine over a catalogue file already open; its people live in a file
// of their own (`people` may be null: the people walks then fail).
Status FileFilmEngine(std::unique_ptr<Database> catalogue, std::unique_ptr<Database> people,
                      std::unique_ptr<FilmEngine> &engine);
// The engine over a database on a server; the people register is a table of
// the same database. A role the server lets write nothing opens read-only.
Status ServerFilmEngine(const QString &uri, bool readOnly, std::unique_ptr<FilmEngine> &engine);
