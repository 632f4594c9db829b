#include "intake/FolderIntake.h"

#include "intake/NfoFiles.h"
#include "media/FilmIntake.h"
#include "media/ScreenshotPicker.h"
#include "media/TechnicalTexts.h"
#include "media/cAVIFrameExtract.h"
#include "media/clsAVIInfo.h"
#include "platform/Jpeg.h"
#include "platform/MainMod.h"
#include "platform/MovieHash.h"
#include "platform/ProgramFolder.h"
#include "platform/Volumes.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"
#include "storage/FilmStore.h"
#include "storage/RecordCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace FolderIntake
{
namespace
{

// Reads the texts of one file; false (with why) when it holds no video the
// catalogue reads.
bool ReadHeader(clsAVIInfo &reader, const QString &path, Film &film)
{
    const QFileInfo info(path);
    if (!info.exists())
    {
        film.why = info.isSymLink() ? QStringLiteral("the link leads to no file")
                                    : QStringLiteral("the file does not exist");
        return false;
    }
    if (!QFile(path).open(QIODevice::ReadOnly))
    {
        film.why = QStringLiteral("the file cannot be read");
        return false;
    }
    if (!reader.ReadFile(path) || reader.numFrames() <= 0)
    {
        film.message = kMsgVideoNotOpened;
        film.why = QStringLiteral("no video the catalogue reads");
        return false;
    }
    return true;
}

// The screenshot as the editor stores it: the frame stretched into the
// preview, or the frame itself when real sizes are kept.
QImage ShotPicture(const QImage &frame, qint64 width, qint64 height, bool bigPix)
{
    // A null frame is passed on as it is; ReadFilm then leaves that screenshot empty.
    if (frame.isNull() || bigPix)
        return frame;
    // An aspect below 1 is replaced before the preview height is worked out, so tall videos share
    // one fixed box and the frame is stretched into it.
    float aspect = AspectOf(int32_t(width), int32_t(height));
    if (aspect < 1.0f)
        aspect = kTallAspect;
    const int previewHeight = PreviewHeightOf(aspect);
    QImage box(kPreviewWidth, previewHeight, QImage::Format_RGB888);
    box.fill(Qt::white);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, box.size() != frame.size());
    painter.drawImage(QRect(0, 0, kPreviewWidth, previewHeight), frame);
    // The painter must let go of the image before it is returned.
    painter.end();
    return box;
}

// The catalogue's own file is read second, so its result replaces the global one. With neither
// file present the value stays empty.
QString Setting(const QString &key, const QString &catalogPath)
{
    QString value;
    const QString global = ProgramFile(QStringLiteral("global.ini"));
    if (QFileInfo::exists(global))
        value = IniRead(QStringLiteral("GLOBAL"), key, global);
    const QString own = ProgramFile(FileNameOf(catalogPath) + QStringLiteral(".ini"));
    if (!catalogPath.isEmpty() && QFileInfo::exists(own))
        value = IniRead(QStringLiteral("GLOBAL"), key, own);
    return value;
}

// The columns the intake fills; a title, codec or audio text too wide is cut,
// and a path keeps its end, which names the file.
const FilmColumnSet &StoredColumns()
{
    using namespace FilmColumn;
    static const FilmColumnSet columns =
        FilmColumns({MovieName, Year, Time, TimeMS, FPS, Resolution, Video, AudioFormat, FileLen,
                     CDN, FileName, SnapShot1, SnapShot2, SnapShot3, Janr, Country, Regisser,
                     Role, Annotation, FrontFace});
    return columns;
}

const FilmFit &StoredFit()
{
    using namespace FilmColumn;
    static const FilmFit fit{
        FilmColumns({MovieName, Video, AudioFormat, Year, Janr, Country, Regisser}),
        FilmColumns({FileName})};
    return fit;
}

// A file name as the catalogue keeps it and its size (KB): the key a film
// already stored is known by.
QString StoredKey(const QString &fileName, int64_t fileLen)
{
    return fileName + u'\n' + QString::number(fileLen);
}

// The keys of the catalogue's records; `fileNameWidth` gets the width a new
// file name is cut to (-1 for none).
QSet<QString> StoredFiles(Database &database, int &fileNameWidth)
{
    QSet<QString> stored;
    FilmSchema schema;
    fileNameWidth = FilmSchema::Read(database, schema) ? schema.width[FilmColumn::FileName] : -1;
    // A catalogue that cannot be walked skips nothing; its writes report their failure.
    (void)WalkFilms(database, FilmColumns({FilmColumn::FileName, FilmColumn::FileLen}),
                    [&stored](const ::Film &film) {
                        if (!film.FileName.isNull() && film.FileLen)
                            stored.insert(StoredKey(film.FileName, *film.FileLen));
                    });
    return stored;
}

// `report` gets the NFO taken in, or why the one found was refused.
Status Store(Database &database, const Film &read, FilmDisc &disc, Report &report)
{
    ::Film film;
    film.MovieName = read.MovieName;
    film.Year = read.Year.isEmpty() ? QString() : read.Year; // stored as NULL
    film.Time = read.Time;
    film.TimeMS = read.TimeMS;
    film.FPS = read.FPS;
    film.Resolution = read.Resolution;
    film.Video = read.Video;
    film.AudioFormat = read.AudioFormat;
    film.FileLen = read.FileLen;
    film.CDN = read.CDN;
    film.FileName = read.FileName;
    film.shots = read.shots;
    // The typed fields of a media centre's NFO beside the file; the
    // technical ones stay the file's own.
    if (const Status nfo = Nfo::TakeInto(film, read.FileName, report.nfo); !nfo)
        report.nfoRefused = nfo.error;
    return StoreFilmWithDisc(database, film, StoredColumns(), StoredFit(), disc);
}

} // namespace

