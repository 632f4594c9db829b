// Texts the pages compose themselves (dialog filters, sizes) in both shipped packs.
#include "MainWindowFixture.h"

#include "app/AppState.h"
#include "app/PackText.h"
#include "media/FilmIntake.h"
#include "storage/Backups.h"
#include "widgets/Printers.h"

#include "app/QtTranslations.h"
#include "widgets/Dialogs.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

namespace
{

// The event is sent straight to the widget, so the test needs no real keyboard focus. sendEvent
// runs the handler before it returns, and the next line can already check the result.
void LoseFocus(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// Types the name into the box as a user would and then leaves it. The pack is not switched by this
// alone: the caller still clicks ComLangOk.
void SelectLanguage(SettingsPage &page, const QString &name)
{
    page.Controls().ComboLangHid->setEditText(name);
    LoseFocus(page.Controls().ComboLangHid);
}

} // namespace

// Runs on a bare AppState without a window: the pack's path in g_sLangFile is enough for both the
// filter and the size text.
TEST(PackTexts, FilmFilterAndSizesFollowThePack)
{
    // The unit is picked before rounding. 1024 * 1024 - 1 bytes is still below one megabyte, so it
    // is 1023.999 KB and prints as "1,024.0 KB", not "1.0 MB". Bytes carry no decimals, larger
    // units carry one (1536 / 1024 gives "1,5"), and a negative size prints as zero. The Russian
    // thousands separator is a no-break space.
    const struct
    {
        const char *pack;
        const char *videoFiles;
        qint64 bytes;
        const char *size;
    } cases[] = {
        {":/res/rus.lng", "Видеофайлы (", 0, "0 Б"},
        {":/res/rus.lng", "Видеофайлы (", 1023, "1\u00a0023 Б"},
        {":/res/rus.lng", "Видеофайлы (", 1536, "1,5 КБ"},
        {":/res/rus.lng", "Видеофайлы (", 5 * 1024 * 1024, "5,0 МБ"},
        {":/res/rus.lng", "Видеофайлы (", 3LL << 30, "3,0 ГБ"},
        {":/res/eng.lng", "Video files (", 512, "512 B"},
        {":/res/eng.lng", "Video files (", 1024, "1.0 KB"},
        {":/res/eng.lng", "Video files (", 1024 * 1024 - 1, "1,024.0 KB"},
        {":/res/eng.lng", "Video files (", 7LL << 40, "7.0 TB"},
        {":/res/eng.lng", "Video files (", -5, "0 B"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.bytes));
        AppState state;
        state.g_sLangFile = QString::fromLatin1(c.pack);
        const QString filter = FilmOpenFilter(state);
        EXPECT_TRUE(filter.startsWith(QString::fromUtf8(c.videoFiles))) << filter.toStdString();
        EXPECT_TRUE(filter.contains(QStringLiteral("|AVI Files (*.AVI)|*.AVI|")));
        // The patterns are the intake's own, whatever the caption.
        EXPECT_EQ(filter.section(u'|', 1), FilmFileFilter(QString()).section(u'|', 1));
        // The decimal sign, the grouping and the unit change together with the pack, so the whole
        // string is compared.
        EXPECT_EQ(PackSizeText(state, c.bytes), QString::fromUtf8(c.size));
    }
}

// The restore list tells the copies' sizes in the pack's units, not in "KiB".
TEST_F(MainWindowTest, TheRestoreListTellsSizesInThePacksUnits)
{
    Start();
    SettingsPage &p = Settings();
    // The restore list is made from the copies on disk, so the backup has to be finished before
    // the folder is counted and the button clicked.
    p.WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_EQ(Backups::List(Backups::FolderFor(ProgramFile("tvk.mdb"))).size(), 1);
    Click(6);
    TestDialogs().clear();
    p.Controls().ComRestoreBD->click(); // no item queued: the choice is cancelled
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    const QString list = TestDialogs().asked[0].text;
    // "iB" is the common tail of KiB, MiB and GiB, so one search rules them out together.
    EXPECT_FALSE(list.contains(QStringLiteral("iB"))) << list.toStdString();
    // The size of the copy is not fixed by the test, so either unit will do.
    EXPECT_TRUE(list.contains(QStringLiteral(" КБ")) || list.contains(QStringLiteral(" МБ")))
        << list.toStdString();
}

