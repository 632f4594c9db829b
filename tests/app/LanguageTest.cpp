/*
 * Checks switching the language of the real main window from its Settings page. A test creates the
 * window, adds named controls to it, writes packs whose texts carry a tag such as RU or EN, and
 * then starts it. Picking a language only sets the pack's path; the OK button loads the pack and
 * changes the texts. Packs that cover the window's controls are built from the live window, so the
 * controls must exist before the pack is written, and the pack before the window is started. Other
 * tests cover missing keys, missing packs and the files put into the program folder.
 */
#include "MainWindowFixture.h"

#include "app/Page.h"
#include "app/QtTranslations.h"
#include "app/VerticalMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace
{

// Tells which controls must follow the pack: they need a name, which may be neither one of Qt's
// own internal names (qt_) nor end in Hid.
bool Translatable(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
           !name.endsWith(QLatin1String("Hid"));
}

// The text a control shows for the language pack: caption or title.
QString TextOf(QObject *o)
{
    if (auto *label = qobject_cast<QLabel *>(o))
        return label->text();
    // Check boxes and tool buttons come through here too, as they derive from QAbstractButton.
    if (auto *button = qobject_cast<QAbstractButton *>(o))
        return button->text();
    if (auto *frame = qobject_cast<QGroupBox *>(o))
        return frame->title();
    if (auto *action = qobject_cast<QAction *>(o))
        return action->text();
    // Never equal to a tagged text, so a control of an unexpected kind fails the comparison
    // instead of slipping through.
    return QStringLiteral("<none>");
}

// Wider than Translatable, as it lets Hid names in. FullPack thus offers texts for those controls
// as well, and a test can show that they are not taken.
QList<QObject *> CaptionedControls(FrmMain &form)
{
    QList<QObject *> found;
    for (QObject *o : form.findChildren<QObject *>())
    {
        const bool kind = qobject_cast<QLabel *>(o) || qobject_cast<QAbstractButton *>(o) ||
                          qobject_cast<QGroupBox *>(o) || qobject_cast<QAction *>(o);
        if (kind && !o->objectName().isEmpty() && !o->objectName().startsWith("qt_"))
            found << o;
    }
    return found;
}

// Imitates typing a name and leaving the box, since the page takes the choice over when the box
// loses focus. sendEvent delivers at once and does not take ownership, so the event can live on
// the stack. The texts change only after a click on ComLangOk.
void SelectLanguage(SettingsPage &page, const QString &name)
{
    page.Controls().ComboLangHid->setEditText(name);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(page.Controls().ComboLangHid, &out);
}

// Stands in for the Films page: lists the rule of its field chooser.
struct FindComboPage : Page
{
    // Makes no controls, as the box the rule speaks of is added by AddPageControls.
    void Build(int) override {}
    std::vector<LangComboRule> LangComboRules() const override
    {
        // Numbers 0 to 5 make six rows, the same ones that FullPack writes and ExpectLanguage
        // counts.
        return {{QStringLiteral("CombFind"), 0, 5, true, true}};
    }
};

} // namespace

class LanguageTest : public MainWindowTest
{
protected:
    // Controls of other pages, as they will stand on their frames.
    void AddPageControls()
    {
        // Needs the window and the people page, so Create must have run. The page is given the
        // label as well, since the caption of this label is also kept in the state as
        // m_sMarkCaption.
        auto *mark = new QLabel(form->FrameActer);
        mark->setObjectName(QStringLiteral("LActMarkCount"));
        people->markCount = mark;
        auto *save = new QPushButton(form->FrameAdd);
        save->setObjectName(QStringLiteral("ComSaveRec"));
        auto *menu = new QMenu(form->FrameView);
        menu->setObjectName(QStringLiteral("popLVHid"));
        menu->addAction(QStringLiteral("x"))->setObjectName(QStringLiteral("mnuEditMov"));
        menu->addAction(QStringLiteral("y"))->setObjectName(QStringLiteral("mnuCopyLV"));
        auto *find = new QComboBox(form->FrameView);
        find->setObjectName(QStringLiteral("CombFind"));
        // The Films page lists the field chooser's combo rule.
        form->RegisterPage(std::make_unique<FindComboPage>(), {});
    }

