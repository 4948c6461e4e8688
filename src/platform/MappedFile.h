// MappedFile.h: a file's bytes mapped read-only into memory (no copy; the pages come from the file
// system's cache as they are read).
//
// An empty file maps to no bytes and still counts as open. Moving hands the mapping over; the
// destructor unmaps it.
// Thread rule: one owner; the bytes may be read from any thread while it lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Quillmoth {

class MappedFile {
public:
    // The mapped file, or none (with the reason in `error`) when it cannot be opened or mapped.
    static std::optional<MappedFile> Open(const std::string& path, std::string& error);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const uint8_t* Data() const { return static_cast<const uint8_t*>(m_Data); }
    size_t Size() const { return m_Size; }

private:
    MappedFile() = default;
    void Release();

    void* m_Data = nullptr;  // the mapping, none for an empty file
    size_t m_Size = 0;
};

}  // namespace Quillmoth
