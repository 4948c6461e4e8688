// video.h: video clips: naming a clip, decoding it on one worker thread, and the VideoPlayer
// component that shows it on the textured widget of its node.
//
// The parts, from the outside in:
//  - VideoClip names a clip: a file found through the engine's resources by the game's path
//    ("Textures/Illust/Intro", extensions .mp4 .webm .mkv .mov .avi .ogv), a file path, or the
//    clip's bytes (an asset read from a content bundle).
//  - VideoStream is one opened clip with its worker thread. Open reads the container header and
//    opens the decoder on the calling thread, so a clip that cannot be played is known at once.
//    From Start on, only the worker touches the decoder: it decodes the clip from its start and
//    converts each frame to RGBA into a VideoFrameQueue. Stop (and the destructor) asks the worker
//    to stop, wakes it wherever it waits, and joins it.
//  - VideoFrameQueue is the one place where the worker and the frame loop meet: a few RGBA frame
//    buffers of the clip's size, all allocated at open, handed back and forth by index under a
//    mutex that either side holds only for a few assignments (never while decoding or converting).
//    The frame loop takes the newest frame that is due at its clip time and swaps that buffer with
//    the texture's pixel vector: no copy and no allocation on the frame loop. If the next frame is
//    not ready, the texture keeps the last one: the frame loop never waits for the decoder.
//  - VideoPlayer (a component) plays a clip when its node is shown: clip time is the scaled game
//    time since Play (counted from the first frame the worker delivers: until then the clock
//    waits, so the opening frames are never passed over), the texture of its TexturedWidget shows the frame
//    due at that time, and when the clip's last frame has had its time the end-of-clip listeners are called,
//    once, from the player's frame step. A clip that cannot be opened is reported at SetClip (false, a
//    warning naming the clip, LoadFailed()).
// The decoder behind OpenVideoSource is installed at start-up: FFmpeg (platform/ffmpeg/FfmpegVideo.h),
// H.264 in .mp4, and whatever else the installed libavformat and libavcodec read.
// Thread rule: VideoClip, VideoStream and VideoPlayer are main thread only. VideoFrameQueue is
// shared: each method says which side calls it. A VideoSource is used by the worker between
// VideoStream::Start and the join.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace Quillmoth {

// Where a clip comes from: a file, or bytes in memory.
struct VideoClip {
    std::string name;                         // for messages (the game's path or the file name)
    std::string file;                         // a file path; "" when the clip is in `bytes`
    std::shared_ptr<const ByteBuffer> bytes;  // the clip's bytes; none when it is a file

    // File extensions a clip resource may have, tried in order.
    static const std::vector<std::string>& Extensions();
    // The clip at a resource path of the running engine; an empty clip (nothing to open) when no
    // file is found.
    static VideoClip FromResource(const std::string& path);
    static VideoClip FromFile(std::string file);
    static VideoClip FromBytes(std::shared_ptr<const ByteBuffer> bytes, std::string name);
    bool IsEmpty() const { return file.empty() && (!bytes || bytes->empty()); }
};

// Facts of an opened clip.
struct VideoInfo {
    int width = 0;           // pixels of a frame
    int height = 0;          // pixels of a frame
    double duration = 0.0;   // seconds, as the container says; 0 when it does not say
    double frameRate = 0.0;  // frames per second (nominal)
    std::string codec;       // the decoder's name ("h264")
};

// The frames between the worker and the frame loop (see the top of this file).
class VideoFrameQueue {
public:
    // `frames` buffers of width * height * 4 bytes (at least 2).
    VideoFrameQueue(int width, int height, int frames);
    VideoFrameQueue(const VideoFrameQueue&) = delete;
    VideoFrameQueue& operator=(const VideoFrameQueue&) = delete;

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // ---- worker side
    // The index of a free buffer to fill, waiting while every buffer is in use; -1 once a stop is
    // asked for.
    int AcquireBuffer();
    // The pixels of a buffer the worker holds (width * height * 4 bytes, RGBA, top row first).
    uint8_t* BufferData(int index) { return m_Buffers[static_cast<size_t>(index)].data(); }
    // Hands a filled buffer to the frame loop: the frame is due at `time` seconds of clip time.
    void Publish(int index, double time);
    // Gives back a buffer that was not filled.
    void Release(int index);
    // No more frames will come; the last one ends at `endTime` seconds. `error` is "" when the clip
    // was decoded to its end, else why the decoder gave up.
    void Finish(double endTime, std::string error);
    bool StopRequested() const { return m_Stop.load(std::memory_order_acquire); }
    // Whether a frame at `time`, lasting `frameDuration`, can no longer be shown because the frame
    // loop's clip time has passed its end (the worker then skips converting it).
    bool IsLate(double time, double frameDuration) const;

