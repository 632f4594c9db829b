/*
 * Checks how a language pack is written into a tree of Qt controls, and how drive roots are
 * listed, shown and stored. The pack tests write a small pack file, load it, apply it to a Window
 * and compare the texts with the "old" ones set beforehand. The scope decides which kinds of
 * control take a text and whether names ending in Hid are skipped, while combo lists follow the
 * rules passed in. The drive tests use the real drives and folders of the machine they run on.
 */
#include "app/LangPackApply.h"
#include "PackWriter.h"
#include "TestSupport.h"
#include "app/DriveCombo.h"
#include "settings/DrivesMod.h"
#include "settings/LangPack.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Returns a path that can go straight to LangPack::Load, so a test can write and load in one
// expression.
QString WritePack(const QString &name, const QString &body)
{
    return WritePackFile(TestPath(name), body);
}

// The object name matters most here, since the keys of a pack are matched against it. The parent
// owns the widget, so nobody deletes the returned pointer.
template <typename W> W *Add(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A window with one control of each kind the packs touch.
struct Window
{
    // Must stay the first member: the initializers below run in declaration order and need a
    // constructed parent. Destroying it deletes the children.
    QWidget root;
    QGroupBox *frame = Add<QGroupBox>(&root, "FrGlobal");
    // The labels sit inside the frame rather than directly on the window, so applying a pack has
    // to search deeper than the direct children.
    QLabel *label = Add<QLabel>(frame, "LCD");
    QLabel *hidLabel = Add<QLabel>(frame, "LabelCurrBDHid");
    QPushButton *button = Add<QPushButton>(&root, "ComOptSave");
    QCheckBox *check = Add<QCheckBox>(&root, "ChName");
    QComboBox *genre = Add<QComboBox>(&root, "ComboGenre");
    QComboBox *find = Add<QComboBox>(&root, "CombFind");
    QComboBox *sites = Add<QComboBox>(&root, "ComboSites");
    QMenu *menu = Add<QMenu>(&root, "popLVHid");
    QAction *action = nullptr;
    QWidget *other = nullptr;
    QLabel *otherLabel = nullptr;

    // Gives the captioned controls the text "old", so that a test can tell a control left alone
    // ("old") from one that was emptied.
    Window()
    {
        action = menu->addAction(QStringLiteral("old"));
        action->setObjectName(QStringLiteral("mnuEditMov"));
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(hidLabel)})
            static_cast<QLabel *>(w)->setText(QStringLiteral("old"));
        button->setText(QStringLiteral("old"));
        button->setToolTip(QStringLiteral("old"));
        check->setText(QStringLiteral("old"));
        frame->setTitle(QStringLiteral("old"));
        // A separate window parented to this one keeps its own texts.
        other = new QWidget(&root, Qt::Window);
        // Has the same object name as the label in the main window, so a search by name that
        // crossed into this window would overwrite "other".
        otherLabel = Add<QLabel>(other, "LCD");
        otherLabel->setText(QStringLiteral("other"));
    }
};

// The combo rules the Films and Editor pages list.
const std::vector<LangComboRule> kPageCombos = {
    {QStringLiteral("ComboGenre"), 1, 22, true, false},
    {QStringLiteral("CombFind"), 0, 5, true, true},
    {QStringLiteral("ComboCountry"), 1, 20, true, false},
    {QStringLiteral("ComboSites"), 1, 5, false, false},
};

} // namespace

