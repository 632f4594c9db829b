/*
 * Checks how the command line is sorted into verbs, window options and mistakes, and where help
 * and complaints are printed. The first test calls RunCli in this process and looks at its result
 * alone; the others start the built program, because they need its two output streams apart. In
 * the last test the help of a verb is the reference for what the same verb prints when it is
 * misused.
 */
#include "cli/Cli.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// Puts the program name in front, since RunCli takes its arguments the way main does and
// args.size() has to include it.
int RunArgs(std::vector<const char *> args)
{
    args.insert(args.begin(), "tvk");
    return RunCli(int(args.size()), const_cast<char **>(args.data()));
}
} // namespace

TEST(Usage, UnknownVerbsAndOptionsAreRefusedWhileWindowOptionsStartTheWindow)
{
    struct Case
    {
        std::vector<const char *> args;
        int status;
    };
    // A result of -1 means that no verb was run and the window should start; 2 means that the
    // arguments were refused. A window option must bring its value, and a stray word is refused
    // even after a valid one.
    const Case cases[] = {
        {{}, -1},
        {{"-platform", "offscreen"}, -1},
        {{"--platform=offscreen"}, -1},
        {{"-style", "Fusion", "-reverse"}, -1},
        {{"-platform"}, 2}, // its value is missing
        {{"play"}, 2},
        {{"--versio"}, 2},
        {{"-x"}, 2},
        {{"-platform", "offscreen", "film.avi"}, 2},
    };
    // front() must not be called on an empty list, which is why the first case has a text of its
    // own.
    for (const Case &c : cases)
        EXPECT_EQ(RunArgs(c.args), c.status) << (c.args.empty() ? "(none)" : c.args.front());
}

TEST(Usage, HelpGoesToStdoutAndAnUnknownVerbToStderr)
{
    QProcess help;
    help.start(QStringLiteral(TVK_EXE), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("tvk info"));

    QProcess wrong;
    wrong.start(QStringLiteral(TVK_EXE), {QStringLiteral("nosuchverb")});
    ASSERT_TRUE(wrong.waitForFinished(30000));
    EXPECT_EQ(wrong.exitCode(), 2);
    EXPECT_TRUE(wrong.readAllStandardOutput().isEmpty());
    const QByteArray err = wrong.readAllStandardError();
    EXPECT_TRUE(err.contains("nosuchverb"));
    EXPECT_TRUE(err.contains("Usage:"));
}

// `tvk VERB --help` goes to standard output with status 0 and gives the same
// usage line the verb itself prints to standard error when it is misused.
TEST(Usage, EachVerbsHelpMatchesTheUsageItPrintsWhenMisused)
{
    // An empty misuse list means that the verb alone is already wrong. The others get a surplus,
    // unknown, incomplete or clashing argument. import and export appear several times because
    // different mistakes have to lead to the same usage line.
    struct Case
    {
        const char *verb;
        QStringList misuse;
    };
    const Case cases[] = {
        {"info", {}},    {"frame", {}},
        {"export", {}},  {"backup", {QStringLiteral("a"), QStringLiteral("b")}},
        {"restore", {}}, {"import", {}},
        {"import", {QStringLiteral("--tellico")}},
        {"import", {QStringLiteral("--fill-empty"), QStringLiteral("a.gcs")}},
        {"export", {QStringLiteral("--gcstar")}},
        {"export",
         {QStringLiteral("--tellico"), QStringLiteral("a.tc"), QStringLiteral("--html"),
          QStringLiteral("d")}},
        {"add", {}},
        {"stats", {QStringLiteral("--bogus")}},
        {"nfo", {QStringLiteral("--bogus")}},
        {"sheet", {}},
        {"check", {}},
        {"duplicates", {QStringLiteral("a")}},
        {"loans", {QStringLiteral("--bogus")}},
        {"lend", {}},
        {"return", {}},
        {"server-init", {}},
        {"copy", {}},
    };
    for (const Case &c : cases)
    {
        const QString verb = QString::fromLatin1(c.verb);
        QProcess help;
        help.start(QStringLiteral(TVK_EXE), {verb, QStringLiteral("--help")});
        ASSERT_TRUE(help.waitForFinished(30000));
        EXPECT_EQ(help.exitCode(), 0) << c.verb;
        // The first line of the help is the usage line. The check below that it begins with the
        // verb matters for the last one too: an empty line would be found in the split error
        // output after its final line end.
        const QByteArray usage = help.readAllStandardOutput().split('\n').value(0);
        EXPECT_TRUE(usage.startsWith("usage: tvk " + QByteArray(c.verb))) << usage.constData();

        QProcess wrong;
        wrong.start(QStringLiteral(TVK_EXE), QStringList{verb} + c.misuse);
        ASSERT_TRUE(wrong.waitForFinished(30000));
        EXPECT_EQ(wrong.exitCode(), 2) << c.verb;
        // Looks for the usage as one whole line, so the verb may print a complaint before or after
        // it, but the line itself may not differ in any character.
        EXPECT_TRUE(wrong.readAllStandardError().split('\n').contains(usage))
            << c.verb << ": " << usage.constData();
    }
}
