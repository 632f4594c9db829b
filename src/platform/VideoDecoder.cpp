/*
 * Opens a video file and delivers its pictures by frame number. Open first tries to read the
 * file's index itself (AVI, MP4 or Matroska) and otherwise leaves the file to libavformat; either
 * way it ends with a numbering, which maps frame numbers to packets, and an open codec in the
 * decoding loop. Frame then runs the loop over the numbering and keeps the last picture. If the
 * index read here turns out to be damaged while decoding, Frame reopens the file through
 * libavformat and tries once more. Reset undoes a half-finished open as well as a complete one,
 * and the open paths rely on that.
 */
#include "platform/VideoDecoder.h"

#include "platform/DecodeLoop.h"
#include "platform/FFmpegHandles.h"
#include "platform/FileName.h"
#include "platform/FrameNumbering.h"
#include "platform/MediaInput.h"
#include "platform/VideoDecoderAvi.h"
#include "platform/VideoDecoderMkv.h"
#include "platform/VideoDecoderMp4.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const VideoDecoder::kAllFormats = "avi,matroska,webm,mov,mp4,mpeg,mpegts,ogg,asf,flv";

// The open file: where its packets come from, and the numbering and the
// decoding loop that make frames of them.
struct VideoDecoder::Impl
{
    DecodeLoop loop;
    MediaInput input;
    std::unique_ptr<FrameNumbering> numbering;
    // Not owned: it points into `numbering`, so both are set together in UseNumbering and cleared
    // together in Reset.
    NumberingByIndex *byIndex = nullptr; // the numbering, when it is by index
    // The own-index path: the file, its index and the stream's parameters.
    bool own = false;
    // libavformat is to leave the OpenDML index alone and read the file
    // through: the own reading found the index not to fit the file.
    bool skipOpenDml = false;
    // Owned here and closed by Reset; the numbering merely borrows it. -1 means no file is open.
    int ownFd = -1;
    // Filled by the MP4 and Matroska readers too, whatever its name says. The numbering keeps
    // being given its address, so it has to stay in place as long as the numbering lives.
    AviIndexedVideo avi;
    AVCodecParameters *ownParams = nullptr;
    // Kept so that FallBackToLibav can open the same file again.
    QString path;
    int stream = -1;
    int width = 0;
    int height = 0;
    bool timed = false;

    AVFormatContext *Format() const { return input.Format(); }
    // 0 also stands for a count that is not known; Frame checks the upper bound only when this is
    // above 0.
    int64_t FrameCount() const { return numbering ? numbering->FrameCount() : 0; }
    void UseNumbering(std::unique_ptr<NumberingByIndex> n)
    {
        // The plain pointer has to be taken before the move leaves `n` empty.
        byIndex = n.get();
        numbering = std::move(n);
    }
    void UseNumbering(std::unique_ptr<NumberingByTime> n)
    {
        byIndex = nullptr;
        numbering = std::move(n);
    }

    void Reset();
    Status OpenWithLibav(const QString &file);
    Status FallBackToLibav();
    bool OpenOwnIndex(const QString &file);
    Status FindStream();
    const AVCodecParameters *Parameters() const
    {
        return own ? ownParams : Format()->streams[stream]->codecpar;
    }
};

void VideoDecoder::Impl::Reset()
{
    // The numbering holds only references into the loop and the input.
    numbering.reset();
    byIndex = nullptr;
    // The limits are set in the constructor and read again by the next open, so resetting the loop
    // has to leave them as they are.
    loop.Reset();
    input.Close();
    if (ownFd >= 0)
        ::close(ownFd);
    ownFd = -1;
    // Frees the extradata along with the parameters and sets the pointer to null, so parameters
    // that OpenOwnIndex left half filled are cleaned up here as well.
    if (ownParams)
        Ff().avcodec_parameters_free(&ownParams);
    own = skipOpenDml = false;
    // This also wipes openDml and openDmlDamaged; whoever needs them after a reset must copy them
    // first, as Open and FallBackToLibav do.
    avi = AviIndexedVideo();
    stream = -1;
    width = height = 0;
    timed = false;
}

