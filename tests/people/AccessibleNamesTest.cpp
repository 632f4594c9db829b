// A screen reader tells the input fields of every page apart: each visible
// input is announced by its own label, in the pack's words.
#include "PeopleFixture.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

namespace
{

bool IsInput(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w))
        return !qobject_cast<QComboBox *>(w->parentWidget()) &&
               !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
    return qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
           qobject_cast<QTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w);
}

// The name an assistive tool announces. Qt names a combo box by its value on
// this platform; a reader announces the object it is labelled by first.
QString AccessibleName(QWidget *w)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    if (!face)
        return QString();
    if (qobject_cast<QComboBox *>(w))
    {
        const auto labels = face->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return face->text(QAccessible::Name);
}

} // namespace

// In both packs, and back: names follow the pack applied.
TEST_F(PeopleTest, EveryVisibleInputHasItsOwnNameInThePacksWords)
{
    wholeWindow = true;
    Start(KnownPeople());
    std::map<std::string, QString> russian;
    for (const char *packName : {"rus.lng", "eng.lng", "rus.lng"})
    {
        SCOPED_TRACE(packName);
        State().g_sLangFile = ProgramFile(QLatin1String(packName));
        form->ComLangOk();
        const QString frameName = form->FrameAdd->title();
        int inputs = 0;
        for (int number : {1, 2, 3, 4, 5, 6})
        {
            SCOPED_TRACE("page " + std::to_string(number));
            TestDialogs().answers.push_back(Dialogs::vbNo);
            Go(number);
            ASSERT_EQ(State().g_iCurPage, number);
            std::map<QString, QString> names; // name -> the input it names
            for (QWidget *w : form->findChildren<QWidget *>())
            {
                if (!IsInput(w) || !w->isVisibleTo(form.get()) || w->window() != form.get())
                    continue;
                ++inputs;
                const QString name = AccessibleName(w);
                SCOPED_TRACE(w->objectName().toStdString() + " [" + name.toStdString() + "]");
                EXPECT_FALSE(name.isEmpty());
                EXPECT_NE(name, frameName);
                EXPECT_NE(name, form->FrameView->title());
                const auto [at, fresh] = names.emplace(name, w->objectName());
                EXPECT_TRUE(fresh) << "also " << at->second.toStdString();
                const std::string key = std::to_string(number) + w->objectName().toStdString();
                if (russian.count(key) == 0)
                    russian[key] = name;
                else if (QLatin1String(packName) == QLatin1String("eng.lng"))
                    EXPECT_NE(name, russian[key]) << "not in the English pack's words";
                else
                    EXPECT_EQ(name, russian[key]);
            }
        }
        EXPECT_GE(inputs, 35);
    }
    // The Editor page's title box is announced by its label, in the pack's words.
    Go(2);
    auto *title = form->findChild<QLineEdit *>(QStringLiteral("TextMName"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(AccessibleName(title), QString::fromUtf8("Название"));
}

namespace
{

// The inputs the accessibility bus shows of this process's window, as the
// script beside this test reads them while the window goes on answering.
QJsonArray BusInputs()
{
    QProcess reader;
    // The system's interpreter, which has the bus's bindings.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TVK_SOURCE_DIR "/tests/people/atspi_inputs.py"),
                  QString::number(QCoreApplication::applicationPid())});
    // The window answers the reader's questions from its own event loop.
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (reader.state() != QProcess::NotRunning)
        loop.exec();
    const QByteArray err = reader.readAllStandardError();
    EXPECT_EQ(reader.exitCode(), 0) << err.toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

} // namespace

// Through the real AT-SPI bus: the test runs itself again under Xvfb with a
// private session bus and the bus always on, and reads what a screen reader reads.
TEST_F(PeopleTest, EveryInputIsNamedOnTheAccessibilityBus)
{
    if (qEnvironmentVariableIsEmpty("TVK_ATSPI_CHILD"))
    {
        for (const char *tool : {"dbus-run-session", "xvfb-run"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) << tool;
        QTemporaryDir run;
        ASSERT_TRUE(run.isValid());
        QFile::setPermissions(run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TVK_ATSPI_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("xvfb-run"), QStringLiteral("-a"),
             QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
             QCoreApplication::applicationFilePath(),
             QStringLiteral("--gtest_filter=PeopleTest.EveryInputIsNamedOnTheAccessibilityBus")});
        ASSERT_TRUE(child.waitForFinished(240000));
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    wholeWindow = true;
    Start(KnownPeople());
    for (const char *packName : {"rus.lng", "eng.lng"})
    {
        SCOPED_TRACE(packName);
        State().g_sLangFile = ProgramFile(QLatin1String(packName));
        form->ComLangOk();
        for (int number : {1, 2, 3, 4, 5, 6})
        {
            SCOPED_TRACE("page " + std::to_string(number));
            TestDialogs().answers.push_back(Dialogs::vbNo);
            Go(number);
            ASSERT_EQ(State().g_iCurPage, number);
            QCoreApplication::processEvents();
            const QJsonArray inputs = BusInputs();
            if (number != 4)
            {
                EXPECT_GE(inputs.size(), 3);
            }
            QSet<QString> names;
            for (const QJsonValue &value : inputs)
            {
                const QJsonObject input = value.toObject();
                // A combo box is named by its value on this bus; a reader
                // announces the object it is labelled by.
                const QJsonArray labels = input[QStringLiteral("labels")].toArray();
                const bool combo = input[QStringLiteral("role")].toString() == "combo box";
                const QString name = combo && !labels.isEmpty()
                                         ? labels[0].toString()
                                         : input[QStringLiteral("name")].toString();
                EXPECT_FALSE(name.isEmpty());
                EXPECT_FALSE(names.contains(name)) << name.toStdString();
                names.insert(name);
            }
        }
    }
}
