/*
 * Looks a text up in the current pack, then expands line breaks in it or in its fallback.
 */
#include "app/PackText.h"

#include "app/AppState.h"
#include "settings/LangPack.h"

QString PackText(const AppState &state, const char *key, const QString &fallback)
{
    QString text = ReadLang(QLatin1String(key), state.g_sLangFile);
    if (text.isEmpty())
        text = fallback;
    text.replace(QLatin1Char('\\'), QStringLiteral("\r\n"));
    return text;
}
