/*
 * Reads and writes the standard streams through their system handles, and uses stdio calls for a
 * stream that has no handle. RegularFileLeft counts the bytes a regular file holds past its
 * current position. RegularFileInput uses that count to decide whether to hand the input to a
 * piece reader, and ReadStream uses it to size one read. WriteStream flushes stdio's buffer before
 * it writes through the handle, so output stdio still holds goes out first.
 */
#include "cli/Streams.h"

#include "files/ByteTransfers.h"
#include "files/PlatformErrors.h"
#include "files/SystemFiles.h"

#include <cstddef>

namespace sveltra::cli {
namespace {

// Bytes left from where `file` stands, when it is a regular file.
std::optional<std::uint64_t> RegularFileLeft(os::HandleRef file)
{
    const os::Result<os::FileInfo> info = os::Stat(file);
    if (!info || !info->IsRegular()) return std::nullopt;
    const os::Result<std::uint64_t> at = os::Position(file);
    // A position past the end counts as nothing left, which keeps the unsigned subtraction below
    // from wrapping.
    if (!at || info->size < *at) return std::nullopt;
    return info->size - *at;
}

} // namespace

std::unique_ptr<PieceInput> RegularFileInput(std::FILE* in, std::uint64_t atLeast)
{
    const std::optional<os::HandleRef> file = os::HandleOfStream(in);
    if (!file) return nullptr;
    const std::optional<std::uint64_t> left = RegularFileLeft(*file);
    if (!left || *left < atLeast) return nullptr;
    // The reader starts where the stream stands, so bytes already taken from the stream are not
    // read again.
    return std::make_unique<DescriptorInput>(*file, *os::Position(*file), *left);
}

std::string ReadStream(std::FILE* in)
{
    std::string bytes;
    const std::optional<os::HandleRef> file = os::HandleOfStream(in);
    if (!file) {
        // A stream without a handle (tests use memory streams).
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
        if (std::ferror(in)) throw EReadError();
        return bytes;
    }
    std::size_t filled = 0;
    // For a 10-byte file the buffer holds 11 bytes and 10 come back, so the read returns at once.
    // If all 11 are filled, the file grew, and ReadToEnd goes on from there.
    if (const std::optional<std::uint64_t> left = RegularFileLeft(*file); left && *left > 0) {
        // One block of the right size, plus one byte to see the end.
        bytes.reserve(static_cast<std::size_t>(*left) + 1);
        bytes.resize(static_cast<std::size_t>(*left) + 1);
        filled = ReadUpTo(*file, bytes.data(), bytes.size());
        if (filled < bytes.size()) {
            bytes.resize(filled);
            return bytes;
        }
    }
    ReadToEnd(*file, bytes, filled);
    return bytes;
}

bool WriteStream(std::FILE* out, std::string_view bytes)
{
    // This flush must come first so that stdio's buffered bytes precede the raw write.
    if (std::fflush(out) != 0) return false;
    const std::optional<os::HandleRef> file = os::HandleOfStream(out);
    if (!file) return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    try {
        WriteAll(*file, bytes);
    } catch (const EWriteError&) {
        return false;
    }
    return true;
}

} // namespace sveltra::cli