QList<QStringList> GroupFilms(const QStringList &files, bool parts)
{
    QList<QStringList> films;
    if (!parts)
    {
        for (const QString &file : files)
            films.append({file});
        return films;
    }
    // Files of one key with distinct part numbers form a film, at the place
    // of its first file.
    QHash<QString, QList<QPair<int, QString>>> byKey;
    // The hash has no order of its own, so this list remembers where each key first appeared.
    QStringList order;
    for (const QString &file : files)
    {
        const PartName name = PartOf(file);
        // A file without a marker, or with number 0 as in "CD0", uses its own path as key and so
        // stays alone.
        const QString key = name.part > 0 ? name.key : file;
        if (!byKey.contains(key))
            order.append(key);
        byKey[key].append({name.part, file});
    }
    for (const QString &key : order)
    {
        QList<QPair<int, QString>> members = byKey.value(key);
        // Sorted by number, because name order would put "CD10" before "CD2".
        std::stable_sort(members.begin(), members.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QSet<int> numbers;
        for (const auto &member : members)
            numbers.insert(member.first);
        // A lone part or a repeated number breaks the group up: parts 1, 1 and 2 are three members
        // with two numbers and give three films. Gaps do not matter, so parts 1 and 3 still form
        // one film.
        if (members.size() < 2 || numbers.size() != members.size())
        {
            for (const auto &member : members)
                films.append({member.second});
            continue;
        }
        QStringList film;
        for (const auto &member : members)
            film.append(member.second);
        films.append(film);
    }
    return films;
}

Options OptionsFor(const QString &catalogPath)
{
    // Only the two picture settings are read here; parts, threads and seed keep their defaults for
    // the caller to set.
    Options options;
    const QString quality = Setting(QStringLiteral("QJPG"), catalogPath);
    options.jpegQuality = QualityFromText(quality);
    options.saveBigPix = VbVal(Setting(QStringLiteral("SaveBigPix"), catalogPath)) != 0;
    return options;
}

namespace
{

// The title, the technical texts, the size and the disc of the first file.
void TakeTexts(const clsAVIInfo &reader, const QStringList &files, Film &film)
{
    const QString &first = files.first();
    const TechnicalTexts texts = MakeTechnicalTexts(reader);
    film.FileName = first;
    film.MovieName =
        TitleOf(files.size() > 1 ? PartOf(first).bare + QStringLiteral(".x") : first, &film.Year);
    film.Time = texts.m_sTime;
    film.TimeMS = texts.m_sTimeMS;
    film.FPS = texts.m_sFPS;
    film.Resolution = texts.m_sResolution;
    film.Video = texts.g_sVideo;
    film.AudioFormat = texts.m_sAudioFormat;
    film.FileLen = KiloBytesOf(QFileInfo(first).size());
    film.CDN = QStringLiteral("1");
}

// Further parts add their length, size and disc as the editor's ComAdd does;
// false (with why) when one cannot be read.
bool AddParts(const QStringList &files, Film &film)
{
    for (qsizetype n = 1; n < files.size(); ++n)
    {
        clsAVIInfo part;
        if (!ReadHeader(part, files[n], film))
        {
            film.why = files[n] + QStringLiteral(": ") + film.why;
            return false;
        }
        const PartTotals totals = AddPartTotals(
            {LenientWholeNumber(film.TimeMS), film.FileLen, LenientWholeNumber(film.CDN)},
            part.PlayLength(), QFileInfo(files[n]).size());
        film.TimeMS = QString::number(totals.timeMS);
        film.Time = clsAVIInfo::FormatTime(totals.timeMS);
        film.FileLen = totals.fileLen;
        film.CDN = QString::number(totals.cdn);
    }
    return true;
}

// The stored bytes of one screenshot; empty when the picture or its coding failed.
QByteArray ShotJpeg(const QImage &frame, qint64 width, qint64 height, const Options &options)
{
    const QImage picture = ShotPicture(frame, width, height, options.saveBigPix);
    if (picture.isNull())
        return {};
    QByteArray jpeg;
    int64_t size = 0;
    if (!EncodeJpegBuffer(picture, jpeg, size, options.jpegQuality))
        return {};
    if (size < jpeg.size())
        jpeg.truncate(qsizetype(size));
    return jpeg;
}

// The screenshots, from the first part, the film's own start; false (with
// why) when its frames cannot be read.
bool TakeShots(const clsAVIInfo &reader, const Options &options, uint32_t seed, Film &film)
{
    const int32_t frameCount = int32_t(reader.numFrames());
    const qint64 width = reader.Width(), height = reader.Height();
    VideoDecoder::Limits limits;
    if (options.threads != 1)
        limits.threads = 1; // the files run side by side already
    cAVIFrameExtract frames(limits);
    const Status opened = frames.setFilename(film.files.first());
    if (!opened)
    {
        film.message = opened.message;
        film.why = opened.message == kMsgNoCodec
                       ? QStringLiteral("no decoder for the video (%1)").arg(film.Video)
                       : opened.error;
        return false;
    }
    RandomSource random(seed);
    const int32_t length = frames.AVIStreamLength();
    const auto held = [length](int32_t frame) {
        return length > 0 && frame >= length ? length - 1 : frame;
    };
    ShotFrameSource keys;
    keys.nextKey = [&frames](int32_t p) { return frames.AVIStreamNearestNextKeyFrame(p); };
    keys.prevKey = [&frames](int32_t p) { return frames.AVIStreamNearestPrevKeyFrame(p); };
    // As on the page: the shot and the key frame before it decode undamaged.
    keys.usable = [&frames, &held](int32_t frame) {
        return !frames.FrameImage(held(frame)).isNull() &&
               (frame == 0 || !frames.FrameImage(held(frame - 1)).isNull());
    };
    const auto shots = TakeRandomShotFrames(random, frameCount, keys);
    for (size_t n = 0; n < shots.size(); ++n)
    {
        const QByteArray jpeg = ShotJpeg(frames.FrameImage(held(shots[n])), width, height, options);
        if (!jpeg.isEmpty())
            film.shots[n] = jpeg;
    }
    return true;
}

// Tells the progress; false when the user cancelled, which the summary then says.
bool GoOn(const Progress &progress, int done, int total, const Report *report, Summary &summary)
{
    if (progress && !progress(done, total, report))
    {
        summary.cancelled = true;
        return false;
    }
    return true;
}

// Paths that were no file or folder to take, each a failed report.
void ReportMissing(const Found &found, Summary &summary)
{
    for (const auto &[path, why] : found.failures)
    {
        Report report;
        report.files = {path};
        report.why = why;
        summary.reports.append(report);
        ++summary.failed;
    }
}

// The films to read, with each one's seed for its screenshots.
struct Jobs
{
    QList<QStringList> films;
    QList<uint32_t> seeds;
    // Fingerprints of stored films whose file is offline or missing: a file
    // with one of them is read no further than that, it only relinks.
    QSet<QString> moved;
};

QSet<QString> MovedFingerprints(Database &database, const QList<MountedVolume> &volumes)
{
    QSet<QString> moved;
    QList<FilmPlace> films;
    if (!ReadFilmPlaces(database, films))
        return moved; // every file is read whole; the relink is still found when it is stored
    for (const FilmPlace &film : films)
    {
        if (!film.where || film.where->fingerprint.isEmpty())
            continue;
        const FileState state = LocateFilm(film, volumes).state;
        if (state == FileState::Offline || state == FileState::Missing)
            moved.insert(film.where->fingerprint);
    }
    return moved;
}

// A job's film: only its fingerprint when that is a moved film's, else all of it.
Film ReadJob(const QStringList &files, const Options &options, uint32_t seed,
             const QSet<QString> &moved)
{
    uint64_t hash = 0;
    int64_t bytes = 0;
    if (!moved.isEmpty() && MovieHash(files.first(), hash, &bytes) &&
        moved.contains(MovieHashText(hash)))
    {
        Film film;
        film.files = files;
        film.ok = true;
        film.relinkOnly = true;
        film.fingerprint = MovieHashText(hash);
        film.fileBytes = bytes;
        film.FileName = files.first();
        film.MovieName = TitleOf(files.first(), &film.Year);
        return film;
    }
    return ReadFilm(files, options, seed);
}

QString CutName(QString fileName, int width)
{
    if (width >= 0)
        CutText(fileName, width, true);
    return fileName;
}

// Films already stored are skipped before any reading; the others become
// jobs. False when the user cancelled.
bool SkipStored(Database &database, const QList<QStringList> &groups, const Options &options,
                const Progress &progress, int total, int &done, Summary &summary, Jobs &jobs)
{
    int fileNameWidth = -1;
    const QSet<QString> stored = StoredFiles(database, fileNameWidth);
    RandomSource seeder = options.seed ? RandomSource(options.seed) : RandomSource();
    for (const QStringList &group : groups)
    {
        int64_t kilobytes = 0;
        for (const QString &file : group)
            kilobytes += KiloBytesOf(QFileInfo(file).size());
        if (QFileInfo(group.first()).isFile() &&
            stored.contains(StoredKey(CutName(group.first(), fileNameWidth), kilobytes)))
        {
            Report report;
            report.outcome = Report::Skipped;
            report.files = group;
            report.title = TitleOf(group.first());
            summary.reports.append(report);
            ++summary.skipped;
            ++done;
            if (!GoOn(progress, done, total, &summary.reports.last(), summary))
                return false;
            continue;
        }
        jobs.films.append(group);
        jobs.seeds.append(uint32_t(seeder.Next() * 4294967295.0) + 1);
    }
    return true;
}

// Films stored before the catalogue kept volumes get theirs when their file
// is met again; a write that fails leaves the film as it was, is told in the
// film's report and is tried the next time.
void RecordSeenDiscs(Database &database, const QList<MountedVolume> &volumes, Summary &summary)
{
    QHash<QString, int64_t> withoutDisc;
    QList<FilmPlace> films;
    if (!ReadFilmPlaces(database, films))
        return;
    for (const FilmPlace &film : films)
        if (!film.where && !film.fileName.isEmpty())
            withoutDisc.insert(film.fileName, film.key);
    for (Report &report : summary.reports)
    {
        if (report.outcome != Report::Skipped)
            continue;
        const int64_t key = withoutDisc.value(report.files.first(), 0);
        if (key <= 0)
            continue;
        FilmDisc disc;
        Status status = FilmDiscOf(report.files.first(), volumes, key, disc);
        if (status)
            status = WriteFilmDisc(database, disc);
        if (!status)
            report.discNotRecorded = status.error;
    }
}

// Reads the jobs' films on worker threads, in any order; Take hands them out
// in the jobs' order.
class Readers
{
public:
    Readers(const Jobs &jobs, const Options &options) : m_jobs(jobs), m_options(options)
    {
        int threads = options.threads;
        if (threads <= 0)
            threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        threads = std::min<int>(threads, std::max<int>(1, int(jobs.films.size())));
        for (int t = 0; t < threads && !jobs.films.isEmpty(); ++t)
            m_workers.emplace_back([this] { Work(); });
    }
    ~Readers()
    {
        m_stop.store(true);
        for (std::thread &worker : m_workers)
            worker.join();
    }
    Readers(const Readers &) = delete;
    Readers &operator=(const Readers &) = delete;

    // The film of `job` once read; while waiting, the progress is told every
    // 100 ms, and false from it (cancelled) ends the wait without a film.
    bool Take(int job, const Progress &progress, int done, int total, Summary &summary, Film &film)
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ready.wait_for(lock, std::chrono::milliseconds(100),
                                 [&] { return m_finished.count(job) > 0; }))
            {
                film = std::move(m_finished[job]);
                m_finished.erase(job);
                return true;
            }
            lock.unlock();
            if (!GoOn(progress, done, total, nullptr, summary))
                return false;
        }
    }

