#pragma once

#include <QString>
#include <QStringList>

// Files and addresses handed to other programs: the associated program of a
// file, the system's text editor, the web browser. Never goes through a shell
// command line. Tests install a fake.
class Shell
{
public:
    virtual ~Shell() = default;
    virtual bool FileExists(const QString &path) = 0;
    // True when the file exists and some program is registered for its type.
    virtual bool HasAssociatedProgram(const QString &path) = 0;
    // Opens a file with its associated program or an address in the browser.
    virtual bool Open(const QString &pathOrUrl) = 0;
    // Opens a text file in the system's text editor; false when no program took it.
    virtual bool OpenInTextEditor(const QString &path) = 0;

    // What looking up the program of a file found out.
    enum class Lookup
    {
        Found,
        NoProgram,
        FileNotFound,
        Failed, // the lookup itself did not work
    };
    // The desktop's own association of the file's type. The default answers
    // from FileExists and HasAssociatedProgram.
    virtual Lookup FindAssociatedProgram(const QString &path);
};

Shell &TheShell();
// Installs `shell` (not owned); nullptr restores the system implementation.
void InstallShell(Shell *shell);
