// FfmpegVideo.cpp: the video decoder behind platform/video.h, on FFmpeg's libavformat (containers),
// libavcodec (H.264 and the other codecs of the installed build) and libswscale (to RGBA).
//
// Open runs on the caller's thread: it reads the container header (from a file, or from memory
// through a custom reader; only the containers of the game's clip kinds, and only from the local
// disk, so a playlist in a bundle opens nothing else), picks the best video stream and opens its decoder with
// one thread, so a clip decodes on exactly one worker: the VideoStream's. Run then belongs to that worker: it
// reads packets of the video stream only, decodes them, converts each frame into a free buffer of
// the frame queue and publishes it with its clip time (presentation time minus the stream's start).
// A frame whose time the frame loop has already passed is decoded (later frames need it) but not
// converted. FFmpeg's own log is silenced below fatal errors; failures are reported through the
// open error and the queue's error text instead.
// Thread rule: Open on the main thread; Run on the worker; destruction after the worker is joined.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/ffmpeg/FfmpegVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Quillmoth {

namespace {

constexpr int kIO_BUFFER_BYTES = 64 * 1024;   // read-ahead of the in-memory reader
constexpr int kMAX_SIDE = 8192;               // pixels; larger frames are refused at open
constexpr double kDEFAULT_FRAME_RATE = 30.0;  // frames per second when the clip does not say
constexpr int kMAX_BAD_PACKETS = 64;          // packets the decoder may refuse before it gives up
// The containers of the clip extensions the game reads (VideoClip::Extensions), by demuxer name. A
// playlist or list-of-files format (HLS, concat, ...) is refused, whatever the file is called, so a
// clip can never make the demuxer open other files or addresses.
constexpr const char* kFORMATS = "mov,mp4,matroska,webm,avi,ogg";
// A clip file is read from the local disk only; a clip in memory may open nothing at all.
constexpr const char* kFILE_PROTOCOLS = "file";
constexpr const char* kMEMORY_PROTOCOLS = "none";

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

void QuietFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// A clip in memory, read by the demuxer through a custom reader.
struct MemoryReader {
    std::shared_ptr<const ByteBuffer> bytes;  // the clip
    int64_t position = 0;                     // next byte to read
};

int ReadMemory(void* opaque, uint8_t* out, int size) {
    auto* r = static_cast<MemoryReader*>(opaque);
    const int64_t total = static_cast<int64_t>(r->bytes->size());
    const int64_t left = total - r->position;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(out, r->bytes->data() + r->position, static_cast<size_t>(n));
    r->position += n;
    return n;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(opaque);
    const int64_t total = static_cast<int64_t>(r->bytes->size());
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return total;
        case SEEK_SET:
            to = offset;
            break;
        case SEEK_CUR:
            to = r->position + offset;
            break;
        case SEEK_END:
            to = total + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (to < 0 || to > total) return AVERROR(EINVAL);
    r->position = to;
    return to;
}

class FfmpegSource final : public VideoSource {
public:
    ~FfmpegSource() override;
    bool Open(const VideoClip& clip, std::string& error);
    const VideoInfo& Info() const override { return m_Info; }
    void Run(VideoFrameQueue& queue) override;

private:
    // Receives every frame the decoder has ready; false when the worker must stop.
    bool Drain(VideoFrameQueue& queue);
    // Converts and publishes one frame; false when the worker must stop.
    bool Deliver(AVFrame* frame, VideoFrameQueue& queue);

