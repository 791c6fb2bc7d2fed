#pragma once
// What a journal of a rewrite in place proves, and the mark that the file
// being rewritten carries meanwhile.
//
// A journal's old bytes are followed by its record (what file it was made
// from, in which folder, by whom, and a random token) and a fixed-size tail
// that gives the record's length, so that the bytes start at offset 0. The
// file carries the same token in its mark (os::SetMark) from before its
// first byte changes until its new bytes are on disk. A journal is put back
// only into a file that is the one its record names and carries its token:
// a name, a moved journal, a reused inode number or another user's file
// proves nothing.

#include "files/SystemFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sveltra {

struct JournalRecord {
    std::string token; // 32 hex digits, fresh for each rewrite
    std::uint32_t user = 0;
    os::FileId file;
    std::optional<os::FileTime> born; // when the system tells
    std::uint64_t size = 0;           // of the old bytes
    os::FileTime modified;            // the file's, before the rewrite
    os::FileId folder;                // the folder the file was rewritten in
    bool marked = false;              // the file carries the token
    std::string name;                 // its name there

    bool operator==(const JournalRecord&) const = default;
};

// The record and its tail, as they follow the old bytes in the journal.
std::string EncodeJournalTail(const JournalRecord& record);
// Reads the record at the end of a journal of `journalSize` bytes; nothing
// when the file does not end in a whole record of its own old bytes' size.
std::optional<JournalRecord> ReadJournalTail(os::HandleRef journal, std::uint64_t journalSize);
// The same on bytes already read: `tail` is the end of a file of
// `journalSize` bytes (at most kMaxTail of them).
std::optional<JournalRecord> ParseJournalTail(std::string_view tail, std::uint64_t journalSize);
inline constexpr std::size_t kMaxTail = 8192;

// Where the journal of a marked file is.
struct RewriteMark {
    std::string token;
    std::uint32_t user = 0;
    bool beside = true;        // in the file's own folder; else in `folderPath`
    os::FileId journalFolder;  // the identity of the folder the journal is in
    std::string folderPath;    // absolute, for a journal in the temporary folder
    std::string journalName;

    bool operator==(const RewriteMark&) const = default;
};

std::string EncodeMark(const RewriteMark& mark);
std::optional<RewriteMark> ParseMark(std::string_view text);

// 128 random bits as 32 hex digits.
std::string NewToken();

} // namespace sveltra
