// Texture and TextureCache; pictures are decoded by the installed PictureDecoder.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "platform/log.h"
#include "platform/texture.h"

namespace Quillmoth {

namespace {

// A function-local static is built on first use, so the decoder can be installed during static
// initialisation of another source file.
std::mutex& DecoderMutex() {
    static std::mutex m;
    return m;
}

// Hands out a bare reference, so callers must hold DecoderMutex for as long as they use it.
std::shared_ptr<PictureDecoder>& InstalledDecoder() {
    static std::shared_ptr<PictureDecoder> decoder;
    return decoder;
}

// Each byte is widened to uint32_t before shifting; as a plain int, a top byte of 0x80 or more
// would shift into the sign bit. The bytes 0, 0, 1, 0 give 256.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t BigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The size a PNG or JPEG file says it has, read from its header before anything is decoded; false
// for other formats and for a header that names no size.
bool HeaderSize(const ByteBuffer& bytes, uint64_t& width, uint64_t& height) {
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size follows the 8-byte signature, a 4-byte chunk length and the 4-byte chunk name, so
    // width and height sit at 16 and 20 and 24 bytes must be present.
    if (n >= 24 && std::memcmp(b, kPng, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
        width = BigEndian32(b + 16);
        height = BigEndian32(b + 20);
        return true;
    }
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    // JPEG: segments up to the first start-of-frame marker, which holds the size.
    size_t i = 2;
    // At the top of each pass i stands on the 0xFF that begins a marker. Every path either returns
    // or moves i forward, so the scan ends on truncated data as well.
    while (i + 4 <= n) {
        if (b[i] != 0xFF) return false;
        const uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            // Moves one byte, not two, because the second 0xFF may be the one that begins the real
            // marker.
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end of picture, start of scan
        const size_t length = BigEndian16(b + i + 2);
        // C4, C8 and CC lie inside the start-of-frame range but do not name frame headers, so they
        // are skipped like other segments.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The segment holds its length, one precision byte, then the height before the width,
            // which puts the last byte needed at i + 8.
            if (i + 9 > n) return false;
            height = BigEndian16(b + i + 5);
            width = BigEndian16(b + i + 7);
            return true;
        }
        // The length counts its own two bytes but not the marker, so a smaller value is malformed.
        // A segment at 2 with length 16 leads to the next marker at 20.
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// Testing the sides first means the product is only taken of two bounded numbers, so it cannot
// wrap around in 64 bits.
bool SizeAllowed(uint64_t width, uint64_t height) {
    return width <= static_cast<uint64_t>(Texture::kMAX_PICTURE_SIDE) &&
           height <= static_cast<uint64_t>(Texture::kMAX_PICTURE_SIDE) &&
           width * height <= Texture::kMAX_PICTURE_PIXELS;
}

std::string SizeRefusal(const std::string& name, uint64_t width, uint64_t height) {
    return "picture \"" + name + "\" is " + std::to_string(width) + " by " + std::to_string(height) +
           " pixels, larger than a picture may be (" + std::to_string(Texture::kMAX_PICTURE_SIDE) +
           " pixels a side, " + std::to_string(Texture::kMAX_PICTURE_PIXELS) + " pixels in all)";
}

}  // namespace

// Replacing a decoder does not disturb work in progress, because users hold their own shared_ptr.
// If the last reference to the old one goes here, its destructor runs with the mutex held and must
// not call back into these two functions.
void SetPictureDecoder(std::shared_ptr<PictureDecoder> decoder) {
    std::lock_guard<std::mutex> lock(DecoderMutex());
    InstalledDecoder() = std::move(decoder);
}

// The copy is made under the lock, so the caller's decoder stays alive even if another one is
// installed right afterwards.
std::shared_ptr<PictureDecoder> GetPictureDecoder() {
    std::lock_guard<std::mutex> lock(DecoderMutex());
    return InstalledDecoder();
}

namespace {
std::atomic<size_t> g_CpuBytes{0};  // CpuBytes() of every texture alive (textures decode on workers)
}

// Negative sizes become 0 before the conversion to size_t, which would otherwise turn them into
// huge counts. Members are initialised in declaration order, so m_Width and m_Height must be
// declared ahead of m_Pixels.
Texture::Texture(int width, int height, std::string name)
    : m_Width(width > 0 ? width : 0),
      m_Height(height > 0 ? height : 0),
      m_Name(std::move(name)),
      m_Pixels(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4u, 0) {
    RecountCpuBytes();
}

// Expects width * height * 4 bytes; FromRGBA and FromPixels make sure of that before they
// construct a texture.
Texture::Texture(int width, int height, std::vector<uint8_t> pixels, std::string name)
    : m_Width(width > 0 ? width : 0),
      m_Height(height > 0 ? height : 0),
      m_Name(std::move(name)),
      m_Pixels(std::move(pixels)) {
    RecountCpuBytes();
}

Texture::~Texture() {
    if (m_ReleaseGpu) m_ReleaseGpu(m_Gpu);
    // Subtracts what was last counted, not the present capacity, so the total stays balanced even
    // if the pixels were resized without a recount.
    g_CpuBytes.fetch_sub(m_CountedBytes, std::memory_order_relaxed);
}

// Adjusts the global total by the difference from the last count. Capacity is used because it is
// the memory really held, and the two branches keep the unsigned subtraction from wrapping: going
// from 4096 to 0 subtracts 4096.
void Texture::RecountCpuBytes() {
    const size_t now = m_Pixels.capacity();
    if (now >= m_CountedBytes)
        g_CpuBytes.fetch_add(now - m_CountedBytes, std::memory_order_relaxed);
    else
        g_CpuBytes.fetch_sub(m_CountedBytes - now, std::memory_order_relaxed);
    m_CountedBytes = now;
}

size_t Texture::CpuBytesOfAll() {
    return g_CpuBytes.load(std::memory_order_relaxed);
}

void Texture::Apply() {
    ++m_Revision;
    // Zero means no partial region is pending; after a full change, a region gathered earlier by
    // ApplyRegion no longer describes what changed.
    m_RegionBase = 0;
    RecountCpuBytes();  // the owner may have resized the pixels
    CountContentChange();
}

void Texture::DropPixels() {
    // Swapping with a temporary frees the storage, whereas clear() would keep the capacity and
    // with it the counted bytes.
    std::vector<uint8_t>().swap(m_Pixels);
    // GetPixel and SetPixel check this flag, since the size members still describe a picture whose
    // pixel vector is now empty.
    m_PixelsDropped = true;
    RecountCpuBytes();
}

std::shared_ptr<Texture> Texture::FromRGBA(int width, int height, const uint8_t* rgba, std::string name) {
    if (width <= 0 || height <= 0 || !rgba) {
        Log::Warning("texture \"" + name + "\": no pixels for a " + std::to_string(width) + " by " +
                     std::to_string(height) + " texture");
        return nullptr;
    }
    // Widened before multiplying, because a picture of 40000 by 40000 needs 6.4 billion bytes,
    // more than an int can hold.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    return std::make_shared<Texture>(width, height, std::vector<uint8_t>(rgba, rgba + n), std::move(name));
}

// Takes over the vector instead of copying it, and accepts only an exact length: a 2 by 2 texture
// must bring 16 bytes.
std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> pixels,
                                             std::string name) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {
        Log::Warning("texture \"" + name + "\": " + std::to_string(pixels.size()) +
                     " bytes are not the pixels of a " + std::to_string(width) + " by " +
                     std::to_string(height) + " texture");
        return nullptr;
    }
    return std::make_shared<Texture>(width, height, std::move(pixels), std::move(name));
}

// Logs the failure itself. The overload with an error pointer leaves reporting to its caller,
// which lets the prefetch worker fail quietly.
std::shared_ptr<Texture> Texture::Decode(const ByteBuffer& bytes, std::string name) {
    std::string error;
    std::shared_ptr<Texture> t = Decode(bytes, std::move(name), &error);
    if (!t) Log::Warning(error);
    return t;
}

std::shared_ptr<Texture> Texture::Decode(const ByteBuffer& bytes, std::string name, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (bytes.empty()) return fail("picture \"" + name + "\" is empty");
    // The size is checked before decoding where the header tells it (PNG, JPEG), so a forged header
    // cannot make the decoder take gigabytes, and after decoding for the other formats.
    uint64_t headerWidth = 0, headerHeight = 0;
    if (HeaderSize(bytes, headerWidth, headerHeight) && !SizeAllowed(headerWidth, headerHeight)) {
        return fail(SizeRefusal(name, headerWidth, headerHeight));
    }
    // This local reference keeps the decoder alive through the call below, even if
    // SetPictureDecoder swaps it meanwhile.
    const std::shared_ptr<PictureDecoder> decoder = GetPictureDecoder();
    if (!decoder) return fail("picture \"" + name + "\" cannot be decoded: no picture decoder is installed");
    // On failure the decoder gets the error pointer directly and its null result is passed on
    // unchanged.
    std::shared_ptr<Texture> t = decoder->Decode(bytes, name, error);
    if (t && !SizeAllowed(static_cast<uint64_t>(t->Width()), static_cast<uint64_t>(t->Height()))) {
        return fail(SizeRefusal(name, static_cast<uint64_t>(t->Width()), static_cast<uint64_t>(t->Height())));
    }
    return t;
}

namespace {
std::atomic<uint64_t> g_ContentChanges{0};  // Apply and ApplyRegion calls of every texture
}

uint64_t Texture::ContentChanges() {
    return g_ContentChanges.load(std::memory_order_relaxed);
}
void Texture::CountContentChange() {
    g_ContentChanges.fetch_add(1, std::memory_order_relaxed);
}

void Texture::ApplyRegion(Region r) {
    // Kept inside the picture; an empty rectangle changes nothing.
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    // The far edges are computed from the unclipped origin: x -5 with width 10 covers columns 0 to
    // 4, not 0 to 9.
    const int x1 = std::min(m_Width, r.x + std::max(0, r.w)), y1 = std::min(m_Height, r.y + std::max(0, r.h));
    if (x1 <= x0 || y1 <= y0) return;
    // The base is the revision before the first region, so m_Region covers the changes made since
    // then. As 0 stands for none, this relies on m_Revision being non-zero here.
    if (m_RegionBase == 0) {
        m_RegionBase = m_Revision;
        m_Region = {x0, y0, x1 - x0, y1 - y0};
    } else {
        // Grows to the bounding box of both rectangles: 4 by 4 at (0, 0) joined with 2 by 2 at
        // (10, 10) becomes 12 by 12, including untouched pixels between them.
        const int ux0 = std::min(m_Region.x, x0), uy0 = std::min(m_Region.y, y0);
        const int ux1 = std::max(m_Region.x + m_Region.w, x1), uy1 = std::max(m_Region.y + m_Region.h, y1);
        m_Region = {ux0, uy0, ux1 - ux0, uy1 - uy0};
    }
    ++m_Revision;
    CountContentChange();
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || m_PixelsDropped) return {0, 0, 0, 0};
    const uint8_t* p = &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// Changes the bytes only. The revision stays as it was, so a caller has to follow its edits with
// Apply or ApplyRegion for them to count as a content change.
void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || m_PixelsDropped) return;
    uint8_t* p = &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4];
    // Clamping keeps the cast in range, and adding 0.5 rounds to nearest: 0.5 becomes 128.
    auto b = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    p[0] = b(c.r);
    p[1] = b(c.g);
    p[2] = b(c.b);
    p[3] = b(c.a);
}

