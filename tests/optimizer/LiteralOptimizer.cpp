#include "LiteralOptimizer.h"

namespace sveltra::literal {
namespace {

// 1-based position of the leftmost pattern in text; 0 for none or empties.
std::size_t Pos(const std::string& pattern, const std::string& text)
{
    if (pattern.empty() || text.empty()) return 0;
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i)
        if (text.compare(i, pattern.size(), pattern) == 0) return i + 1;
    return 0;
}

} // namespace

Lines Split(const std::string& text)
{
    Lines lines;
    std::size_t i = 0;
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
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string ReplStr(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    std::string rest = text;
    std::string result;
    for (std::size_t p; (p = Pos(pattern, rest)) > 0;) {
        result += rest.substr(0, p - 1) + replacement;
        rest = p - 1 + pattern.size() < rest.size() ? rest.substr(p - 1 + pattern.size()) : "";
    }
    return result + rest;
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
    return text.substr(first, last - first);
}

Lines Optimize(const std::string& bytes, ActionFlags flags)
{
    Lines work = Split(bytes);
    if (flags.Probels)
        for (std::string& line : work) line = Trimmed(line);
    if (flags.Probels2) {
        std::string t = ReplStr(Join(work), "\t", " ");
        while (Pos("  ", t) > 0) t = ReplStr(t, "  ", " ");
        work = Split(t);
    }
    if (flags.Comments) {
        // The loop as written, with the ending that keeps it finite: the closer
        // is looked for from the opener's third byte on, and the step ends
        // when either marker is missing.
        std::string t = Join(work);
        for (;;) {
            const std::size_t p = Pos("<!--", t);
            if (p == 0) break;
            const std::size_t fromThird = Pos("-->", t.substr(p + 1));
            if (fromThird == 0) break;
            const std::size_t q = p + 1 + fromThird;
            t.erase(p - 1, q + 3 - p);
        }
        work = Split(t);
    }
    if (flags.Empty) {
        std::size_t i = 0;
        while (i + 1 <= work.size()) {
            const bool empty = flags.Probels ? work[i].empty() : Trimmed(work[i]).empty();
            if (empty) work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        }
    }
    if (flags.Return) {
        std::string t = ReplStr(Join(work), "\r\n", " ");
        t = ReplStr(t, "> <", "><");
        work = Split(t);
    }
    return work;
}

} // namespace sveltra::literal
