/*
 * Pins down how the settings are read, defaulted and saved, down to the bytes of the default file.
 * The tests work on ini files in the test's own folder: they write a file, run ReadSettings or
 * SaveSettings on a SettingsState, then look at the state, at the file text, or at a second state
 * read back. Reading goes through global.ini first and then through the file of the catalogue that
 * LastBD names, and a counting host shows how many files were applied. The last tests cover the
 * text rules for numbers, JPEG quality and font descriptions.
 */
#include "TestSupport.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowsText.h"
#include "settings/INI.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// A file that cannot be opened gives an empty array, which still fails a comparison with the
// default text.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE leaves this function only, so after a failed open the calling test goes on with the
// failure recorded. The text is encoded the way the program's own files are, so Cyrillic survives
// the round trip.
void WriteText(const QString &path, const QString &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeWindowsText(text));
}

// ReadSettings calls the host once per settings file it has read. The count is therefore 1 for
// global.ini alone, 2 when a catalogue's file follows, and 0 when the named file is missing.
struct CountingHost : SettingsHost
{
    void ApplyLanguagePack() override { ++applied; }
    int applied = 0;
};

// The expected file, byte for byte, including the blanks around some equals signs and the comment
// lines. It has no C6 line and no line for the due date, and the first-start test relies on both
// gaps. The language names are written as single bytes, so the encoding of this source file does
// not matter to them.
const char kDefaultFile[] =
    "[CD]\r\n# in format D:\\\r\nCDdrive=D:\\\r\n[LIST]\r\nLastItem=1\r\n"
    "C1=4000\r\nC2=1900\r\nC3=3350\r\nC4=900\r\nC5=1100\r\nC7=1900\r\n"
    "C8=8000\r\nC9=850\r\nC10=980\r\nC11=2300\r\nC12=700\r\nC13=900\r\n"
    "C14=850\r\nC15=3000\r\nC16=4000\r\nC17=3000\r\nC18=700\r\n"
    "[EXPORT]\r\nChName = 1\r\nChLbl = 1\r\nChGenre = 1\r\nChYear = 1\r\n"
    "ChCountry = 1\r\nChDirector = 1\r\nChRole = 1\r\nChRes = 1\r\n"
    "ChAudio = 1\r\nChVideo = 1\r\nChFPS = 1\r\nChTime = 1\r\n"
    "ChFileLen = 1\r\nChCDN = 1\r\nChFileName = 1\r\nChUser = 1\r\n"
    "ChAnnot = 1\r\nChFront = 1\r\nChSS1 = 1\r\nChSS2 = 1\r\nChSS3 = 1\r\n"
    "[Printer]\r\nCurrentPrinter=Null\r\n[FONT]\r\nVFontName=Arial\r\n"
    "VFontSize=12\r\nVFontBold=True\r\nVFontItalic=False\r\n"
    "HFontName=Arial\r\nHFontSize=12\r\nHFontBold=False\r\n"
    "HFontItalic=False\r\nLVFontName=Arial\r\nLVFontSize=8\r\n"
    "LVFontBold=False\r\nLVFontItalic=False\r\nVFontColor=1\r\n"
    "HFontColor=1\r\nLVFontColor=1\r\n[LANGUAGE]\r\n"
    "#Change LCount and add more language\r\nlcount=2\r\n"
    "LastLang=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\nL1=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n"
    "L1File=rus.lng\r\nL2=English\r\nL2File=eng.lng\r\nL3=\r\nL3File=\r\n"
    "[GLOBAL]\r\nLoadLastBD=1\r\n#LastBD - full path\r\n"
    "#people.mdb creates automatically in programm path\r\n"
    "LastBD=tvk.mdb\r\nQJPG=80\r\nSaveBigPix=1\r\n";

} // namespace

TEST(DefaultSettings, AreTheSeventyNineLinesByteForByte)
{
    const QByteArray bytes = DefaultSettingsBytes();
    EXPECT_EQ(bytes, QByteArray(kDefaultFile));
    // Equal counts of CRLF and of LF mean that no line ends in a bare LF.
    EXPECT_EQ(bytes.count("\r\n"), 79);
    EXPECT_EQ(bytes.count('\n'), 79);
    ASSERT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
    EXPECT_EQ(ReadBytes(TestPath(QStringLiteral("global.ini"))), QByteArray(kDefaultFile));
}

