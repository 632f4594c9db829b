/*
 * Turns the engine's error report into a sentence the user can understand. CauseOf does the
 * matching for both public functions: it looks for a known phrase first and falls back on the
 * number in brackets. EngineErrorKey then gives only the pack key, while EngineErrorText puts the
 * translated sentence above the original report.
 */
#include "app/EngineErrorText.h"

#include "app/PackText.h"

#include <QRegularExpression>

namespace
{

struct Sentence
{
    const char *key;
    const char *fallback; // the built-in Russian text
};

const Sentence kLocked{"Engine.Locked",
                       "База данных занята другой программой. Попробуйте еще раз позже."};
const Sentence kFull{"Engine.Full", "На диске нет места для записи базы данных."};
const Sentence kReadOnly{"Engine.ReadOnly", "Файл базы данных доступен только для чтения."};
const Sentence kIOError{"Engine.IOError",
                        "Не удалось прочитать или записать файл базы данных на диске."};
const Sentence kCannotOpen{"Engine.CannotOpen", "Не удалось открыть файл базы данных."};
const Sentence kCorrupt{"Engine.Corrupt", "Файл базы данных поврежден."};

struct Cause
{
    int code;           // the engine's primary result code
    const char *phrase; // its standard text, for reports that lost the code
    // A reference, so several codes can share one sentence: 5 and 6 both lead to kLocked.
    const Sentence &sentence;
};

// The codes are the engine's own numbers (SQLITE_BUSY, SQLITE_FULL, ...).
const Cause kCauses[] = {
    {5, "database is locked", kLocked},
    {6, "database table is locked", kLocked},
    {13, "database or disk is full", kFull},
    {8, "readonly database", kReadOnly},
    {10, "disk I/O error", kIOError},
    {14, "unable to open database file", kCannotOpen},
    {11, "database disk image is malformed", kCorrupt},
    {26, "file is not a database", kCorrupt},
};

// Returns an entry of the static table, or null when neither a phrase nor a code fits. A phrase
// wins over any code in the same text.
const Cause *CauseOf(const QString &text)
{
    for (const Cause &cause : kCauses)
    {
        if (text.contains(QLatin1String(cause.phrase), Qt::CaseInsensitive))
            return &cause;
    }
    // "(1546)": an extended code, whose low byte is the primary one.
    static const QRegularExpression code(QStringLiteral("\\((\\d{1,6})\\)\\s*$"),
                                         QRegularExpression::MultilineOption);
    // With MultilineOption a code may end any line of the report, and the first one found in the
    // table decides.
    QRegularExpressionMatchIterator it = code.globalMatch(text);
    while (it.hasNext())
    {
        // 1546 is 6 * 256 + 10, so the mask leaves 10, the I/O error. A code such as 19 is not in
        // the table, and the search moves on to the next match.
        const int primary = it.next().captured(1).toInt() & 0xff;
        for (const Cause &cause : kCauses)
        {
            if (cause.code == primary)
                return &cause;
        }
    }
    return nullptr;
}

} // namespace

const char *EngineErrorKey(const QString &text)
{
    const Cause *cause = CauseOf(text);
    return cause ? cause->sentence.key : nullptr;
}

QString EngineErrorText(const AppState &state, const QString &text)
{
    const Cause *cause = CauseOf(text);
    if (!cause)
        return text;
    // The fallback is a narrow string with Cyrillic letters, so it has to be read as UTF-8.
    return PackText(state, cause->sentence.key, QString::fromUtf8(cause->sentence.fallback)) +
           QStringLiteral("\r\n") + text;
}
