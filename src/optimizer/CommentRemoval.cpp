#include "optimizer/CommentRemoval.h"

#include "optimizer/TextRules.h"

#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace sveltra {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kOpener = "<!--";

// Start of the first `marker` in s[from, end), or kNone. Searches for the
// marker's byte at `key` (a rare byte in HTML) and checks the bytes around it.
std::size_t FindMarker(const char* s, std::size_t from, std::size_t end, std::string_view marker,
                       std::size_t key)
{
    std::size_t at = from + key;
    while (at < end) {
        const void* hit = std::memchr(s + at, marker[key], end - at);
        if (hit == nullptr) return kNone;
        const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(hit) - s) - key;
        if (start + marker.size() <= end && std::string_view(s + start, marker.size()) == marker) return start;
        at = start + key + 1;
    }
    return kNone;
}

// The in-place scan. The text is out = s[0, w) followed by in = s[r, n), with
// w <= r; out never holds a whole opener.
class CommentScan {
public:
    CommentScan(char* text, std::size_t size, EmptyRule empty, bool startsMidLine, bool rawTextKept = false)
        : s_(text), n_(size), empty_(empty), startsMidLine_(startsMidLine), rawTextKept_(rawTextKept)
    {
    }

    // Returns the text's new size.
    std::size_t run()
    {
        unclosed_ = kNone;
        bool justRemoved = false;
        for (;;) {
            std::size_t opener;      // where the opener starts in out
            std::size_t afterOpener; // where in continues after it
            const std::size_t split = justRemoved ? straddlingOpener() : 0;
            if (split != 0) {
                opener = w_ - split;
                afterOpener = r_ + (kOpener.size() - split);
            } else {
                const std::size_t found = FindMarker(s_, r_, n_, kOpener, 1);
                if (found == kNone) break;
                copyTo(found);
                opener = w_;
                afterOpener = found + kOpener.size();
            }
            const std::size_t closerEnd = closerEndAfter(afterOpener);
            if (closerEnd == kNone) {
                unclosed_ = opener; // out before it is never moved again
                break;
            }
            if (!openJoin_) openJoin_ = HoldsEndTag(afterOpener, closerEnd);
            w_ = opener;
            r_ = closerEnd;
            justRemoved = true;
            if (!openJoin_) openJoin_ = IsOpenJoin();
            if (empty_ != EmptyRule::Off && !lineTouched_) {
                lineTouched_ = true;
                lineStart_ = w_;
                while (lineStart_ > 0 && s_[lineStart_ - 1] != '\n') --lineStart_;
                lineDroppable_ = lineStart_ > 0 || !startsMidLine_;
            }
        }
        copyTo(n_);
        return w_;
    }

    std::size_t unclosed() const { return unclosed_; }
    bool openJoin() const { return openJoin_; }

private:
    // A comment holding "</title" may hold the end of the title its text
    // stood in: without it the title runs on. So for every element that holds
    // only text (13.1.2, raw text and escapable raw text, and those parsed so).
    bool HoldsEndTag(std::size_t from, std::size_t to) const
    {
        static constexpr std::string_view kTextOnly[] = {"title", "xmp", "iframe", "noembed", "noframes",
                                                         "noscript", "plaintext"};
        static constexpr std::string_view kKeptTextOnly[] = {"script", "style", "textarea"};
        const std::string_view body(s_ + from, to - from);
        for (std::size_t at = body.find("</"); at != kNone; at = body.find("</", at + 2)) {
            const auto named = [&](std::string_view name) {
                if (body.size() - at - 2 < name.size()) return false;
                for (std::size_t i = 0; i < name.size(); ++i)
                    if ((body[at + 2 + i] | 0x20) != name[i]) return false;
                return true;
            };
            if (std::any_of(std::begin(kTextOnly), std::end(kTextOnly), named)) return true;
            if (!rawTextKept_ && std::any_of(std::begin(kKeptTextOnly), std::end(kKeptTextOnly), named)) return true;
        }
        return false;
    }

