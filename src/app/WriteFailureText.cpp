/*
 * Puts a failed write into the words of the language pack. A line "path: reason" loses its folder
 * in WriteFailureLine, and the reason is then looked up in a table by WriteFailureReason.
 */
#include "app/WriteFailureText.h"

#include "app/PackText.h"

#include <QFileInfo>
#include <cerrno>

namespace
{

struct Cause
{
    int code;
    const char *english; // the C library's text in the C locale
    const char *key;
    const char *fallback; // the built-in Russian text
};

// Two codes may share one key, as ENOSPC and EDQUOT do, so both read the same to the user.
const Cause kCauses[] = {
    {ENOSPC, "No space left on device", "Write.NoSpace", "на диске нет места"},
    {EDQUOT, "Disk quota exceeded", "Write.NoSpace", "на диске нет места"},
    {EFBIG, "File too large", "Write.TooLarge", "файл больше разрешенного размера"},
    {EACCES, "Permission denied", "Write.Denied", "нет права записи"},
    {EPERM, "Operation not permitted", "Write.Denied", "нет права записи"},
    {EROFS, "Read-only file system", "Write.ReadOnly", "диск доступен только для чтения"},
};

} // namespace

QString WriteFailureReason(const AppState &state, const QString &reason)
{
    const QString text = reason.trimmed();
    for (const Cause &cause : kCauses)
    {
        // The reason may come in the C locale's words or in the system's language.
        if (text.compare(QLatin1String(cause.english), Qt::CaseInsensitive) == 0 ||
            text == qt_error_string(cause.code))
            return PackText(state, cause.key, QString::fromUtf8(cause.fallback));
    }
    // The untrimmed original goes back here, since trimming serves the comparison alone.
    return reason;
}

QString WriteFailureLine(const AppState &state, const QString &path, const QString &error)
{
    const QString prefix = path + QStringLiteral(": ");
    if (!error.startsWith(prefix))
        return error;
    // For "/a/b.jpg: File too large" the prefix is "/a/b.jpg: ", so mid() starts right at "File".
    return QFileInfo(path).fileName() + QStringLiteral(": ") +
           WriteFailureReason(state, error.mid(prefix.size()));
}
