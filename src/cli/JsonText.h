#pragma once

#include <QString>
#include <QStringList>

// Just enough JSON writing for the command-line verbs: keys keep the order in
// which they are given.

// A JSON string literal; control characters (NUL included) as \u00XX.
QString JsonString(const QString &text);
// The shortest text that reads back as the same double.
QString JsonNumber(double value);
QString JsonNumber(qint64 value);
QString JsonBool(bool value);

// An object of already-written values, one member per line at `indent`.
class JsonObject
{
public:
    JsonObject &Add(const QString &key, const QString &json);
    QString Text(int indent) const;

private:
    QStringList m_asMembers;
};

// An array of already-written values, one per line at `indent`.
QString JsonArray(const QStringList &values, int indent);