private:
    void Work()
    {
        for (;;)
        {
            const int job = m_nextJob.fetch_add(1);
            if (job >= m_jobs.films.size() || m_stop.load())
                return;
            Film film = ReadJob(m_jobs.films[job], m_options, m_jobs.seeds[job], m_jobs.moved);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.emplace(job, std::move(film));
            m_ready.notify_one();
        }
    }

    const Jobs &m_jobs;
    const Options &m_options;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::map<int, Film> m_finished;
    std::atomic<int> m_nextJob{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};

// The fingerprint read with the film, and the volume its first file is on.
FilmDisc DiscOf(const Film &film, const QList<MountedVolume> &volumes)
{
    FilmDisc disc;
    const QString path = QFileInfo(film.files.first()).absoluteFilePath();
    disc.fingerprint = film.fingerprint;
    if (!film.fingerprint.isEmpty())
        disc.fileSize = film.fileBytes;
    disc.volumePath = path;
    if (const MountedVolume *volume = VolumeOf(volumes, path))
    {
        disc.volume = volume->identity;
        disc.mountPath = volume->root;
        disc.volumePath = PathInVolume(*volume, path);
    }
    return disc;
}

bool RelinksAFilm(Database &database, const Film &film, const QList<MountedVolume> &volumes)
{
    std::optional<FilmPlace> moved;
    return FindMovedFilm(database, DiscOf(film, volumes), volumes, moved) && moved.has_value();
}

