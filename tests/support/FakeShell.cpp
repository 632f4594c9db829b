/*
 * Answers shell calls from two switches and the real file system, and notes what was to be opened
 * instead of starting anything.
 */
#include "FakeShell.h"

#include <QFileInfo>

bool FakeShell::FileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool FakeShell::HasAssociatedProgram(const QString &path)
{
    return associated && FileExists(path);
}

bool FakeShell::Open(const QString &pathOrUrl)
{
    opened << pathOrUrl;
    return succeed;
}

bool FakeShell::OpenInTextEditor(const QString &path)
{
    edited << path;
    return succeed;
}
