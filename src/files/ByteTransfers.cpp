/*
 * Loops that turn the system's partial reads and writes into whole transfers, raising EReadError
 * or EWriteError when one fails. The At forms work at an explicit offset. The others work where
 * the handle stands, and ReadToEnd builds on ReadUpTo.
 */
#include "files/ByteTransfers.h"

#include "files/PlatformErrors.h"

#include <algorithm>

namespace sveltra {
namespace {

constexpr std::size_t kFirstBlock = std::size_t{1} << 20;

} // namespace

void ReadExactlyAt(os::HandleRef file, std::uint64_t offset, char* to, std::size_t size)
{
    for (std::size_t filled = 0; filled < size;) {
        const os::Result<std::size_t> got = os::ReadAt(file, offset + filled, to + filled, size - filled);
        if (!got || *got == 0) throw EReadError(); // a failure, or fewer bytes than promised
        filled += *got;
    }
}

void ReadRestAt(os::HandleRef file, std::string& bytes)
{
    char more[16 * 1024];
    for (;;) {
        // bytes.size() is also the next offset, so each append moves the read point on.
        const os::Result<std::size_t> got = os::ReadAt(file, bytes.size(), more, sizeof more);
        if (!got) throw EReadError();
        if (*got == 0) return;
        bytes.append(more, *got);
    }
}

std::size_t ReadUpTo(os::HandleRef file, char* to, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const os::Result<std::size_t> got = os::ReadNext(file, to + filled, size - filled);
        if (!got) throw EReadError();
        // A read of zero bytes is the end of the input; a short read just loops for more.
        if (*got == 0) break;
        filled += *got;
    }
    return filled;
}

void ReadToEnd(os::HandleRef file, std::string& bytes, std::size_t filled)
{
    for (;;) {
        // The buffer grows only when it is full: first to 1 MiB, then doubling, so 1 MiB becomes 2
        // MiB and then 4 MiB.
        if (filled == bytes.size()) bytes.resize(std::max(kFirstBlock, bytes.size() * 2));
        const std::size_t got = ReadUpTo(file, bytes.data() + filled, bytes.size() - filled);
        filled += got;
        if (filled < bytes.size()) break; // the input ended
    }
    bytes.resize(filled);
}

void WriteAllAt(os::HandleRef file, std::uint64_t offset, std::string_view bytes)
{
    while (!bytes.empty()) {
        const os::Result<std::size_t> written = os::WriteAt(file, offset, bytes);
        // A write of zero bytes would loop forever, so it counts as a failure.
        if (!written || *written == 0) throw EWriteError();
        bytes.remove_prefix(*written);
        offset += *written;
    }
}

void WriteAll(os::HandleRef file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const os::Result<std::size_t> written = os::WriteNext(file, bytes);
        if (!written || *written == 0) throw EWriteError();
        bytes.remove_prefix(*written);
    }
}

} // namespace sveltra