    // ---- frame loop side (never blocks on the decoder)
    // Swaps the newest frame due at `clipTime` into `pixels` (a vector of width * height * 4
    // bytes) and frees the buffers of older frames; false when no new frame is due.
    bool TakeDue(double clipTime, std::vector<uint8_t>& pixels);
    // The worker has finished and every frame has had its time by `clipTime`.
    bool IsFinished(double clipTime) const;
    // Asks the worker to stop and wakes it if it waits for a buffer.
    void RequestStop();
    std::string Error() const;
    // Counters for tools and benchmarks.
    int64_t PublishedCount() const;
    int64_t TakenCount() const;
    int64_t DroppedCount() const;  // published frames the frame loop passed over
    // Clip time of the frame last swapped into a texture; -1 before the first.
    double TakenTime() const;

    // ---- tools and tests only (the frame loop never calls it)
    // Blocks until the frame due at `clipTime` is ready (a later frame was published, every buffer
    // is full, or the worker finished), at most `timeoutSeconds`; false on time-out. The clip
    // time becomes the worker's hint, so frames that would be passed over are not converted.
    bool WaitUntilReady(double clipTime, double timeoutSeconds);

    // Frames due at a clip time within this many seconds count as due.
    static constexpr double kTIME_EPSILON = 1e-4;

private:
    struct Ready {
        int index = -1;     // buffer
        double time = 0.0;  // clip time the frame is due at, seconds
    };

    const int m_Width;                            // pixels
    const int m_Height;                           // pixels
    std::vector<std::vector<uint8_t>> m_Buffers;  // frame buffers; the outer vector never changes size
    mutable std::mutex m_Mutex;                   // guards everything below except the atomics
    std::condition_variable m_FreeChanged;        // a buffer became free, or a stop was asked
    std::condition_variable m_ReadyChanged;       // a frame was published, or the worker finished
    std::vector<int> m_Free;                      // free buffers (capacity reserved at construction)
    std::vector<Ready> m_Ring;                    // published frames, oldest at m_Head
    size_t m_Head = 0;                            // first published frame in m_Ring
    size_t m_Count = 0;                           // published frames not yet taken
    double m_LastPublished = -1.0;                // clip time of the newest published frame
    bool m_Finished = false;                      // the worker will publish nothing more
    double m_EndTime = 0.0;                       // seconds of clip time where the last frame ends
    std::string m_Error;                          // why the worker gave up ("" when it did not)
    int64_t m_Published = 0;                      // frames published
    int64_t m_Taken = 0;                          // frames swapped into a texture
    int64_t m_Dropped = 0;                        // frames passed over by the frame loop
    double m_TakenTime = -1.0;                    // clip time of the frame last swapped out
    std::atomic<bool> m_Stop{false};              // the worker is asked to stop
    std::atomic<double> m_ClipTimeHint{-1.0};     // the frame loop's latest clip time, seconds
};

// The decoder of one clip (the backend). It is opened on the main thread; Run then runs on the
// worker and is the only user of the decoder until the worker is joined.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual const VideoInfo& Info() const = 0;
    // Decodes the clip from its start into `queue` until its end, an error or a stop request, and
    // always ends with queue.Finish.
    virtual void Run(VideoFrameQueue& queue) = 0;
};

// Opens a clip with the installed decoder; none, with `error` saying why, when it cannot be played
// (or when no decoder is installed).
std::unique_ptr<VideoSource> OpenVideoSource(const VideoClip& clip, std::string& error);
// The decoder behind OpenVideoSource, installed by a platform implementation at start-up.
using VideoSourceFactory = std::unique_ptr<VideoSource> (*)(const VideoClip& clip, std::string& error);
void SetVideoSourceFactory(VideoSourceFactory factory);

// One opened clip, its frame queue and its worker thread.
class VideoStream {
public:
    // Buffers of the frame queue: one the worker fills while the frame loop has two to take.
    static constexpr int kQUEUE_FRAMES = 3;