// Stores one film read (or relinks the stored film it is a moved copy of),
// or says why it was not; the report of it.
Report StoreRead(Database &database, const Film &film, const QList<MountedVolume> &volumes,
                 Summary &summary)
{
    Report report;
    report.files = film.files;
    report.title = film.MovieName.isEmpty() ? TitleOf(film.files.first()) : film.MovieName;
    if (!film.ok)
    {
        report.message = film.message;
        report.why = film.why;
        ++summary.failed;
        return report;
    }
    FilmDisc disc = DiscOf(film, volumes);
    std::optional<FilmPlace> moved;
    Status status = FindMovedFilm(database, disc, volumes, moved, &report.oldPath);
    if (status && moved)
    {
        disc.key = moved->key;
        status = RelinkFilm(database, film.FileName, disc);
        if (status)
        {
            report.outcome = Report::Relinked;
            report.title = moved->title;
            report.key = moved->key;
            ++summary.relinked;
            return report;
        }
    }
    if (status)
        status = Store(database, film, disc, report);
    if (!status)
    {
        report.why = status.error;
        ++summary.failed;
        return report;
    }
    report.outcome = Report::Added;
    report.key = disc.key;
    ++summary.added;
    return report;
}

} // namespace

Film ReadFilm(const QStringList &files, const Options &options, uint32_t seed)
{
    Film film;
    film.files = files;
    if (files.isEmpty())
        return film;
    clsAVIInfo reader;
    if (!ReadHeader(reader, files.first(), film))
        return film;
    TakeTexts(reader, files, film);
    if (!AddParts(files, film) || !TakeShots(reader, options, seed, film))
        return film;
    uint64_t hash = 0;
    if (MovieHash(files.first(), hash, &film.fileBytes))
        film.fingerprint = MovieHashText(hash);
    film.ok = true;
    return film;
}

