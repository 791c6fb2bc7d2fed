// The record a journal carries and the mark a half-written file carries:
// what one run writes, another reads back exactly, and nothing else reads
// as either.

#include "files/JournalRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace sveltra {
namespace {

// Fills every field, and uses a name with a newline, a space and a control byte. The encoding
// therefore cannot rely on line or word breaks inside the name.
JournalRecord SampleRecord()
{
    JournalRecord record;
    record.token = NewToken();
    record.user = 1000;
    record.file = {65024, 123456789012345};
    record.born = os::FileTime{1797175584, 666143952};
    record.size = 5;
    record.modified = {1797175500, 1};
    record.folder = {65024, 42};
    record.marked = true;
    record.name = "a\nb c\x01.htm"; // any byte but '/' may be in a name
    return record;
}

// Puts record.size filler bytes before the encoded tail. The parser gets the total length, so the
// bytes before the tail must number exactly record.size, as the "one byte more" and "one byte
// less" cases below show.
std::string Journal(const JournalRecord& record) { return std::string(record.size, 'x') + EncodeJournalTail(record); }

TEST(JournalRecord, ReadsBackWhatWasWritten)
{
    JournalRecord record = SampleRecord();
    std::string journal = Journal(record);
    EXPECT_EQ(ParseJournalTail(journal, journal.size()), record);

    // A second round with no birth time, no mark, size zero and a 255-byte name.
    record.born.reset();
    record.marked = false;
    record.size = 0;
    record.name = std::string(255, 'n');
    journal = Journal(record);
    EXPECT_EQ(ParseJournalTail(journal, journal.size()), record);
    // What a reader holds of a long journal is its end alone.
    record.size = 100'000;
    journal = Journal(record);
    // With a size of 100 000, only the last kMaxTail bytes are passed, together with the true
    // total length. The record must parse from that end alone.
    EXPECT_EQ(ParseJournalTail(std::string_view(journal).substr(journal.size() - kMaxTail), journal.size()), record);
}

TEST(JournalRecord, AnythingElseIsNoRecord)
{
    const JournalRecord record = SampleRecord();
    const std::string journal = Journal(record);
    std::string badToken = journal;
    // Six characters past "token " is the first character of the token's value. A 'Z' there makes
    // it non-hex.
    badToken.replace(badToken.find("token ") + 6, 1, "Z");
    // Each case either fails to parse or disagrees with its stated size. A valid-looking tail
    // whose length field reaches past the bytes must also fail.
    const struct {
        const char* what;
        std::string bytes;
        std::uint64_t size;
    } cases[] = {
        {"empty", "", 0},
        {"plain text", "old bytes\n", 10},
        {"one byte more before the record", "y" + journal, journal.size() + 1},
        {"one byte less before the record", journal.substr(1), journal.size() - 1},
        {"the tail cut", journal.substr(0, journal.size() - 1), journal.size() - 1},
        {"a token that is not hex", badToken, badToken.size()},
        {"a length past the record", std::string(journal.size() - 24, 'x') + "9999999999 sveltra-tail\n",
         journal.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseJournalTail(c.bytes, c.size), std::nullopt);
    }
}

TEST(RewriteMark, ReadsBackWhatWasWrittenAndNothingElse)
{
    // One mark with an empty folder path and one naming a folder whose path contains a newline.
    // Both must survive encoding and parsing unchanged.
    RewriteMark beside{NewToken(), 0, true, {1, 2}, "", ".a.htm.sveltra-backup-1-2-abcdef"};
    RewriteMark inTemp{NewToken(), 1000, false, {1, 3}, "/tmp/x\ny", "sveltra-backup-1-2-abcdef"};
    for (const RewriteMark& mark : {beside, inTemp}) EXPECT_EQ(ParseMark(EncodeMark(mark)), mark);

    // A journal name containing "../", and an in-temp mark with no folder, must both be refused.
    // So must the attribute name alone, an extra byte at the end, or a missing last byte.
    RewriteMark slash = beside;
    slash.journalName = "../etc/passwd";
    RewriteMark noFolder = inTemp;
    noFolder.folderPath.clear();
    for (const std::string& text : {std::string(), std::string("user.sveltra.rewrite"), EncodeMark(slash),
                                    EncodeMark(noFolder), EncodeMark(beside) + "x",
                                    EncodeMark(beside).substr(0, EncodeMark(beside).size() - 1)})
        EXPECT_EQ(ParseMark(text), std::nullopt) << text;
}

TEST(NewToken, IsFreshEachTime)
{
    // A token is 32 characters, and two calls in a row differ.
    const std::string a = NewToken(), b = NewToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}

} // namespace
} // namespace sveltra