// Starts without a global.ini, so one call has to create the file and then fill the state from it.
// The values checked below are those of kDefaultFile, turned into typed fields.
TEST(ReadSettings, FirstStartWritesTheDefaultsAndReadsThemBack)
{
    SettingsState state;
    CountingHost host;
    ReadSettings(state, QStringLiteral("global"), &host);
    EXPECT_EQ(ReadBytes(TestPath(QStringLiteral("global.ini"))), QByteArray(kDefaultFile));
    EXPECT_EQ(state.g_sIniName, QStringLiteral("global.ini"));
    EXPECT_EQ(state.g_sIniPath, TestPath(QStringLiteral("global.ini")));
    EXPECT_EQ(host.applied, 1);
    // The index in m_aListColumns is the number in the key: C1=4000 becomes the width of element
    // 1. The headers are not in the file and come from the code.
    EXPECT_EQ(state.m_aListColumns[1].header, QStringLiteral("Название"));
    EXPECT_EQ(state.m_aListColumns[1].width, 4000);
    EXPECT_EQ(state.m_aListColumns[6].header, QStringLiteral("Компания"));
    // The default file has no C6 line, and the width for that column is then 0.
    EXPECT_EQ(state.m_aListColumns[6].width, 0);
    EXPECT_EQ(state.m_aListColumns[18].header, QStringLiteral("NN"));
    EXPECT_EQ(state.m_aListColumns[18].width, 700);
    EXPECT_EQ(state.g_iColNN, 18);
    EXPECT_EQ(state.g_iFilterCols, 14);
    EXPECT_EQ(state.m_sCDdrive, QStringLiteral("D:\\"));
    EXPECT_EQ(state.g_lLastItem, 1);
    EXPECT_EQ(state.m_fontV.family(), QStringLiteral("Arial"));
    EXPECT_TRUE(state.m_fontV.bold());
    EXPECT_EQ(state.m_fontLV.pointSizeF(), 8.0);
    EXPECT_EQ(state.g_lVFontColor, 1u);
    EXPECT_EQ(state.m_sCurrentPrinter, QStringLiteral("Null"));
    // The file says lcount=2, so the empty L3 entry does not appear in the list.
    EXPECT_EQ(state.m_asLanguages,
              QStringList({QStringLiteral("Русский"), QStringLiteral("English")}));
    EXPECT_EQ(state.m_sLastLang, QStringLiteral("Русский"));
    // LastLang equals L1, so the file name is taken from L1File and completed with the program
    // folder.
    EXPECT_EQ(state.g_sLangFile, TestPath(QStringLiteral("rus.lng")));
    EXPECT_EQ(state.g_lJpegQuality, 80);
    EXPECT_TRUE(state.m_bSaveBigPix);
    EXPECT_TRUE(state.m_bLoadLastBD);
    // A relative LastBD is relative to the program folder.
    EXPECT_EQ(state.g_sCatalogPath, TestPath(QStringLiteral("tvk.mdb")));
    // Every field of the default file is ticked; the due date, which it does not name, is not.
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        EXPECT_EQ(state.m_abExport[size_t(i)], i != SettingsState::ChDue) << i;
}

// One row of the table below: the key is changed in an otherwise default global.ini, the file is
// read into a new state, and holds must then be true. The text in what names the row when it
// fails.
struct ReadRule
{
    const char *section;
    const char *key;
    const char *value; // nullptr: key absent
    std::function<bool(const SettingsState &)> holds;
    const char *what;
};

namespace
{
// QFontInfo reports the family the system really uses for the font. Comparing it with the
// requested name rules out a family that is merely replaced by another one.
bool IsSystemFamily(const QString &family)
{
    return !family.isEmpty() && family == SystemFontFamily() &&
           QFontDatabase::families().contains(family) &&
           QFontInfo(QFont(family)).family() == family;
}
} // namespace

