/*
 * Turns journal records and rewrite marks into text and back. Each is a head line followed by "key
 * value" lines in a fixed order. A record is written after the old bytes, followed by a 24-byte
 * tail giving the record's length, so a reader finds the record by working back from the end of
 * the journal. Parsing accepts only text that matches the encoders exactly: every field, in order,
 * with nothing left over, and a journal size equal to the old bytes plus the record plus the tail.
 */
#include "files/JournalRecord.h"

#include <charconv>
#include <cstdio>
#include <random>

namespace sveltra {
namespace {

// Each head is matched byte for byte before any field is read, so text of another kind or format
// number is refused at once.
constexpr std::string_view kRecordHead = "sveltra-journal 1\n";
constexpr std::string_view kMarkHead = "sveltra-rewrite 1\n";
// Ten digits of the record's length, then this.
constexpr std::string_view kTailEnd = " sveltra-tail\n";
// Ten length digits plus the 14 bytes of kTailEnd make 24 bytes.
constexpr std::size_t kTailSize = 10 + kTailEnd.size();

// Fields are "key value\n" lines; texts are "key LENGTH\n" and the bytes with
// a line end, so that a name may hold any byte.
class Writer {
public:
    explicit Writer(std::string_view head) : text_(head) {}
    Writer& Number(std::string_view key, std::uint64_t value) { return Line(key, std::to_string(value)); }
    Writer& Pair(std::string_view key, std::uint64_t a, std::uint64_t b)
    {
        return Line(key, std::to_string(a) + " " + std::to_string(b));
    }
    Writer& Word(std::string_view key, std::string_view value) { return Line(key, value); }
    // The length line lets the reader take exactly that many bytes, so spaces and line ends in the
    // value survive; for example "a\nb" is written as "name 3\na\nb\n".
    Writer& Text(std::string_view key, std::string_view value)
    {
        Line(key, std::to_string(value.size()));
        text_.append(value);
        text_ += '\n';
        return *this;
    }
    std::string Take() { return std::move(text_); }

private:
    Writer& Line(std::string_view key, std::string_view value)
    {
        text_.append(key);
        text_ += ' ';
        text_.append(value);
        text_ += '\n';
        return *this;
    }
    std::string text_;
};

// Reads fields from the front of rest_ in the order the Writer wrote them. A call that fails may
// already have moved rest_, so a caller that wants to try another form must work on a copy.
class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}
    bool Head(std::string_view head) { return Take(head); }
    bool Number(std::string_view key, std::uint64_t& value)
    {
        std::string_view line;
        return Line(key, line) && Parse(line, value);
    }
    bool Pair(std::string_view key, std::uint64_t& a, std::uint64_t& b)
    {
        std::string_view line;
        if (!Line(key, line)) return false;
        const std::size_t space = line.find(' ');
        return space != std::string_view::npos && Parse(line.substr(0, space), a) && Parse(line.substr(space + 1), b);
    }
    bool Word(std::string_view key, std::string_view& value) { return Line(key, value); }
    bool Text(std::string_view key, std::string& value)
    {
        std::uint64_t size = 0;
        // The size must leave room for the closing line end, and that byte must be '\n'. For
        // example, with rest_ "abc\n", a size of 3 passes and a size of 4 fails.
        if (!Number(key, size) || size >= rest_.size() || rest_[size] != '\n') return false;
        value.assign(rest_.substr(0, size));
        rest_.remove_prefix(size + 1);
        return true;
    }
    bool AtEnd() const { return rest_.empty(); }

private:
    bool Take(std::string_view expected)
    {
        if (!rest_.starts_with(expected)) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }
    bool Line(std::string_view key, std::string_view& value)
    {
        // The key must be followed by a space, so a key that is only the start of a longer key
        // does not match.
        if (!rest_.starts_with(key) || rest_.size() <= key.size() || rest_[key.size()] != ' ') return false;
        rest_.remove_prefix(key.size() + 1);
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) return false;
        value = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }
    static bool Parse(std::string_view digits, std::uint64_t& value)
    {
        // A uint64 has at most 20 digits; from_chars reports overflow, and the end check refuses
        // trailing characters such as a space.
        if (digits.empty() || digits.size() > 20) return false;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size();
    }
    std::string_view rest_;
};

