/*
 * Makes a contact sheet of a video from the command line. Parse turns the arguments into a
 * SheetArgs or a complaint, SheetVerbCaptions finds the header labels, MakeContactSheet builds the
 * picture and SaveSheetFile writes it. RunSheetVerb makes a Qt GUI application before SheetVerb
 * runs, unless an application is already there. A wrong command line, a failed sheet or a failed
 * save ends the verb at once with a status other than 0.
 */
#include "cli/SheetVerb.h"

#include "cli/Cli.h"
#include "media/ContactSheet.h"
#include "platform/ProgramFolder.h"
#include "settings/LangPack.h"
#include "settings/Settings.h"
#include "settings/SettingsState.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <optional>

namespace
{

struct SheetArgs
{
    SheetRequest sheet;
    QString out;
    int quality = 80;
};

void Say(FILE *err, const QString &text)
{
    std::fprintf(err, "%s\n", text.toLocal8Bit().constData());
}

int Usage(FILE *err, const QString &why)
{
    Say(err, QStringLiteral("tvk sheet: %1").arg(why));
    Say(err, QStringLiteral("usage: tvk sheet FILE OUT [--grid CxR] [--width W] [--quality Q]"));
    return 2;
}

// The value of option `name` at args[i] ("--name V" or "--name=V"); false
// when args[i] is not that option. `missing` is set when the value is absent.
bool TakeOption(const QStringList &args, qsizetype &i, const QString &name, QString &value,
                bool &missing)
{
    if (args[i] == name)
    {
        // When the option is the last argument, i ends at args.size(), so args[i] must not be read
        // after `missing` is set; Parse returns its complaint before the loop goes on.
        missing = ++i == args.size();
        if (!missing)
            value = args[i];
        return true;
    }
    // The = is part of the match, so "--gridlines" is not taken for --grid. "--grid=" gives an
    // empty value without setting `missing`, and ParseGrid then refuses it.
    if (args[i].startsWith(name + u'='))
    {
        value = args[i].mid(name.size() + 1);
        return true;
    }
    return false;
}

QString ParseGrid(const QString &text, SheetRequest &r)
{
    // Three digits at most keep toInt within range. "4x3" gives 4 columns and 3 rows, while "0x3"
    // matches the pattern but fails the test for at least 1; `r` is changed only on success.
    static const QRegularExpression grid(QStringLiteral("^([0-9]{1,3})[xX]([0-9]{1,3})$"));
    const QRegularExpressionMatch m = grid.match(text);
    if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1)
        return QStringLiteral("the grid is given as CxR, e.g. 4x4");
    r.columns = m.captured(1).toInt();
    r.rows = m.captured(2).toInt();
    return {};
}

// Empty text when the arguments make a request, the complaint otherwise.
QString Parse(const QStringList &args, SheetArgs &r)
{
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i)
    {
        QString value;
        bool missing = false;
        QString wrong;
        if (TakeOption(args, i, QStringLiteral("--grid"), value, missing))
            wrong = missing ? QStringLiteral("--grid needs a value") : ParseGrid(value, r.sheet);
        else if (TakeOption(args, i, QStringLiteral("--width"), value, missing))
        {
            bool ok = false;
            r.sheet.width = value.toInt(&ok);
            if (missing || !ok)
                wrong = QStringLiteral("--width needs a number of pixels");
        }
        else if (TakeOption(args, i, QStringLiteral("--quality"), value, missing))
        {
            bool ok = false;
            r.quality = value.toInt(&ok);
            if (missing || !ok || r.quality < 1 || r.quality > 100)
                wrong = QStringLiteral("the quality must be a number from 1 to 100");
        }
        else if (args[i].startsWith(QLatin1String("--")))
            wrong = QStringLiteral("unknown option %1").arg(args[i]);
        else
            positional << args[i];
        if (!wrong.isEmpty())
            return wrong;
    }
    if (positional.size() != 2)
        return QStringLiteral("FILE and OUT are needed");
    r.sheet.file = positional[0];
    r.out = positional[1];
    if (!IsPngName(r.out) && !IsSheetJpegName(r.out))
        return QStringLiteral("OUT must end in .png, .jpg or .jpeg");
    return {};
}

} // namespace

SheetCaptions SheetVerbCaptions()
{
    SettingsState state;
    // Without global.ini the state keeps the defaults it was made with.
    if (QFileInfo::exists(ProgramFile(QStringLiteral("global.ini"))))
        ReadSettings(state, QStringLiteral("global"), nullptr);
    LangPack pack;
    const bool loaded = !state.g_sLangFile.isEmpty() && LangFileExists(state.g_sLangFile) &&
                        pack.Load(state.g_sLangFile);
    return ReadSheetCaptions([&](const QString &key, int column, const QString &fallback) {
        // The pack's text comes first; an absent pack or an empty entry falls back to the default
        // header for a column above 0, and to the caller's text otherwise.
        const QString text = loaded ? pack.Read(key) : QString();
        if (!text.isEmpty())
            return text;
        return column > 0 ? DefaultColumnHeader(column) : fallback;
    });
}

int SheetVerb(const QStringList &args, FILE *err)
{
    SheetArgs r;
    const QString wrong = Parse(args, r);
    if (!wrong.isEmpty())
        return Usage(err, wrong);
    ContactSheet sheet;
    const Status made = MakeContactSheet(r.sheet, SheetVerbCaptions(), sheet);
    if (!made)
    {
        Say(err, QStringLiteral("tvk sheet: %1: %2").arg(r.sheet.file, made.error));
        // A Status without a message number counts as a wrong request and gives 2; one with a
        // number gives 1.
        return made.message == 0 ? 2 : 1;
    }
    const Status saved = SaveSheetFile(sheet.image, r.out, r.quality);
    if (!saved)
    {
        Say(err, QStringLiteral("tvk sheet: cannot write the sheet (%1)").arg(saved.error));
        return 1;
    }
    // Damaged frames are reported after the sheet is saved and leave the status at 0.
    if (sheet.damaged > 0)
        Say(err, QStringLiteral("tvk sheet: %1: %2 of %3 frames could not be decoded")
                     .arg(r.sheet.file)
                     .arg(sheet.damaged)
                     .arg(sheet.frames.size()));
    return 0;
}

int RunSheetVerb(int argc, char **argv)
{
    // Fonts need a QGuiApplication; no window is ever shown, so the
    // offscreen platform serves with or without a display.
    std::optional<QGuiApplication> app;
    // Qt is told of argv[0] alone, so it takes none of the verb's own options for itself.
    int appArgc = 1;
    if (!QCoreApplication::instance())
    {
        // Must be set before the application is made, because Qt picks its platform plugin while
        // constructing it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.emplace(appArgc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tavro"));
        QCoreApplication::setApplicationName(QStringLiteral("TavroVideoCatalog"));
    }
    return SheetVerb(VerbArguments(argc, argv), stderr);
}
