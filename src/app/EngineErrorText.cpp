#include "app/EngineErrorText.h"

#include "app/PackText.h"

#include <QRegularExpression>

namespace
{

struct Cause
{
    int code;           // the engine's primary result code
    const char *phrase; // its standard text, for reports that lost the code
    const char *key;
    const char *fallback;
};

// The codes are the engine's own numbers (SQLITE_BUSY, SQLITE_FULL, ...).
const Cause kCauses[] = {
    {5, "database is locked", "Engine.Locked",
     "База данных занята другой программой. Попробуйте еще раз позже."},
    {6, "database table is locked", "Engine.Locked",
     "База данных занята другой программой. Попробуйте еще раз позже."},
    {13, "database or disk is full", "Engine.Full", "На диске нет места для записи базы данных."},
    {8, "readonly database", "Engine.ReadOnly", "Файл базы данных доступен только для чтения."},
    {10, "disk I/O error", "Engine.IOError",
     "Не удалось прочитать или записать файл базы данных на диске."},
    {14, "unable to open database file", "Engine.CannotOpen",
     "Не удалось открыть файл базы данных."},
    {11, "database disk image is malformed", "Engine.Corrupt", "Файл базы данных поврежден."},
    {26, "file is not a database", "Engine.Corrupt", "Файл базы данных поврежден."},
};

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
    QRegularExpressionMatchIterator it = code.globalMatch(text);
    while (it.hasNext())
    {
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

QString EngineErrorText(const AppState &state, const QString &text)
{
    const Cause *cause = CauseOf(text);
    if (!cause)
        return text;
    return PackText(state, cause->key, QString::fromUtf8(cause->fallback)) +
           QStringLiteral("\r\n") + text;
}
