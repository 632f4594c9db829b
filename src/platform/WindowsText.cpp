/*
 * Converts between file bytes and text; one strict windows-1251 trial decides both what
 * EncodeWindowsText writes and what FitsWindows1251 answers.
 */
#include "platform/WindowsText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace
{

const char kCodePage[] = "windows-1251";
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool Encode1251(const QString &text, QByteArray &out)
{
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    out = encoder.encode(text);
    if (encoder.hasError() || !encoder.isValid())
        return false;
    // The encoder maps some characters to a substitute without flagging them;
    // only a faithful round trip counts as fitting.
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    return QString(decoder.decode(out)) == text;
}

} // namespace

QString DecodeWindowsText(const QByteArray &bytes)
{
    // The mark is cut off here, so it does not turn up as a character in front of the first line.
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.constData() + kUtf8Bom.size(),
                                 bytes.size() - kUtf8Bom.size());
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray EncodeWindowsText(const QString &text)
{
    QByteArray out;
    if (Encode1251(text, out))
        return out;
    // Without the mark DecodeWindowsText would take these bytes for windows-1251.
    return kUtf8Bom + text.toUtf8();
}

bool FitsWindows1251(const QString &text)
{
    QByteArray out;
    return Encode1251(text, out);
}
