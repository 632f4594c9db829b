/*
 * Wraps QXmlStreamReader so that a document is refused when it is too large, nests too deeply or
 * brings entities of its own. Callers pull tokens through Next, which checks each one and counts
 * the depth that ElementText and Skip depend on. Tokens read directly from Reader() would bypass
 * both. The first refusal is final, and Outcome turns it, or the reader's own error, into a
 * Status.
 */
#include "exchange/SafeXml.h"

#include <QDir>

SafeXml::SafeXml(const QByteArray &bytes, const QString &file) : m_file(file)
{
    m_reader.setNamespaceProcessing(true);
    // A declared entity is refused below; this keeps any that slips through small.
    m_reader.setEntityExpansionLimit(0);
    // An oversized document is never handed to the reader; the object starts out failed, and Next
    // gives only Invalid.
    if (bytes.size() > kXmlSizeLimit)
        Refuse(QStringLiteral("the XML document is larger than %1 bytes").arg(kXmlSizeLimit));
    else
        m_reader.addData(bytes);
}

void SafeXml::Refuse(const QString &why)
{
    // The first reason is kept, as the one that stopped the reading.
    if (!m_failed)
        m_refusal = why;
    m_failed = true;
}

QXmlStreamReader::TokenType SafeXml::Next()
{
    if (m_failed)
        return QXmlStreamReader::Invalid;
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    switch (token)
    {
    case QXmlStreamReader::DTD:
        // A plain DOCTYPE without entity or notation declarations passes.
        if (!m_reader.entityDeclarations().isEmpty() || !m_reader.notationDeclarations().isEmpty())
            Refuse(QStringLiteral("the document declares entities of its own; they are not "
                                  "expanded and the file is not read"));
        break;
    case QXmlStreamReader::EntityReference:
        Refuse(QStringLiteral("the document uses the entity \"&%1;\", which is not expanded")
                   .arg(m_reader.name().toString()));
        break;
    case QXmlStreamReader::StartElement:
        // Counted before the comparison, so level 32 is accepted and level 33 refused.
        if (++m_depth > kXmlDepthLimit)
            Refuse(QStringLiteral("the elements nest deeper than %1 levels").arg(kXmlDepthLimit));
        break;
    case QXmlStreamReader::EndElement:
        // At an EndElement token the depth is already that of the parent, which is how ElementText
        // knows its own end tag.
        --m_depth;
        break;
    default:
        break;
    }
    // A token that caused a refusal is withheld, so callers never act on it.
    return m_failed ? QXmlStreamReader::Invalid : token;
}

Status SafeXml::Outcome() const
{
    if (!m_failed && !m_reader.hasError())
        return Status::Ok();
    QString why = m_failed ? m_refusal : m_reader.errorString();
    // The reader's messages may end in a full stop, which would clash with the "; nothing was
    // stored" that follows.
    if (why.endsWith(u'.'))
        why.chop(1);
    return Status::Error(QStringLiteral("%1: line %2: %3; nothing was stored")
                             .arg(QDir::toNativeSeparators(m_file))
                             .arg(m_reader.lineNumber())
                             .arg(why));
}

// Call it with the StartElement as the current token. At depth 3, text inside a child arrives at
// depth 4 and is dropped, and the element's own end brings the depth to 2 and stops the loop.
// After a failure it returns the text gathered so far, so check Failed().
QString SafeXml::ElementText()
{
    QString text;
    const int depth = m_depth;
    while (!AtEnd())
    {
        const QXmlStreamReader::TokenType token = Next();
        if (token == QXmlStreamReader::Characters)
        {
            if (m_depth == depth)
                text += m_reader.text();
        }
        else if (token == QXmlStreamReader::EndElement && m_depth < depth)
            break;
    }
    return text;
}

void SafeXml::Skip()
{
    (void)ElementText(); // only the end of the element is wanted
}
