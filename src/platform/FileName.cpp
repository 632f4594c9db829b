/*
 * Converts file names between the system's bytes and a QString. FileNameFromBytes walks the bytes
 * with Utf8Length, decodes the valid sequences and maps each other byte to one lone surrogate;
 * FileNameBytes turns such surrogates back into single bytes.
 */
#include "platform/FileName.h"

namespace
{
// Added to the byte itself: 0xE9 becomes U+DCE9, and subtracting gives 0xE9 again. Bytes below
// 0x80 are valid on their own and never get here.
constexpr char16_t kEscape = 0xDC00;

bool IsEscaped(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at `p`, or 0 when it is not one.
int Utf8Length(const unsigned char *p, qsizetype left)
{
    const unsigned char c = p[0];
    int n = 0;
    char32_t min = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        n = 2, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        n = 3, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        n = 4, min = 0x10000;
    else
        return 0;
    if (left < n)
        return 0;
    // The mask keeps the lead byte's payload bits. For C3 A9, n is 2 and 0x1F leaves 3; the second
    // byte then gives 3 << 6 | 0x29 = 0xE9.
    char32_t code = c & (0x7F >> n);
    for (int i = 1; i < n; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (p[i] & 0x3F);
    }
    // Over-long forms, surrogates and code points past Unicode are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}
} // namespace

QByteArray FileNameBytes(const QString &name)
{
    bool escaped = false;
    for (const QChar c : name)
        escaped = escaped || IsEscaped(c);
    if (!escaped)
        return name.toUtf8();
    QByteArray out;
    out.reserve(name.size() * 2);
    QString run;
    const auto flush = [&] {
        out += run.toUtf8();
        run.clear();
    };
    for (const QChar c : name)
    {
        if (IsEscaped(c))
        {
            // The pending text must go out first, or the byte would land ahead of the characters
            // before it.
            flush();
            out += char(c.unicode() - kEscape);
        }
        else
            run += c;
    }
    flush();
    return out;
}

QString FileNameFromBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;)
    {
        const int n = Utf8Length(p + i, size - i);
        if (n == 0)
        {
            out += QChar(char16_t(kEscape + p[i]));
            // Only one byte is passed over, so a valid sequence right after a bad byte is still
            // found.
            ++i;
            continue;
        }
        out += QString::fromUtf8(reinterpret_cast<const char *>(p + i), n);
        i += n;
    }
    return out;
}