// ---- TextureCache -------------------------------------------------------------------------------

// One worker thread decoding prefetched pictures in the order asked.
struct TextureCache::Decoder {
    struct Job {
        std::string key;
        std::shared_ptr<const ByteBuffer> bytes;
    };
    // Guards queue, done, pending and stop, which the worker and the cache's thread share.
    std::mutex mutex;
    std::condition_variable wake;                          // a job came, or the worker is to stop
    std::condition_variable finished;                      // a job is done
    std::deque<Job> queue;                                 // waiting jobs, oldest first
    std::vector<std::pair<std::string, TexturePtr>> done;  // decoded (none: it failed), not taken in
    std::set<std::string> pending;                         // queued, decoding, or in `done`
    bool stop = false;
    std::thread worker;

    // Holding the decoder makes PrepareWorker and EndWorkerThread reach the same object even if
    // another is installed in between. The pictures themselves go through Texture::Decode, which
    // asks for the installed decoder each time.
    std::shared_ptr<PictureDecoder> decoder = GetPictureDecoder();  // held for the worker's life

    Decoder() {
        if (decoder) decoder->PrepareWorker();
        // Started in the body, once every member is initialised, because Run uses them at once.
        worker = std::thread([this] { Run(); });
    }
    ~Decoder() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the lock so the worker cannot check its condition, miss the change and
            // then sleep through the notification. Waiting jobs are discarded, but a decode
            // already running is finished before join returns.
            stop = true;
            queue.clear();
        }
        wake.notify_all();
        worker.join();
    }
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stop || !queue.empty(); });
                if (stop) break;
                job = std::move(queue.front());
                queue.pop_front();
            }
            std::string error;  // a failure is reported by the Load that asks for the picture
            // Runs without the lock, so new jobs can be queued and finished ones collected during
            // a slow decode.
            TexturePtr t = Texture::Decode(*job.bytes, job.key, &error);
            if (t) t->SetDropAfterUpload(true);  // decoded from a file: only drawn
            {
                std::lock_guard<std::mutex> lock(mutex);
                // A failed decode is added as a null texture too; otherwise a Collect waiting for
                // this key would not wake.
                done.emplace_back(std::move(job.key), std::move(t));
            }
            finished.notify_all();
        }
        if (decoder) decoder->EndWorkerThread();
    }
};

