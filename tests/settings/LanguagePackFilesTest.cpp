// The two language packs shipped in resources/: their encoding, line ends,
// section, and the complete key set every window and message relies on.
#include "settings/INI.h"

#include <QFile>
#include <QSet>
#include <QStringConverter>
#include <QStringList>
#include <gtest/gtest.h>

namespace
{

// Controls of the main window whose caption comes from the pack, by kind.
const char *const kMainFrames[] = {
    "FrameAdd",  "FrameCover", "FrameOption", "FrExport",    "FrGlobal",   "FrameBD",  "FrLang",
    "FrPrinter", "FrFont",     "FrameView",   "FrameSearch", "FrameActer", "FrameFoto"};

// Some of these names return in the collector and filter lists below, because windows share a key
// when their labels have the same name. RequiredKeys drops the repeats, so a name may stand in
// several lists.
const char *const kMainLabels[] = {
    "LFile",  "LYear",    "LAct",       "LCountry", "LRes",        "LAnnot",        "LLabel",
    "LMName", "LGenre",   "LUser",      "LSliders", "LNcd",        "LCurPrinter",   "LabelCPrinter",
    "LQJPG",  "LCD",      "LABDSize",   "LBDSize",  "LCurrBD",     "LPrinter",      "LLVFont",
    "LVFont", "LHFont",   "LblScrShot", "LblCover", "LblOverView", "LActMarkCount", "LActMarkHelp",
    "LFoto",  "LActName", "LActBio"};

// A button listed here needs two keys, .Caption and .ToolTip, and both must have text in both
// packs. Adding ComX, for example, asks for ComX.Caption and ComX.ToolTip.
const char *const kMainButtons[] = {
    "ComRND",     "ComKeyNext",    "ComKeyPrev",   "ComAutoScrShots", "ComFrontFace", "ComX",
    "ComShowBin", "ComCap",        "ComDel",       "ComOpen",         "ComSaveRec",   "ComAdd",
    "ComCancel",  "CmdPrint",      "ComUnmarkAll", "ComMarkAll",      "ComCompactA",  "ComCompact",
    "ComOpenBD",  "ComNewBD",      "ComLangOk",    "ComFontLV",       "ComFontV",     "ComFontH",
    "ComOptSave", "ComShowAn",     "ComPlay",      "ComNext",         "ComFind",      "ComShowFa",
    "ComFilter",  "ComSelMovIcon", "ComCancelAct", "ComActFotoDel",   "ComActPast",   "ComActEdit",
    "ComActDel",  "ComActSave",    "ComAddAct",       "CmdPdf",          "ComRestoreBD",
    "ComAddFolder", "ComSheet"};

// Check boxes are asked for a .Caption alone; a .ToolTip line for one of them in a pack would be
// reported as an unknown key.
const char *const kMainCheckBoxes[] = {
    "ChScaleP",       "ChPropP",        "ChName", "ChFront",    "ChSS3",   "ChSS2",
    "ChSS1",          "ChAnnot",        "ChUser", "ChFileName", "ChVideo", "ChCDN",
    "ChFPS",          "ChAudio",        "ChRes",  "ChFileLen",  "ChTime",  "ChRole",
    "ChDirector",     "ChCountry",      "ChYear", "ChGenre",    "ChLbl",   "CheckSavBigPix",
    "CheckCDAutorun", "CheckLoadLastBD", "ChSheet"};

const char *const kMainMenus[] = {
    "mnuMovieSaveFrame", "mnuMovieCopyClip", "mnuFaceFit",       "mnuSaveFace", "mnuCopyFace",
    "mnuSaveFoto",       "mnuCopyFoto",      "mnuPlayM",         "mnuEditMov",  "mnuAddNewMov",
    "mnuCopyLV",         "mnuHTML",          "mnuCSV",           "mnuImportCSV",           "mnuShowThisActer", "mnuCut",      "mnuCopy",
    "mnuPaste",          "mnuDelete",        "mnuSelectAll",     "mnuSavePic",  "mnuCopyPic",
    "mnuKillPic",        "mnuImportFrom",    "mnuExportTellico", "mnuExportGcstar"};

// The collector and the filter window.
const char *const kBinLabels[] = {"LAnnot",   "LGenre", "LMName", "LRes",
                                  "LCountry", "LAct",   "LYear"};
const char *const kBinButtons[] = {"ComClearBin", "ComPastFromBin"};
// LNCD differs from the main window's LNcd in case alone, so it asks for no new key. LVideo, LFPS,
// LAudio and LFormat are the names here that the main list does not have.
const char *const kFilterLabels[] = {"LVideo", "LNCD", "LFPS",     "LAudio", "LFormat",
                                     "LGenre", "LRes", "LCountry", "LAct",   "LYear"};
const char *const kFilterButtons[] = {"ComXFilter", "CommClearFilter", "CommShowAll",
                                      "CommApplyFilter"};

// Feeds the parameterised tests at the end as well as the check of msg7. A pack added here is put
// through all the per-pack tests, but the comparison of key sets names its two files itself.
const char *const kPacks[] = {"rus.lng", "eng.lng"};

// TVK_SOURCE_DIR has to be a string literal set by the build, since it is joined to the folder
// name at compile time. The tests therefore read the packs in the source tree, whatever the
// working directory is.
QString PackPath(const char *name)
{
    return QStringLiteral(TVK_SOURCE_DIR "/resources/") + QLatin1String(name);
}

// A file that cannot be opened gives the same empty result as an empty file. Tests that walk the
// bytes assert first that there are some, otherwise their loops would pass without checking
// anything.
QByteArray PackBytes(const char *name)
{
    QFile file(PackPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Taking the array by reference lets the compiler deduce N, so a list can grow without a count to
// keep in step. LFile with the suffix .Caption becomes LFile.Caption.
template <size_t N>
void AddWithSuffix(QStringList &keys, const char *const (&names)[N], const char *suffix)
{
    for (const char *name : names)
        keys << QLatin1String(name) + QLatin1String(suffix);
}

// Both ends are included: the prefix msg with 1 and 27 adds msg1 up to msg27. If first is greater
// than last, nothing is added.
void AddNumbered(QStringList &keys, const char *prefix, int first, int last)
{
    for (int n = first; n <= last; ++n)
        keys << QLatin1String(prefix) + QString::number(n);
}

// Every key a pack must carry, each once; names compare without regard to case,
// as the profile file does (so the filter's LNCD and the editor's LNcd are one key).
QStringList RequiredKeys()
{
    // Collects names with repeats allowed; the loop at the end removes them. A key used by the
    // program belongs here as well as in both packs, because the tests treat this list as complete
    // and reject pack lines that are not on it.
    QStringList keys;
    AddWithSuffix(keys, kMainFrames, ".Caption");
    AddWithSuffix(keys, kMainLabels, ".Caption");
    AddWithSuffix(keys, kMainButtons, ".Caption");
    AddWithSuffix(keys, kMainButtons, ".ToolTip");
    AddWithSuffix(keys, kMainCheckBoxes, ".Caption");
    AddWithSuffix(keys, kMainMenus, ".Caption");
    AddWithSuffix(keys, kBinLabels, ".Caption");
    AddWithSuffix(keys, kBinButtons, ".Caption");
    AddWithSuffix(keys, kBinButtons, ".ToolTip");
    AddWithSuffix(keys, kFilterLabels, ".Caption");
    AddWithSuffix(keys, kFilterButtons, ".Caption");
    AddWithSuffix(keys, kFilterButtons, ".ToolTip");
    keys << QStringLiteral("VerticalMenu.MenuCaption");
    // The ranges must match the pack exactly: a higher number in a pack is an unknown key, a lower
    // one left out is a missing key. CombFind.Item counts from 0 and so has six entries, while the
    // other ranges start at 1.
    AddNumbered(keys, "VerticalMenu.MenuItemCaption", 1, 8);
    AddNumbered(keys, "ListView.CH", 1, 17);
    AddNumbered(keys, "ComboGenre.Item", 1, 22);
    AddNumbered(keys, "CombFind.Item", 0, 5);
    AddNumbered(keys, "ComboCountry.Item", 1, 20);
    AddNumbered(keys, "ComboSites.Item", 1, 5);
    AddNumbered(keys, "msg", 1, 27);
    // Texts the pages compose with values (backups, the CSV import).
    for (const char *key :
         {"Backup.Latest", "Backup.None", "Backup.Failed", "Backup.Choose", "Backup.Restored",
          "Backup.NotRestored", "Backup.NoCopies", "Import.Summary", "Import.Unknown",
          "Import.Progress", "Import.Failed", "Import.Cut", "Import.NotNumber", "Import.NotStored",
          "Import.Cancel", "Import.Stopped", "Print.Failed"})
        keys << QLatin1String(key);
    for (const char *key : {"AddFolder.Progress", "AddFolder.Summary", "AddFolder.Stopped"})
        keys << QLatin1String(key);
    // Refused files: a copy that is no catalogue, objects the program does not
    // make, an earlier compacted copy put aside.
    for (const char *key : {"Backup.NotACatalog", "File.ForeignObjects", "Compact.LeftoverKept"})
        keys << QLatin1String(key);
    // The contact sheet's refusals.
    for (const char *key : {"Sheet.Damaged", "Sheet.Failed"})
        keys << QLatin1String(key);
    // Writing NFO files for the selected films, and an NFO refused at intake.
    for (const char *key :
         {"mnuWriteNfo.Caption", "Nfo.Progress", "Nfo.Summary", "Nfo.Stopped", "Nfo.Ignored"})
        keys << QLatin1String(key);
    // The unreadable settings file, the people register not opened, and the
    // engine's common failures.
    for (const char *key : {"Lang.SettingsUnreadable", "People.NotOpened", "Engine.Locked",
                            "Engine.Full", "Engine.ReadOnly", "Engine.IOError",
                            "Engine.CannotOpen", "Engine.Corrupt"})
        keys << QLatin1String(key);
    // A screenshot refused for a damaged frame.
    keys << QStringLiteral("Capture.Damaged");
    // Other programs' files in and out: what the list menu's items say.
    for (const char *key : {"Exchange.Summary", "Exchange.Fill", "Exchange.Unknown", "Exchange.Exported",
                            "Exchange.ExportFailed", "Exchange.NoFilms"})
        keys << QLatin1String(key);
    // The Statistics window: its menu item, caption, chart titles and texts.
    for (const char *key :
         {"mnuStats.Caption", "FrmStats.Caption", "Stats.Decade", "Stats.Year", "Stats.Genre",
          "Stats.Country", "Stats.DiscTime", "Stats.DiscSize", "Stats.Codec", "Stats.Resolution",
          "Stats.Lent", "Stats.LentOut", "Stats.AtHome", "Stats.Other", "Stats.None", "Stats.Value",
          "Stats.Films", "ComSavePng.Caption", "ComSaveSvg.Caption", "Stats.SaveFailed"})
        keys << QLatin1String(key);
    // A first start that could not write its files and the reasons it names;
    // a guide that cannot be read.
    for (const char *key : {"Start.NotWritten", "Write.NoSpace", "Write.TooLarge", "Write.Denied",
                            "Write.ReadOnly", "ReadMe.Unreadable"})
        keys << QLatin1String(key);
    // The film files' dialog filter and the units of sizes.
    for (const char *key : {"Filter.VideoFiles", "Size.Bytes", "Size.KB", "Size.MB", "Size.GB",
                            "Size.TB", "Drive.None", "Printer.None"})
        keys << QLatin1String(key);
    // Names a screen reader gives the input boxes that have no label of their own.
    for (const char *key : {"Access.TextItemHid", "Access.TextFind", "Access.ComboGenre",
                            "Access.ComboSites", "Access.TextSearchActer"})
        keys << QLatin1String(key);
    // The films' discs: relinking, the file states, checking a disc, duplicates.
    for (const char *key : {"Discs.Relinked",          "mnuCheckDisc.Caption",
                            "mnuDuplicates.Caption",   "mnuFileStates.Caption",
                            "mnuStateAll.Caption",     "mnuStatePresent.Caption",
                            "mnuStateOffline.Caption", "mnuStateMissing.Caption",
                            "State.Present",           "State.Offline",
                            "State.Missing",           "FrmCheckDisc.Caption",
                            "CheckDisc.Progress",      "CheckDisc.State",
                            "CheckDisc.Film",          "CheckDisc.Path",
                            "CheckDisc.Old",           "CheckDisc.Present",
                            "CheckDisc.Moved",         "CheckDisc.New",
                            "CheckDisc.Missing",       "CheckDisc.Relinked",
                            "CheckDisc.Added",         "CheckDisc.Deleted",
                            "ComRelink.Caption",       "ComTakeIn.Caption",
                            "ComMarkMissing.Caption",  "ComDeleteMissing.Caption",
                            "ComClose.Caption",        "FrmDuplicates.Caption",
                            "Duplicates.Key",          "Duplicates.Title",
                            "Duplicates.Disc",         "Duplicates.Path",
                            "Duplicates.SameFile",     "Duplicates.SameTitle",
                            "Duplicates.None",         "Discs.NotRecorded"})
        keys << QLatin1String(key);
    // Loans: the list's commands, the lend dialog, the Loans window, the film's history.
    for (const char *key :
         {"mnuLend.Caption", "mnuLendDisc.Caption", "mnuReturn.Caption", "mnuLoans.Caption",
          "FrmLend.Caption", "Lend.Films", "Lend.Disc", "ChLoanDue.Caption", "ComLendOk.Caption",
          "ComLendCancel.Caption", "FrmLoans.Caption", "Loans.Out", "Loans.OverdueFilter",
          "Loans.Returned", "Loans.All", "Loans.AllBorrowers", "Loans.Key", "Loans.Film",
          "Loans.Borrower", "Loans.Contact", "Loans.Lent", "Loans.Due", "Loans.ReturnedOn",
          "Loans.Note", "ComLoanReturn.Caption", "ComLoanClose.Caption", "Loans.History",
          "Loans.DueOn", "Loans.Overdue", "Loans.OverdueLine", "Loans.WholeDisc",
          "Loans.AlreadyOut", "Loans.NotOut", "Loans.DueBeforeLent", "Loans.NoBorrower",
          "Loans.NoFilm", "ChDue.Caption", "LLoanDays.Caption"})
        keys << QLatin1String(key);

    // Keeps the first spelling and the order of adding. LNcd.Caption comes in from the main
    // labels; when LNCD.Caption follows from the filter, its lower-case form lncd.caption is
    // already in seen and it is skipped.
    QStringList unique;
    QSet<QString> seen;
    for (const QString &key : keys)
        if (!seen.contains(key.toLower()))
        {
            seen.insert(key.toLower());
            unique << key;
        }
    return unique;
}

// Sets error when the decoder is not available, when it met bytes it could not convert, or when
// the text holds a replacement character. The pointer is written without a check, so callers must
// pass a real variable even if they ignore the result.
QString DecodePack(const char *name, bool *error)
{
    QStringDecoder decoder("windows-1251");
    // The QString type matters here: decode() returns a proxy that converts when it is assigned to
    // a string. With auto, hasError() below would be asked before any decoding had taken place.
    const QString text = decoder.decode(PackBytes(name));
    *error = !decoder.isValid() || decoder.hasError() || text.contains(QChar::ReplacementCharacter);
    return text;
}

// The key names of the pack's key lines, lower-cased, in file order.
QStringList KeyNames(const QString &text)
{
    QStringList names;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
    {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Index 0 means a line with no name before the sign and -1 a line with no sign; both are
        // skipped, as are section headers. The first sign splits the line, so msg1=a=b gives msg1.
        // Repeats stay in the list, because the search for repeated keys depends on them.
        if (eq > 0 && !line.trimmed().startsWith(QLatin1Char('[')))
            names << line.left(eq).trimmed().toLower();
    }
    return names;
}

// Goes through IniRead, so the packs are judged by the same reading rules as a settings file. An
// absent key, a blank value and an unreadable pack all come back as an empty string.
QString ReadKey(const char *pack, const QString &key)
{
    return IniRead(QStringLiteral("Language"), key, PackPath(pack));
}

// The parameter is a file name from kPacks, and it is turned into a path by PackPath. No set-up is
// shared: each test reads its pack again.
class LanguagePackFile : public testing::TestWithParam<const char *>
{
};

} // namespace

TEST(LanguagePackFiles, Windows1251DecoderIsAvailable)
{
    // Windows-1251 is not one of Qt's built-in encodings, so a Qt build may lack it and return an
    // invalid decoder. Checking it separately tells a missing converter apart from a damaged pack
    // when the other tests fail. The last byte, B9, is the numero sign, which lies outside the run
    // of Cyrillic letters.
    QStringDecoder decoder("windows-1251");
    ASSERT_TRUE(decoder.isValid());
    EXPECT_EQ(decoder.decode(QByteArray("\xD4\xE8\xEB\xFC\xEC\xFB\xB9")),
              QStringLiteral("Фильмы№"));
}

TEST_P(LanguagePackFile, DecodesAsWindows1251AndRoundTrips)
{
    const QByteArray bytes = PackBytes(GetParam());
    ASSERT_FALSE(bytes.isEmpty()) << PackPath(GetParam()).toStdString();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no UTF-8 byte-order mark";
    bool error = false;
    const QString text = DecodePack(GetParam(), &error);
    EXPECT_FALSE(error);
    // Encoding the decoded text must give back the very same bytes. This catches a loss that
    // decoding alone might not report, since a changed or dropped character would alter the
    // result.
    QStringEncoder encoder("windows-1251");
    EXPECT_EQ(QByteArray(encoder.encode(text)), bytes);
    // Both packs hold Cyrillic, which as windows-1251 bytes is no valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(bytes);
    // The replacement character is the expected result here, unlike in DecodePack, where it is an
    // error. A pack with nothing but ASCII in it would fail this check, because such bytes are
    // valid UTF-8.
    EXPECT_TRUE(asUtf8.contains(QChar::ReplacementCharacter)) << "the pack is UTF-8";
}

TEST_P(LanguagePackFile, EveryLineEndsWithCrLf)
{
    const QByteArray bytes = PackBytes(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    // The last line needs its line end too. Splitting on CR LF then leaves one empty piece at the
    // end, which holds no equals sign and so adds no key.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Looks at the pairs from both sides: an LF must have a CR before it, and a CR must have an LF
    // after it. Checking one side alone would let the other kind of stray byte through.
    for (qsizetype i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            // The index test comes first so that an LF at byte 0 fails the assertion instead of
            // reading before the start of the array.
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (bytes[i] == '\r')
        {
            // In the same way, a CR as the very last byte stops at the size test and is reported
            // without reading past the end.
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

TEST_P(LanguagePackFile, HoldsOneLanguageSectionBeforeEveryKey)
{
    // The flag is required by DecodePack but not looked at here; the round-trip test is the one
    // that judges the encoding.
    bool error = false;
    const QStringList lines = DecodePack(GetParam(), &error).split(QStringLiteral("\r\n"));
    int sections = 0;
    for (const QString &line : lines)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')))
        {
            ++sections;
            EXPECT_EQ(trimmed.compare(QStringLiteral("[Language]"), Qt::CaseInsensitive), 0)
                << trimmed.toStdString();
        }
        else if (trimmed.contains(QLatin1Char('=')))
        {
            // The running count tells where the key stands: 0 means it comes before the header, 2
            // that a second section has begun. The check after the loop is still needed for a pack
            // that has no key lines at all.
            EXPECT_EQ(sections, 1) << "key outside [Language]: " << trimmed.toStdString();
        }
    }
    EXPECT_EQ(sections, 1);
}

TEST_P(LanguagePackFile, CarriesEveryKeyWithText)
{
    // An empty result covers both an absent key and one without text, so a line such as msg3=
    // fails just like a missing line. The loop goes on after a failure and lists all the gaps in
    // one run.
    for (const QString &key : RequiredKeys())
        EXPECT_FALSE(ReadKey(GetParam(), key).isEmpty()) << "missing " << key.toStdString();
}

TEST_P(LanguagePackFile, HoldsNoUnknownOrRepeatedKey)
{
    bool error = false;
    const QStringList names = KeyNames(DecodePack(GetParam(), &error));
    QSet<QString> known;
    // RequiredKeys returns the names in their written spelling, while KeyNames gives them in lower
    // case, so both sides must be lowered before they are compared.
    for (const QString &key : RequiredKeys())
        known.insert(key.toLower());
    QSet<QString> seen;
    for (const QString &name : names)
    {
        EXPECT_TRUE(known.contains(name)) << "unknown key " << name.toStdString();
        EXPECT_FALSE(seen.contains(name)) << "repeated key " << name.toStdString();
        seen.insert(name);
    }
    // With no unknown names reported above, equal sizes mean that no required key is missing. The
    // sizes alone would not prove it: one unknown key and one missing key would balance out.
    EXPECT_EQ(seen.size(), known.size());
}

TEST_P(LanguagePackFile, CaptionPrefixesReadWellWithTheirCounts)
{
    // Pages append " " + films + ")", people + ")", and " " + marked films.
    const QString view = ReadKey(GetParam(), QStringLiteral("FrameView.Caption"));
    const QString acter = ReadKey(GetParam(), QStringLiteral("FrameActer.Caption"));
    const QString mark = ReadKey(GetParam(), QStringLiteral("LActMarkCount.Caption"));
    // The caption must leave a bracket open for the page to close. The Russian text has one
    // opening and no closing bracket, so adding a blank, 12 and the closing bracket completes the
    // pair.
    EXPECT_GT(view.count(QLatin1Char('(')), view.count(QLatin1Char(')')));
    EXPECT_FALSE(view.endsWith(QLatin1Char('('))) << "a blank follows the prefix";
    // Here the page adds the number without a blank, so the caption itself must end in the
    // bracket: with 3 people the result ends in (3).
    EXPECT_TRUE(acter.endsWith(QLatin1Char('('))) << "the count follows directly";
    EXPECT_FALSE(mark.isEmpty());
    EXPECT_FALSE(mark.back().isDigit()) << "the count follows the prefix";
}

TEST_P(LanguagePackFile, OffersWebSearchAddresses)
{
    // The range is the same as that of ComboSites.Item in RequiredKeys; a sixth site needs both
    // changed. A missing item reads as empty and fails the prefix check.
    for (int n = 1; n <= 5; ++n)
    {
        const QString site = ReadKey(GetParam(), QStringLiteral("ComboSites.Item%1").arg(n));
        EXPECT_TRUE(site.startsWith(QStringLiteral("https://"))) << site.toStdString();
        EXPECT_FALSE(site.contains(QLatin1Char(' '))) << site.toStdString();
    }
}

// Without this line the TEST_P bodies would have no parameters to run with. The cases are numbered
// in the order of kPacks, so a name ending in /0 is about rus.lng and one ending in /1 about
// eng.lng.
INSTANTIATE_TEST_SUITE_P(Shipped, LanguagePackFile, testing::ValuesIn(kPacks));

TEST(LanguagePackFiles, BothPacksHaveTheSameKeys)
{
    bool error = false;
    // The names are lower-cased and sorted before the comparison, so the packs may differ in order
    // and in spelling by case. They are compared as lists and not as sets, so a key repeated in
    // one pack alone also shows up as a difference.
    QStringList rus = KeyNames(DecodePack("rus.lng", &error));
    QStringList eng = KeyNames(DecodePack("eng.lng", &error));
    rus.sort();
    eng.sort();
    EXPECT_EQ(rus, eng);
}

TEST(LanguagePackFiles, RussianPackUsesTheDesignCaptions)
{
    // Changing one of these texts in rus.lng means changing it here too. The comparison is exact,
    // including case, but blanks around a value do not count because reading trims them.
    const struct
    {
        const char *key;
        const char *text;
    } cases[] = {
        {"VerticalMenu.MenuCaption", "Меню"},
        {"VerticalMenu.MenuItemCaption1", "Фильмы"},
        {"VerticalMenu.MenuItemCaption2", "Редактор"},
        {"VerticalMenu.MenuItemCaption3", "Новый"},
        {"VerticalMenu.MenuItemCaption4", "Обложка"},
        {"VerticalMenu.MenuItemCaption5", "Люди кино"},
        {"VerticalMenu.MenuItemCaption6", "Настройки"},
        {"VerticalMenu.MenuItemCaption7", "О программе"},
        {"VerticalMenu.MenuItemCaption8", "Выход"},
        {"ComOptSave.Caption", "Сохранить в tvk.ini"},
        {"ComSaveRec.Caption", "Сохранить"},
        {"ComOpenBD.Caption", "Открыть БД"},
        {"FrameView.Caption", "Просмотр каталога фильмов (всего"},
        {"ListView.CH14", "№№ CD"},
        {"ListView.CH16", "Имя файла (первого)"},
        {"ComX.ToolTip", "Убрать картинку"},
        {"ComActPast.ToolTip", "Вставить фото из буфера обмена"},
    };
    // The captions are UTF-8 in this source and windows-1251 in the pack; both are turned into
    // QString before they are compared, so the two encodings do not have to match.
    for (const auto &c : cases)
        EXPECT_EQ(ReadKey("rus.lng", QString::fromLatin1(c.key)), QString::fromUtf8(c.text))
            << c.key;
}

TEST(LanguagePackFiles, AboutMessageStartsOnTheLineAfterTheVersion)
{
    // A backslash in a message becomes a line break when the message table is loaded. Starting
    // msg7 with one puts its text on a new line after whatever is placed before it.
    for (const char *pack : kPacks)
        EXPECT_TRUE(ReadKey(pack, QStringLiteral("msg7")).startsWith(QLatin1Char('\\'))) << pack;
}

TEST(ReadMeFile, IsUtf8TextInBothLanguagesNamingTheProgramFiles)
{
    QFile file(QStringLiteral(TVK_SOURCE_DIR "/resources/read.me"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unlike the packs, the guide is UTF-8. Bad bytes do not stop the decoder but turn into
    // replacement characters, which is why the text is searched for them.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(file.readAll());
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    // The two headings stand for the two languages, and the other entries are names a user has to
    // find in the guide. The search respects case, so a heading put in small letters would fail.
    const char *const expected[] = {"РУКОВОДСТВО ПОЛЬЗОВАТЕЛЯ",
                                    "USER GUIDE",
                                    "global.ini",
                                    "people.mdb",
                                    "TVK_HOME",
                                    "rus.lng",
                                    "eng.lng"};
    for (const char *piece : expected)
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece;
}