Status Run(Database &database, const QStringList &paths, const Options &options, Summary &summary,
           const Progress &progress)
{
    summary = Summary();
    if (!database.IsOpen() || database.IsReadOnly())
        return Status::Message(kMsgCatalogueReadOnly);
    const QList<MountedVolume> volumes = MountedVolumes();
    const Found found = FindFilms(paths);
    summary.otherFiles = found.otherFiles;
    ReportMissing(found, summary);
    const QList<QStringList> groups = GroupFilms(found.files, options.parts);
    const int total = int(groups.size()) + int(found.failures.size());
    int done = int(found.failures.size());
    for (const Report &report : summary.reports)
        if (!GoOn(progress, done, total, &report, summary))
            return Status::Ok();
    Jobs jobs;
    if (!SkipStored(database, groups, options, progress, total, done, summary, jobs))
        return Status::Ok();
    RecordSeenDiscs(database, volumes, summary);

    // Records go in the order the files were found, each in its own transaction.
    jobs.moved = MovedFingerprints(database, volumes);
    Readers readers(jobs, options);
    for (int job = 0; job < jobs.films.size(); ++job)
    {
        Film film;
        if (!readers.Take(job, progress, done, total, summary, film))
            break;
        // A file taken for a moved film's that no longer is one (a copy met
        // twice in this run) is read whole after all.
        if (film.relinkOnly && !RelinksAFilm(database, film, volumes))
            film = ReadFilm(film.files, options, jobs.seeds[job]);
        summary.reports.append(StoreRead(database, film, volumes, summary));
        ++done;
        if (!GoOn(progress, done, total, &summary.reports.last(), summary))
            break;
    }
    return Status::Ok();
}

} // namespace FolderIntake
