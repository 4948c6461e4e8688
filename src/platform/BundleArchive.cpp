/*
 * Unpacks a zip archive held in memory into a map from entry name to bytes. Read works in two
 * passes: the first checks the names and announced sizes of all entries, the second decompresses
 * them. No buffer is therefore allocated until the whole listing has passed. Any failure returns
 * nullopt with the reason in the error string, and the assets gathered so far are dropped.
 */
#include "platform/BundleArchive.h"

#include <zip.h>

#include <vector>

namespace Quillmoth {

namespace {

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back, and also frees the source it
    // was opened from.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string ZipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown zip error";
}

}  // namespace

bool BundleArchive::IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.size() > 1024 || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that an empty last part is seen: for "a/", start becomes 2, equal
    // to the size, and the empty part is refused. "a//b" fails the same way at its middle part.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<BundleArchive::Assets> BundleArchive::Read(const uint8_t* data, size_t size, std::string& error,
                                                         uint64_t maxTotalBytes) {
    if (size == 0) {
        error = "not a zip archive (no bytes)";
        return std::nullopt;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the data, which stays the caller's.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &zerr);
    if (!source) {
        error = ZipErrorText(&zerr);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!archive) {
        // The archive takes over the source only when opening succeeds, so after a failure it must
        // be freed here.
        zip_source_free(source);
        error = "not a zip archive (" + ZipErrorText(&zerr) + ")";
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    zip_error_fini(&zerr);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    struct Entry {
        zip_uint64_t index;
        std::string name;
        uint64_t size;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
            error = "entry " + std::to_string(i) + " cannot be read";
            return std::nullopt;
        }
        std::string name = st.name;
        if (!name.empty() && name.back() == '/') continue;  // a folder
        if (!IsSafeEntryName(name)) {
            error = "the entry name \"" + name + "\" is not a plain relative path";
            return std::nullopt;
        }
        // Subtracting avoids the overflow that adding could cause, and total never exceeds the
        // limit, so the difference cannot wrap. With a limit of 100 and a total of 70, an entry of
        // 40 is refused because 40 > 30.
        if (st.size > maxTotalBytes - total) {
            error = "the entries add up to more than " + std::to_string(maxTotalBytes) + " bytes";
            return std::nullopt;
        }
        total += st.size;
        entries.push_back({static_cast<zip_uint64_t>(i), std::move(name), st.size});
    }

    Assets assets;
    for (const Entry& e : entries) {
        if (assets.count(e.name)) {
            error = "the entry \"" + e.name + "\" appears twice";
            return std::nullopt;
        }
        // Declared after the archive, so it is closed first on every return path.
        std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive.get(), e.index, 0));
        if (!file) {
            error = "the entry \"" + e.name + "\" cannot be opened (" + zip_strerror(archive.get()) + ")";
            return std::nullopt;
        }
        auto buffer = std::make_shared<ByteBuffer>(static_cast<size_t>(e.size));
        uint64_t done = 0;
        // One read may deliver less than asked, hence the loop. An empty entry skips it but still
        // goes through the tail read below.
        while (done < e.size) {
            const zip_int64_t n = zip_fread(file.get(), buffer->data() + done, e.size - done);
            if (n <= 0) break;
            done += static_cast<uint64_t>(n);
        }
        uint8_t extra = 0;
        // Reading past the announced end finishes the checksum test and shows any surplus.
        const zip_int64_t tail = done == e.size ? zip_fread(file.get(), &extra, 1) : -1;
        if (done != e.size || tail != 0) {
            error = "the entry \"" + e.name + "\" is damaged (" + zip_file_strerror(file.get()) + ")";
            return std::nullopt;
        }
        assets.emplace(e.name, std::move(buffer));
    }
    return assets;
}

}  // namespace Quillmoth