    // A pack with a text for every captioned control of the window.
    std::map<QString, QString> FullPack(const QString &tag)
    {
        // The messages and column headers come from here; the loops below add control texts and
        // the entries of the field chooser.
        std::map<QString, QString> keys = BasePack(tag);
        // Walks the window as it is now, so a control added later gets no key and would end up
        // empty.
        for (QObject *o : CaptionedControls(*form))
        {
            keys[o->objectName() + ".Caption"] = tag + " " + o->objectName();
            keys[o->objectName() + ".ToolTip"] = tag + " tip " + o->objectName();
        }
        for (int n = 0; n <= 5; ++n)
            keys[QStringLiteral("CombFind.Item%1").arg(n)] =
                tag + QStringLiteral(" find %1").arg(n);
        return keys;
    }

    // Compares everything a pack reaches with the texts FullPack makes for this tag: controls,
    // messages, column headers, the vertical menu, captions held in the state and the field
    // chooser.
    void ExpectLanguage(const QString &tag)
    {
        // Guards against a loop that finds nothing and therefore passes; more than 50 controls
        // must really have been compared.
        int checked = 0;
        for (QObject *o : CaptionedControls(*form))
        {
            const QString name = o->objectName();
            if (!Translatable(name))
                continue;
            ++checked;
            EXPECT_EQ(TextOf(o), tag + " " + name) << name.toStdString();
            auto *button = qobject_cast<QPushButton *>(o);
            // Only push buttons are held to their tooltip, although the pack offers one for every
            // control.
            if (button)
            {
                EXPECT_EQ(button->toolTip(), tag + " tip " + name) << name.toStdString();
            }
        }
        EXPECT_GT(checked, 50);
        // Message and column numbers start at 1 as in the pack, so element 0 of the arrays is not
        // looked at.
        for (int n = 1; n <= 26; ++n)
            EXPECT_EQ(State().g_asMsg[size_t(n)], tag + QStringLiteral(" message %1").arg(n));
        for (int n = 1; n <= 17; ++n)
            EXPECT_EQ(State().m_aListColumns[size_t(n)].header,
                      tag + QStringLiteral(" column %1").arg(n));
        // Column 18 reads "NN" whatever the tag.
        EXPECT_EQ(State().m_aListColumns[18].header, QStringLiteral("NN"));
        EXPECT_EQ(form->VerticalMenu->MenuCaption(), tag + " menu");
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(form->VerticalMenu->MenuItemCaption(n),
                      tag + QStringLiteral(" item %1").arg(n));
        // These captions are kept apart from the controls, so a switch that renewed only the
        // controls would leave them in the old language.
        EXPECT_EQ(State().m_sViewCaption, tag + " FrameView");
        EXPECT_EQ(State().m_sActerCaption, tag + " FrameActer");
        EXPECT_EQ(State().m_sMarkCaption, tag + " LActMarkCount");
        auto *find = form->findChild<QComboBox *>(QStringLiteral("CombFind"));
        // Stops this function before row 5 is read from a list that is too short. The calling test
        // still goes on, as an ASSERT leaves only the function it stands in.
        ASSERT_EQ(find->count(), 6);
        EXPECT_EQ(find->currentIndex(), 0);
        EXPECT_EQ(find->itemText(5), tag + " find 5");
        EXPECT_EQ(find->itemData(5).toInt(), 5);
    }
};

