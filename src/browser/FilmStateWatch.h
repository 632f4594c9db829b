#pragma once

#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>

class QTimer;

// Finds, off the window's thread, whether each film's file is here, offline
// or missing: the mount table is read once, films whose volume is not
// mounted are offline at once, and only the others are looked at on disk,
// by a thread of its own. Answers come in batches through StatesArrived; a
// stuck network mount never holds the window (the thread is left to finish
// alone when the watch goes).
class FilmStateWatch : public QObject
{
    Q_OBJECT

public:
    explicit FilmStateWatch(QObject *parent = nullptr);
    ~FilmStateWatch() override;

    // Checks `films`; with `replace` the answers of an earlier check that
    // have not come yet are dropped (a new list), else they still come.
    void Start(const QList<FilmPlace> &films, bool replace = true);
    // Checks every film of the catalogue file at `path` (a new list): the
    // films are read by the checking thread, in pieces, so the window
    // holds none of them. A file that cannot be read gives no answers.
    void StartCatalogue(const QString &path);
    bool IsBusy() const;

signals:
    // Keys and their FileState, as they are known.
    void StatesArrived(const QHash<int64_t, FileState> &states);
    // Every film of the last check has its answer.
    void Finished();

private:
    struct Shared;
    void Collect();

    std::shared_ptr<Shared> m_shared;
    QTimer *m_timer = nullptr;
    int m_running = 0;
};
