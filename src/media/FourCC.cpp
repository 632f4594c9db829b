/*
 * Converts four-byte codes between integers, raw bytes and Latin-1 texts, where an integer
 * survives the trip to text and back, and makes a separate display form that may lose characters.
 */
#include "media/FourCC.h"

QString LongToFourCC(qint32 value)
{
    const quint32 bits = static_cast<quint32>(value);
    QString text(4, QChar(0));
    for (int i = 0; i < 4; ++i)
        text[i] = QChar(static_cast<char16_t>((bits >> (8 * i)) & 0xFF));
    return text;
}

qint32 FourCCToLong(const QString &text)
{
    if (text.size() != 4)
        return 0;
    quint32 bits = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char16_t c = text[i].unicode();
        // A character outside the single-byte page stands as "?", as a code page would.
        const quint32 byte = c <= 0xFF ? c : '?';
        // "H264" becomes 0x34363248, the "H" (0x48) lowest.
        bits |= byte << (8 * i);
    }
    return static_cast<qint32>(bits);
}

QString FourCCFromBytes(const char *bytes)
{
    return QString::fromLatin1(bytes, 4);
}

QString FourCCShown(const QString &code)
{
    QString shown;
    for (const QChar c : code)
    {
        // Tested first because NUL is itself a control character and would otherwise show as "?".
        if (c.unicode() == 0)
            continue;
        shown += c.category() == QChar::Other_Control ? QChar(u'?') : c;
    }
    return shown;
}