TEST_F(LanguageTest, SwitchingChangesEveryCaptionHeaderAndMessageAndBack)
{
    Create();
    AddPageControls();
    // Replaces the smaller packs from SetUp. It has to happen after the controls are added and
    // before Start, which loads the Russian pack.
    WritePack(QStringLiteral("rus.lng"), FullPack(QStringLiteral("RU")));
    WritePack(QStringLiteral("eng.lng"), FullPack(QStringLiteral("EN")));
    Start();
    ExpectLanguage(QStringLiteral("RU"));
    // A function rather than a stored string, because the translation must be looked up anew after
    // each switch.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    EXPECT_EQ(cancel(), QStringLiteral("Отмена")); // Qt's own buttons follow the pack
    // Hid controls keep their own texts.
    EXPECT_EQ(Settings().Controls().ComUpDownHid->text(), QStringLiteral("v"));
    EXPECT_EQ(Settings().Controls().CommandHid->text(), QStringLiteral("Controls.txt"));
    Click(6);
    // Set up after Start, so it counts only the signals of the switch: one change of language must
    // announce the columns once.
    QSignalSpy columns(form.get(), &FrmMain::ListColumnsChanged);
    SelectLanguage(Settings(), QStringLiteral("English"));
    // Leaving the box already changes the path, before any text does.
    EXPECT_EQ(State().g_sLangFile, ProgramFile("eng.lng"));
    Settings().Controls().ComLangOk->click();
    ExpectLanguage(QStringLiteral("EN"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(columns.size(), 1);
    // The choice is remembered on saving.
    Settings().Controls().ComOptSave->click();
    // The name shown in the box is saved, not the file name of the pack.
    EXPECT_EQ(IniRead("Language", "LastLang", ProgramFile("tvk.mdb.ini")),
              QStringLiteral("English"));
    // Going back catches texts that can be replaced only once, for instance when the old text
    // serves as the key.
    SelectLanguage(Settings(), QStringLiteral("Русский"));
    Settings().Controls().ComLangOk->click();
    ExpectLanguage(QStringLiteral("RU"));
    EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(QtTranslationsTest, PackNamesGiveTheirLanguage)
{
    const struct
    {
        const char *file;
        const char *locale;
    } cases[] = {{"rus.lng", "ru"}, {"/opt/tvk/ENG.LNG", "en"}, {"C:\\TVK\\ukr.lng", "uk"},
                 {"klingon.lng", ""}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(PackLocaleName(QString::fromUtf8(c.file)), QString::fromUtf8(c.locale)) << c.file;
}

TEST_F(LanguageTest, APackLackingAKeyLeavesThatCaptionEmpty)
{
    Create();
    AddPageControls();
    std::map<QString, QString> keys = FullPack(QStringLiteral("EN"));
    // One caption and one message are taken out, to cover both ways a text travels: into a control
    // and into the state.
    keys.erase(QStringLiteral("ComSaveRec.Caption"));
    keys.erase(QStringLiteral("msg6"));
    WritePack(QStringLiteral("eng.lng"), keys);
    Start();
    SelectLanguage(Settings(), QStringLiteral("English"));
    Settings().Controls().ComLangOk->click();
    EXPECT_EQ(form->findChild<QPushButton *>("ComSaveRec")->text(), QString());
    // Keys are looked up one by one, so the missing caption does not cost the button its tooltip.
    EXPECT_EQ(form->findChild<QPushButton *>("ComSaveRec")->toolTip(),
              QStringLiteral("EN tip ComSaveRec"));
    EXPECT_EQ(State().g_asMsg[6], QString());
    // Message 7 keeps its place; the gap at 6 does not shift the later ones.
    EXPECT_EQ(State().g_asMsg[7], QStringLiteral("EN message 7"));
}

TEST_F(LanguageTest, AMissingPackShowsMessage18AndChangesNothing)
{
    // Adds a third language to the settings without writing its pack. This must come before Start,
    // which reads the list.
    SetGlobal("LANGUAGE", "lcount", QStringLiteral("3"));
    SetGlobal("LANGUAGE", "L3", QStringLiteral("Deutsch"));
    SetGlobal("LANGUAGE", "L3File", QStringLiteral("deu.lng"));
    Start();
    Click(6);
    const QString before = Settings().Controls().ComLangOk->text();
    SelectLanguage(Settings(), QStringLiteral("Deutsch"));
    // The path is taken over without a look at the disk; the missing file is noticed only on the
    // click below.
    EXPECT_EQ(State().g_sLangFile, ProgramFile("deu.lng"));
    Settings().Controls().ComLangOk->click();
    // The message comes in Russian, because the pack loaded before stays in force.
    EXPECT_EQ(Messages(), QStringList({"RU message 18"}));
    EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbOKOnly));
    EXPECT_EQ(Settings().Controls().ComLangOk->text(), before);
    EXPECT_EQ(State().g_asMsg[1], QStringLiteral("RU message 1"));
}

// A language whose file entry is empty or names a file in a folder that is
// not there is a missing pack too: message 18, not the unreadable-settings box.
TEST_F(LanguageTest, AChosenLanguageWithoutItsFileShowsMessage18)
{
    // An empty entry leaves no file name at all, and the other one points into a folder that does
    // not exist.
    for (const QString &entry : {QString(), QStringLiteral("packs/deu.lng")})
    {
        SCOPED_TRACE(entry.toStdString());
        SetGlobal("LANGUAGE", "lcount", QStringLiteral("3"));
        SetGlobal("LANGUAGE", "L3", QStringLiteral("Deutsch"));
        SetGlobal("LANGUAGE", "L3File", entry);
        Start();
        Click(6);
        const QString before = Settings().Controls().ComLangOk->text();
        SelectLanguage(Settings(), QStringLiteral("Deutsch"));
        // Drops whatever was asked earlier, so that the single dialog expected below belongs to
        // this click.
        TestDialogs().asked.clear();
        Settings().Controls().ComLangOk->click();
        EXPECT_EQ(Messages(), QStringList({"RU message 18"}));
        ASSERT_EQ(TestDialogs().asked.size(), 1);
        EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbOKOnly));
        EXPECT_EQ(Settings().Controls().ComLangOk->text(), before);
        EXPECT_EQ(State().g_asMsg[1], QStringLiteral("RU message 1"));
        // Start makes a window only when there is none, so without this the second round would run
        // on the window of the first.
        form.reset();
    }
}

