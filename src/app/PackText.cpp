/*
 * Looks up interface texts in the language pack in use and falls back to built-in Russian ones.
 * The film filter, the size texts and the sheet captions all go through PackText, so they share
 * its fallback and line break rules.
 */
#include "app/PackText.h"

#include "app/AppState.h"
#include "app/QtTranslations.h"
#include "media/FilmIntake.h"
#include "media/ContactSheet.h"
#include "settings/LangPack.h"
#include "settings/Settings.h"

#include <QLocale>

#include <iterator>

QString PackText(const AppState &state, const char *key, const QString &fallback)
{
    QString text = ReadLang(QLatin1String(key), state.g_sLangFile);
    if (text.isEmpty())
        text = fallback;
    // Runs after the fallback is chosen, so a backslash in a built-in text becomes a line break
    // too.
    text.replace(QLatin1Char('\\'), QStringLiteral("\r\n"));
    return text;
}

QString FilmOpenFilter(const AppState &state)
{
    return FilmFileFilter(PackText(state, "Filter.VideoFiles", QStringLiteral("Видеофайлы")));
}

QString PackSizeText(const AppState &state, qint64 bytes)
{
    static const struct
    {
        const char *key;
        const char *fallback;
    } kUnits[] = {{"Size.Bytes", "Б"},
                  {"Size.KB", "КБ"},
                  {"Size.MB", "МБ"},
                  {"Size.GB", "ГБ"},
                  {"Size.TB", "ТБ"}};
    // A pack name that says no language gives Russian number format, matching the Russian fallback
    // units.
    const QLocale locale(PackLocaleName(state.g_sLangFile).isEmpty()
                             ? QStringLiteral("ru")
                             : PackLocaleName(state.g_sLangFile));
    if (bytes < 1024)
        return locale.toString(qMax<qint64>(bytes, 0)) + QLatin1Char(' ') +
               PackText(state, kUnits[0].key, QString::fromUtf8(kUnits[0].fallback));
    double value = double(bytes);
    size_t unit = 0;
    // 1536 bytes divide once and give 1.5 with unit 1 (KB). The second condition stops at the last
    // unit, so 2048 TB stays in TB.
    while (value >= 1024.0 && unit + 1 < std::size(kUnits))
    {
        value /= 1024.0;
        ++unit;
    }
    return locale.toString(value, 'f', 1) + QLatin1Char(' ') +
           PackText(state, kUnits[unit].key, QString::fromUtf8(kUnits[unit].fallback));
}

SheetCaptions PackSheetCaptions(const AppState &state)
{
    return ReadSheetCaptions([&state](const QString &key, int column, const QString &fallback) {
        // Numbered columns take their built-in header as fallback instead of the one passed in.
        return PackText(state, key.toLatin1().constData(),
                        column > 0 ? DefaultColumnHeader(column) : fallback);
    });
}
