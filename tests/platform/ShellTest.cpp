// The system's text editor as the real shell finds it, with the desktop tools
// replaced by small scripts on a PATH of their own.
#include "TestSupport.h"

#include "platform/Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class RealShell : public testing::Test
{
protected:
    void SetUp() override
    {
        m_path = qgetenv("PATH");
        bin = TestPath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        qputenv("PATH", QFile::encodeName(bin));
        InstallShell(nullptr);
    }
    void TearDown() override
    {
        InstallShell(&TestShell());
        qputenv("PATH", m_path);
    }
    void Script(const char *name, const QByteArray &body)
    {
        QFile file(bin + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    }

    QString bin;
    QByteArray m_path;
};

} // namespace

TEST_F(RealShell, AnOpenerThatFailsAtOnceIsAFailure)
{
    const QString text = TestPath(QStringLiteral("read.me"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("guide\n");
    file.close();
    const struct
    {
        const char *name;
        bool associated; // xdg-mime names a program for text files
        QByteArray opener;
        bool opened;
    } cases[] = {
        {"no program", false, "echo 'xdg-open: no method available for opening' >&2; exit 3",
         false},
        {"associated, but the opener fails", true, "echo 'cannot open' >&2; exit 4", false},
        {"the opener hands it on", false, "exit 0", true},
        // An opener that runs the program itself is still running when asked.
        {"the opener runs the program", true, "exec /bin/sleep 3", true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Script("xdg-mime", c.associated ? "echo gedit.desktop" : "exit 0");
        Script("xdg-open", c.opener);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(TheShell().OpenInTextEditor(text), c.opened);
        EXPECT_LT(took.elapsed(), 2900);
    }
    // The opener still running is watched until it ends, then let go.
    QTest::qWait(2500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
