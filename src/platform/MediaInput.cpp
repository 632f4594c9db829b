/*
 * Opens a film file and hands it to libavformat through callbacks, so the demuxer never touches
 * the path itself. Open takes the descriptor, measures the data, then builds the I/O context and
 * the format context on top of it. Read and Seek share the position m_lPos and both treat
 * m_lDataEnd as the end of the file. ReadAt passes its own offset instead, so it can be called
 * between demuxer reads without disturbing them.
 */
#include "platform/MediaInput.h"

#include "platform/FileName.h"
#include "platform/MessageIds.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kBufferSize = 64 * 1024;

// Nested opens (a playlist or reference inside the file naming other files)
// are refused: the file itself is opened by us before the demuxer starts.
int RefuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

// Owns the dictionary on every return path of Open. avformat_open_input replaces it with the
// entries nobody used, and the destructor frees those.
struct Options
{
    AVDictionary *dict = nullptr;
    ~Options()
    {
        if (dict)
            Ff().av_dict_free(&dict);
    }
    bool Set(const char *key, const QString &value)
    {
        return Ff().av_dict_set(&dict, key, value.toUtf8().constData(), 0) >= 0;
    }
};

Status CannotOpen(const QString &detail)
{
    return Status::Message(MediaInput::kCannotOpen, detail);
}
} // namespace

// Walks from data to hole until no data is left. With 4096 bytes written in a file of 1,000,000,
// the first pass sets `end` to 4096, the second finds no data (ENXIO) and 4096 is returned. A file
// that is all hole gives 0. The descriptor's own offset moves, which does not matter to readers
// using pread.
int64_t DataEndOf(int fd, int64_t size)
{
    // Stretches of data are few in any real film; a file made of thousands of
    // them (a download being written piece by piece) is taken whole.
    constexpr int kMostStretches = 4096;
    int64_t end = 0;
    int64_t at = 0;
    for (int i = 0; i < kMostStretches && at < size; ++i)
    {
        const off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
        if (data < 0)
            return errno == ENXIO ? end : size; // ENXIO: no data after `at`
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            return size;
        end = hole;
        at = hole;
    }
    // Still short of `size` here means the limit of stretches ran out. The minimum covers a file
    // that grew after `size` was taken.
    return at < size ? size : std::min<int64_t>(end, size);
}

MediaInput::~MediaInput()
{
    Close();
}

void MediaInput::Close()
{
    // The order matters: the format context reads through the I/O context, whose callbacks use the
    // descriptor.
    m_format.reset();
    m_io.reset();
    if (m_iFd >= 0)
        ::close(m_iFd);
    m_iFd = -1;
    m_lPos = m_lSize = m_lDataEnd = m_lBytesRead = 0;
}

// Returns 1 once the deadline has passed; a null deadline means no limit. The pointer is followed
// at each call, so the caller's time point must outlive its use here, and moving it takes effect
// at once.
int MediaInput::Interrupt(void *opaque)
{
    const auto *self = static_cast<const MediaInput *>(opaque);
    return self->m_pDeadline && Clock::now() > *self->m_pDeadline ? 1 : 0;
}

int MediaInput::Read(void *opaque, uint8_t *buffer, int size)
{
    auto *self = static_cast<MediaInput *>(opaque);
    if (Interrupt(self))
        return AVERROR_EXIT;
    if (self->m_lPos >= self->m_lDataEnd || size <= 0)
        return AVERROR_EOF;
    const int64_t want = std::min<int64_t>(size, self->m_lDataEnd - self->m_lPos);
    ssize_t n = -1;
    do
        n = ::pread(self->m_iFd, buffer, size_t(want), off_t(self->m_lPos));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return AVERROR(errno);
    // The file was cut short after Open measured it.
    if (n == 0)
        return AVERROR_EOF;
    self->m_lPos += n;
    self->m_lBytesRead += n;
    return int(n);
}

// Makes one read and returns what it gave, which may be less than `count`. The deadline is not
// looked at.
int64_t MediaInput::ReadAt(int64_t pos, uint8_t *data, int64_t count)
{
    if (m_iFd < 0 || pos < 0 || pos >= m_lDataEnd || count <= 0)
        return 0;
    const int64_t want = std::min(count, m_lDataEnd - pos);
    ssize_t n = -1;
    do
        n = ::pread(m_iFd, data, size_t(want), off_t(pos));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    m_lBytesRead += n;
    return n;
}