// The fallback belongs to the field and not to the kind of value. The text "abc" gives a column
// its default width of 4000 and leaves ChName ticked, but it gives LastItem 0, although the
// default file holds 1, and leaves ChSheet unticked.
TEST(ReadSettings, ReadRulesForMissingAndBadValues)
{
    // The limits are tested from both sides. 2147483648 is one more than a signed 32-bit number
    // can hold, so C4 falls back to 900, while -2147483648 still fits and is kept for C5. A colour
    // of -1 is accepted and wraps to 0xFFFFFFFF, whereas 18446744073709551616, which is 2 to the
    // power of 64, falls back to 1. QJPG is taken from 1 to 100 and is 80 otherwise. An lcount of
    // 0 or 1e308 still gives one language.
    const ReadRule rules[] = {
        {"GLOBAL", "QJPG", "0", [](auto &s) { return s.g_lJpegQuality == 80; }, "QJPG 0"},
        {"GLOBAL", "QJPG", "101", [](auto &s) { return s.g_lJpegQuality == 80; }, "QJPG 101"},
        {"GLOBAL", "QJPG", "55",
         [](auto &s) { return s.g_lJpegQuality == 55 && s.m_sQJPG == "55"; }, "QJPG 55"},
        {"GLOBAL", "QJPG", "abc", [](auto &s) { return s.g_lJpegQuality == 80; }, "QJPG text"},
        {"GLOBAL", "QJPG", nullptr, [](auto &s) { return s.g_lJpegQuality == 80; }, "QJPG missing"},
        {"LIST", "C1", "abc", [](auto &s) { return s.m_aListColumns[1].width == 4000; }, "C1 text"},
        {"LIST", "C2", "1234.7", [](auto &s) { return s.m_aListColumns[2].width == 1234; },
         "C2 decimal"},
        {"EXPORT", "ChName", "abc", [](auto &s) { return s.m_abExport[0]; }, "ChName text"},
        {"EXPORT", "ChLbl", "0", [](auto &s) { return !s.m_abExport[1]; }, "ChLbl 0"},
        {"EXPORT", "ChSheet", nullptr, [](auto &s) { return !s.m_bExportSheet; },
         "ChSheet missing"},
        {"EXPORT", "ChSheet", "abc", [](auto &s) { return !s.m_bExportSheet; }, "ChSheet text"},
        {"EXPORT", "ChSheet", "1", [](auto &s) { return s.m_bExportSheet; }, "ChSheet 1"},
        {"FONT", "HFontBold", "TRUE", [](auto &s) { return s.m_fontH.bold(); }, "bold any case"},
        {"FONT", "VFontBold", "yes", [](auto &s) { return !s.m_fontV.bold(); }, "bold other text"},
        {"FONT", "VFontSize", "abc", [](auto &s) { return s.m_fontV.pointSizeF() == 12.0; },
         "size text"},
        {"FONT", "LVFontSize", "9.5", [](auto &s) { return s.m_fontLV.pointSizeF() == 9.5; },
         "size decimal"},
        // A font the settings do not name is the system's, by a family this system has.
        {"FONT", "VFontName", nullptr,
         [](auto &s) { return IsSystemFamily(s.m_fontV.family()) && s.m_fontV.pointSizeF() == 12; },
         "V name missing"},
        {"FONT", "HFontName", nullptr,
         [](auto &s) { return IsSystemFamily(s.m_fontH.family()) && s.m_fontH.pointSizeF() == 12; },
         "H name missing"},
        {"FONT", "LVFontName", nullptr,
         [](auto &s) {
             return IsSystemFamily(s.m_fontLV.family()) && s.m_fontLV.pointSizeF() == 8;
         },
         "LV name missing"},
        {"FONT", "VFontColor", "abc", [](auto &s) { return s.g_lVFontColor == 1u; }, "colour text"},
        {"FONT", "HFontColor", " 255", [](auto &s) { return s.g_lHFontColor == 255u; },
         "colour blank"},
        {"LIST", "LastItem", "abc", [](auto &s) { return s.g_lLastItem == 0; }, "LastItem text"},
        {"LIST", "LastItem", " 7", [](auto &s) { return s.g_lLastItem == 7; }, "LastItem blank"},
        {"LIST", "LastItem", nullptr, [](auto &s) { return s.g_lLastItem == 0; },
         "LastItem missing"},
        {"CD", "CDdrive", nullptr, [](auto &s) { return s.m_sCDdrive.isEmpty(); },
         "CDdrive missing"},
        {"LANGUAGE", "lcount", "0", [](auto &s) { return s.m_asLanguages.size() == 1; },
         "LCount 0"},
        {"LANGUAGE", "LastLang", "English",
         [](auto &s) { return s.g_sLangFile.endsWith("/eng.lng"); }, "LastLang"},
        {"GLOBAL", "LoadLastBD", "0", [](auto &s) { return !s.m_bLoadLastBD; }, "LoadLastBD 0"},
        {"GLOBAL", "SaveBigPix", "0", [](auto &s) { return !s.m_bSaveBigPix; }, "SaveBigPix 0"},
        // Numbers past their type take the default instead of an undefined conversion.
        {"LIST", "C1", "1e308", [](auto &s) { return s.m_aListColumns[1].width == 4000; },
         "C1 huge"},
        {"LIST", "C3", "-1e308", [](auto &s) { return s.m_aListColumns[3].width == 3350; },
         "C3 huge negative"},
        {"LIST", "C4", "2147483648", [](auto &s) { return s.m_aListColumns[4].width == 900; },
         "C4 past a Long"},
        {"LIST", "C5", "-2147483648",
         [](auto &s) { return s.m_aListColumns[5].width == INT32_MIN; }, "C5 smallest Long"},
        {"LIST", "LastItem", "99999999999", [](auto &s) { return s.g_lLastItem == 0; },
         "LastItem huge"},
        {"FONT", "VFontColor", "1e300", [](auto &s) { return s.g_lVFontColor == 1u; },
         "colour huge"},
        {"FONT", "HFontColor", "18446744073709551616",
         [](auto &s) { return s.g_lHFontColor == 1u; }, "colour past 64 bits"},
        {"FONT", "LVFontColor", "-1", [](auto &s) { return s.g_lLVFontColor == 0xFFFFFFFFu; },
         "colour -1"},
        {"FONT", "VFontSize", "1e308", [](auto &s) { return s.m_fontV.pointSizeF() == 12.0; },
         "size huge"},
        {"LANGUAGE", "lcount", "1e308", [](auto &s) { return s.m_asLanguages.size() == 1; },
         "LCount huge"},
    };
    for (const ReadRule &rule : rules)
    {
        const QString path = TestPath(QStringLiteral("global.ini"));
        // Each row starts from an untouched default file, so the change made by the row before
        // cannot influence this one.
        QFile::remove(path);
        ASSERT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
        // A failed write shows in what is read.
        (void)IniWrite(QLatin1String(rule.section), QLatin1String(rule.key),
                       rule.value ? QString::fromUtf8(rule.value) : QString(), path);
        // A new state per row matters too: a field that the read leaves alone would otherwise
        // still hold the value from an earlier row.
        SettingsState state;
        ReadSettings(state, QStringLiteral("global"), nullptr);
        EXPECT_TRUE(rule.holds(state)) << rule.what;
    }
}