    MemoryReader m_Reader;                               // the clip's bytes, for a clip in memory
    AVIOContext* m_Io = nullptr;                         // the custom reader, for a clip in memory
    AVFormatContext* m_Format = nullptr;                 // the container
    AVCodecContext* m_Codec = nullptr;                   // the video decoder
    SwsContext* m_Scaler = nullptr;                      // the conversion to RGBA, made for the first frame
    int m_ScalerSpace = -1;                              // colour matrix the scaler was set up for
    int m_ScalerRange = -1;                              // colour range the scaler was set up for
    int m_ScalerFormat = -1;                             // pixel format the scaler was made for
    AVPacket* m_Packet = nullptr;                        // the packet being decoded
    AVFrame* m_Frame = nullptr;                          // the frame being received
    int m_Stream = -1;                                   // index of the video stream
    double m_TimeBase = 0.0;                             // seconds per timestamp unit
    int64_t m_StartPts = AV_NOPTS_VALUE;                 // timestamp of clip time 0
    double m_FrameDuration = 1.0 / kDEFAULT_FRAME_RATE;  // seconds of one frame (nominal)
    double m_LastTime = -1.0;                            // clip time of the newest frame decoded
    double m_EndTime = 0.0;                              // where the newest frame decoded ends
    int m_BadPackets = 0;                                // packets the decoder refused
    std::string m_Error;                                 // why decoding gave up
    VideoInfo m_Info;                                    // facts of the clip
};

FfmpegSource::~FfmpegSource() {
    sws_freeContext(m_Scaler);
    av_frame_free(&m_Frame);
    av_packet_free(&m_Packet);
    avcodec_free_context(&m_Codec);
    avformat_close_input(&m_Format);
    if (m_Io) {
        av_freep(&m_Io->buffer);
        avio_context_free(&m_Io);
    }
}

bool FfmpegSource::Open(const VideoClip& clip, std::string& error) {
    QuietFfmpegLog();
    int r = 0;
    if (clip.file.empty()) {
        m_Reader.bytes = clip.bytes;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIO_BUFFER_BYTES));
        m_Io = buffer ? avio_alloc_context(buffer, kIO_BUFFER_BYTES, 0, &m_Reader, &ReadMemory, nullptr,
                                           &SeekMemory)
                      : nullptr;
        m_Format = avformat_alloc_context();
        if (!m_Io || !m_Format) {
            if (!m_Io) av_free(buffer);
            error = "out of memory";
            return false;
        }
        m_Format->pb = m_Io;
        m_Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFORMATS, 0);
    av_dict_set(&options, "protocol_whitelist", clip.file.empty() ? kMEMORY_PROTOCOLS : kFILE_PROTOCOLS, 0);
    // Frees m_Format on failure.
    r = avformat_open_input(&m_Format, clip.file.empty() ? nullptr : clip.file.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
        error = "not a video container the game reads (" + AvError(r) + ")";
        return false;
    }
    if ((r = avformat_find_stream_info(m_Format, nullptr)) < 0) {
        error = "no stream information (" + AvError(r) + ")";
        return false;
    }
    const AVCodec* decoder = nullptr;
    m_Stream = av_find_best_stream(m_Format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m_Stream < 0 || !decoder) {
        error = m_Stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "no video stream";
        return false;
    }
    for (unsigned i = 0; i < m_Format->nb_streams; ++i) {
        if (static_cast<int>(i) != m_Stream) m_Format->streams[i]->discard = AVDISCARD_ALL;
    }
    AVStream* stream = m_Format->streams[m_Stream];
    m_Codec = avcodec_alloc_context3(decoder);
    if (!m_Codec || avcodec_parameters_to_context(m_Codec, stream->codecpar) < 0) {
        error = "the decoder cannot be set up";
        return false;
    }
    m_Codec->thread_count = 1;  // the stream's worker is the only thread that decodes
    if ((r = avcodec_open2(m_Codec, decoder, nullptr)) < 0) {
        error = "the decoder cannot be opened (" + AvError(r) + ")";
        return false;
    }
    if (m_Codec->width <= 0 || m_Codec->height <= 0 || m_Codec->width > kMAX_SIDE ||
        m_Codec->height > kMAX_SIDE) {
        error =
            "unusable frame size " + std::to_string(m_Codec->width) + "x" + std::to_string(m_Codec->height);
        return false;
    }
    m_Packet = av_packet_alloc();
    m_Frame = av_frame_alloc();
    if (!m_Packet || !m_Frame) {
        error = "out of memory";
        return false;
    }

    m_TimeBase = av_q2d(stream->time_base);
    m_StartPts = stream->start_time;
    const double rate = av_q2d(av_guess_frame_rate(m_Format, stream, nullptr));
    m_Info.frameRate = rate > 0.0 ? rate : kDEFAULT_FRAME_RATE;
    m_FrameDuration = 1.0 / m_Info.frameRate;
    m_Info.width = m_Codec->width;
    m_Info.height = m_Codec->height;
    m_Info.codec = decoder->name;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        m_Info.duration = static_cast<double>(stream->duration) * m_TimeBase;
    } else if (m_Format->duration != AV_NOPTS_VALUE && m_Format->duration > 0) {
        m_Info.duration = static_cast<double>(m_Format->duration) / AV_TIME_BASE;
    }
    return true;
}

