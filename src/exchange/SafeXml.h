#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// Another program's XML is read with no entity of its own expanded, no
// external entity or DTD fetched, and the nesting and size held in bounds.
constexpr int kXmlDepthLimit = 32;
constexpr qint64 kXmlSizeLimit = qint64(1) << 30;

class SafeXml
{
public:
    SafeXml(const QByteArray &bytes, const QString &file);
    // The next token past the checks; a refusal or a fault of the document
    // ends the reading with Failed() true.
    QXmlStreamReader::TokenType Next();
    bool AtEnd() const { return m_failed || m_reader.atEnd(); }
    bool Failed() const { return m_failed || m_reader.hasError(); }
    Status Outcome() const;
    QXmlStreamReader &Reader() { return m_reader; }
    int Depth() const { return m_depth; }
    // Reads to the end of the current element; its text (child elements' text
    // left out) in `text`.
    QString ElementText();
    // Skips the current element whole.
    void Skip();

private:
    void Refuse(const QString &why);

    QXmlStreamReader m_reader;
    QString m_file;
    QString m_refusal;
    bool m_failed = false;
    int m_depth = 0;
};

// The attribute or element name without its namespace prefix.
inline QString LocalName(const QXmlStreamReader &reader)
{
    return reader.name().toString();
}
