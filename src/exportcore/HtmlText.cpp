/*
 * Encodes Unicode text as the bytes of a windows-1251 HTML page, adding them to the end of the
 * caller's buffer. Each UTF-16 unit goes through the same order of tests: markup entity, plain
 * ASCII, a byte from the reverse code page table, and last a numeric reference. The table is built
 * on first use and shared by later calls.
 */
#include "exportcore/HtmlText.h"

#include <QStringDecoder>

#include <array>
#include <memory>

namespace
{

// windows-1251 byte of each BMP character it holds (0 for none), 0x80 up.
std::unique_ptr<std::array<uint8_t, 65536>> MakeCodePage()
{
    auto table = std::make_unique<std::array<uint8_t, 65536>>();
    table->fill(0);
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    for (int b = 0x80; b <= 0xFF; ++b)
    {
        const char byte = char(b);
        const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
        // A byte that does not decode to one usable character leaves its entry at 0. That value
        // can mean "none" because the bytes stored start at 0x80.
        if (decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter)
            (*table)[decoded[0].unicode()] = uint8_t(b);
    }
    return table;
}

const std::array<uint8_t, 65536> &CodePage()
{
    // The language runs this initialiser once, even when several threads make the first call
    // together.
    static const auto table = MakeCodePage();
    return *table;
}

void AppendReference(QByteArray &page, char32_t code)
{
    page += "&#";
    page += QByteArray::number(uint(code));
    page += ';';
}

} // namespace

void AppendHtmlText(QByteArray &page, const QString &text)
{
    const auto &codePage = CodePage();
    const qsizetype n = text.size();
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t c = chars[i].unicode();
        switch (c)
        {
        case u'&':
            page += "&amp;";
            continue;
        case u'<':
            page += "&lt;";
            continue;
        case u'>':
            page += "&gt;";
            continue;
        case u'"':
            page += "&quot;";
            continue;
        case u'\'':
            page += "&#39;";
            continue;
        default:
            break;
        }
        if (c < 0x80)
        {
            if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                AppendReference(page, 0xFFFD); // no control character is allowed in a page
            else
                page += char(c);
            continue;
        }
        // U+0416 finds 0xC6 here and goes out as that single byte.
        if (const uint8_t b = codePage[c])
        {
            page += char(b);
            continue;
        }
        // Both halves give one reference: D83D DE00 becomes "&#128512;". The extra step of i keeps
        // the low half from being written again as a lone surrogate.
        if (QChar::isHighSurrogate(c) && i + 1 < n && chars[i + 1].isLowSurrogate())
        {
            AppendReference(page, QChar::surrogateToUcs4(c, chars[i + 1].unicode()));
            ++i;
            continue;
        }
        // A lone surrogate or a C1 control has no place in a page either.
        const bool invalid = QChar::isSurrogate(c) || (c >= 0x80 && c <= 0x9F);
        AppendReference(page, invalid ? 0xFFFD : c);
    }
}

QByteArray HtmlText(const QString &text)
{
    QByteArray page;
    AppendHtmlText(page, text);
    return page;
}
