#include "app/PackText.h"

#include "app/AppState.h"
#include "media/ContactSheet.h"
#include "settings/LangPack.h"
#include "settings/Settings.h"

QString PackText(const AppState &state, const char *key, const QString &fallback)
{
    QString text = ReadLang(QLatin1String(key), state.g_sLangFile);
    if (text.isEmpty())
        text = fallback;
    text.replace(QLatin1Char('\\'), QStringLiteral("\r\n"));
    return text;
}

SheetCaptions PackSheetCaptions(const AppState &state)
{
    return ReadSheetCaptions([&state](const QString &key, int column, const QString &fallback) {
        return PackText(state, key.toLatin1().constData(),
                        column > 0 ? DefaultColumnHeader(column) : fallback);
    });
}
