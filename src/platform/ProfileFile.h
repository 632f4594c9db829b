#pragma once

#include "platform/Status.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A settings file with the Windows profile-file rules: "[section]" lines,
// key=value lines belonging to the last section, lines without "=" ignored,
// names matched without regard to letter case, blanks around names and values
// ignored, the first occurrence of a section or key counts. Stored as
// windows-1251 with CR LF (UTF-8 behind a byte-order mark when the text needs it).
class ProfileFile
{
public:
    // Loads `path`. A missing file is an empty profile; an unreadable one fails.
    Status Load(const QString &path);
    // Writes the profile to `path` atomically; the old file stays intact on failure.
    Status Save(const QString &path) const;

    // The value as written after "=", without surrounding blanks; nullopt when missing.
    std::optional<QString> Value(const QString &section, const QString &key) const;
    // Replaces the value where the key stands, or adds the key at the end of its
    // section, or adds the section at the end. An empty value removes the key.
    // Refuses (false, nothing changed) a line break anywhere, an empty key, a key
    // holding "=" or a section holding "]", which would write other lines than asked.
    bool SetValue(const QString &section, const QString &key, const QString &value);
    void RemoveKey(const QString &section, const QString &key);

    // The file's lines without their line ends.
    const QStringList &Lines() const { return m_asLines; }
    void SetText(const QString &text);
    QString Text() const;

    // One read or one write of a file in a single call.
    static std::optional<QString> Read(const QString &path, const QString &section,
                                       const QString &key);
    // Fails when the file cannot be read or replaced; an unchanged file is not rewritten.
    static Status Write(const QString &path, const QString &section, const QString &key,
                        const QString &value);

private:
    struct Span
    {
        qsizetype header = -1; // line of "[section]", -1 when missing
        qsizetype end = 0;     // one past the section's last key line
    };
    Span FindSection(const QString &section) const;
    qsizetype FindKey(const Span &span, const QString &key) const;
    // Value's look-up by name: for the first section of each name, the line of
    // the first key of each name in it. Made at the first Value and dropped by
    // every change, so a language pack of hundreds of keys is not scanned
    // line by line for each caption.
    struct Index
    {
        QHash<QString, QHash<QString, qsizetype>> keys;
    };
    const Index &Indexed() const;
    void Changed() { m_index.reset(); }

    QStringList m_asLines;
    mutable std::shared_ptr<const Index> m_index;
};
