/*
 * Replaces a file by filling a temporary sibling, syncing it and renaming it over the target. The
 * order carries the guarantee: the bytes are on disk before the rename makes them visible, and the
 * folder sync follows the rename it has to preserve.
 */
#include "engine/AtomicFile.h"

#include "engine/FrameNotes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // write may take fewer bytes than offered, so the loop goes on from done: if 4096 of 10000
        // are taken, the next call offers 5904. A call interrupted by a signal is repeated.
        const auto n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a finished rename survive a power cut.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which here means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool Fail(std::string* error, const std::string& reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

} // namespace

bool AtomicFile::Write(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                       std::string* error) {
    const FrameNotes::Timed noted("file " + file.filename().string() + " written");
    const auto folder = file.parent_path();
    std::error_code ec;
    // A name of its own for each write, so that two writers of one file never
    // share a temporary file.
    std::string temp = file.string() + ".tmp.XXXXXX";
    // mkostemp replaces the X's inside temp, so the later rename and remove use the real name.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return Fail(error, std::strerror(errno));
    }
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once, because close and remove can overwrite errno. The descriptor is closed even
    // after a failed write.
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    const int close_errno = errno;
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        return Fail(error, std::strerror(written ? close_errno : write_errno));
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        const int rename_errno = errno;
        std::filesystem::remove(temp, ec);
        return Fail(error, std::strerror(rename_errno));
    }
    SyncFolder(folder);
    return true;
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view text, std::string* error) {
    return Write(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

} // namespace engine