    // Opens the clip on this thread; none, with `error` set, when it cannot be played.
    static std::unique_ptr<VideoStream> Open(const VideoClip& clip, std::string& error,
                                             int queueFrames = kQUEUE_FRAMES);
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    const VideoInfo& Info() const { return m_Source->Info(); }
    // Starts the worker; a stream plays once (open the clip again to play it again).
    void Start();
    bool IsStarted() const { return m_Started; }
    // Asks the worker to stop and joins it; safe to call again.
    void Stop();

    // Frame loop: the newest frame due at `clipTime` into the texture (of the clip's size), applied;
    // false when the texture did not change.
    bool TakeFrame(double clipTime, Texture& texture);
    // Frame loop: the clip has ended by `clipTime` (decoded to its end, or given up).
    bool IsFinished(double clipTime) const { return m_Queue.IsFinished(clipTime); }
    std::string Error() const { return m_Queue.Error(); }
    VideoFrameQueue& Queue() { return m_Queue; }

private:
    VideoStream(std::unique_ptr<VideoSource> source, int queueFrames);

    std::unique_ptr<VideoSource> m_Source;  // the decoder; the worker's alone while it runs
    VideoFrameQueue m_Queue;                // frames between the worker and the frame loop
    std::thread m_Worker;                   // decodes the clip; joined by Stop
    bool m_Started = false;                 // Start ran
};

// Plays a clip on the TexturedWidget of its node (see the top of this file).
class VideoPlayer : public Component {
public:
    const char* ClassName() const override { return "VideoPlayer"; }
    void BindFields(FieldBinder& b) override;  // "playOnEnable"
    ~VideoPlayer() override;

    // Opens a clip in place of the current one (which stops). It plays when the node is next
    // shown, or at once when it is shown already. False, with a warning naming the clip, when the
    // clip cannot be opened; the player then has no clip and LoadFailed() is true.
    bool SetClip(const VideoClip& clip);
    // Stops and forgets the clip.
    void ClearClip();
    // Plays the clip from its start (opening it again when it played before).
    void Play();
    // Stops playing; the last frame stays on the texture.
    void Stop();

    bool HasClip() const { return m_Stream != nullptr; }
    bool IsPlaying() const { return m_Playing; }
    // The clip reached its end since the last Play.
    bool IsEnded() const { return m_Ended; }
    // The last SetClip could not open its clip.
    bool LoadFailed() const { return m_LoadFailed; }
    // Seconds of clip time of the frame step that last ran.
    double ClipTime() const { return m_ClipTime; }
    // Facts of the clip; none without a clip.
    const VideoInfo* Info() const { return m_Stream ? &m_Stream->Info() : nullptr; }
    // The texture the frames go to (the clip's size); none without a clip.
    const TexturePtr& FrameTexture() const { return m_Texture; }
    bool PlayOnEnable() const { return m_PlayOnEnable; }
    void SetPlayOnEnable(bool play) { m_PlayOnEnable = play; }

    // Listeners called once each time a clip reaches its end, from the frame step. They may stop,
    // replace or destroy the player. Returns an id for removal.
    int AddEndListener(std::function<void()> listener);
    void RemoveEndListener(int id);

    // Tools and tests only: blocks until the frame due `aheadSeconds` after the current clip time
    // is ready (VideoFrameQueue::WaitUntilReady); true at once without a playing clip.
    bool WaitForDecoder(double aheadSeconds, double timeoutSeconds = 10.0);
    // The stream, for tools and benchmarks; none without a clip.
    VideoStream* Stream() const { return m_Stream.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    double Now() const;
    void RaiseEnd();

    VideoClip m_Clip;                       // the clip, kept to open it again for a replay
    std::unique_ptr<VideoStream> m_Stream;  // the opened clip
    TexturePtr m_Texture;                   // what the widget shows; the clip's size
    double m_StartTime = 0.0;               // game seconds at Play
    double m_ClipTime = 0.0;                // seconds of clip time at the last frame step
    bool m_Playing = false;                 // the clip runs
    bool m_FirstFrameShown = false;         // a frame reached the texture since Play
    bool m_Ended = false;                   // the clip reached its end since the last Play
    bool m_LoadFailed = false;              // the last SetClip failed
    bool m_PlayOnEnable = true;             // showing the node plays the clip
    std::vector<std::pair<int, std::function<void()>>> m_EndListeners;  // id, listener
    int m_NextListenerId = 1;                                           // id of the next listener
};

}  // namespace Quillmoth