    // Right after a removal: the bytes now side by side where the comment was.
    bool IsOpenJoin() const
    {
        if (w_ == 0 || r_ == n_) return true;
        const char before = s_[w_ - 1];
        const char after = s_[r_];
        if (before == ' ' || before == '\t' || before == '<' || after == ' ' || after == '\t') return true;
        // Inside a tag the join makes another one of it. Before the text
        // stands its start or a kept region, which ends with '>'.
        for (std::size_t i = w_; i > 0; --i) {
            if (s_[i - 1] == '>') return false;
            if (s_[i - 1] == '<') return true;
        }
        return false;
    }

    // Right after a removal the bytes on both sides of it may form an opener
    // (as in "<!<!--x-->--"): the number of its bytes that end out, or 0.
    std::size_t straddlingOpener() const
    {
        for (std::size_t inOut = kOpener.size() - 1; inOut >= 1; --inOut) {
            const std::size_t inIn = kOpener.size() - inOut;
            if (w_ >= inOut && n_ - r_ >= inIn &&
                std::string_view(s_ + w_ - inOut, inOut) == kOpener.substr(0, inOut) &&
                std::string_view(s_ + r_, inIn) == kOpener.substr(inOut))
                return inOut;
        }
        return 0;
    }

    // End of the first "-->" that starts at or after the opener's third byte;
    // the opener's last two bytes are "--", so "<!-->" and "<!--->" close at once.
    std::size_t closerEndAfter(std::size_t afterOpener) const
    {
        if (afterOpener < n_ && s_[afterOpener] == '>') return afterOpener + 1;
        if (n_ - afterOpener >= 2 && s_[afterOpener] == '-' && s_[afterOpener + 1] == '>')
            return afterOpener + 2;
        const std::size_t closer = FindMarker(s_, afterOpener, n_, "-->", 2);
        return closer == kNone ? kNone : closer + 3;
    }

    // Moves in up to s[upto) onto the end of out. The first line end after a
    // removal closes the touched line, which is dropped there when it is empty.
    void copyTo(std::size_t upto)
    {
        if (lineTouched_ && r_ < upto) {
            const void* cr = std::memchr(s_ + r_, '\r', upto - r_);
            if (cr != nullptr) {
                const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(cr) - s_);
                move(lineEnd);
                lineTouched_ = false;
                if (lineDroppable_ && isEmpty(lineStart_, w_)) {
                    w_ = lineStart_;
                    r_ = lineEnd + 2;  // its CR LF goes with it
                }
            }
        }
        move(upto);
    }

    void move(std::size_t upto)
    {
        if (w_ != r_) std::memmove(s_ + w_, s_ + r_, upto - r_);
        w_ += upto - r_;
        r_ = upto;
    }

    bool isEmpty(std::size_t from, std::size_t to) const
    {
        if (empty_ == EmptyRule::ZeroLength) return from == to;
        return std::all_of(s_ + from, s_ + to, IsBlankByte);
    }

    char* s_;
    std::size_t n_;
    EmptyRule empty_;
    bool startsMidLine_;
    bool rawTextKept_;
    std::size_t w_ = 0;
    std::size_t r_ = 0;
    bool lineTouched_ = false;  // a removal happened since out's last line end
    std::size_t lineStart_ = 0; // where that line starts in out
    bool lineDroppable_ = true; // false when that line began before the text
    std::size_t unclosed_ = kNone;
    bool openJoin_ = false;
};

} // namespace

EmptyRule EmptyRuleFor(ActionFlags flags)
{
    if (!flags.Empty) return EmptyRule::Off;
    return flags.Probels ? EmptyRule::ZeroLength : EmptyRule::Blank;
}

void RemoveComments(std::string& joined, EmptyRule empty)
{
    joined.resize(CommentScan(joined.data(), joined.size(), empty, false).run());
}

std::size_t RemoveComments(char* text, std::size_t size, EmptyRule empty, bool startsMidLine, std::size_t* unclosed,
                           RemovalWatch* watch)
{
    CommentScan scan(text, size, empty, startsMidLine, watch != nullptr && watch->rawTextKept);
    const std::size_t newSize = scan.run();
    if (unclosed != nullptr) *unclosed = scan.unclosed();
    // An opener left unclosed keeps all after it, line ends too.
    if (watch != nullptr && (scan.openJoin() || scan.unclosed() != kNone)) watch->open = true;
    return newSize;
}

} // namespace sveltra