TextureCache::TextureCache(Resources& resources, size_t budgetBytes)
    : m_Resources(resources), m_Budget(budgetBytes) {}

// Defined here, where Decoder is a complete type, because the unique_ptr holding it needs that to
// delete it.
TextureCache::~TextureCache() = default;

void TextureCache::Prefetch(const std::string& path) {
    if (m_Entries.count(path)) {
        m_Prefetched.insert(path);  // wanted again soon: kept through ReleaseUnused until then
        return;
    }
    if (m_Missing.count(path) || IsPending(path)) return;
    // The file is read on the calling thread and only the decoding moves to the worker. A file
    // that is not found is neither logged nor remembered here; Load does both.
    auto bytes = m_Resources.LoadBytes(path, {"", ".png", ".jpg", ".jpeg"});
    if (bytes) Prefetch(path, std::move(bytes));
}

void TextureCache::Prefetch(const std::string& key, std::shared_ptr<const ByteBuffer> bytes) {
    if (m_Entries.count(key)) {
        m_Prefetched.insert(key);
        return;
    }
    if (!bytes || IsPending(key)) return;
    Collect();
    // The worker thread starts with the first picture that really needs decoding.
    if (!m_Decoder) m_Decoder = std::make_unique<Decoder>();
    {
        std::lock_guard<std::mutex> lock(m_Decoder->mutex);
        // Marked pending under the same lock that queues the job, so the worker cannot finish it
        // before the key is known.
        m_Decoder->pending.insert(key);
        m_Decoder->queue.push_back({key, std::move(bytes)});
    }
    m_Decoder->wake.notify_one();
}