void FfmpegSource::Run(VideoFrameQueue& queue) {
    bool go = true;
    while (go && !queue.StopRequested()) {
        const int r = av_read_frame(m_Format, m_Packet);
        if (r < 0) {
            if (r != AVERROR_EOF) m_Error = "the clip cannot be read further (" + AvError(r) + ")";
            break;
        }
        if (m_Packet->stream_index == m_Stream) {
            const int s = avcodec_send_packet(m_Codec, m_Packet);
            if (s < 0 && s != AVERROR(EAGAIN) && ++m_BadPackets > kMAX_BAD_PACKETS) {
                m_Error = "too many broken frames (" + AvError(s) + ")";
                go = false;
            }
        }
        av_packet_unref(m_Packet);
        if (go) go = Drain(queue);
    }
    if (go && !queue.StopRequested()) {
        avcodec_send_packet(m_Codec, nullptr);  // the frames the decoder still holds
        Drain(queue);
    }
    queue.Finish(m_EndTime, m_Error);
}

bool FfmpegSource::Drain(VideoFrameQueue& queue) {
    while (true) {
        const int r = avcodec_receive_frame(m_Codec, m_Frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) {
            m_Error = "the decoder failed (" + AvError(r) + ")";
            return false;
        }
        const bool go = Deliver(m_Frame, queue);
        av_frame_unref(m_Frame);
        if (!go) return false;
    }
}

bool FfmpegSource::Deliver(AVFrame* frame, VideoFrameQueue& queue) {
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    double time = m_LastTime < 0.0 ? 0.0 : m_LastTime + m_FrameDuration;
    if (pts != AV_NOPTS_VALUE) {
        if (m_StartPts == AV_NOPTS_VALUE) m_StartPts = pts;
        time = static_cast<double>(pts - m_StartPts) * m_TimeBase;
    }
    // Clip time never runs backwards, and starts at 0.
    time = std::max(time, std::max(m_LastTime, 0.0));
    m_LastTime = time;
    m_EndTime = time + m_FrameDuration;
    if (queue.IsLate(time, m_FrameDuration)) return true;

    const int index = queue.AcquireBuffer();
    if (index < 0) return false;
    SwsContext* before = m_Scaler;
    m_Scaler = sws_getCachedContext(m_Scaler, frame->width, frame->height,
                                    static_cast<AVPixelFormat>(frame->format), queue.Width(), queue.Height(),
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m_Scaler != before || frame->format != m_ScalerFormat) m_ScalerSpace = -1;  // set up anew
    m_ScalerFormat = frame->format;
    if (!m_Scaler) {
        queue.Release(index);
        m_Error = "frames of this pixel format cannot be converted";
        return false;
    }
    // The colour matrix and range of the clip (BT.709 for most HD clips), to full-range RGB.
    const int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int range = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (space != m_ScalerSpace || range != m_ScalerRange) {
        int* inv = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(m_Scaler, &inv, &srcRange, &table, &dstRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            sws_setColorspaceDetails(m_Scaler, sws_getCoefficients(space), range, table, 1, brightness,
                                     contrast, saturation);
        }
        m_ScalerSpace = space;
        m_ScalerRange = range;
    }
    uint8_t* dst[4] = {queue.BufferData(index), nullptr, nullptr, nullptr};
    int dstStride[4] = {queue.Width() * 4, 0, 0, 0};
    sws_scale(m_Scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    queue.Publish(index, time);
    return true;
}

}  // namespace

void InstallFfmpegVideo() {
    SetVideoSourceFactory(&OpenFfmpegVideoSource);
}

std::unique_ptr<VideoSource> OpenFfmpegVideoSource(const VideoClip& clip, std::string& error) {
    auto source = std::make_unique<FfmpegSource>();
    if (!source->Open(clip, error)) return nullptr;
    return source;
}

}  // namespace Quillmoth
