#pragma once

#include "platform/Status.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

// The verbs that only read a catalogue read a server catalogue through a
// checked copy of one moment of it in `folder` (removed with the folder);
// `path` gets the copy's catalogue file (it may be the very string `uri` was).
Status SnapshotOfServer(QString uri, const QTemporaryDir &folder, QString &path);

class FilmEngine;

// The verbs that add films write a server catalogue through a checked copy:
// they add to File() as to any catalogue file (so a film already on the
// server is found there), and Push then adds the new films to the server in
// one transaction, with keys the server gives.
class ServerStage
{
public:
    ~ServerStage();
    // Refused at once when the server lets this role write nothing.
    static Status Open(const QString &uri, std::unique_ptr<ServerStage> &stage);
    QString File() const { return m_file; }
    // `added` gets the number of films added to the server.
    Status Push(int64_t &added);

private:
    ServerStage() = default;
    QTemporaryDir m_folder;
    QString m_file;
    int64_t m_lastKey = 0;
    std::unique_ptr<FilmEngine> m_server;
};