Status VideoDecoder::Impl::FindStream()
{
    AVFormatContext *format = Format();
    for (unsigned i = 0; i < format->nb_streams; ++i)
    {
        const AVStream *st = format->streams[i];
        // Cover art is listed as a video stream holding one still picture, so it is passed over.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
        {
            // The first real video stream decides: if its size is refused, later streams are not
            // tried. The product is formed in 64 bits, since 65536 x 65536 would overflow an int.
            stream = int(i);
            width = st->codecpar->width;
            height = st->codecpar->height;
            // A header claiming a giant frame is refused now, not after every
            // decode of the film has run into the limit. FFmpeg clears a size
            // it finds invalid, so no size at all means the same.
            if (width <= 0 || height <= 0 || int64_t(width) * height > loop.limits.maxPixels)
                return Status::Message(
                    kCannotDecode, QStringLiteral("a frame of %1 x %2 pixels is beyond the limit")
                                       .arg(width)
                                       .arg(height));
            return Status::Ok();
        }
    }
    return Status::Message(kCannotOpen, AvErrorText(AVERROR_STREAM_NOT_FOUND, "no video stream"));
}

VideoDecoder::VideoDecoder() : VideoDecoder(Limits()) {}

VideoDecoder::VideoDecoder(const Limits &limits) : d(std::make_unique<Impl>())
{
    d->loop.limits = limits;
}

// The own index path's file and parameters are not held by handles: Reset lets them go.
VideoDecoder::~VideoDecoder()
{
    d->Reset();
}

