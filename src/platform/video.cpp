/*
 * Plays clips by passing frame buffers between a decoding worker and the frame loop.
 * VideoPlayer::Update turns game time into clip time and asks its VideoStream for a frame. The
 * stream forwards that to VideoFrameQueue, where buffer indices circulate from the free list to
 * the worker, into the ring, and back to the free list once the frame is taken or passed over. The
 * worker must be joined before the queue or the source is destroyed, so every teardown path goes
 * through VideoStream::Stop.
 */
#include "platform/video.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "platform/sprite.h"

namespace Quillmoth {

namespace {

// A function-local static exists from its first use, so a factory can be installed even during
// static initialisation. It stays null until then, which OpenVideoSource reports as an error.
VideoSourceFactory& InstalledVideoFactory() {
    static VideoSourceFactory factory = nullptr;
    return factory;
}

}  // namespace

void SetVideoSourceFactory(VideoSourceFactory factory) {
    InstalledVideoFactory() = factory;
}

std::unique_ptr<VideoSource> OpenVideoSource(const VideoClip& clip, std::string& error) {
    const VideoSourceFactory factory = InstalledVideoFactory();
    if (!factory) {
        error = "no video decoder is installed";
        return nullptr;
    }
    return factory(clip, error);
}

// ==== VideoClip ===================================================================================

const std::vector<std::string>& VideoClip::Extensions() {
    static const std::vector<std::string> kExtensions = {".mp4", ".webm", ".mkv", ".mov", ".avi", ".ogv"};
    return kExtensions;
}

// Without a running engine the file stays empty, so IsEmpty is true and VideoStream::Open answers
// "no such clip".
VideoClip VideoClip::FromResource(const std::string& path) {
    VideoClip clip;
    clip.name = path;
    if (Engine* e = Engine::Current()) clip.file = e->GetResources().Resolve(path, Extensions());
    return clip;
}

VideoClip VideoClip::FromFile(std::string file) {
    VideoClip clip;
    // The name must be copied before the next line moves the string away.
    clip.name = file;
    clip.file = std::move(file);
    return clip;
}

VideoClip VideoClip::FromBytes(std::shared_ptr<const ByteBuffer> bytes, std::string name) {
    VideoClip clip;
    clip.name = std::move(name);
    clip.bytes = std::move(bytes);
    return clip;
}

// ==== VideoFrameQueue =============================================================================

VideoFrameQueue::VideoFrameQueue(int width, int height, int frames)
    : m_Width(std::max(width, 1)), m_Height(std::max(height, 1)) {
    const size_t count = static_cast<size_t>(std::max(frames, 2));
    // Widening before multiplying keeps large sizes from overflowing int. A 1920 by 1080 frame
    // takes 8,294,400 bytes.
    const size_t bytes = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4u;
    m_Buffers.resize(count);
    for (auto& b : m_Buffers)
        b.assign(bytes, 0);
    m_Free.reserve(count);
    // Filled from the highest index down, so that back() hands out buffer 0 first.
    for (size_t i = count; i-- > 0;)
        m_Free.push_back(static_cast<int>(i));
    // One slot per buffer: a published frame holds a buffer, so the ring cannot overflow as long
    // as each index is published once per acquire.
    m_Ring.resize(count);
}

// The stop flag is tested again after the wait, so a stop wins even when a buffer is free. The
// caller holds the returned index until it passes it to Publish or Release.
int VideoFrameQueue::AcquireBuffer() {
    std::unique_lock lock(m_Mutex);
    m_FreeChanged.wait(lock, [this] { return !m_Free.empty() || StopRequested(); });
    if (StopRequested()) return -1;
    const int index = m_Free.back();
    m_Free.pop_back();
    return index;
}

// Frames must be published in rising time order, because TakeDue looks only at the oldest one and
// stops at the first that is not due.
void VideoFrameQueue::Publish(int index, double time) {
    {
        std::lock_guard lock(m_Mutex);
        // The write slot wraps around: with m_Head 2, m_Count 2 and three slots it is 4 % 3 = 1.
        m_Ring[(m_Head + m_Count) % m_Ring.size()] = {index, time};
        ++m_Count;
        m_LastPublished = time;
        ++m_Published;
    }
    m_ReadyChanged.notify_all();
}

void VideoFrameQueue::Release(int index) {
    {
        std::lock_guard lock(m_Mutex);
        m_Free.push_back(index);
    }
    m_FreeChanged.notify_one();
}

void VideoFrameQueue::Finish(double endTime, std::string error) {
    {
        std::lock_guard lock(m_Mutex);
        m_Finished = true;
        m_EndTime = endTime;
        m_Error = std::move(error);
    }
    m_ReadyChanged.notify_all();
}

// Reads the hint without the lock. A stale, earlier hint only makes a frame look less late, which
// costs a conversion but loses no picture. With a hint of 1.05, a frame at 1.00 lasting 0.04 is
// late; with a hint of 1.04 it is not yet.
bool VideoFrameQueue::IsLate(double time, double frameDuration) const {
    return time + frameDuration <= m_ClipTimeHint.load(std::memory_order_relaxed) - kTIME_EPSILON;
}

bool VideoFrameQueue::TakeDue(double clipTime, std::vector<uint8_t>& pixels) {
    m_ClipTimeHint.store(clipTime, std::memory_order_relaxed);
    bool freed = false;
    bool taken = false;
    {
        std::lock_guard lock(m_Mutex);
        int due = -1;
        double dueTime = 0.0;
        // With frames at 0.00, 0.04 and 0.08 and a clip time of 0.05, the first goes back to the
        // free list as dropped, the second is taken and the third stays in the ring.
        while (m_Count > 0 && m_Ring[m_Head].time <= clipTime + kTIME_EPSILON) {
            if (due >= 0) {
                m_Free.push_back(due);  // an older frame passed over
                ++m_Dropped;
            }
            due = m_Ring[m_Head].index;
            dueTime = m_Ring[m_Head].time;
            m_Head = (m_Head + 1) % m_Ring.size();
            --m_Count;
        }
        if (due >= 0) {
            std::vector<uint8_t>& buffer = m_Buffers[static_cast<size_t>(due)];
            // The swap puts the texture's old storage into the queue, so equal sizes are required:
            // the worker later writes a full frame into that same buffer.
            if (pixels.size() == buffer.size()) {
                pixels.swap(buffer);
                taken = true;
                ++m_Taken;
                m_TakenTime = dueTime;
            } else {
                ++m_Dropped;  // a texture of another size: nothing to show it on
            }
            m_Free.push_back(due);
            freed = true;
        }
    }
    // One wake-up is enough even when several buffers were freed, since a single worker waits and
    // it tests the free list before waiting again.
    if (freed) m_FreeChanged.notify_one();
    return taken;
}

// An empty ring is not enough: a last frame at 9.96 ending at 10.00 stays up until the clip time
// reaches 10.00.
bool VideoFrameQueue::IsFinished(double clipTime) const {
    std::lock_guard lock(m_Mutex);
    return m_Finished && m_Count == 0 && clipTime + kTIME_EPSILON >= m_EndTime;
}

void VideoFrameQueue::RequestStop() {
    {
        // Under the lock, so a worker between its test and its wait cannot miss the wake-up.
        std::lock_guard lock(m_Mutex);
        m_Stop.store(true, std::memory_order_release);
    }
    m_FreeChanged.notify_all();
    m_ReadyChanged.notify_all();
}

std::string VideoFrameQueue::Error() const {
    std::lock_guard lock(m_Mutex);
    return m_Error;
}

int64_t VideoFrameQueue::PublishedCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Published;
}