// Only lowercase hex digits are accepted, which is what NewToken produces.
bool IsToken(std::string_view token)
{
    if (token.size() != 32) return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool TimeFrom(std::uint64_t seconds, std::uint64_t nanoseconds, os::FileTime& time)
{
    if (nanoseconds >= 1'000'000'000) return false;
    // Unsigned writes a negative seconds count as its two's-complement value, and this cast turns
    // it back; for example, -1 is written as 18446744073709551615.
    time = {static_cast<std::int64_t>(seconds), static_cast<std::int32_t>(nanoseconds)};
    return true;
}

std::uint64_t Unsigned(std::int64_t value) { return static_cast<std::uint64_t>(value); }

} // namespace

std::string EncodeJournalTail(const JournalRecord& record)
{
    Writer writer(kRecordHead);
    // The field order here must match the order in which ParseJournalTail reads them.
    writer.Word("token", record.token)
        .Number("user", record.user)
        .Pair("file", record.file.device, record.file.index);
    if (record.born)
        writer.Pair("born", Unsigned(record.born->seconds), static_cast<std::uint64_t>(record.born->nanoseconds));
    else
        writer.Word("born", "-");
    writer.Number("size", record.size)
        .Pair("modified", Unsigned(record.modified.seconds), static_cast<std::uint64_t>(record.modified.nanoseconds))
        .Pair("folder", record.folder.device, record.folder.index)
        .Number("marked", record.marked ? 1 : 0)
        .Text("name", record.name);
    std::string text = writer.Take();
    char length[11];
    // Pads the length to ten digits, for example 123 becomes "0000000123"; only those ten are
    // appended, not the terminating NUL.
    std::snprintf(length, sizeof length, "%010zu", text.size());
    text.append(length, 10);
    text.append(kTailEnd);
    return text;
}

std::optional<JournalRecord> ParseJournalTail(std::string_view tail, std::uint64_t journalSize)
{
    // The given bytes must at least hold a tail and cannot be more than the whole journal.
    if (tail.size() < kTailSize || tail.size() > journalSize || !tail.ends_with(kTailEnd)) return std::nullopt;
    std::uint64_t length = 0;
    const std::string_view digits = tail.substr(tail.size() - kTailSize, 10);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // The record must lie wholly within the given bytes, just before the tail.
    if (error != std::errc() || end != digits.data() + digits.size() || length > tail.size() - kTailSize)
        return std::nullopt;
    Reader reader(tail.substr(tail.size() - kTailSize - length, length));
    JournalRecord record;
    std::string_view token, born;
    std::uint64_t user = 0, seconds = 0, nanoseconds = 0, marked = 0;
    // Larger user numbers are refused because the field holds 32 bits.
    if (!reader.Head(kRecordHead) || !reader.Word("token", token) || !IsToken(token) || !reader.Number("user", user) ||
        user > 0xFFFFFFFFu || !reader.Pair("file", record.file.device, record.file.index))
        return std::nullopt;
    record.token = token;
    record.user = static_cast<std::uint32_t>(user);
    // "born" is either "-" or a pair of numbers; reading it as a word on a copy keeps the reader
    // in place when it is a pair.
    Reader probe = reader;
    if (probe.Word("born", born) && born == "-") {
        reader = probe;
    } else {
        os::FileTime time;
        if (!reader.Pair("born", seconds, nanoseconds) || !TimeFrom(seconds, nanoseconds, time)) return std::nullopt;
        record.born = time;
    }
    if (!reader.Number("size", record.size) || !reader.Pair("modified", seconds, nanoseconds) ||
        !TimeFrom(seconds, nanoseconds, record.modified) ||
        !reader.Pair("folder", record.folder.device, record.folder.index) || !reader.Number("marked", marked) ||
        marked > 1 || !reader.Text("name", record.name) || !reader.AtEnd())
        return std::nullopt;
    record.marked = marked == 1;
    // The old bytes and nothing else come before the record.
    if (journalSize != record.size + length + kTailSize) return std::nullopt;
    return record;
}

std::optional<JournalRecord> ReadJournalTail(os::HandleRef journal, std::uint64_t journalSize)
{
    // Reads the last min(journalSize, kMaxTail) bytes. Short reads are continued, and a zero read,
    // meaning the file ended before the size given, fails.
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(journalSize, kMaxTail));
    std::string tail(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const os::Result<std::size_t> read = os::ReadAt(journal, journalSize - size + got, tail.data() + got, size - got);
        if (!read || *read == 0) return std::nullopt;
        got += *read;
    }
    return ParseJournalTail(tail, journalSize);
}

std::string EncodeMark(const RewriteMark& mark)
{
    return Writer(kMarkHead)
        .Word("token", mark.token)
        .Number("user", mark.user)
        .Word("place", mark.beside ? "beside" : "folder")
        .Pair("folder", mark.journalFolder.device, mark.journalFolder.index)
        .Text("path", mark.folderPath)
        .Text("journal", mark.journalName)
        .Take();
}

std::optional<RewriteMark> ParseMark(std::string_view text)
{
    Reader reader(text);
    RewriteMark mark;
    std::string_view token, place;
    std::uint64_t user = 0;
    // The journal name must be a single entry name, non-empty and free of '/', so it cannot reach
    // outside the journal folder.
    if (!reader.Head(kMarkHead) || !reader.Word("token", token) || !IsToken(token) || !reader.Number("user", user) ||
        user > 0xFFFFFFFFu || !reader.Word("place", place) || (place != "beside" && place != "folder") ||
        !reader.Pair("folder", mark.journalFolder.device, mark.journalFolder.index) ||
        !reader.Text("path", mark.folderPath) || !reader.Text("journal", mark.journalName) || !reader.AtEnd() ||
        mark.journalName.empty() || mark.journalName.find('/') != std::string::npos)
        return std::nullopt;
    mark.token = token;
    mark.user = static_cast<std::uint32_t>(user);
    mark.beside = place == "beside";
    // A journal kept in the temporary folder is useless without that folder's path.
    if (!mark.beside && mark.folderPath.empty()) return std::nullopt;
    return mark;
}

std::string NewToken()
{
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    // Four 32-bit draws, each written as eight hex digits starting with the high nibble, give the
    // 32 digits that IsToken requires.
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t bits = source();
        for (int shift = 28; shift >= 0; shift -= 4) token += kHex[(bits >> shift) & 0xF];
    }
    return token;
}

} // namespace sveltra
