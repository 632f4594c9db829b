/*
 * Builds catalogue files for tests from lists of films. Both BuildCatalog overloads end in one
 * helper that writes the template, opens it as a database, deals with the record of key 1 and adds
 * the remaining films inside a transaction. The helper returns void because the ASSERT macros need
 * that, so a failure ends it early while BuildCatalog still returns the path.
 */
#include "CatalogBuilder.h"

#include "platform/Sqlite.h"
#include "storage/Database.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

// Gives the union of the columns that hold a valid value in some film, leaving out the key. One
// film with a title and another with a year give both columns, and each film is then written with
// that same set.
FilmColumnSet ColumnsSet(const std::vector<Film> &films)
{
    FilmColumnSet columns;
    for (const Film &film : films)
        for (int column = 0; column < FilmColumn::kCount; ++column)
            if (column != FilmColumn::Key && film.Value(column).isValid())
                columns.set(size_t(column));
    // A film of nothing but NULLs still needs one column to insert.
    if (columns.none())
        columns.set(FilmColumn::MovieName);
    return columns;
}

void Build(const QString &path, const std::vector<Film> &films, BlankRecord blank,
           FilmColumnSet columns)
{
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path)) << path.toStdString();
    std::unique_ptr<Database> database;
    Status status = Database::OpenDatabase(path, false, database);
    ASSERT_TRUE(status) << status.error.toStdString();
    if (columns.none())
        columns = ColumnsSet(films);
    size_t first = 0;
    if (blank == BlankRecord::Replaced && !films.empty())
    {
        // Key 1 is the blank record's, so this update overwrites it. Adding then starts at index
        // 1: of three films, the second and third go through the writer.
        Film film = films.front();
        film.key = 1;
        status = UpdateFilm(*database, film, columns);
        ASSERT_TRUE(status) << status.error.toStdString();
        first = 1;
    }
    SqliteConnection &connection = *database->Connection();
    SqliteTransaction transaction(connection);
    ASSERT_TRUE(status = transaction.Begin()) << status.error.toStdString();
    if (blank == BlankRecord::Removed)
    {
        ASSERT_TRUE(status = connection.Execute("DELETE FROM Storage WHERE \"key\" = 1"))
            << status.error.toStdString();
    }
    FilmWriter writer;
    // With nothing left to add, as with one film and Replaced, the writer stays unopened and the
    // loop below does not run.
    if (first < films.size())
    {
        ASSERT_TRUE(status = writer.Open(*database, columns)) << status.error.toStdString();
    }
    for (size_t i = first; i < films.size(); ++i)
    {
        Film film = films[i];
        ASSERT_TRUE(status = writer.Add(film))
            << "film " << i << ": " << status.error.toStdString();
    }
    ASSERT_TRUE(status = transaction.Commit()) << status.error.toStdString();
}

} // namespace

Film TitledFilm(const QString &title)
{
    Film film;
    film.MovieName = title;
    return film;
}

QString BuildCatalog(const QString &path, const std::vector<Film> &films, BlankRecord blank,
                     FilmColumnSet columns)
{
    Build(path, films, blank, columns);
    return path;
}

QString BuildCatalog(const QString &path, const QStringList &titles, BlankRecord blank)
{
    std::vector<Film> films;
    for (const QString &title : titles)
        films.push_back(TitledFilm(title));
    return BuildCatalog(path, films, blank, FilmColumns({FilmColumn::MovieName}));
}

void AddTitledFilms(RecordCursor &cursor, const QStringList &titles)
{
    for (const QString &title : titles)
    {
        Film film = TitledFilm(title);
        const Status status = AddFilm(cursor, film, FilmColumns({FilmColumn::MovieName}));
        ASSERT_TRUE(status) << title.toStdString() << ": " << status.error.toStdString();
    }
}
