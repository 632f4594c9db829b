#include "intake/FolderIntake.h"

#include "media/FilmIntake.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

// The names and the walk of the folder intake, apart from the intake itself:
// `tvk check` uses them without the frame source and the screenshots.
namespace FolderIntake
{
namespace
{

const QSet<QString> &VideoEndings()
{
    // The endings of the open dialog's first filter.
    static const QSet<QString> endings = [] {
        QSet<QString> set;
        const QString filter = FilmFileFilter(QString()).section(u'|', 1, 1);
        for (const QString &pattern : filter.split(u';', Qt::SkipEmptyParts))
            set.insert(pattern.mid(2).toLower());
        return set;
    }();
    return endings;
}

QString WithoutExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString Simplified(QString text)
{
    text.replace(u'.', u' ').replace(u'_', u' ');
    return text.simplified();
}

// A marker stands between separators (or the ends of the name). One pattern
// object per thread: the readers use it too.
const QRegularExpression &PartMarker()
{
    thread_local const QRegularExpression marker(
        QStringLiteral(
            "(^|[\\s._\\-\\[\\(]+)(cd|part|disc|disk)[\\s._\\-]*(\\d{1,3})(?=$|[\\s._\\-\\]\\)])"),
        QRegularExpression::CaseInsensitiveOption);
    return marker;
}

void AddFolder(const QString &folder, QSet<QString> &seenFolders, QSet<QString> &seenFiles,
               Found &found)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seenFolders.contains(canonical))
        return; // a folder reached twice (a bind mount, the same argument twice) is walked once
    seenFolders.insert(canonical);
    QDir dir(folder);
    if (!dir.isReadable())
    {
        found.failures.append({folder, QStringLiteral("the folder cannot be read")});
        return;
    }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
    {
        if (entry.isDir())
        {
            if (!entry.isSymLink())
                AddFolder(entry.filePath(), seenFolders, seenFiles, found);
            continue;
        }
        // Pipes and devices are never opened: reading one could wait for ever.
        const bool special = entry.exists() && !entry.isFile();
        if (special || !VideoEndings().contains(entry.suffix().toLower()))
        {
            ++found.otherFiles;
            continue;
        }
        // A link to a film is the film; a link loop or a dangling link fails to read.
        const QString key = entry.exists() ? entry.canonicalFilePath() : entry.absoluteFilePath();
        if (seenFiles.contains(key))
            continue;
        seenFiles.insert(key);
        found.files.append(entry.absoluteFilePath());
    }
}

} // namespace

bool HasVideoEnding(const QString &fileName)
{
    return VideoEndings().contains(QFileInfo(fileName).suffix().toLower());
}

QString TitleOf(const QString &fileName, QString *year)
{
    QString title = Simplified(WithoutExtension(QFileInfo(fileName).fileName()));
    thread_local const QRegularExpression trailingYear(
        QStringLiteral("\\s*[\\(\\[]\\s*((?:18|19|20)\\d\\d)\\s*[\\)\\]]$"));
    const QRegularExpressionMatch match = trailingYear.match(title);
    QString found;
    if (match.hasMatch() && match.capturedStart() > 0)
    {
        found = match.captured(1);
        title.truncate(match.capturedStart());
    }
    if (year)
        *year = found;
    return title.trimmed();
}

PartName PartOf(const QString &path)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const QString stem = WithoutExtension(fileName);
    const QString extension = fileName.mid(stem.size()).toLower();
    PartName name;
    name.bare = stem;
    name.key = info.absoluteFilePath();
    QRegularExpressionMatchIterator it = PartMarker().globalMatch(stem);
    QRegularExpressionMatch last;
    while (it.hasNext())
        last = it.next();
    if (!last.hasMatch())
        return name;
    QString word = last.captured(2).toLower();
    if (word == QLatin1String("disk"))
        word = QStringLiteral("disc");
    name.part = last.captured(3).toInt();
    name.bare = stem.left(last.capturedStart()) + stem.mid(last.capturedEnd());
    // Compared without regard to separators: "Film CD1" and "Film.cd2" are one film.
    name.key =
        info.absolutePath() + u'/' + Simplified(name.bare).toLower() + u'\x01' + word + extension;
    return name;
}

Found FindFilms(const QStringList &paths)
{
    Found found;
    QSet<QString> seenFolders, seenFiles;
    for (const QString &path : paths)
    {
        const QFileInfo info(path);
        if (info.isDir())
        {
            AddFolder(info.absoluteFilePath(), seenFolders, seenFiles, found);
            continue;
        }
        if (!info.exists() && !info.isSymLink())
        {
            found.failures.append({path, QStringLiteral("no such file or folder")});
            continue;
        }
        if (info.exists() && !info.isFile())
        {
            found.failures.append({path, QStringLiteral("not a regular file")});
            continue;
        }
        const QString key = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        if (seenFiles.contains(key))
            continue;
        seenFiles.insert(key);
        found.files.append(info.absoluteFilePath());
    }
    return found;
}

} // namespace FolderIntake
