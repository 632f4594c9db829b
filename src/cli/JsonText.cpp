/*
 * Writes JSON by joining strings, with no document tree. Scalars become JSON text first, and
 * objects and arrays are put together from finished texts, so nested data is built from the inside
 * out and the caller tells each level its indent.
 */
#include "cli/JsonText.h"

#include <charconv>
#include <cmath>

QString JsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text)
    {
        switch (c.unicode())
        {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        // Characters beyond ASCII are copied unit by unit, so surrogate pairs stay whole.
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString JsonNumber(double value)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // The longest shortest form has 24 characters, as in -2.2250738585072014e-308, so 32 are
    // enough. to_chars writes no terminating NUL, hence the length taken from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString JsonNumber(qint64 value)
{
    return QString::number(value);
}

QString JsonBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

JsonObject &JsonObject::Add(const QString &key, const QString &json)
{
    // The key is escaped here, but json must already be valid JSON. A repeated key is appended
    // again, not replaced.
    m_asMembers << JsonString(key) + QStringLiteral(": ") + json;
    return *this;
}

QString JsonObject::Text(int indent) const
{
    if (m_asMembers.isEmpty())
        return QStringLiteral("{}");
    // The opening brace gets no indent, as it follows a key or the parent's own indent. With
    // indent 2 the members start at column 4 and the closing brace at 2.
    const QString inner(indent + 2, u' ');
    return QStringLiteral("{\n") + inner + m_asMembers.join(QStringLiteral(",\n") + inner) + u'\n' +
           QString(indent, u' ') + u'}';
}

QString JsonArray(const QStringList &values, int indent)
{
    if (values.isEmpty())
        return QStringLiteral("[]");
    const QString inner(indent + 2, u' ');
    return QStringLiteral("[\n") + inner + values.join(QStringLiteral(",\n") + inner) + u'\n' +
           QString(indent, u' ') + u']';
}
