/*
 * Moves the program's settings between the ini files in the program folder and a SettingsState.
 * ReadSettings reads one file; when that is global.ini and it names an existing catalogue, the
 * catalogue's own ini is read over it and becomes the file in use. SaveSettings goes the other
 * way, writing the shared GLOBAL keys to global.ini and the full set to the file in use. Number
 * parsing goes through VbVal and VbIsNumeric, which decide whether a damaged value turns into 0 or
 * into a default.
 */
#include "settings/Settings.h"

#include "platform/AtomicFile.h"
#include "platform/MainMod.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowsText.h"
#include "settings/INI.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{

struct ColumnDefault
{
    const char *header;
    int32_t width;
};

// Entry 0 is a filler, so that the index equals the column number 1-18 used in the keys "C1" to
// "C18".
const ColumnDefault kColumns[19] = {
    {"", 0},
    {"Название", 4000},
    {"Метка", 1900},
    {"Жанр", 3350},
    {"Год", 900},
    {"Страна", 1100},
    {"Компания", 0},
    {"Режиссер", 1900},
    {"В ролях", 8000},
    {"Время", 850},
    {"Формат", 980},
    {"Звук", 2300},
    {"FPS", 700},
    {"Размер", 900},
    {"№№ CD", 850},
    {"Видео", 3000},
    {"Имя файла (первого)", 4000},
    {"У кого находится", 3000},
    {"NN", 700},
};

const QString kCD = QStringLiteral("CD");
const QString kList = QStringLiteral("LIST");
const QString kExport = QStringLiteral("EXPORT");
const QString kFont = QStringLiteral("FONT");
const QString kPrinter = QStringLiteral("PRINTER");
const QString kLoans = QStringLiteral("LOANS");
const QString kLanguage = QStringLiteral("Language");
const QString kGlobal = QStringLiteral("GLOBAL");

// The spelling for the font switches, which ReadFont compares with "true". Other switches use the
// 1 and 0 of Flag and are read back as numbers, so the two cannot be swapped.
QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Integer part of the leading number, as Int(Val(text)); `fallback` when it
// does not fit a Long (a damaged or hand-edited file: "C1=1e308").
int32_t IntVal(const QString &text, int32_t fallback = 0)
{
    // Rounds down, so "-1.5" gives -2. The range is tested before the cast because converting a
    // double that does not fit is undefined. Text without a number gives 0, not `fallback`;
    // callers that need the default for it test VbIsNumeric first.
    const double value = std::floor(VbVal(text));
    return value >= double(INT32_MIN) && value <= double(INT32_MAX) ? int32_t(value) : fallback;
}

// "tvk.mdb" becomes a file in the program folder. "D:\films\a.mdb" also counts as relative on
// Linux, so the backslash test keeps it unchanged.
QString CatalogPathFromSetting(const QString &value)
{
    if (value.isEmpty())
        return value;
    // A relative catalogue path is relative to the program folder.
    if (QDir::isRelativePath(value) && !value.contains(QLatin1Char('\\')))
        return ProgramFile(value);
    return value;
}

struct FontKeys
{
    QString prefix;
    QString defaultName;
    double defaultSize;
};

