#pragma once

#include "platform/Status.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

// What a copy moved and found again in the destination.
struct CopyReport
{
    int64_t films = 0;
    int64_t people = 0;
    int64_t pictureBytes = 0;
    // The people register stayed behind (no register on one side).
    bool peopleSkipped = false;
};

// Makes the tables of a catalogue in the empty database `uri` names.
Status InitServerCatalogue(const QString &uri);

// Copies the films and the people register of `from` into `to` (each a file
// path or a server URI), keys kept, in one transaction, and then reads both
// again: the same row counts and every column, picture bytes included, the
// same, or a failure that says what differs. A file destination must not
// exist yet (its people register is made beside it when there is none); a
// server database gets the catalogue's tables when it has none and must hold
// no film or person.
Status CopyCatalogue(const QString &from, const QString &to, CopyReport &report);

// `tvk backup` of a server catalogue: a checked copy as the files
// "tvk-server-YYYY-MM-DD-HHMMSS.mdb" and "people-server-...mdb" in `folder`
// (the program folder's backups), which any machine can open, or put back
// with `tvk copy`. They are rotated as the copies of a file are.
Status BackupServerCatalogue(const QString &uri, const QString &folder, const QDateTime &now,
                             QString *made = nullptr, QString *madePeople = nullptr);

// The check on its own: both catalogues hold the same films and people.
Status CompareCatalogues(const QString &from, const QString &to, CopyReport &report);
