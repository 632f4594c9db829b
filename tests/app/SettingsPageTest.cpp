/*
 * Drives the Settings page through its own controls and checks where each change lands: in the
 * control's text, in the shared state and in the ini files of the program folder. A test starts
 * the window, clicks to page 6, acts on a control and, where saving matters, clicks ComOptSave and
 * reads the files back. File and font dialogs are answered from queues in TestDialogs, filled
 * before the click, and what was asked is read from it afterwards. The flag m_bSettingsSaved ties
 * the tests together: a change that counts clears it, a save that works sets it, and a test sets
 * it by hand before an action whose effect on it is to be seen.
 */
#include "FullDisk.h"
#include "MainWindowFixture.h"

#include "storage/CatalogFiles.h"
#include "widgets/Printers.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Hands the widget a focus-out event directly, so a box is "left" without the window being active
// or another control taking the focus. sendEvent runs the handler before it returns, so the caller
// can check the outcome on the next line; it does not take ownership, which is why the event may
// live on the stack.
void LoseFocus(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// A file that cannot be opened reads as a marker text instead of as empty bytes. A comparison
// before and after an action thus tells an absent file from an empty one, and a file absent both
// times compares equal.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(MainWindowTest, TheSettingsPageShowsTheValuesRead)
{
    // Set before Start(), because the page is to show what the start read from the file.
    SetGlobal("GLOBAL", "QJPG", QStringLiteral("65"));
    Start();
    Click(6);
    SettingsPage &p = Settings();
    EXPECT_EQ(p.Controls().TextQJPGHid->text(), QStringLiteral("65"));
    EXPECT_EQ(p.Controls().TextQJPGHid->maxLength(), 3);
    // alignment() is a set of flags that can hold a vertical part too, so the right-hand bit is
    // tested alone instead of comparing the whole value.
    EXPECT_TRUE(p.Controls().TextQJPGHid->alignment() & Qt::AlignRight);
    // No "D:\" on this system: the box says so, the value read stays.
    EXPECT_EQ(p.Controls().ComboCDHid->currentText(), QStringLiteral("(нет)"));
    EXPECT_EQ(State().m_sCDdrive, QStringLiteral("D:\\"));
    EXPECT_TRUE(p.Controls().CheckLoadLastBD->isChecked());
    EXPECT_TRUE(p.Controls().CheckSavBigPix->isChecked());
    EXPECT_TRUE(p.Controls().CheckCDAutorun->isChecked());
    // The box keeps its tick but cannot be changed: the stored value is shown, not offered.
    EXPECT_FALSE(p.Controls().CheckCDAutorun->isEnabled());
    EXPECT_EQ(p.Controls().ComboLangHid->currentText(), QStringLiteral("Русский"));
    EXPECT_EQ(p.Controls().ComboLangHid->count(), 2);
    // The box and the state differ on purpose: the user sees a caption for "no printer", while the
    // state holds the word "Null", which is also what the settings file uses.
    EXPECT_EQ(p.Controls().cboPrinterHid->currentText(), QStringLiteral("(нет принтера)"));
    EXPECT_EQ(State().m_sCurrentPrinter, QStringLiteral("Null"));
    // A font is told as family, size and style. A plain style adds no word, so the horizontal font
    // ends after its size while the vertical one ends in "Bold".
    EXPECT_EQ(p.Controls().TextFontV->text(), QStringLiteral("Arial 12 Bold"));
    EXPECT_EQ(p.Controls().TextFontH->text(), QStringLiteral("Arial 12"));
    EXPECT_EQ(p.Controls().TextFontLV->text(), QStringLiteral("Arial 8"));
    EXPECT_TRUE(p.Controls().TextFontV->isReadOnly());
    EXPECT_EQ(p.Controls().LblFontVHid->font().family(), QStringLiteral("Arial"));
    EXPECT_FALSE(p.Controls().LblFontVHid->isVisible());
    EXPECT_FALSE(p.Controls().CommandHid->isVisible());
    EXPECT_EQ(p.Controls().LabelCurrBDHid->text(), ProgramFile("tvk.mdb"));
    EXPECT_FALSE(p.Controls().LBDSizeHid->text().isEmpty());
    EXPECT_FALSE(p.Controls().LABDSizeHid->text().isEmpty());
    // The defaults tick the export boxes except ChDue, so the expected value is simply whether the
    // index differs from that one.
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        EXPECT_EQ(p.Controls().Ch[size_t(i)]->isChecked(), i != SettingsState::ChDue) << i;
    // Filling the controls while the page is built must not count as a change by the user, or
    // leaving an untouched page would ask to save.
    EXPECT_TRUE(State().m_bSettingsSaved);
}

TEST_F(MainWindowTest, TheJpegQualityFallsBackTo80OnLeavingTheBox)
{
    Start();
    Click(6);
    // The accepted range is 1 to 100. 0 and 101 lie just outside it and "abc" is no number, so all
    // three turn into 80; 1 and 100 are the ends that must still pass unchanged.
    const struct
    {
        const char *typed;
        const char *shown;
        int quality;
    } cases[] = {{"0", "80", 80}, {"101", "80", 80},   {"abc", "80", 80},
                 {"1", "1", 1},   {"100", "100", 100}, {"55", "55", 55}};
    for (const auto &c : cases)
    {
        // Set again for each case, since the case before has cleared it. Leaving the box marks the
        // settings as changed whether the typed value was kept or replaced.
        State().m_bSettingsSaved = true;
        Settings().Controls().TextQJPGHid->setText(QLatin1String(c.typed));
        LoseFocus(Settings().Controls().TextQJPGHid);
        EXPECT_EQ(Settings().Controls().TextQJPGHid->text(), QLatin1String(c.shown)) << c.typed;
        EXPECT_EQ(State().g_lJpegQuality, c.quality) << c.typed;
        EXPECT_FALSE(State().m_bSettingsSaved);
    }
}

TEST_F(MainWindowTest, APrinterThatIsNotInstalledShowsMessage14)
{
    // Held in a named variable because the installer takes a pointer; it stays in scope until null
    // is passed at the end of the test.
    const QStringList installed = {QStringLiteral("Office")};
    InstallPrinterList(&installed);
    Start();
    Click(6);
    // One installed printer gives two entries: "Office" at index 0 and the "no printer" caption
    // after it.
    EXPECT_EQ(Settings().Controls().cboPrinterHid->count(), 2);
    EXPECT_EQ(Settings().Controls().cboPrinterHid->itemText(1), QStringLiteral("(нет принтера)"));
    Settings().Controls().cboPrinterHid->setEditText(QStringLiteral("Nowhere"));
    LoseFocus(Settings().Controls().cboPrinterHid);
    // An unknown name is refused as a whole: the message appears, the box returns to the "no
    // printer" caption, and as the state still holds "Null" nothing is marked as changed.
    EXPECT_EQ(Messages(), QStringList({"RU message 14"}));
    EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbOKOnly));
    EXPECT_EQ(Settings().Controls().cboPrinterHid->currentText(), QStringLiteral("(нет принтера)"));
    EXPECT_EQ(State().m_sCurrentPrinter, QStringLiteral("Null"));
    EXPECT_TRUE(State().m_bSettingsSaved);
    Settings().Controls().cboPrinterHid->setEditText(QStringLiteral("Office"));
    LoseFocus(Settings().Controls().cboPrinterHid);
    // Messages add up over the test, so a count still at 1 shows that the installed printer was
    // accepted without a second box.
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(State().m_sCurrentPrinter, QStringLiteral("Office"));
    EXPECT_FALSE(State().m_bSettingsSaved);
    // Entering the page again with a printer that went away shows none.
    Click(1);
    const QStringList none;
    InstallPrinterList(&none);
    Click(6);
    EXPECT_EQ(Settings().Controls().cboPrinterHid->currentText(), QStringLiteral("(нет принтера)"));
    EXPECT_EQ(State().m_sCurrentPrinter, QStringLiteral("Null"));
    InstallPrinterList(nullptr);
}