TEST(LangPackApply, AppliesByNameAndKindOnTheMainWindow)
{
    // LabelCurrBDHid gets a key on purpose: its text must stay "old", because this scope passes
    // over names ending in Hid.
    QString body = QStringLiteral("FrGlobal.Caption=General\r\nLCD.Caption=CD drive\r\n"
                                  "LabelCurrBDHid.Caption=never\r\nComOptSave.Caption=Save\r\n"
                                  "ComOptSave.ToolTip=Saves\r\nChName.Caption=Title\r\n"
                                  "mnuEditMov.Caption=Edit\r\n");
    // Gives 22 genres with number 2 left empty, so the lines run g1, nothing, g3 and so on up to
    // g22.
    for (int n = 1; n <= 22; ++n)
        body += QStringLiteral("ComboGenre.Item%1=%2\r\n")
                    .arg(n)
                    .arg(n == 2 ? QString() : QStringLiteral("g%1").arg(n));
    for (int n = 0; n <= 5; ++n)
        body += QStringLiteral("CombFind.Item%1=f%1\r\n").arg(n);
    // Of the numbers 1 to 5 in the rule, 1 is empty, 3 and 5 have no key, and only 2 and 4 carry a
    // text.
    body += QStringLiteral(
        "ComboSites.Item1=\r\nComboSites.Item2=https://a\r\nComboSites.Item4=https://b\r\n");
    LangPack pack;
    ASSERT_TRUE(pack.Load(WritePack(QStringLiteral("p.lng"), body)));
    Window w;
    // An entry from before, which must be gone afterwards: the count expected below is 6, not 7.
    w.find->addItem(QStringLiteral("stale"));
    // The rules also name ComboCountry, which this window lacks, so a rule without its box has to
    // be passed over.
    ApplyLangPack(&w.root, pack, LangScope::MainWindow, kPageCombos);
    EXPECT_EQ(w.frame->title(), QStringLiteral("General"));
    EXPECT_EQ(w.label->text(), QStringLiteral("CD drive"));
    EXPECT_EQ(w.hidLabel->text(), QStringLiteral("old"));
    EXPECT_EQ(w.button->text(), QStringLiteral("Save"));
    EXPECT_EQ(w.button->toolTip(), QStringLiteral("Saves"));
    EXPECT_EQ(w.check->text(), QStringLiteral("Title"));
    EXPECT_EQ(w.action->text(), QStringLiteral("Edit"));
    EXPECT_EQ(w.otherLabel->text(), QStringLiteral("other"));
    ASSERT_EQ(w.genre->count(), 22);
    // The rule for this box keeps empty entries, so rows stay in step with the numbers: Item2 is
    // row 1 and Item22 is row 21.
    EXPECT_EQ(w.genre->itemText(1), QString());
    EXPECT_EQ(w.genre->itemText(21), QStringLiteral("g22"));
    ASSERT_EQ(w.find->count(), 6);
    // Each row carries its pack number as item data. The numbers start at 0 here, so row and
    // number agree.
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(w.find->itemData(n).toInt(), n);
    EXPECT_EQ(w.find->currentIndex(), 0);
    // This rule drops empty entries, so Item2 and Item4 close up to rows 0 and 1, and the first of
    // them is the current one.
    ASSERT_EQ(w.sites->count(), 2);
    EXPECT_EQ(w.sites->itemText(0), QStringLiteral("https://a"));
    EXPECT_EQ(w.sites->currentText(), QStringLiteral("https://a"));
}

// The pack knows a single key. Controls without one lose their "old" text instead of keeping it,
// tooltip and menu entry included.
TEST(LangPackApply, AMissingKeyEmptiesTheText)
{
    LangPack pack;
    ASSERT_TRUE(pack.Load(WritePack(QStringLiteral("p.lng"), QStringLiteral("LCD.Caption=x\r\n"))));
    Window w;
    ApplyLangPack(&w.root, pack, LangScope::MainWindow, kPageCombos);
    EXPECT_EQ(w.label->text(), QStringLiteral("x"));
    EXPECT_EQ(w.button->text(), QString());
    EXPECT_EQ(w.button->toolTip(), QString());
    EXPECT_EQ(w.frame->title(), QString());
    EXPECT_EQ(w.action->text(), QString());
}

// In this scope the Hid ending does not matter but the kind of control does: the check box and the
// frame have keys and still keep their texts.
TEST(LangPackApply, SmallWindowsTakeLabelsAndButtonsHidOrNot)
{
    LangPack pack;
    ASSERT_TRUE(
        pack.Load(WritePack(QStringLiteral("p.lng"),
                            QStringLiteral("LabelCurrBDHid.Caption=hid\r\nChName.Caption=no\r\n"
                                           "FrGlobal.Caption=no\r\nComOptSave.Caption=yes\r\n"))));
    Window w;
    ApplyLangPack(&w.root, pack, LangScope::SmallWindow);
    EXPECT_EQ(w.hidLabel->text(), QStringLiteral("hid"));
    EXPECT_EQ(w.button->text(), QStringLiteral("yes"));
    EXPECT_EQ(w.check->text(), QStringLiteral("old"));
    EXPECT_EQ(w.frame->title(), QStringLiteral("old"));
    // The pack has no key for this action. The main window scope would have emptied it, so "old"
    // shows that menus are not touched at all.
    EXPECT_EQ(w.action->text(), QStringLiteral("old"));
}

