#pragma once

#include "storage/FilmDiscs.h"

#include <QList>
#include <QString>

// Films stored twice: the same file (the same fingerprint) and, apart, the
// same title and year on different files (a remake differs in its year).
struct DuplicateGroup
{
    enum Kind
    {
        SameFile,
        SameTitle,
    };
    Kind kind = SameFile;
    QList<FilmPlace> films; // in key order
};

// Groups of two films or more: every same-file group first, then the
// same-title ones, each kind in the order of its first film's key.
QList<DuplicateGroup> FindDuplicates(const QList<FilmPlace> &films);

// What names a film's disc in a listing: the label of its volume, else its
// UUID, else the disc number typed for it.
QString DiscName(const FilmPlace &film);
