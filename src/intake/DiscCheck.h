#pragma once

#include "platform/Status.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class Database;

// Walks a mounted disc or folder and tells, against the catalogue, which
// film files are where they were recorded, which stored films were moved
// there, which files are new to the catalogue and which films recorded
// there are gone. Nothing is written: the caller acts on the answers.
namespace DiscCheck
{

struct Entry
{
    enum State
    {
        Present,
        Moved,
        New,
        Missing,
    };
    State state = New;
    int64_t key = 0; // the film; 0 for a new file
    QString title;
    QString path;             // the file found; for a missing film its recorded path
    QString oldPath;          // a moved film's path before
    bool withoutDisc = false; // a present film stored before its disc was kept
};

struct Result
{
    QList<Entry> entries; // files in walk order, then the missing films in key order
    QList<QPair<QString, QString>> failures; // path, why
    int present = 0, moved = 0, fresh = 0, missing = 0;
    bool cancelled = false;
};

// Called now and then with the files looked at so far; false stops the walk
// (the result then holds what was found so far, and no film is called missing).
using Progress = std::function<bool(int done, int total)>;

Status Run(Database &database, const QStringList &paths, Result &result,
           const Progress &progress = {});

// Writes the disc of each present film that has none yet, as adding the file
// again would. `recorded` gets the films written, `failed` those whose disc
// could not be (path, why), which stay as they were.
void RecordFoundDiscs(Database &database, Result &result, QList<int64_t> &recorded,
                      QList<QPair<QString, QString>> &failed);

// "present", "moved", "new", "missing".
QString StateName(Entry::State state);

} // namespace DiscCheck