int64_t VideoFrameQueue::TakenCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Taken;
}

double VideoFrameQueue::TakenTime() const {
    std::lock_guard lock(m_Mutex);
    return m_TakenTime;
}

int64_t VideoFrameQueue::DroppedCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Dropped;
}

bool VideoFrameQueue::WaitUntilReady(double clipTime, double timeoutSeconds) {
    m_ClipTimeHint.store(clipTime, std::memory_order_relaxed);
    std::unique_lock lock(m_Mutex);
    // A later frame proves that the due one is already in: for 0.05, the arrival of 0.08 settles
    // that 0.04 is the frame to show. A full ring must also end the wait, because the worker can
    // publish no more until TakeDue frees a buffer.
    return m_ReadyChanged.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        return m_Finished || StopRequested() || m_Count == m_Ring.size() ||
               m_LastPublished > clipTime + kTIME_EPSILON;
    });
}

// ==== VideoStream =================================================================================

VideoStream::VideoStream(std::unique_ptr<VideoSource> source, int queueFrames)
    : m_Source(std::move(source)), m_Queue(m_Source->Info().width, m_Source->Info().height, queueFrames) {}

std::unique_ptr<VideoStream> VideoStream::Open(const VideoClip& clip, std::string& error, int queueFrames) {
    error.clear();
    if (clip.IsEmpty()) {
        error = "no such clip";
        return nullptr;
    }
    std::unique_ptr<VideoSource> source = OpenVideoSource(clip, error);
    if (!source) {
        // A factory may return nothing and leave the message empty, so callers still get a reason
        // to log.
        if (error.empty()) error = "the clip cannot be decoded";
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<VideoStream>(new VideoStream(std::move(source), queueFrames));
}

VideoStream::~VideoStream() {
    Stop();
}

// The worker gets raw pointers into this object. They stay valid because the stream cannot be
// copied and its destructor joins the thread before the members go.
void VideoStream::Start() {
    if (m_Started) return;
    m_Started = true;
    VideoSource* source = m_Source.get();
    VideoFrameQueue* queue = &m_Queue;
    m_Worker = std::thread([source, queue] { source->Run(*queue); });
}

void VideoStream::Stop() {
    // The request must come before the join, or a worker waiting in AcquireBuffer would never
    // return. A stream that was not started, or is already joined, skips the join.
    m_Queue.RequestStop();
    if (m_Worker.joinable()) m_Worker.join();
}

bool VideoStream::TakeFrame(double clipTime, Texture& texture) {
    if (!m_Queue.TakeDue(clipTime, texture.Pixels())) return false;
    texture.Apply();
    return true;
}

// ==== VideoPlayer =================================================================================

QM_REGISTER_COMPONENT(VideoPlayer)

VideoPlayer::~VideoPlayer() {
    // The worker may still run when the player goes away without OnDestroy (a scene torn down).
    m_Stream.reset();
}

void VideoPlayer::BindFields(FieldBinder& b) {
    b.Field("playOnEnable", m_PlayOnEnable);
}

double VideoPlayer::Now() const {
    Engine* e = Engine::Current();
    return e ? e->Time().time : 0.0;
}

// The old clip is dropped before the new one is opened, so a failure leaves the player without a
// stream rather than with the previous clip.
bool VideoPlayer::SetClip(const VideoClip& clip) {
    ClearClip();
    std::string error;
    m_Stream = VideoStream::Open(clip, error);
    if (!m_Stream) {
        m_LoadFailed = true;
        Log::Warning("video \"" + clip.name + "\" cannot be played: " + error);
        return false;
    }
    m_LoadFailed = false;
    m_Clip = clip;
    const VideoInfo& info = m_Stream->Info();
    m_Texture = std::make_shared<Texture>(info.width, info.height, clip.name);
    // Opaque black until the first frame arrives, so a full-screen clip never shows what is behind.
    std::vector<uint8_t>& px = m_Texture->Pixels();
    // Bytes 3, 7, 11 and so on are the alpha of each RGBA pixel.
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    m_Texture->Apply();
    if (auto* widget = GetComponent<TexturedWidget>()) widget->SetTexture(m_Texture);
    // When the node is not shown yet, OnEnable starts the clip later.
    if (m_PlayOnEnable && IsActiveAndEnabled()) Play();
    return true;
}

void VideoPlayer::ClearClip() {
    Stop();
    m_Stream.reset();
    m_Clip = {};
    m_Ended = false;
    m_ClipTime = 0.0;
}

// Start ignores a stream that has already run, hence the reopening. If that fails, m_Stream stays
// null and HasClip turns false.
void VideoPlayer::Play() {
    if (!m_Stream) return;
    if (m_Stream->IsStarted()) {
        // A stream plays once: open the clip again from its start.
        std::string error;
        std::unique_ptr<VideoStream> again = VideoStream::Open(m_Clip, error);
        m_Stream.reset();
        m_Stream = std::move(again);
        if (!m_Stream) {
            m_Playing = false;
            m_LoadFailed = true;
            Log::Warning("video \"" + m_Clip.name + "\" cannot be played again: " + error);
            return;
        }
    }
    m_Stream->Start();
    m_StartTime = Now();
    m_ClipTime = 0.0;
    m_FirstFrameShown = false;
    m_Playing = true;
    m_Ended = false;
}

// Leaves m_Ended alone and calls no end listeners: only Update reports an end.
void VideoPlayer::Stop() {
    m_Playing = false;
    if (m_Stream) m_Stream->Stop();
}

// Ids count up and are not reused, so RaiseEnd cannot mistake a new listener for a removed one.
int VideoPlayer::AddEndListener(std::function<void()> listener) {
    const int id = m_NextListenerId++;
    m_EndListeners.emplace_back(id, std::move(listener));
    return id;
}

void VideoPlayer::RemoveEndListener(int id) {
    std::erase_if(m_EndListeners, [id](const auto& e) { return e.first == id; });
}

bool VideoPlayer::WaitForDecoder(double aheadSeconds, double timeoutSeconds) {
    if (!m_Playing || !m_Stream) return true;
    // Started at 12.0, with game time 12.5 and 0.1 ahead, this waits for the frame due at 0.6.
    return m_Stream->Queue().WaitUntilReady(Now() - m_StartTime + aheadSeconds, timeoutSeconds);
}

// OnDisable clears m_Playing, so showing the node again plays the clip from its start, while a
// clip that is already running is left alone.
void VideoPlayer::OnEnable() {
    if (m_PlayOnEnable && m_Stream && !m_Playing) Play();
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::OnDestroy() {
    Stop();
    m_Stream.reset();
}

void VideoPlayer::Update() {
    if (!m_Playing || !m_Stream) return;
    if (GetScene()) GetScene()->KeepAwake();  // the next picture may be due before the next input
    m_ClipTime = Now() - m_StartTime;
    const bool took = m_Texture && m_Stream->TakeFrame(m_ClipTime, *m_Texture);
    // If Play ran at 10.00 and no frame is there at 10.02, the start moves to 10.02. A first frame
    // taken at 10.04 is then shown at clip time 0.02.
    if (!m_FirstFrameShown) {
        if (took) {
            m_FirstFrameShown = true;
        } else {
            // The clock waits for the first frame (the worker's first decode, a few milliseconds),
            // so a clip's opening frames are shown, not passed over.
            m_StartTime = Now();
            m_ClipTime = 0.0;
        }
    }
    // A decoder that gives up before its first frame with an end time of 0 passes this test at
    // clip time 0, so the end is still reported.
    if (!m_Stream->IsFinished(m_ClipTime)) return;
    // Both flags are set before the listeners run, so one that calls Play or SetClip is not
    // overwritten afterwards.
    m_Playing = false;
    m_Ended = true;
    // The worker has published its last frame and is returning: the join does not wait for decoding.
    m_Stream->Stop();
    const std::string error = m_Stream->Error();
    if (!error.empty()) Log::Warning("video \"" + m_Clip.name + "\" stopped early: " + error);
    // Must stay the last step, because a listener may have destroyed this player.
    RaiseEnd();
}

void VideoPlayer::RaiseEnd() {
    // A listener may add or remove listeners or destroy the player: walk by id over what was there.
    std::vector<int> ids;
    ids.reserve(m_EndListeners.size());
    for (const auto& e : m_EndListeners)
        ids.push_back(e.first);
    Ref<VideoPlayer> self(this);
    for (int id : ids) {
        // Tested before m_EndListeners is touched, since the list dies with the player.
        if (!self) return;
        auto it = std::find_if(m_EndListeners.begin(), m_EndListeners.end(),
                               [id](const auto& e) { return e.first == id; });
        // A listener removed by an earlier one is skipped. One added during the walk is not in ids
        // and waits for the next end.
        if (it == m_EndListeners.end()) continue;
        // Called through a copy, because a listener that removes itself would otherwise destroy
        // the function while it runs.
        std::function<void()> listener = it->second;
        if (listener) listener();
    }
}

}  // namespace Quillmoth
