#include "Streams.h"

#include "MemoryAdvice.h"
#include "PlatformErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <sys/stat.h>
#include <unistd.h>

namespace sveltra::cli {
namespace {

constexpr std::size_t kFirstBlock = std::size_t{1} << 20;

// Reads from `fd` until the end, growing `bytes` from `filled` on.
void ReadToEnd(int fd, std::string& bytes, std::size_t filled)
{
    for (;;) {
        if (filled == bytes.size()) {
            // Doubling keeps the copying linear in the input's size.
            bytes.resize(std::max(kFirstBlock, bytes.size() * 2));
            AdviseHugePages(bytes.data(), bytes.size());
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EReadError();
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
}

} // namespace

std::unique_ptr<PieceInput> RegularFileInput(std::FILE* in, std::uint64_t atLeast)
{
    const int fd = ::fileno(in);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0 || info.st_size < offset || static_cast<std::uint64_t>(info.st_size - offset) < atLeast)
        return nullptr;
    return std::make_unique<DescriptorInput>(fd, static_cast<std::uint64_t>(offset),
                                             static_cast<std::uint64_t>(info.st_size - offset));
}

std::string ReadStream(std::FILE* in)
{
    std::string bytes;
    const int fd = ::fileno(in);
    if (fd < 0) {
        // A stream without a descriptor (tests use memory streams).
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
        if (std::ferror(in)) throw EReadError();
        return bytes;
    }
    struct stat info {};
    std::size_t filled = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t offset = ::lseek(fd, 0, SEEK_CUR);
        if (offset >= 0 && info.st_size > offset) {
            // One block of the right size, plus one byte to see the end.
            bytes.reserve(static_cast<std::size_t>(info.st_size - offset) + 1);
            AdviseHugePages(bytes.data(), bytes.capacity());
            bytes.resize(static_cast<std::size_t>(info.st_size - offset) + 1);
            while (filled < bytes.size()) {
                const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) throw EReadError();
                if (got == 0) break;
                filled += static_cast<std::size_t>(got);
            }
            if (filled < bytes.size()) {
                bytes.resize(filled);
                return bytes;
            }
        }
    }
    ReadToEnd(fd, bytes, filled);
    return bytes;
}

bool WriteStream(std::FILE* out, std::string_view bytes)
{
    if (std::fflush(out) != 0) return false;
    const int fd = ::fileno(out);
    if (fd < 0) return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace sveltra::cli