bool TextureCache::IsPending(const std::string& key) const {
    if (!m_Decoder) return false;
    std::lock_guard<std::mutex> lock(m_Decoder->mutex);
    return m_Decoder->pending.count(key) != 0;
}

// Moves finished pictures from the worker into the cache. Without a key it takes what is ready and
// returns; with one it blocks until that picture is done.
void TextureCache::Collect(const std::string* wait) {
    if (!m_Decoder) return;
    std::vector<std::pair<std::string, TexturePtr>> decoded;
    {
        std::unique_lock<std::mutex> lock(m_Decoder->mutex);
        if (wait) {
            m_Decoder->finished.wait(lock, [&] {
                // Ends the wait for a key that is not pending, for which no result would come.
                if (!m_Decoder->pending.count(*wait)) return true;
                for (const auto& d : m_Decoder->done) {
                    if (d.first == *wait) return true;
                }
                return false;
            });
        }
        // Results are swapped out under the lock and stored after it is released, so eviction and
        // logging do not hold up the worker.
        decoded.swap(m_Decoder->done);
        for (const auto& d : decoded)
            m_Decoder->pending.erase(d.first);
    }
    for (auto& [key, texture] : decoded) {
        // A failed picture is dropped without entering m_Missing, so the next Load decodes it
        // itself and logs the reason. An entry already in the cache wins over the decoded copy.
        if (!texture || m_Entries.count(key)) continue;
        MakeRoom(texture->MemoryBytes());
        Put(key, std::move(texture));
        m_Prefetched.insert(key);
    }
}