// A catalogue called "global" has global.ini as its own settings file: it is
// read once more, not for ever.
TEST(ReadSettings, ACatalogueNamedGlobalIsReadOnce)
{
    // The settings file of a catalogue is its file name plus ".ini", so this catalogue leads back
    // to global.ini itself.
    const QString catalog = TestPath(QStringLiteral("global"));
    QFile(catalog).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
    // A failed write shows below.
    (void)IniWrite(QStringLiteral("GLOBAL"), QStringLiteral("LastBD"), catalog,
                   TestPath("global.ini"));
    SettingsState state;
    CountingHost host;
    ReadSettings(state, QStringLiteral("global"), &host);
    EXPECT_EQ(state.g_sCatalogPath, catalog);
    // One count is for global.ini as the program's file and one for it as the catalogue's file.
    // The second pass finds the same LastBD again but does not follow it.
    EXPECT_EQ(host.applied, 2);
    EXPECT_EQ(state.g_sIniName, QStringLiteral("global.ini"));
}

TEST(ReadSettings, TheCatalogueFileOverridesAllButLoadLastBDAndLastBD)
{
    // The catalogue lies in a subfolder, while its settings file x.mdb.ini lies in the program
    // folder, named after the file name without the path.
    const QString catalog = TestPath(QStringLiteral("films/x.mdb"));
    QDir().mkpath(TestPath(QStringLiteral("films")));
    QFile(catalog).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
    // A failed write shows below.
    (void)IniWrite(QStringLiteral("GLOBAL"), QStringLiteral("LastBD"), catalog,
                   TestPath("global.ini"));
    // The section and key are spelled [Language] and LCount here but [LANGUAGE] and lcount in the
    // default file. The language is still found, so the lookup has to ignore case.
    WriteText(TestPath(QStringLiteral("x.mdb.ini")),
              QStringLiteral("[GLOBAL]\r\nQJPG=50\r\nLoadLastBD=0\r\nLastBD=/elsewhere.mdb\r\n"
                             "[CD]\r\nCDdrive=E:\\\r\n[Language]\r\nLCount=1\r\nL1=X\r\n"
                             "L1File=x.lng\r\nLastLang=X\r\n"));
    SettingsState state;
    CountingHost host;
    ReadSettings(state, QStringLiteral("global"), &host);
    EXPECT_EQ(host.applied, 2);
    EXPECT_EQ(state.g_sIniName, QStringLiteral("x.mdb.ini"));
    EXPECT_EQ(state.g_sIniPath, TestPath(QStringLiteral("x.mdb.ini")));
    // QJPG was 80 after global.ini and is 50 after x.mdb.ini: the file read last wins.
    EXPECT_EQ(state.g_lJpegQuality, 50);
    EXPECT_EQ(state.m_sCDdrive, QStringLiteral("E:\\"));
    EXPECT_EQ(state.g_sLangFile, TestPath(QStringLiteral("x.lng")));
    // The catalogue's file says LoadLastBD=0 and names another LastBD. Both are passed over, so
    // the values from global.ini stay.
    EXPECT_TRUE(state.m_bLoadLastBD);
    EXPECT_EQ(state.g_sCatalogPath, catalog);
    // Its columns were read from a file without them: the defaults.
    EXPECT_EQ(state.m_aListColumns[8].width, 8000);
}

