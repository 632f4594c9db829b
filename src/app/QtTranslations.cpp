/*
 * Maps a language pack's file name to a Qt locale and switches Qt's own texts and number formats
 * to it. InstallQtTranslations can be called again on a language change, since it drops the
 * previous translator before loading the next.
 */
#include "app/QtTranslations.h"

#include "platform/MainMod.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

QString PackLocaleName(const QString &packFile)
{
    // Packs are named by the three-letter language code.
    static const struct
    {
        const char *code;
        const char *locale;
    } kCodes[] = {{"rus", "ru"}, {"eng", "en"}, {"ukr", "uk"}, {"bel", "be"}, {"deu", "de"},
                  {"ger", "de"}, {"fra", "fr"}, {"fre", "fr"}, {"spa", "es"}, {"ita", "it"},
                  {"pol", "pl"}, {"ces", "cs"}, {"cze", "cs"}, {"bul", "bg"}, {"kaz", "kk"}};
    // Only the bare name counts, in any letter case: "Rus.LNG" becomes "rus" and gives "ru", while
    // "rus.old.lng" becomes "rus.old" and matches nothing.
    QString base = FileNameOf(packFile).toLower();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    for (const auto &c : kCodes)
    {
        if (base == QLatin1String(c.code))
            return QLatin1String(c.locale);
    }
    return {};
}

QString InstallQtTranslations(const QString &packFile)
{
    // Owned by the application object, so it goes with it.
    static QPointer<QTranslator> installed;
    if (installed)
    {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString locale = PackLocaleName(packFile);
    // Dates and numbers Qt formats (the file dialogs' columns among them) follow the pack too.
    QLocale::setDefault(locale.isEmpty() ? QLocale::system() : QLocale(locale));
    // Qt's source texts are English, so that language needs no translator.
    if (locale.isEmpty() || locale == QLatin1String("en"))
        return locale;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // On failure the default locale set above stays in force, although the result is empty.
    if (!translator->load(QStringLiteral("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    {
        delete translator;
        return {};
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return locale;
}
