#pragma once

#include "platform/Status.h"

#include <QString>
#include <optional>

// The settings files' read and write calls.

// A stored value as the read calls give it: "" when missing or when it begins with "=".
QString IniValueOrEmpty(const std::optional<QString> &value);

// The value of `key` in `section` of the profile file `path`, read whole;
// "" when the key or the file is missing or the value begins with "=".
QString IniRead(const QString &section, const QString &key, const QString &path);

// Writes key=value into the profile file, creating it when missing; an empty
// value removes the key. Fails with the writer's text when the file could not
// be written, leaving the old file as it was.
Status IniWrite(const QString &section, const QString &key, const QString &value,
                const QString &path);

// While one of these lives on a thread, IniRead reads each file once and
// answers the later keys from what it read; any IniWrite on the thread drops
// what was read. For a run of reads that writes nothing between them (all the
// settings at start), so a file read for one key is not read again for the next.
class IniReadBatch
{
public:
    IniReadBatch();
    ~IniReadBatch();
    IniReadBatch(const IniReadBatch &) = delete;
    IniReadBatch &operator=(const IniReadBatch &) = delete;
};

// A settings file was written by other means than IniWrite: the batch reads it anew.
void IniFileWritten();
