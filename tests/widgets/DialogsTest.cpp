/*
 * Checks how filter text of the form "name|pattern|..." becomes Qt's filter list and decides the
 * extension of a saved name, and that the program folder is the test's home. Most tests call the
 * helpers directly. The last one takes the scripted dialogs out and works the real save dialog
 * from a timer.
 */
#include "widgets/Dialogs.h"
#include "TestSupport.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Dialogs, FilterListMatchesEitherLetterCase)
{
    const QStringList filters =
        QtFilterList(QStringLiteral("AVI Files (*.AVI)|*.AVI|All Files (*.*)|*.*"));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("AVI Files (*.AVI) (*.[aA][vV][iI])"));
    // *.* turns into *, which also matches names without a dot.
    EXPECT_EQ(filters[1], QStringLiteral("All Files (*.*) (*)"));
}

TEST(ProgramFolder, IsTheTestHome)
{
    // The folder comes from TVK_HOME, which is set anew before each test.
    EXPECT_EQ(ProgramFolder(), QDir::cleanPath(TestHome()));
    EXPECT_TRUE(ProgramFile(QStringLiteral("global.ini")).endsWith(QStringLiteral("/global.ini")));
}

TEST(Dialogs, ASavedNameTakesTheExtensionOfTheChosenType)
{
    const QString filter = QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=80 (*.jpg)|*.jpg");
    // Types are counted from 1, so 1 is BMP and 2 is JPG.
    EXPECT_EQ(SaveExtension(filter, 1, QStringLiteral("jpg")), QStringLiteral("bmp"));
    EXPECT_EQ(SaveExtension(filter, 2, QStringLiteral("jpg")), QStringLiteral("jpg"));
    // There is no third type, so the default extension stands.
    EXPECT_EQ(SaveExtension(filter, 3, QStringLiteral("jpg")), QStringLiteral("jpg"));
    // Without a default extension none is added, though the type names one.
    EXPECT_EQ(SaveExtension(filter, 1, QString()), QString());
    const QString any = QStringLiteral("Catalogue (*.mdb)|*.mdb|All Files (*.*)|*.*");
    // *.* names no extension, so the default is used.
    EXPECT_EQ(SaveExtension(any, 2, QStringLiteral("mdb")), QStringLiteral("mdb"));
    // With several patterns in one type the default jpg is kept, though bmp is listed first.
    EXPECT_EQ(SaveExtension(QStringLiteral("Pictures|*.bmp;*.jpg"), 1, QStringLiteral("jpg")),
              QStringLiteral("jpg"));
}

// The real dialog: the type chosen in it decides the extension of a bare name, and a
// name typed with an extension takes the new type's.
TEST(Dialogs, TheRealSaveDialogFollowsTheChosenType)
{
    InstallDialogs(nullptr);
    struct Case
    {
        QString typed;
        int type; // 0 BMP, 1 JPG
        QString saved;
    };
    const Case cases[] = {{QStringLiteral("frame"), 0, QStringLiteral("frame.bmp")},
                          {QStringLiteral("frame"), 1, QStringLiteral("frame.jpg")},
                          {QStringLiteral("shot.jpg"), 0, QStringLiteral("shot.bmp")}};
    for (const Case &c : cases)
    {
        // GetSaveFileName blocks in the dialog's own event loop, so the typing is queued
        // beforehand and runs once that loop starts. The reference to `c` stays valid because the
        // call returns within the same pass.
        QTimer::singleShot(0, [&c] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // These are the object names inside Qt's own widget dialog; a native dialog has no
            // such children.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_TRUE(edit && types);
            // The combo box counts from 0, so filterIndex 2 shows up as 1.
            EXPECT_EQ(types->currentIndex(), 1); // JPG preselected
            edit->setText(c.typed);
            types->setCurrentIndex(c.type);
            // setCurrentIndex does not send the signals of a user's choice, so they are sent by
            // hand.
            emit types->activated(c.type);
            emit types->textActivated(types->currentText());
            // accept is protected in QFileDialog but public in QDialog; the call is virtual and
            // still runs the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();
        });
        Dialogs::FileRequest request;
        request.filter = QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=80 (*.jpg)|*.jpg");
        request.filterIndex = 2;
        request.defaultExt = QStringLiteral("jpg");
        request.initialDir = TestHome();
        request.overwritePrompt = true;
        const QString path = TheDialogs().GetSaveFileName(request);
        EXPECT_EQ(QFileInfo(path).fileName(), c.saved) << c.typed.toStdString() << " " << c.type;
    }
    InstallDialogs(&TestDialogs());
}
