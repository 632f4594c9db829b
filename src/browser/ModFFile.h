#pragma once

#include <QString>
#include <functional>

// Looking for a film's file by name anywhere below a folder (the CD drive).
// No window here: the caller decides what "keep going" means (letting window
// events run, an Esc key that cancels).

struct FoundFile
{
    // The match, folder and name lower-cased: how the search reports it.
    QString g_sFoundFile;
    // The same match with the letter case it has on disk; this is the path
    // that can be opened on a case-sensitive file system.
    QString onDisk;
    // The search was stopped by `keepGoing` before it found anything.
    bool cancelled = false;
};

// Depth first, in the order the file system lists the entries; the first
// entry whose name equals `fileName` ignoring case wins. Unreadable folders
// are skipped; links are never followed into folders, and a folder already
// visited (same device and inode) is not entered again. `keepGoing` is called
// now and then during a long search; returning false stops it.
FoundFile FindFileOnDrive(const QString &folder, const QString &fileName,
                          const std::function<bool()> &keepGoing = {});

// True for an existing regular file that is no program: folders, devices,
// scripts, native executables and desktop launchers are refused, so a
// catalogue from elsewhere cannot make the player start commands.
bool IsPlayableFile(const QString &path);