// Qt's dialogs and the dates Qt writes follow the pack, and switch back with it.
TEST(PackTexts, QtDialogsAndDatesFollowThePack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("film.avi")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime time(QDate(2027, 1, 4), QTime(5, 6));
    // setFileTime needs an open file, hence the second open after the empty file was created and
    // closed.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();

    // The Russian pack comes again after the English one to prove that switching back works. An
    // empty lookIn means that the test asks just for some translation, not for a given wording.
    const struct
    {
        const char *pack;
        QLocale::Language language;
        const char *lookIn;
        const char *month;
    } cases[] = {
        {":/res/rus.lng", QLocale::Russian, "", "января"},
        {":/res/eng.lng", QLocale::English, "Look in:", "January"},
        {":/res/rus.lng", QLocale::Russian, "", "января"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.pack);
        InstallQtTranslations(QString::fromLatin1(c.pack));
        EXPECT_EQ(QLocale().language(), c.language);
        // translate returns the source text when no installed translator knows it, so getting
        // "Look in:" back under the Russian pack would mean that Qt's own texts were not loaded.
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        if (*c.lookIn)
            EXPECT_EQ(lookIn, QString::fromLatin1(c.lookIn));
        else
            EXPECT_NE(lookIn, QStringLiteral("Look in:"));
        EXPECT_EQ(QLocale().toString(time.date(), QStringLiteral("d MMMM")),
                  QStringLiteral("4 ") + QString::fromUtf8(c.month));
        // The file dialog's date column, which Qt alone writes in the system's locale.
        QFileDialog dialog(nullptr, QString(), dir.path());
        // The system's native dialog has no QFileSystemModel child to look into, so Qt's own
        // dialog is forced.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        DatesInDefaultLocale(dialog);
        auto *files = dialog.findChild<QFileSystemModel *>();
        ASSERT_NE(files, nullptr);
        ASSERT_NE(dialog.proxyModel(), nullptr);
        // Column 3 of QFileSystemModel is the modification date. The index is mapped through the
        // proxy because the view reads its text there, after the proxy has had its chance to
        // reformat the date.
        const QModelIndex index =
            dialog.proxyModel()->mapFromSource(files->index(file.fileName(), 3));
        EXPECT_EQ(index.data().toString(), QLocale().toString(time, QLocale::ShortFormat));
    }
    // Translators and the default locale belong to the whole process, so the call with an empty
    // name follows once the loop is done.
    InstallQtTranslations(QString());
}

// With no drive and no printer the boxes say so in the pack's words, and the
// values read from the settings are saved back as they were.
TEST_F(MainWindowTest, NoDriveAndNoPrinterAreShownInThePacksWords)
{
    const QStringList none;
    // The list is handed over by pointer, so `none` has to stay alive until the call with nullptr
    // at the end of the test.
    InstallPrinterList(&none);
    std::map<QString, QString> english = BasePack(QStringLiteral("EN"));
    english[QStringLiteral("Drive.None")] = QStringLiteral("(none)");
    english[QStringLiteral("Printer.None")] = QStringLiteral("(no printer)");
    WritePack(QStringLiteral("eng.lng"), english);
    Start();
    Click(6);
    SettingsPage &p = Settings();
    EXPECT_EQ(p.Controls().ComboCDHid->currentText(), QStringLiteral("(нет)"));
    EXPECT_EQ(p.Controls().cboPrinterHid->currentText(), QStringLiteral("(нет принтера)"));
    ASSERT_EQ(p.Controls().cboPrinterHid->count(), 1);
    SelectLanguage(p, QStringLiteral("English"));
    p.Controls().ComLangOk->click();
    EXPECT_EQ(p.Controls().ComboCDHid->currentText(), QStringLiteral("(none)"));
    EXPECT_EQ(p.Controls().cboPrinterHid->currentText(), QStringLiteral("(no printer)"));
    EXPECT_EQ(p.Controls().cboPrinterHid->itemText(0), QStringLiteral("(no printer)"));
    // Opening one list and leaving the other box are the moments at which the shown text could be
    // taken for a real drive or printer. Neither may alter the words or bring up a message.
    DropDown(p.Controls().ComboCDHid);
    EXPECT_EQ(p.Controls().ComboCDHid->currentText(), QStringLiteral("(none)"));
    LoseFocus(p.Controls().cboPrinterHid);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    p.Controls().ComOptSave->click();
    const QString ini = ProgramFile("tvk.mdb.ini");
    // The words on screen are for display: the file must keep the drive and the printer name from
    // the settings, not "(none)" or "(no printer)".
    EXPECT_EQ(IniRead("CD", "CDdrive", ini), QStringLiteral("D:\\"));
    EXPECT_EQ(IniRead("PRINTER", "CurrentPrinter", ini), QStringLiteral("Null"));
    InstallPrinterList(nullptr);
}