TEST_F(MainWindowTest, WhichControlsMarkTheSettingsAsChanged)
{
    Start();
    Click(6);
    SettingsPage &p = Settings();
    // Each row pairs an action with whether it must clear the saved flag. The rows expecting false
    // matter as much as the others: they pin down that ticking an export box or CheckSavBigPix, or
    // leaving the printer box at its old value, does not mark the page. The font rows have no font
    // queued, so their dialogs end without a choice, and the click marks the page all the same.
    const struct
    {
        const char *what;
        std::function<void()> act;
        bool marks;
    } cases[] = {
        {"CheckLoadLastBD", [&] { p.Controls().CheckLoadLastBD->click(); }, true},
        {"ComboCDHid change", [&] { p.Controls().ComboCDHid->setEditText(QStringLiteral("E:\\")); },
         true},
        {"ComboCDHid drop-down", [&] { DropDown(p.Controls().ComboCDHid); }, true},
        {"ComboLangHid", [&] { LoseFocus(p.Controls().ComboLangHid); }, true},
        {"ComFontV cancelled", [&] { p.Controls().ComFontV->click(); }, true},
        {"ComFontH cancelled", [&] { p.Controls().ComFontH->click(); }, true},
        {"ComFontLV cancelled", [&] { p.Controls().ComFontLV->click(); }, true},
        {"export box", [&] { p.Controls().Ch[3]->click(); }, false},
        {"CheckSavBigPix", [&] { p.Controls().CheckSavBigPix->click(); }, false},
        {"ComMarkAll", [&] { p.Controls().ComMarkAll->click(); }, false},
        {"ComUnmarkAll", [&] { p.Controls().ComUnmarkAll->click(); }, false},
        {"cboPrinterHid Null", [&] { LoseFocus(p.Controls().cboPrinterHid); }, false},
    };
    for (const auto &c : cases)
    {
        // Without this reset a row that marks the page would make the rows after it look as if
        // they did too.
        State().m_bSettingsSaved = true;
        c.act();
        EXPECT_EQ(!State().m_bSettingsSaved, c.marks) << c.what;
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(MainWindowTest, MarkAllAndUnmarkAllSetEveryExportBox)
{
    Start();
    Click(6);
    // Unmarking goes first because the defaults leave nearly all boxes ticked. Once they are all
    // off, the ticks seen after ComMarkAll can only come from that button, ChDue included.
    Settings().Controls().ComUnmarkAll->click();
    for (int i = 0; i < SettingsState::kExportCount; ++i)
    {
        EXPECT_FALSE(Settings().Controls().Ch[size_t(i)]->isChecked());
        EXPECT_FALSE(State().m_abExport[size_t(i)]);
    }
    Settings().Controls().ComMarkAll->click();
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        EXPECT_TRUE(State().m_abExport[size_t(i)]);
    // Ties an index to its control: the box stored at ChSS3 has to be the one carrying that object
    // name, or export choices would be kept under the wrong box.
    EXPECT_EQ(Settings().Controls().Ch[SettingsState::ChSS3]->objectName(),
              QStringLiteral("ChSS3"));
}

TEST_F(MainWindowTest, AChosenFontIsHeldShownAndSaved)
{
    Start();
    Click(6);
    // Zeroed so that the colour checked below can only have come from the dialog.
    State().g_lVFontColor = 0;
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(16);
    chosen.setItalic(true);
    TestDialogs().fonts.push_back({chosen, QColor(0x11, 0x22, 0x33)});
    Settings().Controls().ComFontV->click();
    EXPECT_EQ(Settings().Controls().TextFontV->text(), QStringLiteral("DejaVu Serif 16 Italic"));
    EXPECT_EQ(State().m_fontV.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Settings().Controls().LblFontVHid->font().family(), QStringLiteral("DejaVu Serif"));
    // The colour is held with blue in the high byte and red in the low one: red 0x11, green 0x22
    // and blue 0x33 become 0x332211.
    EXPECT_EQ(State().g_lVFontColor, 0x332211u);
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(TestDialogs().asked[0].kind, QStringLiteral("font"));
    EXPECT_EQ(TestDialogs().asked[0].flags, 1) << "the vertical font offers scalable fonts only";
    // Only one font was queued and ComFontV has used it up, so this click gets no choice. The film
    // list is marked for rebuilding even so.
    State().g_bListDirty = false;
    Settings().Controls().ComFontLV->click();
    EXPECT_TRUE(State().g_bListDirty);
    Settings().Controls().ComFontH->click();
    ASSERT_EQ(TestDialogs().asked.size(), 3);
    EXPECT_EQ(TestDialogs().asked[1].flags, 0);
    EXPECT_EQ(TestDialogs().asked[2].flags, 0);
    Settings().Controls().ComOptSave->click();
    // Fonts are saved in the settings file named after the open catalogue, not in global.ini.
    const QString own = ProgramFile("tvk.mdb.ini");
    EXPECT_EQ(IniRead("FONT", "VFontName", own), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(IniRead("FONT", "VFontItalic", own), QStringLiteral("True"));
    // The number is written in decimal, so 0x332211 stands in the file as 3351057.
    EXPECT_EQ(IniRead("FONT", "VFontColor", own), QString::number(0x332211));
    EXPECT_TRUE(State().m_bSettingsSaved);
}

// A save the disk refuses says why with a stop icon, and the page stays unsaved
// with both files as they were.
TEST_F(MainWindowTest, AFailedSaveSaysWhyAndThePageStaysUnsaved)
{
    Start();
    Click(6);
    // Placed in the state directly, without the box; the save writes this text, as the last line
    // of the test reads back.
    State().m_sQJPG = QStringLiteral("55");
    State().m_bSettingsSaved = false;
    // Both files are read before the save, so the comparison afterwards catches a partly written
    // file as well as one that has newly appeared.
    const QByteArray global = ReadFile(ProgramFile("global.ini"));
    const QByteArray own = ReadFile(ProgramFile("tvk.mdb.ini"));
    TestDialogs().clear();
    {
        // The limit lasts only for this block. It has to end before the second click, which must
        // find room to write.
        FileSizeLimit full(8);
        Settings().Controls().ComOptSave->click();
    }
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(TestDialogs().asked[0].flags, Dialogs::vbCritical);
    EXPECT_TRUE(TestDialogs().asked[0].text.contains(TooLargeText()))
        << TestDialogs().asked[0].text.toStdString();
    EXPECT_TRUE(TestDialogs().asked[0].text.contains(QStringLiteral("global.ini")));
    EXPECT_FALSE(State().m_bSettingsSaved);
    EXPECT_EQ(ReadFile(ProgramFile("global.ini")), global);
    EXPECT_EQ(ReadFile(ProgramFile("tvk.mdb.ini")), own);
    // With room again the same click saves.
    Settings().Controls().ComOptSave->click();
    EXPECT_TRUE(State().m_bSettingsSaved);
    EXPECT_EQ(IniRead("GLOBAL", "QJPG", ProgramFile("global.ini")), QStringLiteral("55"));
}

TEST_F(MainWindowTest, SaveWritesTheListColumnsAsTheyAreShown)
{
    // Create() is called separately because the list must be attached to the window before Start()
    // runs.
    Create();
    FakeFilmList list = AddFilmList(*form, 2);
    Start();
    // Sections count from 0 and the keys from 1, so section 2 is saved as C3. The header is
    // measured in pixels and the file in twips, hence the conversion in the check.
    list.view->header()->resizeSection(2, 150);
    Click(6);
    Settings().Controls().ComOptSave->click();
    EXPECT_EQ(IniRead("LIST", "C3", ProgramFile("tvk.mdb.ini")),
              QString::number(Twips::ToTwipsX(150)));
    // The same save also records the open catalogue as the one to open at the next start.
    EXPECT_EQ(IniRead("GLOBAL", "LastBD", ProgramFile("global.ini")), ProgramFile("tvk.mdb"));
}

TEST_F(MainWindowTest, TheDatabaseButtonsCreateOpenAndCompact)
{
    Start();
    Click(6);
    const QString created = ProgramFile("films/second.mdb");
    QDir().mkpath(ProgramFile("films"));
    // Answers the file dialog of ComNewBD. The same path is queued again further down, because
    // ComOpenBD asks with a dialog of its own.
    TestDialogs().files.push_back(created);
    Settings().Controls().ComNewBD->click();
    EXPECT_TRUE(QFile::exists(created));
    // A failed write shows below.
    (void)IniWrite("GLOBAL", "QJPG", QStringLiteral("42"), ProgramFile("global.ini"));
    // The settings file takes the catalogue's file name without its folder: the catalogue lies in
    // films/, the file beside global.ini. The two files are given different qualities, 42 and 37,
    // so the 37 shown after opening proves that the catalogue's own file wins.
    EXPECT_TRUE(WriteDefaultSettings(QStringLiteral("second.mdb.ini")));
    // A failed write shows below.
    (void)IniWrite("GLOBAL", "QJPG", QStringLiteral("37"), ProgramFile("second.mdb.ini"));
    TestDialogs().files.push_back(created);
    // What the page showed for the catalogue open before.
    Settings().Controls().LBDSizeHid->setText(QStringLiteral("9999"));
    Settings().Controls().ComOpenBD->click();
    EXPECT_EQ(State().g_sCatalogPath, created);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tavro Video Catalog: ") + created);
    EXPECT_EQ(Settings().Controls().LabelCurrBDHid->text(), created);
    EXPECT_EQ(Settings().Controls().LBDSizeHid->text(), FileSizeKbText(created));
    EXPECT_EQ(State().g_sIniName, QStringLiteral("second.mdb.ini"));
    EXPECT_EQ(Settings().Controls().TextQJPGHid->text(), QStringLiteral("37"));
    EXPECT_TRUE(State().g_bListDirty);
    Settings().Controls().ComCompact->click();
    Settings().Controls().ComCompactA->click();
    // Compacting works on the files themselves, so what matters afterwards is that both record
    // sets are there again for the other pages.
    EXPECT_TRUE(State().m_rsCatalog != nullptr);
    EXPECT_TRUE(State().m_rsPeople != nullptr);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

TEST_F(MainWindowTest, EveryChangeOnThePageSurvivesSaveAndARestart)
{
    Start();
    Click(6);
    // A pointer, not a reference: the window is destroyed halfway through and the page has to be
    // fetched again from the new one.
    SettingsPage *p = &Settings();
    p->Controls().ComboCDHid->setEditText(QStringLiteral("E:\\"));
    p->Controls().TextQJPGHid->setText(QStringLiteral("55"));
    // The quality is checked and taken over when the box is left, so setting its text alone is not
    // enough.
    LoseFocus(p->Controls().TextQJPGHid);
    // A click only toggles, so the state before it is asserted; with another default the test
    // would save the opposite of what it checks later.
    ASSERT_TRUE(p->Controls().CheckSavBigPix->isChecked());
    p->Controls().CheckSavBigPix->click();
    ASSERT_TRUE(p->Controls().CheckLoadLastBD->isChecked());
    p->Controls().CheckLoadLastBD->click();
    p->Controls().Ch[SettingsState::ChYear]->click();
    ASSERT_FALSE(p->Controls().Ch[SettingsState::ChDue]->isChecked());
    p->Controls().Ch[SettingsState::ChDue]->click();
    ASSERT_EQ(p->Controls().TextLoanDays->text(), QString());
    p->Controls().TextLoanDays->setText(QStringLiteral("14"));
    p->Controls().ComboLangHid->setEditText(QStringLiteral("English"));
    LoseFocus(p->Controls().ComboLangHid);
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSizeF(9.5);
    chosen.setBold(true);
    TestDialogs().fonts.push_back({chosen, QColor(0, 0x80, 0xFF)});
    p->Controls().ComFontH->click();
    p->Controls().ComOptSave->click();
    ASSERT_TRUE(State().m_bSettingsSaved);

    // Destroys the window and its state, so that what the second start shows can only have come
    // from the files.
    form.reset();
    TestDialogs().clear();
    Start();
    p = &Settings();
    // LoadLastBD is off now: the start lands on this page, in English.
    EXPECT_EQ(State().g_iCurPage, 6);
    EXPECT_FALSE(p->Controls().CheckLoadLastBD->isChecked());
    // "E:\" is no folder here: kept as typed, shown as none.
    EXPECT_EQ(State().m_sCDdrive, QStringLiteral("E:\\"));
    EXPECT_EQ(p->Controls().ComboCDHid->currentText(), QStringLiteral("(нет)"));
    EXPECT_EQ(p->Controls().TextQJPGHid->text(), QStringLiteral("55"));
    EXPECT_EQ(State().g_lJpegQuality, 55);
    EXPECT_FALSE(p->Controls().CheckSavBigPix->isChecked());
    // ChDue was off and has been switched on, ChYear was on and has been switched off, so ChYear
    // is now the one box without a tick.
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        EXPECT_EQ(p->Controls().Ch[size_t(i)]->isChecked(), i != SettingsState::ChYear) << i;
    EXPECT_EQ(p->Controls().TextLoanDays->text(), QStringLiteral("14"));
    EXPECT_EQ(State().g_lLoanDays, 14);
    EXPECT_EQ(p->Controls().ComboLangHid->currentText(), QStringLiteral("English"));
    EXPECT_EQ(State().g_sLangFile, ProgramFile("eng.lng"));
    EXPECT_EQ(form->FrameOption->title(), QStringLiteral("EN settings"));
    EXPECT_EQ(p->Controls().TextFontH->text(), QStringLiteral("DejaVu Sans Mono 9.5 Bold"));
    // Blue stands in the high byte: red 0, green 0x80 and blue 0xFF give 0xFF8000.
    EXPECT_EQ(State().g_lHFontColor, 0xFF8000u);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

// The drive and printer boxes ask the system (the printer list loads the print
// service's plug-in): a start on another page leaves them to the Settings
// page, unless the settings name a printer, which must be checked at once.
TEST_F(MainWindowTest, ThePrinterBoxIsFilledWhenTheSettingsPageIsShown)
{
    const QStringList installed = {QStringLiteral("Office")};
    InstallPrinterList(&installed);
    // A count of 0 on the Films page means the box has not been filled yet; 2 means "Office" plus
    // the "no printer" caption. Only the stored "Null" may wait, as there is no name to check.
    const struct
    {
        const char *stored;
        int countBeforeThePage; // items in the box on the Films page
        const char *stateAtStart;
    } cases[] = {
        {"Null", 0, "Null"},
        {"Office", 2, "Office"},
        // A printer that has gone is "Null" from the start, as before.
        {"Gone", 2, "Null"},
    };
    for (const auto &c : cases)
    {
        SetGlobal("PRINTER", "CurrentPrinter", QLatin1String(c.stored));
        Start();
        // The start must land on the Films page; on the Settings page the box would be filled at
        // once and the count would say nothing.
        ASSERT_EQ(State().m_bLoadLastBD, true);
        EXPECT_TRUE(Settings().Controls().FrPrinter->parentWidget()->isHidden()) << c.stored;
        EXPECT_EQ(Settings().Controls().cboPrinterHid->count(), c.countBeforeThePage) << c.stored;
        EXPECT_EQ(State().m_sCurrentPrinter, QLatin1String(c.stateAtStart)) << c.stored;
        Click(6);
        EXPECT_EQ(Settings().Controls().cboPrinterHid->count(), 2) << c.stored;
        EXPECT_EQ(Settings().Controls().cboPrinterHid->itemText(0), QStringLiteral("Office"));
        EXPECT_EQ(State().m_sCurrentPrinter, QLatin1String(c.stateAtStart)) << c.stored;
        // The next round stores another printer name, which only a new window will read.
        form.reset();
    }
    InstallPrinterList(nullptr);
}
