/*
 * Maps a regular file read-only and unmaps it when its owner goes. Open hands out an object that
 * owns the mapping, a move empties the source, and Release serves both the destructor and move
 * assignment, so a mapping is released once.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Quillmoth {

std::optional<MappedFile> MappedFile::Open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    MappedFile file;
    file.m_Size = static_cast<size_t>(st.st_size);
    // mmap refuses a length of 0, so an empty file keeps a null pointer and still succeeds.
    if (file.m_Size > 0) {
        void* data = ::mmap(nullptr, file.m_Size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        file.m_Data = data;
    }
    ::close(fd);  // the mapping keeps the file's pages
    return file;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Size(std::exchange(other.m_Size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this check, moving an object onto itself would unmap its own bytes first.
    if (this != &other) {
        Release();
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    Release();
}

// Leaves the empty state behind, so a second call does nothing.
void MappedFile::Release() {
    if (m_Data) ::munmap(m_Data, m_Size);
    m_Data = nullptr;
    m_Size = 0;
}

}  // namespace Quillmoth
