/*
 * Stands in for the shell in tests, which set the two switches beforehand and read the lists
 * afterwards.
 */
#pragma once

#include "platform/Shell.h"

#include <QStringList>

// Records what would have been opened.
class FakeShell : public Shell
{
public:
    bool FileExists(const QString &path) override;
    bool HasAssociatedProgram(const QString &path) override;
    bool Open(const QString &pathOrUrl) override;
    bool OpenInTextEditor(const QString &path) override;

    bool associated = true;
    bool succeed = true;
    // Filled even when `succeed` is false.
    QStringList opened;
    QStringList edited;
};
