/*
 * A literal reference optimizer built from text helpers that count positions from 1, a split where
 * CR LF, a lone CR or a lone LF each end a line, and a join that writes every line back with CR
 * LF. Optimize loads the bytes into a LineList and runs the enabled steps in a fixed order: trim
 * lines, collapse blanks, remove comments, drop empty lines, then join lines. Steps that work on
 * the whole text pass through Text and SetText. So each of them rewrites every line end as CR LF
 * and leaves one after the last line.
 */
#include "LiteralOptimizer.h"

#include "files/FileAccess.h"
#include "TestSupport.h"

#include <stdexcept>

namespace sveltra::literal {

std::size_t Position(std::string_view pattern, std::string_view text)
{
    if (pattern.empty() || text.empty()) return 0;
    // The bound i + pattern.size() <= text.size() also stops a pattern longer than the text from
    // wrapping the unsigned subtraction; the result is i + 1 because positions are 1-based.
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i)
        if (text.substr(i, pattern.size()) == pattern) return i + 1;
    return 0;
}

void RemoveBytes(std::string& text, long long index, long long count)
{
    const auto length = static_cast<long long>(text.size());
    if (length == 0 || index < 1 || index > length || count <= 0) return;
    // Bytes from index to the end. For example, length 6 and index 4 give 3, so a count of 100
    // removes only "def".
    const long long available = length - index + 1;
    // Both values are checked positive above, so the casts to size_t cannot wrap.
    text.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count < available ? count : available));
}

std::string TrimmedForm(std::string_view text)
{
    // Comparing as unsigned char means bytes from 0x80 up, such as 0xA0 or 0xFF, are never
    // trimmed; only 0x00 to 0x20 are.
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
    return std::string(text.substr(first, last - first));
}

std::string ReplStr(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    std::string rest = text;
    std::string result;
    // Each pass searches only rest, the text after the last replacement, so a replacement is never
    // matched again. For example, ReplStr("aaa", "aa", "a") gives "aa".
    for (std::size_t p; (p = Position(pattern, rest)) > 0;) {
        result += rest.substr(0, p - 1) + replacement;
        // When the match ends exactly at the end of rest, rest becomes empty.
        rest = p - 1 + pattern.size() < rest.size() ? rest.substr(p - 1 + pattern.size()) : "";
    }
    return result + rest;
}

Lines Split(std::string_view text)
{
    Lines lines;
    std::size_t i = 0;
    // An empty text gives no lines, and a final line end adds no empty line, because the loop
    // stops at the end of the text.
    while (i < text.size()) {
        std::string line;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') line += text[i++];
        lines.push_back(line);
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return lines;
}

std::string Join(const Lines& lines)
{
    std::string text;
    // The last line gets CR LF too, so Join(Split(t)) always ends with CR LF when there is at
    // least one line.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void LineList::Delete(std::size_t i)
{
    if (i >= lines_.size()) throw std::out_of_range("LineList::Delete");
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void LineList::LoadFromFile(const std::string& path)
{
    SetText(ReadWholeFile(path));
}

void LineList::SaveToFile(const std::string& path) const
{
    test::ReplaceFileContent(path, Text());
}

Lines Optimize(const std::string& bytes, ActionFlags flags)
{
    LineList work;
    work.SetText(bytes);
    if (flags.Probels)
        for (std::size_t i = 0; i < work.Count(); ++i) work.Put(i, TrimmedForm(work[i]));
    if (flags.Probels2) {
        // Repeating the pass is needed because one pass only halves a run: five spaces become
        // three, then two, then one.
        std::string t = ReplStr(work.Text(), "\t", " ");
        while (Position("  ", t) > 0) t = ReplStr(t, "  ", " ");
        work.SetText(t);
    }
    if (flags.Comments) {
        // The loop as written, with the ending that keeps it finite: the closer
        // is looked for from the opener's third byte on, and the step ends
        // when either marker is missing.
        std::string t = work.Text();
        for (;;) {
            // p is the 1-based position of "<!--". substr(p + 1) starts at the opener's third
            // byte, so "<!-->" closes itself: p=1, fromThird=1, q=3, and RemoveBytes(t, 1, 5)
            // takes all five bytes.
            const std::size_t p = Position("<!--", t);
            if (p == 0) break;
            const std::size_t fromThird = Position("-->", t.substr(p + 1));
            // Without a closer the text from the unclosed opener onward stays, and the loop ends.
            if (fromThird == 0) break;
            const std::size_t q = p + 1 + fromThird;
            RemoveBytes(t, static_cast<long long>(p), static_cast<long long>(q + 3 - p));
        }
        work.SetText(t);
    }
    if (flags.Empty) {
        std::size_t i = 0;
        // i only advances past a kept line, so a run of empty lines is removed one after another
        // at the same index.
        while (i + 1 <= work.Count()) {
            // After Probels the lines are already trimmed, so an empty check is enough; otherwise
            // the trimmed form decides.
            const bool empty = flags.Probels ? work[i].empty() : TrimmedForm(work[i]).empty();
            if (empty) work.Delete(i);
            else ++i;
        }
    }
    if (flags.Return) {
        // The final CR LF also becomes a space. For example, lines "<b>" and "<i>" give "<b> <i> "
        // and then "<b><i> ". With no CR or LF left, SetText makes a single line.
        std::string t = ReplStr(work.Text(), "\r\n", " ");
        t = ReplStr(t, "> <", "><");
        work.SetText(t);
    }
    // The caller joins these lines, which adds one CR LF after the last line.
    return work.AllLines();
}

} // namespace sveltra::literal
