#pragma once

// A film file opened for libavformat the safe way: the file is opened by us
// (non-blocking, so a FIFO never waits for a writer) and refused unless it is
// a regular file; the demuxer reads it through our own reader, which ends at
// the last byte of data the file really holds (a file that is a hole after
// its header ends there); only the demuxers of `formats` may take it, and it
// may open nothing else. Platform only.

#include "platform/FFmpegHandles.h"
#include "platform/Status.h"

#include <QString>
#include <chrono>

class MediaInput
{
public:
    using Clock = std::chrono::steady_clock;

    // Message numbers of the failures Open reports (Status::message).
    enum Failure : int
    {
        // Missing, not a regular file, no container of `formats`, late.
        kCannotOpen = kMsgVideoNotOpened,
    };

    MediaInput() = default;
    ~MediaInput();
    MediaInput(const MediaInput &) = delete;
    MediaInput &operator=(const MediaInput &) = delete;

    // Opens `path` and reads the container's header (and, with `findStreams`,
    // the stream parameters). `deadline` is read by every blocking call. With
    // `skipOpenDmlIndex` the AVI demuxer leaves OpenDML's index unread (a
    // damaged one would give it chunks that are not the film's).
    Status Open(const QString &path, const QString &formats, const Clock::time_point *deadline,
                bool findStreams = true, bool skipOpenDmlIndex = false);
    void Close();

    AVFormatContext *Format() const { return m_format.get(); }
    // The file's length on disk.
    int64_t FileSize() const { return m_lSize; }
    // Where the data really ends (see DataEndOf).
    int64_t DataEnd() const { return m_lDataEnd; }
    // Bytes read from the file since it was opened, by the demuxer and by ReadAt.
    int64_t BytesRead() const { return m_lBytesRead; }
    // Copies up to `count` bytes from `pos` past the demuxer; the number
    // copied, short at the end of the data, -1 on a read error.
    int64_t ReadAt(int64_t pos, uint8_t *data, int64_t count);

private:
    static int Read(void *opaque, uint8_t *buffer, int size);
    static int64_t Seek(void *opaque, int64_t offset, int whence);
    static int Interrupt(void *opaque);

    int m_iFd = -1;
    int64_t m_lPos = 0;
    int64_t m_lSize = 0;
    int64_t m_lDataEnd = 0;
    int64_t m_lBytesRead = 0;
    const Clock::time_point *m_pDeadline = nullptr;
    // Declared before the format context so the context goes first.
    AvIoPtr m_io;
    AvFormatPtr m_format;
};

// Where the data of the open file `fd` of `size` bytes really ends: the end of
// its last stretch of data, `size` where the system cannot tell holes.
int64_t DataEndOf(int fd, int64_t size);
