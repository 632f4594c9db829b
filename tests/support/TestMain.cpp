/*
 * Starts Qt and GoogleTest and gives every test a new home folder, fake dialogs and a fake shell.
 * A listener makes them before the fixture is built and drops them after the test, so TestDialogs,
 * TestShell, TestHome and TestPath may be called only while a test runs, not from SetUpTestSuite
 * or static data.
 */
#include "TestSupport.h"

#include "platform/Jpeg.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{

std::unique_ptr<QTemporaryDir> g_home;
std::unique_ptr<FakeDialogs> g_dialogs;
std::unique_ptr<FakeShell> g_shell;

class FreshEnvironment : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        g_home = std::make_unique<QTemporaryDir>();
        qputenv("TVK_HOME", g_home->path().toUtf8());
        g_dialogs = std::make_unique<FakeDialogs>();
        g_shell = std::make_unique<FakeShell>();
        InstallDialogs(g_dialogs.get());
        InstallShell(g_shell.get());
    }

    void OnTestEnd(const testing::TestInfo &) override
    {
        // Uninstalled before the fakes are deleted, so no installed pointer outlives its object.
        InstallDialogs(nullptr);
        InstallShell(nullptr);
        g_dialogs.reset();
        g_shell.reset();
        g_home.reset();
    }
};

} // namespace

FakeDialogs &TestDialogs()
{
    return *g_dialogs;
}

FakeShell &TestShell()
{
    return *g_shell;
}

QString TestHome()
{
    return g_home->path();
}

QString TestPath(const QString &name)
{
    return g_home->path() + QLatin1Char('/') + name;
}

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed; a value set by the
    // caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshEnvironment);
    return RUN_ALL_TESTS();
}

QByteArray JpegOf(const QColor &colour, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    int64_t length = 0;
    EXPECT_TRUE(EncodeJpegBuffer(image, bytes, length, 90));
    bytes.truncate(length);
    return bytes;
}
