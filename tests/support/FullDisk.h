#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

// Really full file systems for the tests of writes that must fail whole.

// Moves this process into a mount namespace of its own where the system allows
// one (once), so that a test that dies leaves nothing mounted behind.
void EnterPrivateMounts();

// A small tmpfs mounted for one test (root only, in a private mount namespace
// where the system allows one), unmounted when it goes.
class FullTmpfs
{
public:
    // False (with the reason) when this process may not mount.
    bool Mount(const QString &folder, QString *why, const char *size = "256k");
    ~FullTmpfs();
    // Fills the file system until not one more byte fits.
    bool Fill();
    QString Folder() const { return m_folder; }

private:
    QString m_folder;
};

// While it lives, no file of this process grows past `bytes`; the write that
// would is refused with EFBIG instead of the process being killed.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

private:
    rlimit m_saved{};
    struct sigaction *m_previous;
};

// The system's texts the failed writes must carry.
QString NoSpaceText();
QString TooLargeText();

// One writer on a full disk: `prepare` puts the old file(s) into the folder
// while there is room, then the disk is made full and `writeAndCheck` runs with
// the folder and the system text its failure must carry.
struct FullDiskCase
{
    std::function<void(const QString &folder)> prepare;
    std::function<void(const QString &folder, const QString &expectedText)> writeAndCheck;
    // The file-size limit: larger than any old file, smaller than the new content.
    rlim_t limit = 8;
};

enum class FullKind
{
    Tmpfs,     // a small tmpfs filled up (root only)
    SizeLimit, // a file-size limit
};
// False (with the reason) when this kind of full disk cannot be made here.
bool RunOnFullDisk(FullKind kind, const FullDiskCase &c, QString *why);

// For INSTANTIATE_TEST_SUITE_P of a test run on both kinds of full disk.
inline auto AllFullKinds()
{
    return testing::Values(FullKind::Tmpfs, FullKind::SizeLimit);
}
inline std::string FullKindName(const testing::TestParamInfo<FullKind> &info)
{
    return info.param == FullKind::Tmpfs ? "FullTmpfs" : "SizeLimit";
}
