#pragma once

#include <QString>

// Qt's own texts (the standard buttons of message boxes and dialogs: Yes, No,
// Cancel, Open, Save) in the language of the pack `packFile` names, so they do
// not stay English inside a Russian interface, and the default locale, so the
// dates and numbers Qt writes (in the file dialogs too) are the pack's. A pack
// whose language Qt has no translation for leaves them English. Returns the
// locale name used ("" for none).
QString InstallQtTranslations(const QString &packFile);

// The Qt locale name ("ru", "en") for a pack file name such as "rus.lng" or
// "C:\TVK\eng.lng"; "" when the name says no language.
QString PackLocaleName(const QString &packFile);