// Name, size and colour fall back to their defaults separately, so one damaged value does not cost
// the others. Bold and italic are off unless the text is "true" in any case.
void ReadFont(const QString &path, const FontKeys &keys, SettingsFont &font, uint32_t &color)
{
    const QString name = IniRead(kFont, keys.prefix + QStringLiteral("FontName"), path);
    font.setFamily(name.isEmpty() ? keys.defaultName : name);
    const QString size = IniRead(kFont, keys.prefix + QStringLiteral("FontSize"), path);
    const double points = VbIsNumeric(size) ? VbVal(size) : keys.defaultSize;
    // Beyond any printable size is a damaged value, not a wish for a huge font.
    font.setPointSizeF(points > 0 && points <= 1000 ? points : keys.defaultSize);
    const QString bold = IniRead(kFont, keys.prefix + QStringLiteral("FontBold"), path);
    font.setBold(bold.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    const QString italic = IniRead(kFont, keys.prefix + QStringLiteral("FontItalic"), path);
    font.setItalic(italic.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    const QString colorText = IniRead(kFont, keys.prefix + QStringLiteral("FontColor"), path);
    // A colour is a Long; anything past it takes the default as a text does.
    const double number = VbIsNumeric(colorText) ? std::nearbyint(VbVal(colorText)) : 0;
    // The range joins that of a signed and an unsigned 32-bit number, so either spelling of a
    // colour is accepted. The step through int64_t makes "-1" wrap to 4294967295; casting a
    // negative double straight to unsigned would be undefined.
    const bool fits = VbIsNumeric(colorText) && number >= double(INT32_MIN) &&
                      number <= double(UINT32_MAX);
    color = fits ? uint32_t(int64_t(number)) : 1u;
}

// Header and width are set to their defaults first, so a column without a key (6) or with a
// missing value still ends up complete. A width too large for 32 bits keeps the default as well.
void ReadColumns(SettingsState &state, const QString &path)
{
    for (int n = 1; n <= 18; ++n)
    {
        SettingsState::ListColumn &column = state.m_aListColumns[size_t(n)];
        column.header = DefaultColumnHeader(n);
        column.width = DefaultColumnWidth(n);
        const QString key = ColumnKey(n);
        if (key.isEmpty())
            continue;
        const QString value = IniRead(kList, key, path);
        if (VbIsNumeric(value))
            column.width = IntVal(value, column.width);
    }
    // The g_iSub numbers count from 0, one less than in the table: "Метка" is column 2 and gets 1,
    // "Режиссер" is column 7 and gets 6. g_iColNN is the table's own number, 18.
    state.g_iSubLabel = 1;
    state.g_iSubGenre = 2;
    state.g_iSubDirector = 6;
    state.g_iSubRole = 7;
    state.g_iFilterCols = 14;
    state.g_iColNN = 18;
}

void ReadLanguages(SettingsState &state, const QString &path)
{
    state.m_asLanguages.clear();
    state.m_asLanguageFiles.clear();
    // A missing or negative count still reads one language, and the loop stops at 1000 so that a
    // damaged count cannot keep it running.
    const int32_t count =
        std::max<int32_t>(1, IntVal(IniRead(kLanguage, QStringLiteral("LCount"), path)));
    // Must be read before the loop, which compares the names with it to choose the pack.
    state.m_sLastLang = IniRead(kLanguage, QStringLiteral("LastLang"), path);
    for (int32_t n = 1; n <= count && n <= 1000; ++n)
    {
        const QString key = QStringLiteral("L%1").arg(n);
        const QString name = IniRead(kLanguage, key, path);
        const QString file = IniRead(kLanguage, key + QStringLiteral("File"), path);
        state.m_asLanguages << name;
        state.m_asLanguageFiles << file;
        // When two languages share the name, the later one wins. When none matches, g_sLangFile
        // keeps the value it had.
        if (name == state.m_sLastLang)
            state.g_sLangFile = ProgramFile(file);
    }
}

// Sets values into one profile file in memory. A value the file cannot hold
// (a line break) is skipped and named, so the rest is still saved.
struct ProfileSetter
{
    ProfileFile &profile;
    QString &refused;

    void operator()(const QString &section, const QString &key, const QString &value) const
    {
        // A later refusal replaces an earlier one, so the message names the last. simplified()
        // folds the line break into a space to keep the message on one line.
        if (!profile.SetValue(section, key, value))
            refused = QStringLiteral("%1=%2: a settings value cannot hold a line break")
                          .arg(key, value.simplified());
    }
};

// The GLOBAL keys, saved into global.ini and into the settings file in use.
void SetGlobalValues(const ProfileSetter &set, const SettingsState &state)
{
    set(kGlobal, QStringLiteral("LoadLastBD"), Flag(state.m_bLoadLastBD));
    // The path is empty only while no catalogue could be opened (a file on a
    // drive not plugged in): saving other settings then must not forget it.
    if (!state.g_sCatalogPath.isEmpty())
        set(kGlobal, QStringLiteral("LastBD"), state.g_sCatalogPath);
    set(kGlobal, QStringLiteral("QJPG"), state.m_sQJPG);
    set(kGlobal, QStringLiteral("SaveBigPix"), Flag(state.m_bSaveBigPix));
}

// Everything the settings file in use keeps.
void SetOwnValues(const ProfileSetter &set, const SettingsState &state)
{
    set(kCD, QStringLiteral("CDdrive"), state.m_sCDdrive);
    set(kPrinter, QStringLiteral("CurrentPrinter"), state.m_sCurrentPrinter);
    // Column 6 has no key, and its width is not saved.
    for (int n = 1; n <= 18; ++n)
    {
        const QString key = ColumnKey(n);
        if (!key.isEmpty())
            set(kList, key, QString::number(state.m_aListColumns[size_t(n)].width));
    }
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        set(kExport, QLatin1String(SettingsState::kExportKeys[size_t(i)]),
            Flag(state.m_abExport[size_t(i)]));
    set(kExport, QStringLiteral("ChSheet"), Flag(state.m_bExportSheet));
    // Written only once chosen, so that a file from before keeps its lines.
    if (!state.m_sLoanDays.isEmpty())
        set(kLoans, QStringLiteral("Days"), QString::number(state.g_lLoanDays));
    const std::tuple<QString, const SettingsFont *, uint32_t> fonts[] = {
        {QStringLiteral("V"), &state.m_fontV, state.g_lVFontColor},
        {QStringLiteral("H"), &state.m_fontH, state.g_lHFontColor},
        {QStringLiteral("LV"), &state.m_fontLV, state.g_lLVFontColor},
    };
    for (const auto &[prefix, font, color] : fonts)
    {
        set(kFont, prefix + QStringLiteral("FontName"), font->family());
        set(kFont, prefix + QStringLiteral("FontSize"), QString::number(font->pointSizeF()));
        set(kFont, prefix + QStringLiteral("FontBold"), BoolText(font->bold()));
        set(kFont, prefix + QStringLiteral("FontItalic"), BoolText(font->italic()));
    }
    // The colours follow all the fonts, so a file without them gets them in this order.
    for (const auto &[prefix, font, color] : fonts)
        set(kFont, prefix + QStringLiteral("FontColor"), QLatin1Char(' ') + QString::number(color));
    set(kLanguage, QStringLiteral("LastLang"), state.m_sLastLang);
    // The file in use gets these too because ReadSettingsFile takes QJPG and SaveBigPix from
    // whichever file it reads. LoadLastBD and LastBD are taken from global.ini alone.
    SetGlobalValues(set, state);
}

using ValueSetter = void (*)(const ProfileSetter &, const SettingsState &);

// Sets the values into the profile file at `path` (the default file when it is
// missing) and writes it once, whole; an unchanged file is not rewritten.
Status UpdateProfile(const QString &path, ValueSetter setValues, const SettingsState &state,
                     QString &refused)
{
    ProfileFile profile;
    // A missing file starts from the default text, so the new one also has the comment lines and
    // keys that the setters do not touch, such as LastItem. A file that exists but cannot be
    // loaded ends the update here, before anything is written over it.
    const bool exists = QFileInfo::exists(path);
    if (!exists)
        profile.SetText(DecodeWindowsText(DefaultSettingsBytes()));
    else if (const Status loaded = profile.Load(path); !loaded)
        return Status::Error(QDir::toNativeSeparators(path) + QStringLiteral(": ") + loaded.error);
    // Taken before the setters run, to tell afterwards whether they changed anything.
    const QStringList before = profile.Lines();
    setValues(ProfileSetter{profile, refused}, state);
    if (exists && profile.Lines() == before)
        return Status::Ok();
    // Save does not go through IniWrite, so a running read batch has to be told to drop its copy.
    IniFileWritten();
    return profile.Save(path);
}

} // namespace

QString DefaultColumnHeader(int n)
{
    return (n >= 1 && n <= 18) ? QString::fromUtf8(kColumns[n].header) : QString();
}

int32_t DefaultColumnWidth(int n)
{
    return (n >= 1 && n <= 18) ? kColumns[n].width : 0;
}

// Empty for column 6 and for numbers outside 1-18; the loops over the columns take that as "skip
// this one".
QString ColumnKey(int n)
{
    return (n >= 1 && n <= 18 && n != 6) ? QStringLiteral("C%1").arg(n) : QString();
}

QByteArray DefaultSettingsBytes()
{
    // The order matters: a key belongs to the last section line above it.
    QStringList lines = {QStringLiteral("[CD]"), QStringLiteral("# in format D:\\"),
                         QStringLiteral("CDdrive=D:\\"), QStringLiteral("[LIST]"),
                         QStringLiteral("LastItem=1")};
    for (int n = 1; n <= 18; ++n)
    {
        const QString key = ColumnKey(n);
        if (!key.isEmpty())
            lines << key + QLatin1Char('=') + QString::number(DefaultColumnWidth(n));
    }
    lines << QStringLiteral("[EXPORT]");
    // The fields past kDesignExportCount are left out, and ReadSettingsFile takes a missing one of
    // those as unticked, so both sides give the same defaults.
    for (int i = 0; i < SettingsState::kDesignExportCount; ++i)
        lines << QLatin1String(SettingsState::kExportKeys[size_t(i)]) + QStringLiteral(" = 1");
    lines << QStringLiteral("[Printer]") << QStringLiteral("CurrentPrinter=Null")
          << QStringLiteral("[FONT]") << QStringLiteral("VFontName=Arial")
          << QStringLiteral("VFontSize=12") << QStringLiteral("VFontBold=True")
          << QStringLiteral("VFontItalic=False") << QStringLiteral("HFontName=Arial")
          << QStringLiteral("HFontSize=12") << QStringLiteral("HFontBold=False")
          << QStringLiteral("HFontItalic=False") << QStringLiteral("LVFontName=Arial")
          << QStringLiteral("LVFontSize=8") << QStringLiteral("LVFontBold=False")
          << QStringLiteral("LVFontItalic=False") << QStringLiteral("VFontColor=1")
          << QStringLiteral("HFontColor=1") << QStringLiteral("LVFontColor=1")
          << QStringLiteral("[LANGUAGE]") << QStringLiteral("#Change LCount and add more language")
          << QStringLiteral("lcount=2") << QStringLiteral("LastLang=Русский")
          << QStringLiteral("L1=Русский") << QStringLiteral("L1File=rus.lng")
          << QStringLiteral("L2=English") << QStringLiteral("L2File=eng.lng")
          << QStringLiteral("L3=") << QStringLiteral("L3File=") << QStringLiteral("[GLOBAL]")
          << QStringLiteral("LoadLastBD=1") << QStringLiteral("#LastBD - full path")
          << QStringLiteral("#people.mdb creates automatically in programm path")
          << QStringLiteral("LastBD=tvk.mdb") << QStringLiteral("QJPG=80")
          << QStringLiteral("SaveBigPix=1");
    // The joined text has no line end after its last line, so one is added.
    return EncodeWindowsText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

Status WriteDefaultSettings(const QString &fileName)
{
    // A batch may have remembered this file as missing; without this its reads would go on giving
    // "".
    IniFileWritten();
    return WriteFileAtomically(ProgramFile(fileName), DefaultSettingsBytes());
}

namespace
{

// One settings file; the global one then names the catalogue whose own file
// follows, read once even when the catalogue is itself called "global".
void ReadSettingsFile(SettingsState &state, const QString &name, SettingsHost *host,
                      bool followCatalogue)
{
    // Set even when the file turns out not to exist. A catalogue without its own file then keeps
    // the values already in `state`, while a SaveSettings with that state creates the file under
    // this name.
    state.g_sIniName = name + QStringLiteral(".ini");
    state.g_sIniPath = ProgramFile(state.g_sIniName);
    const QString path = state.g_sIniPath;
    if (!QFileInfo::exists(path))
    {
        if (name != QLatin1String("global"))
            return;
        // Errors ignored: an unwritable folder still reads the defaults.
        (void)WriteDefaultSettings(state.g_sIniName);
    }
    // From here the file's values replace those in `state` and are not merged with them: a width
    // missing from a catalogue's file goes back to the default, not to the width in global.ini.
    ReadColumns(state, path);
    for (int i = 0; i < SettingsState::kExportCount; ++i)
    {
        const QString value =
            IniRead(kExport, QLatin1String(SettingsState::kExportKeys[size_t(i)]), path);
        // A field the file does not name keeps its default (the due date: unticked).
        state.m_abExport[size_t(i)] = VbIsNumeric(value) ? IntVal(value) != 0
                                                         : i < SettingsState::kDesignExportCount;
    }
    const QString sheet = IniRead(kExport, QStringLiteral("ChSheet"), path);
    state.m_bExportSheet = VbIsNumeric(sheet) && IntVal(sheet) != 0;
    state.m_sCDdrive = IniRead(kCD, QStringLiteral("CDdrive"), path);
    state.g_lLastItem = IntVal(IniRead(kList, QStringLiteral("LastItem"), path));
    const QString family = SystemFontFamily();
    ReadFont(path, {QStringLiteral("V"), family, 12}, state.m_fontV, state.g_lVFontColor);
    ReadFont(path, {QStringLiteral("H"), family, 12}, state.m_fontH, state.g_lHFontColor);
    ReadFont(path, {QStringLiteral("LV"), family, 8}, state.m_fontLV, state.g_lLVFontColor);
    state.m_sCurrentPrinter = IniRead(kPrinter, QStringLiteral("CurrentPrinter"), path);
    // The text is kept beside the number because SetOwnValues writes Days only when this text is
    // not empty. Missing, unreadable or negative days count as 0.
    state.m_sLoanDays = IniRead(kLoans, QStringLiteral("Days"), path);
    state.g_lLoanDays = std::max(0, IntVal(state.m_sLoanDays));
    ReadLanguages(state, path);
    // Comes after ReadLanguages, which chooses g_sLangFile. When a catalogue's file follows, the
    // host is called once for each of the two files.
    if (host)
        host->ApplyLanguagePack();
    // The text is rebuilt from the checked number, so "QJPG=500" becomes 80 here and is saved as
    // 80.
    state.g_lJpegQuality = QualityFromText(IniRead(kGlobal, QStringLiteral("QJPG"), path));
    state.m_sQJPG = QString::number(state.g_lJpegQuality);
    state.m_bSaveBigPix = IntVal(IniRead(kGlobal, QStringLiteral("SaveBigPix"), path)) != 0;
    if (name != QLatin1String("global"))
        return;
    state.m_bLoadLastBD = IntVal(IniRead(kGlobal, QStringLiteral("LoadLastBD"), path)) != 0;
    state.g_sCatalogPath = CatalogPathFromSetting(IniRead(kGlobal, QStringLiteral("LastBD"), path));
    // Passing false stops the recursion after one level. The inner call also replaces g_sIniName,
    // which makes the catalogue's file the one in use.
    if (followCatalogue && !state.g_sCatalogPath.isEmpty() &&
        QFileInfo(state.g_sCatalogPath).isFile())
        ReadSettingsFile(state, FileNameOf(state.g_sCatalogPath), host, false);
}

} // namespace

void ReadSettings(SettingsState &state, const QString &name, SettingsHost *host)
{
    // Spans both files. When default settings are written on the way, the batch is emptied and
    // fills again.
    IniReadBatch batch;
    ReadSettingsFile(state, name, host, true);
}

Status SaveSettings(const SettingsState &state)
{
    const QString global = ProgramFile(QStringLiteral("global.ini"));
    const QString own = ProgramFile(state.g_sIniName);
    QString refused;
    Status status;
    // Cleaned paths are compared so that two spellings of one path count as the same file.
    // SetOwnValues includes the GLOBAL keys, so a single update is enough then.
    if (QDir::cleanPath(own) == QDir::cleanPath(global))
        status = UpdateProfile(own, SetOwnValues, state, refused);
    else
    {
        // The file in use is written even when global.ini failed, so one bad file does not lose
        // the other's values. The first error is the one reported.
        status = UpdateProfile(global, SetGlobalValues, state, refused);
        const Status second = UpdateProfile(own, SetOwnValues, state, refused);
        if (status)
            status = second;
    }
    // Reported only after the writes succeeded: the other values are saved by then, and a write
    // error matters more.
    if (status && !refused.isEmpty())
        return Status::Error(refused);
    return status;
}

// Reads the number at the start of the text and ignores the rest: " 12.5 MB" gives 12.5. Only a
// point separates decimals, so "12,5" gives 12.
double VbVal(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    // isDigit() also accepts the digits of other scripts; the limit of 128 leaves 0-9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i, ++digits;
    if (i < n && text[i] == QLatin1Char('.'))
    {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i, ++digits;
    }
    // A lone sign or point is not a number: "-" and "." give 0, while "5." and ".5" pass with one
    // digit.
    if (digits == 0)
        return 0;
    int end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E')))
    {
        // The exponent is scanned with its own index and joins the number only if it has a digit:
        // "1e3x" gives 1000, while "12e" and "12e+" stay 12.
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            ++j;
        int expDigits = 0;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j, ++expDigits;
        if (expDigits > 0)
            end = j;
    }
    const double value = text.mid(start, end - start).toDouble();
    // An overflowing number such as "1e999" gives 0, so callers get a finite value.
    return std::isfinite(value) ? value : 0;
}

bool VbIsNumeric(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

int32_t QualityFromText(const QString &text)
{
    // Rounds before the range test, so "100.4" passes as 100, while "0.4" becomes 0 and takes the
    // default of 80, as empty text does.
    const double value = std::nearbyint(VbVal(text));
    return (value >= 1 && value <= 100) ? int32_t(value) : 80;
}