// Moves the name to the back of m_Lru, the newest end. m_LruPos must hold the position of each
// name in the list, so both are updated together.
void TextureCache::Touch(const std::string& path) {
    auto it = m_LruPos.find(path);
    if (it != m_LruPos.end()) m_Lru.erase(it->second);
    m_Lru.push_back(path);
    m_LruPos[path] = std::prev(m_Lru.end());
}

void TextureCache::MakeRoom(size_t bytes) {
    // Oldest first; a texture that someone still holds stays.
    for (auto it = m_Lru.begin(); it != m_Lru.end() && m_Used + bytes > m_Budget;) {
        auto e = m_Entries.find(*it);
        // A count of 1 means the cache is the only owner, so erasing the entry really frees the
        // texture.
        if (e != m_Entries.end() && e->second.use_count() == 1) {
            // m_Used stays right only if MemoryBytes still returns what Put added for this
            // texture.
            m_Used -= e->second->MemoryBytes();
            m_Prefetched.erase(e->first);
            m_Entries.erase(e);
            m_LruPos.erase(*it);
            // The list node goes last because *it supplies the key for the erasures above.
            it = m_Lru.erase(it);
        } else {
            ++it;
        }
    }
    // Going over the budget only warns; the caller stores the texture regardless. The shift by 20
    // turns bytes into whole megabytes.
    if (m_Used + bytes > m_Budget) {
        Log::Warning("texture cache over its budget: " + std::to_string((m_Used + bytes) >> 20) +
                     " MB in use of " + std::to_string(m_Budget >> 20) + " MB");
    }
}

TexturePtr TextureCache::Load(const std::string& path) {
    // If the worker already has this picture, waiting for it avoids decoding it twice; otherwise
    // finished work is just taken in.
    if (m_Decoder) Collect(IsPending(path) ? &path : nullptr);
    auto it = m_Entries.find(path);
    if (it != m_Entries.end()) {
        Touch(path);
        // The picture has now been asked for, so it loses the protection from ReleaseUnused that
        // prefetching gave it.
        m_Prefetched.erase(path);
        return it->second;
    }
    if (m_Missing.count(path)) return nullptr;
    auto bytes = m_Resources.LoadBytes(path, {"", ".png", ".jpg", ".jpeg"});
    TexturePtr t = bytes ? Texture::Decode(*bytes, path) : nullptr;
    if (!t) {
        if (!bytes) Log::Warning("picture \"" + path + "\" is missing");
        // Remembers the failure, so repeated loads neither search again nor repeat the warning
        // until Put or Clear removes the mark.
        m_Missing[path] = true;
        return nullptr;
    }
    t->SetDropAfterUpload(true);  // decoded from a file: only drawn
    // Room is made before the texture joins the list, so it cannot be picked for eviction itself.
    MakeRoom(t->MemoryBytes());
    Put(path, t);
    return t;
}

void TextureCache::Put(const std::string& name, TexturePtr texture) {
    if (!texture) return;
    auto it = m_Entries.find(name);
    // Replacing a name first takes off the old texture's bytes, which would otherwise stay
    // counted. Putting a texture also lifts an earlier failure mark for that name.
    if (it != m_Entries.end()) m_Used -= it->second->MemoryBytes();
    m_Used += texture->MemoryBytes();
    m_Entries[name] = std::move(texture);
    m_Missing.erase(name);
    Touch(name);
}

void TextureCache::ReleaseUnused() {
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        // A picture decoded ahead and not asked for yet is about to be used: it stays (within the
        // budget, which releases it like any other).
        if (it->second.use_count() == 1 && !m_Prefetched.count(it->first)) {
            m_Used -= it->second->MemoryBytes();
            // The list position is removed before the entry, because it->first is needed for the
            // lookup and is gone after the erase.
            auto pos = m_LruPos.find(it->first);
            if (pos != m_LruPos.end()) {
                m_Lru.erase(pos->second);
                m_LruPos.erase(pos);
            }
            it = m_Entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Textures held elsewhere live on through their own references. The worker is not stopped, so
// pictures still being decoded enter the emptied cache at a later Collect.
void TextureCache::Clear() {
    m_Entries.clear();
    m_Prefetched.clear();
    m_Lru.clear();
    m_LruPos.clear();
    m_Missing.clear();
    m_Used = 0;
}

}  // namespace Quillmoth