int64_t MediaInput::Seek(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<MediaInput *>(opaque);
    // AVSEEK_FORCE is a hint that may be combined with any `whence`; left in, it would defeat the
    // comparisons below.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return self->m_lDataEnd;
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = self->m_lPos;
    else if (whence == SEEK_END)
        base = self->m_lDataEnd;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    // `base` is never negative, so the subtraction cannot overflow, and the sum is computed only
    // when it fits. A position past the end is accepted; the next Read reports the end there.
    if (offset > INT64_MAX - base || base + offset < 0)
        return AVERROR(EINVAL);
    self->m_lPos = base + offset;
    return self->m_lPos;
}

Status MediaInput::Open(const QString &path, const QString &formats,
                        const Clock::time_point *deadline, bool findStreams,
                        bool skipOpenDmlIndex)
{
    Close();
    if (!FFmpeg())
        return Status::Message(kMsgNoCodec,
                               QStringLiteral("the FFmpeg libraries cannot be loaded"));
    m_pDeadline = deadline;
    const QByteArray name = FileNameBytes(path);
    m_iFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_iFd < 0)
        return CannotOpen(QString::fromLocal8Bit(std::strerror(errno)));
    // Checked on the descriptor, not the path, so the file tested is the file read.
    struct stat info;
    if (::fstat(m_iFd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        Close();
        return CannotOpen(QStringLiteral("not a regular file"));
    }
    m_lSize = info.st_size;
    m_lDataEnd = DataEndOf(m_iFd, m_lSize);

    // libavformat may free or replace this buffer, so it must come from av_malloc.
    auto *buffer = static_cast<unsigned char *>(Ff().av_malloc(kBufferSize));
    if (!buffer)
        return CannotOpen(AvErrorText(AVERROR(ENOMEM), "av_malloc"));
    AVIOContext *io = Ff().avio_alloc_context(buffer, kBufferSize, 0, this, &MediaInput::Read,
                                              nullptr, &MediaInput::Seek);
    if (!io)
    {
        // Without a context nothing else owns the buffer yet.
        Ff().av_freep(&buffer);
        return CannotOpen(AvErrorText(AVERROR(ENOMEM), "avio_alloc_context"));
    }
    m_io.reset(io);

    AVFormatContext *raw = Ff().avformat_alloc_context();
    if (!raw)
        return CannotOpen(AvErrorText(AVERROR(ENOMEM), "avformat_alloc_context"));
    // Set before opening so that the demuxer uses this reader; the custom flag keeps libavformat
    // from closing a context that m_io owns.
    raw->pb = m_io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->io_open = &RefuseNestedOpen;
    raw->interrupt_callback = AVIOInterruptCB{&MediaInput::Interrupt, this};
    // Nothing the demuxer opens itself may use any protocol (readers that open
    // nested inputs without io_open, like concat).
    Options options;
    if (!options.Set("protocol_whitelist", QStringLiteral("none")) ||
        !options.Set("format_whitelist", formats) ||
        (skipOpenDmlIndex && !options.Set("use_odml", QStringLiteral("0"))))
    {
        // m_format does not own the context yet, so it is released by hand.
        Ff().avformat_close_input(&raw);
        return CannotOpen(AvErrorText(AVERROR(ENOMEM), "av_dict_set"));
    }
    // The name's ending helps the probe tell MPEG streams apart; the file
    // itself is already open.
    const QByteArray base = name.mid(name.lastIndexOf('/') + 1);
    // On failure avformat_open_input frees the context itself.
    int rc = Ff().avformat_open_input(&raw, base.constData(), nullptr, &options.dict);
    if (rc < 0)
    {
        Close();
        return CannotOpen(AvErrorText(rc, "avformat_open_input"));
    }
    // Ownership passes only after success; handing it over earlier would free the context twice on
    // failure.
    m_format.reset(raw);
    if (findStreams && (rc = Ff().avformat_find_stream_info(raw, nullptr)) < 0)
    {
        Close();
        return CannotOpen(AvErrorText(rc, "avformat_find_stream_info"));
    }
    return Status::Ok();
}