TEST_F(LanguageTest, AMissingShippedPackIsCopiedIntoTheProgramFolder)
{
    // SetUp has written this pack, so it must go before the start for the shipped one to be copied
    // in.
    QFile::remove(ProgramFile("rus.lng"));
    Create();
    Start();
    QFile copied(ProgramFile("rus.lng"));
    QFile shipped(QStringLiteral(":/res/rus.lng"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), shipped.readAll());
    EXPECT_TRUE(QFile::exists(ProgramFile("read.me")));
    // Files in Qt resources are read-only and QFile::copy carries the permissions over, so the
    // copy must be made writable separately.
    EXPECT_TRUE(QFileInfo(ProgramFile("rus.lng")).isWritable());
    // The test's own English pack was there and stays.
    EXPECT_EQ(IniRead("Language", "msg1", ProgramFile("eng.lng")), QStringLiteral("EN message 1"));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(State().g_asMsg[21].isEmpty());
    // A value in the pack takes one line, so the line breaks of this message have to be produced
    // on loading.
    EXPECT_TRUE(State().g_asMsg[21].contains(QStringLiteral("\r\n")));
    EXPECT_EQ(Settings().Controls().ComOptSave->text(), QStringLiteral("Сохранить в tvk.ini"));
}

// The menu from AddPageControls must be there before the click, as the list is made from the live
// window.
TEST_F(LanguageTest, TheDeveloperButtonListsTheMenus)
{
    Create();
    AddPageControls();
    Start();
    Settings().Controls().CommandHid->click();
    QFile file(ProgramFile("controls.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("mnuEditMov\r\nmnuCopyLV\r\n"));
}
