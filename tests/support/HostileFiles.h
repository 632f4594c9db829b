#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Database files the program must refuse, written with the engine's own C
// interface (not through the program's storage code, which would refuse or
// defuse some of them).

// Runs `sql` (several statements) on the file at `path`, creating it when
// missing; false with `error` set on failure.
bool RunSql(const QString &path, const QByteArray &sql, QString *error = nullptr);

// One refused file: a name for the test report, how it is made from a sound
// catalogue (empty `sql` with `empty` set: a file of no bytes), and a word the
// refusal must contain.
struct HostileCatalogue
{
    const char *name;
    QByteArray sql;
    const char *mustName;
    bool empty = false;
    bool newer = false; // a schema version this program does not know
};

// Empty file, no Storage table, a view in its place, wrong columns, a newer
// schema version, a trigger, a view beside the table, an expression index, a
// partial index, another table, a generated column.
const std::vector<HostileCatalogue> &HostileCatalogues();

// Makes `path` as `hostile` says, starting from the empty catalogue template
// `soundCatalogue` (a path to a sound catalogue file, copied first).
bool MakeHostileCatalogue(const HostileCatalogue &hostile, const QString &soundCatalogue,
                          const QString &path);