TEST(LangPackApply, TheSmallWindowsLoadThePackByItsFile)
{
    Window w;
    // The failing call comes first, while the label still says "old", to show that a pack that
    // cannot be loaded changes nothing.
    EXPECT_FALSE(ApplyLangPackToSmallWindow(&w.root, TestPath(QStringLiteral("none.lng"))));
    EXPECT_EQ(w.hidLabel->text(), QStringLiteral("old"));
    EXPECT_TRUE(ApplyLangPackToSmallWindow(
        &w.root,
        WritePack(QStringLiteral("p.lng"), QStringLiteral("LabelCurrBDHid.Caption=hid\r\n"))));
    EXPECT_EQ(w.hidLabel->text(), QStringLiteral("hid"));
    EXPECT_EQ(w.check->text(), QStringLiteral("old"));
}

TEST(LangPackApply, ControlsListNamesTheMenusWithoutHid)
{
    // The filter looks at the name of the action, not of its menu: popLVHid itself ends in Hid,
    // yet its entries are listed, in menu order.
    Window w;
    QAction *hidden = w.menu->addAction(QStringLiteral("x"));
    hidden->setObjectName(QStringLiteral("mnuThingHid"));
    QAction *copy = w.menu->addAction(QStringLiteral("y"));
    copy->setObjectName(QStringLiteral("mnuCopyLV"));
    EXPECT_EQ(MenuNames(&w.root),
              QStringList({QStringLiteral("mnuEditMov"), QStringLiteral("mnuCopyLV")}));
    const QString path = TestPath(QStringLiteral("controls.txt"));
    ASSERT_TRUE(WriteControlsList(&w.root, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every name ends with CR LF, the last one too.
    EXPECT_EQ(file.readAll(), QByteArray("mnuEditMov\r\nmnuCopyLV\r\n"));
}

TEST(Drives, TheCDListHoldsOnlyOpticalAndRemovableRootsAndKeepsTheText)
{
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("/stale/"));
    combo.setEditText(QStringLiteral("typed"));
    // The two calls differ in the root asked for: "/" gives true and a folder that does not exist
    // gives false. The list is filled either way.
    EXPECT_TRUE(FillCDDrives(combo, QStringLiteral("/"), QStringLiteral("(none)")));
    EXPECT_FALSE(FillCDDrives(combo, QStringLiteral("/no/such/"), QStringLiteral("(none)")));
    EXPECT_EQ(combo.currentText(), QStringLiteral("typed"));
    ASSERT_GE(combo.count(), 1);
    const QStringList media = MediaDriveRoots();
    // The expected rows come from the machine itself. Without any such drive, one row with the
    // placeholder remains, and "/stale/" is gone in both cases.
    EXPECT_EQ(combo.count(), media.isEmpty() ? 1 : media.size());
    if (media.isEmpty())
    {
        EXPECT_EQ(combo.itemText(0), QStringLiteral("(none)"));
    }
    for (const QString &root : media)
    {
        const QString type = DriveTypeName(root);
        EXPECT_TRUE(type == QLatin1String("CD-ROM") || type == QLatin1String("Removable"))
            << root.toStdString();
        EXPECT_GE(combo.findText(root), 0);
    }
}

// ShownCDdrive turns the stored value into the text of the box, and StoredCDdrive turns that text
// back, using the old stored value to decide what "(none)" means.
TEST(Drives, AStoredDriveShowsWhenItIsHereAndIsKeptWhenItIsNot)
{
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    const QString folder = here.path() + QStringLiteral("/");
    const QString none = QStringLiteral("(none)");
    const struct
    {
        const char *what;
        QString stored;
        QString shown;
        // The box's text put back as it is, and the value stored then.
        QString storedBack;
    } cases[] = {
        {"a Windows drive of another system", QStringLiteral("D:\\"), none, QStringLiteral("D:\\")},
        {"nothing stored", QString(), none, QString()},
        {"a folder that is gone", QStringLiteral("/no/such/drive/"), none,
         QStringLiteral("/no/such/drive/")},
        {"a mounted folder", folder, folder, folder},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownCDdrive(c.stored, none), c.shown);
        // Saving an untouched box must not lose a drive that is merely absent: "D:\" shows as
        // "(none)", and "(none)" with "D:\" stored before gives "D:\" again.
        EXPECT_EQ(StoredCDdrive(c.shown, c.stored, none), c.storedBack);
    }
    // Choosing "none" over a drive that is here clears it; a root typed is taken.
    EXPECT_EQ(StoredCDdrive(none, folder, none), QString());
    EXPECT_EQ(StoredCDdrive(QStringLiteral("E:\\"), folder, none), QStringLiteral("E:\\"));
}
