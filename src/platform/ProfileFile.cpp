/*
 * Holds a settings file as a list of lines and edits those lines in place, so comments, blank
 * lines and order survive a change. Load decodes the file and hands it to SetText, which splits
 * it; Save joins the lines through Text and encodes them. Look-ups take two paths that must pick
 * the same line: Value uses a hash index built on demand, while SetValue and RemoveKey scan with
 * FindSection and FindKey. The index stores line numbers, so code that alters m_asLines calls
 * Changed first.
 */
#include "platform/ProfileFile.h"

#include "platform/AtomicFile.h"
#include "platform/WindowsText.h"

#include <QFile>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QString> SectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // The last "]" ends the name: "[a]b] x" names "a]b" and the rest is dropped. "[]" has close at
    // 1 and gives an empty name, not nullopt.
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// The key of a key=value line, or nullopt for a line without "=" or without a name.
std::optional<QString> KeyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool SameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A name as the index holds it: trimmed, each code folded as SameName's
// comparison folds it.
QString NameKey(const QString &name)
{
    QString key = name.trimmed();
    for (QChar &c : key)
        c = c.toCaseFolded();
    return key;
}

} // namespace

Status ProfileFile::Load(const QString &path)
{
    Changed();
    // Cleared before the file is touched, so a failed load leaves an empty profile, not the
    // previous one.
    m_asLines.clear();
    QFile file(path);
    if (!file.exists())
        return Status::Ok();
    if (!file.open(QIODevice::ReadOnly))
        return Status::Error(file.errorString());
    SetText(DecodeWindowsText(file.readAll()));
    return Status::Ok();
}

Status ProfileFile::Save(const QString &path) const
{
    return WriteFileAtomically(path, EncodeWindowsText(Text()));
}

void ProfileFile::SetText(const QString &text)
{
    Changed();
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", and ends as "a", "b". Empty text splits into
    // one empty line, which is dropped below.
    m_asLines = text.split(QLatin1Char('\n'));
    for (QString &line : m_asLines)
    {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A final line end does not start another line.
    if (!m_asLines.isEmpty() && m_asLines.back().isEmpty())
        m_asLines.removeLast();
}

QString ProfileFile::Text() const
{
    QString text;
    for (const QString &line : m_asLines)
        text += line + kCrLf;
    return text;
}

ProfileFile::Span ProfileFile::FindSection(const QString &section) const
{
    Span span;
    qsizetype i = 0;
    for (; i < m_asLines.size(); ++i)
    {
        const auto name = SectionOf(m_asLines[i]);
        if (name && SameName(*name, section))
            break;
    }
    if (i == m_asLines.size())
        return span;
    span.header = i;
    span.end = i + 1;
    for (++i; i < m_asLines.size() && !SectionOf(m_asLines[i]); ++i)
    {
        // The end moves only past key lines. For "[a]", "x=1", "", "[b]" the span of a is header
        // 0, end 2, so a new key goes in above the blank line.
        if (KeyOf(m_asLines[i]))
            span.end = i + 1;
    }
    return span;
}

qsizetype ProfileFile::FindKey(const Span &span, const QString &key) const
{
    if (span.header < 0)
        return -1;
    for (qsizetype i = span.header + 1; i < span.end; ++i)
    {
        const auto name = KeyOf(m_asLines[i]);
        if (name && SameName(*name, key))
            return i;
    }
    return -1;
}

const ProfileFile::Index &ProfileFile::Indexed() const
{
    if (m_index)
        return *m_index;
    auto index = std::make_shared<Index>();
    QHash<QString, qsizetype> *keys = nullptr;
    for (qsizetype i = 0; i < m_asLines.size(); ++i)
    {
        if (const auto name = SectionOf(m_asLines[i]))
        {
            // Only the first section of a name counts; the keys of a later
            // one are never found.
            const QString sectionKey = NameKey(*name);
            // The pointer into the outer hash stays good because that hash grows only here, where
            // the pointer is replaced. It is null before the first section and inside a repeated
            // one, which skips their keys.
            keys = index->keys.contains(sectionKey) ? nullptr : &index->keys[sectionKey];
            continue;
        }
        if (!keys)
            continue;
        if (const auto name = KeyOf(m_asLines[i]))
        {
            const QString keyName = NameKey(*name);
            // A plain insert would overwrite, and the last duplicate would win over the first.
            if (!keys->contains(keyName))
                keys->insert(keyName, i);
        }
    }
    m_index = std::move(index);
    return *m_index;
}

std::optional<QString> ProfileFile::Value(const QString &section, const QString &key) const
{
    const Index &index = Indexed();
    const auto keys = index.keys.constFind(NameKey(section));
    if (keys == index.keys.cend())
        return std::nullopt;
    const auto found = keys->constFind(NameKey(key));
    if (found == keys->cend())
        return std::nullopt;
    const QString &line = m_asLines[*found];
    // Cuts at the first "=", as KeyOf does, so "a=b=c" yields "b=c".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool ProfileFile::SetValue(const QString &section, const QString &key, const QString &value)
{
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        key.trimmed().isEmpty() || key.contains(QLatin1Char('=')) ||
        section.contains(QLatin1Char(']')))
        return false;
    Changed();
    if (value.isEmpty())
    {
        RemoveKey(section, key);
        return true;
    }
    const Span span = FindSection(section);
    const qsizetype at = FindKey(span, key);
    if (at >= 0)
    {
        // Keeps the key's spelling from the file: setting "lang" to "de" on "Lang = en" writes
        // "Lang=de".
        m_asLines[at] = *KeyOf(m_asLines[at]) + QLatin1Char('=') + value;
        return true;
    }
    const QString line = key.trimmed() + QLatin1Char('=') + value;
    if (span.header >= 0)
    {
        m_asLines.insert(span.end, line);
        return true;
    }
    m_asLines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << line;
    return true;
}

void ProfileFile::RemoveKey(const QString &section, const QString &key)
{
    // Removes only the first match; a duplicate lower in the section then becomes the one found.
    const qsizetype at = FindKey(FindSection(section), key);
    if (at >= 0)
    {
        Changed();
        m_asLines.removeAt(at);
    }
}

std::optional<QString> ProfileFile::Read(const QString &path, const QString &section,
                                         const QString &key)
{
    ProfileFile profile;
    if (!profile.Load(path))
        return std::nullopt;
    return profile.Value(section, key);
}

Status ProfileFile::Write(const QString &path, const QString &section, const QString &key,
                          const QString &value)
{
    ProfileFile profile;
    const Status status = profile.Load(path);
    // Going on after a failed load would save a nearly empty profile over the existing file.
    if (!status)
        return status;
    const QStringList before = profile.m_asLines;
    if (!profile.SetValue(section, key, value))
        return Status::Error(QStringLiteral(
            "A settings name or value holds a line break, or a name holds \"=\" or \"]\""));
    // Compares lines without their ends, so a file with bare LF ends is not rewritten just to gain
    // CR LF.
    if (profile.m_asLines == before)
        return Status::Ok();
    return profile.Save(path);
}