TEST(ReadSettings, AMissingCatalogueFileOnlyChangesTheProfileInUse)
{
    SettingsState state;
    // 33 differs from the default of 80, so finding it again proves that the quality was neither
    // read nor reset.
    state.g_lJpegQuality = 33;
    CountingHost host;
    ReadSettings(state, QStringLiteral("y.mdb"), &host);
    EXPECT_EQ(state.g_sIniName, QStringLiteral("y.mdb.ini"));
    EXPECT_EQ(state.g_lJpegQuality, 33);
    EXPECT_EQ(host.applied, 0);
    // A missing global.ini is created with the defaults, but a missing catalogue file is not
    // created by reading.
    EXPECT_FALSE(QFile::exists(TestPath(QStringLiteral("y.mdb.ini"))));
}

// Changes one field of nearly each kind, saves, and checks three things in turn: what went into
// global.ini, how the catalogue's file is spelled, and what a new state reads back from it.
TEST(SaveSettings, WritesGlobalFirstThenTheProfileInUseAndReadsBack)
{
    SettingsState state;
    ReadSettings(state, QStringLiteral("global"), nullptr);
    // SaveSettings writes global.ini and then the file named here, so setting the name is enough
    // to direct the rest of the settings to x.mdb.ini.
    state.g_sIniName = QStringLiteral("x.mdb.ini");
    state.m_sCDdrive.clear();
    state.m_sCurrentPrinter = QStringLiteral("Office");
    state.m_aListColumns[3].width = 1234;
    state.m_abExport[SettingsState::ChSS2] = false;
    state.m_bExportSheet = true;
    state.m_fontV = QFont(QStringLiteral("DejaVu Sans"), 14);
    state.m_fontV.setItalic(true);
    state.g_lVFontColor = 255;
    state.m_sLastLang = QStringLiteral("English");
    state.m_bLoadLastBD = false;
    state.g_sCatalogPath = QStringLiteral("/films/x.mdb");
    // The quality is saved from this text and not from g_lJpegQuality. The number is worked out
    // again on reading, which is why the state read back has 61.
    state.m_sQJPG = QStringLiteral("61");
    state.m_bSaveBigPix = false;
    EXPECT_TRUE(SaveSettings(state));

    const QString global = TestPath(QStringLiteral("global.ini"));
    EXPECT_EQ(IniRead("GLOBAL", "LoadLastBD", global), QStringLiteral("0"));
    EXPECT_EQ(IniRead("GLOBAL", "LastBD", global), QStringLiteral("/films/x.mdb"));
    EXPECT_EQ(IniRead("GLOBAL", "QJPG", global), QStringLiteral("61"));
    EXPECT_EQ(IniRead("GLOBAL", "SaveBigPix", global), QStringLiteral("0"));
    // The rest goes to the catalogue's own file only.
    EXPECT_EQ(IniRead("PRINTER", "CurrentPrinter", global), QStringLiteral("Null"));

    const QString own = TestPath(QStringLiteral("x.mdb.ini"));
    const QString text = DecodeWindowsText(ReadBytes(own));
    // An empty drive is saved by leaving its key out, and a missing key is read back as an empty
    // string.
    EXPECT_FALSE(text.contains(QStringLiteral("CDdrive")));
    // The colour is written with a blank in front of the number. Reading accepts that, as the "
    // 255" row of the rules table shows.
    EXPECT_TRUE(text.contains(QStringLiteral("VFontColor= 255\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("VFontBold=False\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("VFontItalic=True\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("C3=1234\r\n")));

    SettingsState back;
    ReadSettings(back, QStringLiteral("x.mdb"), nullptr);
    EXPECT_EQ(back.m_sCDdrive, QString());
    EXPECT_EQ(back.m_sCurrentPrinter, QStringLiteral("Office"));
    EXPECT_EQ(back.m_aListColumns[3].width, 1234);
    EXPECT_FALSE(back.m_abExport[SettingsState::ChSS2]);
    // ChSS1 is the neighbour of the flag that was cleared. It must still be set, so the flags have
    // not slipped by one position.
    EXPECT_TRUE(back.m_abExport[SettingsState::ChSS1]);
    EXPECT_TRUE(back.m_bExportSheet);
    EXPECT_EQ(back.m_fontV.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(back.m_fontV.pointSizeF(), 14.0);
    EXPECT_TRUE(back.m_fontV.italic());
    EXPECT_FALSE(back.m_fontV.bold());
    EXPECT_EQ(back.g_lVFontColor, 255u);
    EXPECT_EQ(back.m_sLastLang, QStringLiteral("English"));
    EXPECT_EQ(back.g_lJpegQuality, 61);
    EXPECT_FALSE(back.m_bSaveBigPix);
}

TEST(SaveSettings, AnotherCatalogueWithoutItsFileKeepsTheSettingsReadBefore)
{
    SettingsState state;
    ReadSettings(state, QStringLiteral("global"), nullptr);
    state.g_sIniName = QStringLiteral("x.mdb.ini");
    // Only the text changes here. The number in g_lJpegQuality follows when x.mdb.ini is read
    // below.
    state.m_sQJPG = QStringLiteral("42");
    EXPECT_TRUE(SaveSettings(state));
    EXPECT_TRUE(QFile::exists(TestPath(QStringLiteral("x.mdb.ini"))));
    ReadSettings(state, QStringLiteral("x.mdb"), nullptr);
    EXPECT_EQ(state.g_lJpegQuality, 42);
    // z.mdb.ini does not exist, so only the file name in the state changes, and the quality of 42
    // from x.mdb.ini remains.
    ReadSettings(state, QStringLiteral("z.mdb"), nullptr);
    EXPECT_EQ(state.g_sIniName, QStringLiteral("z.mdb.ini"));
    EXPECT_EQ(state.g_lJpegQuality, 42);
}

// VbVal takes the number at the start of the text and ignores what follows, so "12abc" gives 12
// and "1,5" stops at the comma with 1. VbIsNumeric wants the whole text to be a number, apart from
// blanks around it, and refuses both.
TEST(SettingsText, ValAndNumericRules)
{
    const struct
    {
        const char *text;
        double val;
        bool numeric;
    } cases[] = {
        {"12", 12, true},  {" 12 ", 12, true},   {"12abc", 12, false}, {"abc", 0, false},
        {"", 0, false},    {"-3.5", -3.5, true}, {"1e3", 1000, true},  {".5", 0.5, true},
        {"1,5", 1, false}, {"+7", 7, true},
    };
    for (const auto &c : cases)
    {
        EXPECT_DOUBLE_EQ(VbVal(QString::fromUtf8(c.text)), c.val) << c.text;
        EXPECT_EQ(VbIsNumeric(QString::fromUtf8(c.text)), c.numeric) << c.text;
    }
    // The result is a whole number from 1 to 100, with 80 for anything else. The halves come out
    // as rounding to the even neighbour would give: 99.5 becomes 100 and is accepted, while 0.5
    // becomes 0 and so turns into 80.
    const struct
    {
        const char *text;
        int quality;
    } qualities[] = {{"0", 80}, {"1", 1},    {"100", 100},  {"101", 80},
                     {"", 80},  {"50x", 50}, {"99.5", 100}, {"0.5", 80}};
    for (const auto &q : qualities)
        EXPECT_EQ(QualityFromText(QString::fromUtf8(q.text)), q.quality) << q.text;
}

TEST(SettingsText, FontDescriptionNamesSizeAndStyles)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    EXPECT_EQ(FontDescription(font), QStringLiteral("Arial 12"));
    font.setBold(true);
    EXPECT_EQ(FontDescription(font), QStringLiteral("Arial 12 Bold"));
    font.setItalic(true);
    // Bold is still set from the step before, so this covers both styles in their fixed order and
    // a size with a decimal. Whole sizes are written without one, as "12" above.
    font.setPointSizeF(8.5);
    EXPECT_EQ(FontDescription(font), QStringLiteral("Arial 8.5 Bold Italic"));
}
