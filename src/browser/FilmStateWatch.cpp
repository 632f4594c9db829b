/*
 * Tells the window which films' files can be reached, using threads that run detached. A check
 * settles what it can from a film's place and the mounted volumes, and a thread looks at the
 * remaining files; its answers go in batches through Deliver into a shared hash, which a timer on
 * the window's thread empties in Collect and emits. A generation number marks each new list, so a
 * run that was replaced delivers nothing more. Runs are counted up when started and down in
 * Collect, and Finished is emitted when none is left.
 */
#include "browser/FilmStateWatch.h"

#include "storage/Database.h"

#include <QTimer>

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

// What the window's thread and a checking thread share; a thread keeps it
// alive as long as it runs.
struct FilmStateWatch::Shared
{
    std::mutex mutex;
    QHash<int64_t, FileState> ready;
    int finishedRuns = 0;
    // Number of the current list. A thread compares it with the number it started under and gives
    // up when they differ.
    std::atomic<int> generation{0};
    std::atomic<bool> stopped{false};

    // Hands a thread's answers to the window, unless a newer run replaced
    // them, and empties the batch.
    void Deliver(int of, QHash<int64_t, FileState> &batch)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (generation.load() == of)
            ready.insert(batch);
        batch.clear();
    }
};

namespace
{

struct Job
{
    FilmPlace film;
    FileLocation placed;
};

// Films read from the file at a time: the read ends before their files are
// looked at, so a slow disk never holds the catalogue's lock.
constexpr int kPiece = 2048;
// Answers a thread collects before it takes the lock: 600 looked-at films in Start are handed over
// as 256, 256 and 88.
constexpr int kBatch = 256;

} // namespace

FilmStateWatch::FilmStateWatch(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_timer(new QTimer(this))
{
    // Answers are gathered a few times a second: rows change in batches.
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &FilmStateWatch::Collect);
}

FilmStateWatch::~FilmStateWatch()
{
    // Does not wait: the thread sees the flag before its next film, and its own pointer keeps the
    // shared data alive until then.
    m_shared->stopped.store(true);
}

bool FilmStateWatch::IsBusy() const
{
    return m_running > 0;
}

void FilmStateWatch::Start(const QList<FilmPlace> &films, bool replace)
{
    if (replace)
    {
        // The number goes up before the hash is emptied: a late Deliver either lands before the
        // clear and is wiped, or sees the new number. The other order would let old answers in
        // between the two.
        ++m_shared->generation;
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->ready.clear();
    }
    const QList<MountedVolume> volumes = MountedVolumes();
    QHash<int64_t, FileState> known;
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const FilmPlace &film : films)
    {
        const FileLocation placed = PlaceFilm(film, volumes);
        if (placed.state != FileState::Unknown || placed.path.isEmpty())
            known.insert(film.key, placed.state);
        else
            jobs->push_back({film, placed});
    }
    if (!known.isEmpty())
        emit StatesArrived(known);
    if (jobs->empty())
    {
        // With a run still counted, Collect emits Finished later.
        if (m_running == 0)
            emit Finished();
        return;
    }
    ++m_running;
    m_timer->start();
    const int generation = m_shared->generation.load();
    std::thread([shared = m_shared, jobs, generation] {
        QHash<int64_t, FileState> batch;
        const auto flush = [&] { shared->Deliver(generation, batch); };
        for (const Job &job : *jobs)
        {
            if (shared->stopped.load() || shared->generation.load() != generation)
                break;
            batch.insert(job.film.key, StatFilm(job.placed, job.film).state);
            if (batch.size() >= kBatch)
                flush();
        }
        flush();
        // Counted only after the last flush, so Collect never sees a run as finished while its
        // answers are outstanding.
        std::lock_guard<std::mutex> lock(shared->mutex);
        ++shared->finishedRuns;
    }).detach();
}

void FilmStateWatch::StartCatalogue(const QString &path)
{
    ++m_shared->generation;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->ready.clear();
    }
    ++m_running;
    m_timer->start();
    const int generation = m_shared->generation.load();
    std::thread([shared = m_shared, path, generation] {
        const auto current = [&] {
            return !shared->stopped.load() && shared->generation.load() == generation;
        };
        QHash<int64_t, FileState> batch;
        const auto flush = [&] { shared->Deliver(generation, batch); };
        std::unique_ptr<Database> database;
        if (Database::OpenDatabase(path, true, database))
        {
            const QList<MountedVolume> volumes = MountedVolumes();
            std::vector<Job> jobs;
            jobs.reserve(kPiece);
            int64_t after = std::numeric_limits<int64_t>::min();
            int seen = kPiece;
            // A full piece means there may be more: 5000 films are read as 2048, 2048 and 904, and
            // the short piece ends the loop.
            while (seen == kPiece && current())
            {
                seen = 0;
                jobs.clear();
                const Status read =
                    WalkFilmPlaces(*database, after, kPiece, [&](const FilmPlace &film) {
                        ++seen;
                        after = film.key;
                        FileLocation placed = PlaceFilm(film, volumes);
                        if (placed.state != FileState::Unknown || placed.path.isEmpty())
                            batch.insert(film.key, placed.state);
                        else
                            jobs.push_back({film, std::move(placed)});
                    });
                if (!read)
                    break; // the answers so far stand; the rest stay unknown
                for (const Job &job : jobs)
                {
                    if (!current())
                        break;
                    batch.insert(job.film.key, StatFilm(job.placed, job.film).state);
                    if (batch.size() >= kBatch)
                        flush();
                }
                flush();
            }
            flush();
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        ++shared->finishedRuns;
    }).detach();
}

void FilmStateWatch::Collect()
{
    QHash<int64_t, FileState> states;
    int finished = 0;
    {
        // One lock takes answers and count together, so the last states go out before Finished.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        states.swap(m_shared->ready);
        finished = m_shared->finishedRuns;
        m_shared->finishedRuns = 0;
    }
    if (!states.isEmpty())
        emit StatesArrived(states);
    m_running = std::max(0, m_running - finished);
    if (finished > 0 && m_running == 0)
    {
        // Stopped before the signal, so a slot that starts a new check leaves the timer running.
        m_timer->stop();
        emit Finished();
    }
}