// Returns false whenever the file should go to libavformat instead, without a reason and possibly
// with the descriptor open or the parameters allocated. The caller has to call Reset before going
// on.
bool VideoDecoder::Impl::OpenOwnIndex(const QString &file)
{
    const VideoDecoder::Limits &limits = loop.limits;
    const QStringList formats = limits.formats.split(u',');
    // Each reader needs both its own switch and one of its format names in the allowed list, so a
    // format that is not allowed cannot get in by this path.
    const bool aviTaken = limits.ownAviIndex && formats.contains(QLatin1String("avi"));
    const bool mp4Taken = limits.ownMp4Index && (formats.contains(QLatin1String("mov")) ||
                                                 formats.contains(QLatin1String("mp4")));
    const bool mkvTaken = limits.ownMkvIndex && (formats.contains(QLatin1String("matroska")) ||
                                                 formats.contains(QLatin1String("webm")));
    if ((!aviTaken && !mp4Taken && !mkvTaken) || !FFmpegCodecs())
        return false;
    const QByteArray name = FileNameBytes(file);
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the check for a regular file below then turns
    // both away.
    ownFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info;
    if (ownFd < 0 || ::fstat(ownFd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    ::posix_fadvise(ownFd, 0, 0, POSIX_FADV_RANDOM);
    // A file that is a hole after its header ends where its data does.
    // Out of time, libavformat's open reports it as it does for every file.
    const int64_t end = DataEndOf(ownFd, int64_t(info.st_size));
    // The first reader to succeed wins. An AVI file whose OpenDML index is damaged is not offered
    // to the other two; Open passes that finding on to libavformat.
    const bool read = (aviTaken && ReadAviIndex(ownFd, end, avi)) ||
                      (mp4Taken && !avi.openDmlDamaged && ReadMp4Index(ownFd, end, avi)) ||
                      (mkvTaken && !avi.openDmlDamaged && ReadMkvIndex(ownFd, end, limits.ownMkvWalkBytes, avi));
    if (!read || loop.Late())
        return false;
    const int64_t frames = int64_t(avi.chunks.size());
    // What libavformat would read through or refuse stays with it, so both
    // paths number and report the same.
    const char *decoderName = avi.decoder ? avi.decoder : AviDecoderName(avi.compression);
    const AVCodec *decoder = decoderName ? Ff().avcodec_find_decoder_by_name(decoderName) : nullptr;
    // Too few chunks for the length mean an incomplete index: with a length of 1000, 499 chunks go
    // to libavformat and 500 are accepted. A picture over the pixel limit also returns false, and
    // FindStream then meets the same limit and supplies the message.
    if (!decoder || avi.length == 0 || frames < avi.length / 2 ||
        int64_t(avi.width) * avi.height > limits.maxPixels)
        return false;
    const AVCodecID id = decoder->id;
    ownParams = Ff().avcodec_parameters_alloc();
    if (!ownParams)
        return false;
    ownParams->codec_type = AVMEDIA_TYPE_VIDEO;
    ownParams->codec_id = id;
    ownParams->codec_tag = avi.compression;
    ownParams->width = avi.width;
    ownParams->height = avi.height;
    ownParams->bits_per_coded_sample = avi.bitCount;
    if (avi.aspectNum > 0 && avi.aspectDen > 0)
        ownParams->sample_aspect_ratio = AVRational{avi.aspectNum, avi.aspectDen};
    if (!avi.extradata.isEmpty())
    {
        const size_t n = size_t(avi.extradata.size());
        // Has to come from av_malloc, because avcodec_parameters_free releases it. FFmpeg's
        // readers may run past the end of the data, hence the zeroed padding, which extradata_size
        // does not count.
        ownParams->extradata =
            static_cast<uint8_t *>(Ff().av_malloc(n + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!ownParams->extradata)
            return false;
        std::memcpy(ownParams->extradata, avi.extradata.constData(), n);
        std::memset(ownParams->extradata + n, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        ownParams->extradata_size = int(n);
    }
    loop.packet.reset(Ff().av_packet_alloc());
    if (!loop.packet)
        return false;
    own = true;
    stream = avi.stream;
    width = avi.width;
    height = avi.height;
    // The numbering gets the address of `avi` and the open descriptor, so neither may be changed
    // or closed before Reset has destroyed it.
    UseNumbering(std::make_unique<NumberingByIndex>(loop, input, stream, &avi, ownFd));
    // Scale over rate is the length of one frame in seconds: 1 and 25 give 1/25. If the codec does
    // not open, libavformat still gets its turn.
    if (!loop.OpenCodec(ownParams, AVRational{int(avi.scale), int(avi.rate)}))
        return false;
    return true;
}

Status VideoDecoder::Impl::OpenWithLibav(const QString &file)
{
    // From here each step runs only while the status is Ok, so the first failure is the one
    // returned. Cleaning up is left to the caller.
    Status status = input.Open(file, loop.limits.formats, &loop.deadline, true, skipOpenDml);
    if (status)
        status = FindStream();
    if (status)
    {
        loop.packet.reset(Ff().av_packet_alloc());
        if (!loop.packet)
            status = Status::Message(kCannotOpen, AvErrorText(AVERROR(ENOMEM), "av_packet_alloc"));
    }
    if (status)
    {
        // Frames are numbered by time where the stream fits that, otherwise by an index. The null
        // index and the descriptor -1 tell the index numbering that the packets come from
        // libavformat.
        timed = NumberingByTime::Fits(Format(), stream);
        if (timed)
            UseNumbering(std::make_unique<NumberingByTime>(loop, input, stream));
        else
        {
            auto byIndex = std::make_unique<NumberingByIndex>(loop, input, stream, nullptr, -1);
            // Reads the index before the numbering is handed over; the local name hides the
            // member, which UseNumbering sets.
            byIndex->ReadIndex(skipOpenDml);
            UseNumbering(std::move(byIndex));
        }
        status = loop.OpenCodec(Parameters(), Format()->streams[stream]->time_base);
    }
    return status;
}

// The index does not describe the file: libavformat reads it instead.
Status VideoDecoder::Impl::FallBackToLibav()
{
    const QString file = path;
    // Copied before Reset clears `avi`. If the index was an OpenDML one, libavformat must not use
    // it either, as it has just proved not to fit the file.
    const bool skip = avi.openDml;
    Reset();
    skipOpenDml = skip;
    loop.StartClock();
    const Status status = OpenWithLibav(file);
    if (!status)
    {
        Reset();
        // Written after Reset so that the reason outlasts it; the file is closed by now.
        loop.error = status.error;
        return status;
    }
    path = file;
    numbering->Start(); // libavformat's packets after a seek are placed by it
    return status;
}

Status VideoDecoder::Open(const QString &path)
{
    Close();
    // One clock covers both attempts: time spent on the own index is not given back to
    // libavformat.
    d->loop.StartClock();
    Status status = Status::Ok();
    if (!d->OpenOwnIndex(path))
    {
        // Saved across the Reset that clears the failed attempt, then set again for libavformat's
        // open.
        const bool skip = d->avi.openDmlDamaged;
        d->Reset();
        d->skipOpenDml = skip;
        status = d->OpenWithLibav(path);
    }
    if (!status)
    {
        d->Reset();
        d->loop.error = status.error;
        return status;
    }
    d->path = path;
    d->numbering->Start();
    return status;
}

void VideoDecoder::Close()
{
    d->Reset();
    d->loop.error.clear();
}

bool VideoDecoder::IsOpen() const
{
    // Opening the codec is the last step that can fail on either path, after the numbering is in
    // place. The methods that check this can therefore use `numbering` without a test of its own.
    return d->loop.codec != nullptr;
}

int VideoDecoder::Width() const
{
    return d->width;
}

int VideoDecoder::Height() const
{
    return d->height;
}

int64_t VideoDecoder::FrameCount() const
{
    return d->numbering ? d->numbering->FrameCount() : 0;
}

int64_t VideoDecoder::StatedFrameCount() const
{
    return d->numbering ? d->numbering->StatedFrameCount() : 0;
}

int64_t VideoDecoder::NextKeyFrame(int64_t position) const
{
    return IsOpen() ? d->numbering->NextKeyFrame(position) : -1;
}

int64_t VideoDecoder::PrevKeyFrame(int64_t position) const
{
    return IsOpen() ? d->numbering->PrevKeyFrame(position) : -1;
}

QString VideoDecoder::CodecName() const
{
    // Parameters() would follow a null pointer without an open file or a chosen stream; the own
    // path has no format context, so it is tested separately.
    if ((!d->own && !d->Format()) || d->stream < 0)
        return {};
    return QString::fromLatin1(Ff().avcodec_get_name(d->Parameters()->codec_id));
}

double VideoDecoder::SampleAspect() const
{
    if (!IsOpen())
        return 1.0;
    // The decoder learns it from the bitstream (MPEG-4 in AVI states it
    // nowhere else); the container's word comes next.
    AVRational r = d->loop.codec->sample_aspect_ratio;
    if (r.num <= 0 || r.den <= 0)
        r = d->Parameters()->sample_aspect_ratio;
    // The third source is the stream's own entry, which exists only with libavformat. A ratio with
    // a zero or negative part counts as unknown, and if none is known the pixels are taken as
    // square; 16:15 gives about 1.067.
    if ((r.num <= 0 || r.den <= 0) && !d->own && d->Format())
        r = d->Format()->streams[d->stream]->sample_aspect_ratio;
    return r.num > 0 && r.den > 0 ? double(r.num) / double(r.den) : 1.0;
}

namespace
{
Status NoFrame(int64_t n)
{
    return Status::Message(VideoDecoder::kCannotDecode,
                           n < 0 ? QStringLiteral("frames are numbered from 0")
                                 : QStringLiteral("beyond the last frame"));
}
} // namespace

// `out` is emptied first, so it stays null after any failure.
Status VideoDecoder::Frame(int64_t n, QImage &out)
{
    out = QImage();
    if (!IsOpen())
        return Status::Message(kCannotDecode, QStringLiteral("no video is open"));
    // With an unknown count, a number past the end gets through here and is noticed only when
    // decoding finds no picture.
    if (n < 0 || (d->FrameCount() > 0 && n >= d->FrameCount()))
        return NoFrame(n);
    // Asking again for the picture kept last costs no decoding and does not start the clock.
    if (n == d->loop.cachedNumber)
    {
        out = d->loop.cached;
        return Status::Ok();
    }
    d->loop.StartClock();
    d->loop.error.clear(); // the reason given is this request's, not an earlier one's
    QImage image = d->loop.Get(*d->numbering, n);
    // `own` is tested first because it implies an index numbering, so `byIndex` is not null. After
    // the fallback `own` is false, which is why there is no second retry.
    if (image.isNull() && d->own && d->byIndex->Damaged())
    {
        const Status reopened = d->FallBackToLibav();
        if (!reopened)
            return reopened;
        // The reopened file has a new numbering and perhaps another frame count, so the kept
        // picture and the upper bound are checked again before decoding.
        if (n == d->loop.cachedNumber)
        {
            out = d->loop.cached;
            return Status::Ok();
        }
        if (d->FrameCount() > 0 && n >= d->FrameCount())
            return NoFrame(n);
        d->loop.StartClock();
        d->loop.error.clear();
        image = d->loop.Get(*d->numbering, n);
    }
    // No picture and no error text means the packets simply ran out before frame n.
    if (image.isNull())
        return Status::Message(kCannotDecode,
                               d->loop.error.isEmpty()
                                   ? QStringLiteral("the stream ends before frame %1").arg(n)
                                   : d->loop.error);
    d->loop.Keep(n, image);
    out = image;
    return Status::Ok();
}

bool VideoDecoder::ReadsOwnAviIndex() const
{
    // Also true for MP4 and Matroska files whose index was read here.
    return d->own;
}

bool VideoDecoder::NumbersFramesByTime() const
{
    return d->timed;
}

int64_t VideoDecoder::BytesRead() const
{
    // The own path reads through its own descriptor, past `input` and its counter, so it reports
    // 0.
    return d->own ? 0 : d->input.BytesRead();
}
