#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The three name tables of the AVI reader: video codec FourCCs, audio format
// tags and INFO item ids, all in English and never translated.

struct CodecRow
{
    QString code; // exactly four characters
    QString name;
};

// Appends one row; an empty name takes the name of the row before it.
void AddCodec(std::vector<CodecRow> &table, const QString &code, const QString &name);

// Appends every row of the video codec table, in order.
void BuildCodecTable(std::vector<CodecRow> &table);

// The shared video codec table, built on first use.
const std::vector<CodecRow> &CodecTable();

// Name of a video codec: "" unless the code has four characters, "?" when no
// row holds the upper-cased code (so rows with lower-case codes never match).
// The table is looked at first, then the tags added for today's encoders.
QString CodecToName(const QString &code);

// Name of one of the added tags (upper-case `code`), "" when not one.
QString AddedCodecToName(const QString &code);

// Number of rows of the video codec table.
int NumCodecs();

// Name of an audio format tag, "Unknown audio format" for tags not listed.
QString AudioTagName(quint16 tag);

// Name of an INFO item id, or the id as decimal text when it is not listed.
QString GetInfoName(qint32 id);
