#include "optimizer/CssTokenizer.h"

#include "optimizer/AsciiText.h"

namespace sveltra {
namespace {

// Section numbers are those of CSS Syntax Module Level 3. The text is not
// preprocessed (3.3): CR, FF and CR LF are read as the LF they would become,
// and NUL as the U+FFFD it would become, an ident code point.

constexpr bool IsNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// 4.2: ident-start code points, and ident code points.
constexpr bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80 ||
           c == '\0';
}
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c) || c == '-'; }

// 4.2: non-printable code points, which end a url as a bad one.
constexpr bool IsNonPrintable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u <= 0x08 && u != 0) || u == 0x0B || (u >= 0x0E && u <= 0x1F) || u == 0x7F;
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view css) : css_(css) {}

    std::vector<CssToken> Run()
    {
        std::vector<CssToken> tokens;
        while (at_ < css_.size()) {
            const std::size_t begin = at_;
            const CssTokenKind kind = Next();
            tokens.push_back(CssToken{kind, begin, at_});
        }
        return tokens;
    }

private:
    char At(std::size_t i) const { return i < css_.size() ? css_[i] : '\0'; }
    bool Has(std::size_t i) const { return i < css_.size(); }

    // 4.3.8: a '\' that does not stand before a line end. At the end of the
    // text it is one too (it becomes U+FFFD).
    bool ValidEscape(std::size_t i) const { return Has(i) && css_[i] == '\\' && !IsNewline(At(i + 1)); }

    // 4.3.9: whether the three code points from `i` start an ident sequence.
    bool StartsIdent(std::size_t i) const
    {
        if (!Has(i)) return false;
        const char c = css_[i];
        if (c == '-') return (Has(i + 1) && (IsIdentStart(css_[i + 1]) || css_[i + 1] == '-')) || ValidEscape(i + 1);
        if (IsIdentStart(c)) return true;
        return ValidEscape(i);
    }

    // 4.3.10: whether the three code points from `i` start a number.
    bool StartsNumber(std::size_t i) const
    {
        if (!Has(i)) return false;
        const char c = css_[i];
        if (c == '+' || c == '-') {
            if (IsDigit(At(i + 1)) && Has(i + 1)) return true;
            return Has(i + 2) && css_[i + 1] == '.' && IsDigit(css_[i + 2]);
        }
        if (c == '.') return Has(i + 1) && IsDigit(css_[i + 1]);
        return IsDigit(c);
    }

    // One line end, CR LF counting as one (3.3).
    void SkipNewline()
    {
        if (css_[at_] == '\r' && At(at_ + 1) == '\n') ++at_;
        ++at_;
    }

    // 4.3.7: past the '\' of a valid escape.
    void ConsumeEscape()
    {
        if (!Has(at_)) return;
        if (IsHexDigit(css_[at_])) {
            for (int n = 0; n < 6 && Has(at_) && IsHexDigit(css_[at_]); ++n) ++at_;
            if (Has(at_) && IsAsciiWhitespace(css_[at_])) SkipNewline();  // one whitespace, CR LF as one
            return;
        }
        ++at_;
    }

    // 4.3.11: ident code points and escapes.
    void ConsumeIdentSequence()
    {
        for (;;) {
            if (Has(at_) && IsIdentChar(css_[at_])) {
                ++at_;
            } else if (ValidEscape(at_)) {
                ++at_;
                ConsumeEscape();
            } else {
                return;
            }
        }
    }

    // 4.3.12.
    void ConsumeNumber()
    {
        if (css_[at_] == '+' || css_[at_] == '-') ++at_;
        while (Has(at_) && IsDigit(css_[at_])) ++at_;
        if (At(at_) == '.' && Has(at_ + 1) && IsDigit(css_[at_ + 1])) {
            at_ += 2;
            while (Has(at_) && IsDigit(css_[at_])) ++at_;
        }
        const char e = At(at_);
        if ((e == 'e' || e == 'E') && Has(at_ + 1)) {
            const char next = css_[at_ + 1];
            if (IsDigit(next)) {
                at_ += 2;
            } else if ((next == '+' || next == '-') && IsDigit(At(at_ + 2)) && Has(at_ + 2)) {
                at_ += 3;
            } else {
                return;
            }
            while (Has(at_) && IsDigit(css_[at_])) ++at_;
        }
    }

    // 4.3.3.
    CssTokenKind ConsumeNumeric()
    {
        ConsumeNumber();
        if (StartsIdent(at_)) {
            ConsumeIdentSequence();
            return CssTokenKind::Dimension;
        }
        if (At(at_) == '%' && Has(at_)) {
            ++at_;
            return CssTokenKind::Percentage;
        }
        return CssTokenKind::Number;
    }

    // 4.3.5: past the opening quote.
    CssTokenKind ConsumeString(char quote)
    {
        while (Has(at_)) {
            const char c = css_[at_];
            if (c == quote) {
                ++at_;
                return CssTokenKind::String;
            }
            if (IsNewline(c)) return CssTokenKind::BadString;  // the line end is not the string's
            if (c == '\\') {
                ++at_;
                if (!Has(at_)) break;
                if (IsNewline(css_[at_]))
                    SkipNewline();  // an escaped line end continues the string
                else
                    ConsumeEscape();
                continue;
            }
            ++at_;
        }
        return CssTokenKind::String;  // the end of the text closes it
    }

    // 4.3.14: what is left of a bad url, to its ')' or the end.
    CssTokenKind ConsumeBadUrl()
    {
        while (Has(at_)) {
            if (css_[at_] == ')') {
                ++at_;
                break;
            }
            if (ValidEscape(at_)) {
                ++at_;
                ConsumeEscape();
            } else {
                ++at_;
            }
        }
        return CssTokenKind::BadUrl;
    }

    // 4.3.6: past "url(" and the whitespace after it.
    CssTokenKind ConsumeUrl()
    {
        while (Has(at_) && IsAsciiWhitespace(css_[at_])) ++at_;
        while (Has(at_)) {
            const char c = css_[at_];
            if (c == ')') {
                ++at_;
                return CssTokenKind::Url;
            }
            if (IsAsciiWhitespace(c)) {
                while (Has(at_) && IsAsciiWhitespace(css_[at_])) ++at_;
                if (!Has(at_) || css_[at_] == ')') {
                    if (Has(at_)) ++at_;
                    return CssTokenKind::Url;
                }
                return ConsumeBadUrl();
            }
            if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) return ConsumeBadUrl();
            if (c == '\\') {
                if (!ValidEscape(at_)) return ConsumeBadUrl();
                ++at_;
                ConsumeEscape();
                continue;
            }
            ++at_;
        }
        return CssTokenKind::Url;
    }

    // 4.3.4.
    CssTokenKind ConsumeIdentLike(std::size_t begin)
    {
        ConsumeIdentSequence();
        if (At(at_) != '(' || !Has(at_)) return CssTokenKind::Ident;
        const std::string_view name = css_.substr(begin, at_ - begin);
        ++at_;
        if (!EqualsIgnoringCase(name, "url")) return CssTokenKind::Function;
        // "url(" with a quote next, after whitespace or not, is a function.
        std::size_t next = at_;
        while (Has(next) && IsAsciiWhitespace(css_[next])) ++next;
        if (Has(next) && (css_[next] == '"' || css_[next] == '\'')) {
            if (next > at_) at_ = next - 1;  // the last whitespace is a token of its own
            return CssTokenKind::Function;
        }
        return ConsumeUrl();
    }

    // 4.3.1.
    CssTokenKind Next()
    {
        const std::size_t begin = at_;
        const char c = css_[at_];
        if (c == '/' && At(at_ + 1) == '*' && Has(at_ + 1)) {  // 4.3.2
            const std::size_t close = css_.find("*/", at_ + 2);
            if (close == std::string_view::npos) {
                at_ = css_.size();
                return CssTokenKind::UnclosedComment;
            }
            at_ = close + 2;
            return CssTokenKind::Comment;
        }
        if (IsAsciiWhitespace(c)) {
            while (Has(at_) && IsAsciiWhitespace(css_[at_])) ++at_;
            return CssTokenKind::Whitespace;
        }
        ++at_;
        switch (c) {
        case '"':
        case '\'':
            return ConsumeString(c);
        case '#':
            if ((Has(at_) && IsIdentChar(css_[at_])) || ValidEscape(at_)) {
                ConsumeIdentSequence();
                return CssTokenKind::Hash;
            }
            return CssTokenKind::Delim;
        case '(': return CssTokenKind::OpenParen;
        case ')': return CssTokenKind::CloseParen;
        case '[': return CssTokenKind::OpenSquare;
        case ']': return CssTokenKind::CloseSquare;
        case '{': return CssTokenKind::OpenCurly;
        case '}': return CssTokenKind::CloseCurly;
        case ',': return CssTokenKind::Comma;
        case ':': return CssTokenKind::Colon;
        case ';': return CssTokenKind::Semicolon;
        case '+':
        case '.':
            if (StartsNumber(begin)) {
                at_ = begin;
                return ConsumeNumeric();
            }
            return CssTokenKind::Delim;
        case '-':
            if (StartsNumber(begin)) {
                at_ = begin;
                return ConsumeNumeric();
            }
            if (At(at_) == '-' && At(at_ + 1) == '>' && Has(at_ + 1)) {
                at_ += 2;
                return CssTokenKind::Cdc;
            }
            if (StartsIdent(begin)) {
                at_ = begin;
                return ConsumeIdentLike(begin);
            }
            return CssTokenKind::Delim;
        case '<':
            if (css_.substr(at_, 3) == "!--") {
                at_ += 3;
                return CssTokenKind::Cdo;
            }
            return CssTokenKind::Delim;
        case '@':
            if (StartsIdent(at_)) {
                ConsumeIdentSequence();
                return CssTokenKind::AtKeyword;
            }
            return CssTokenKind::Delim;
        case '\\':
            if (ValidEscape(begin)) {
                at_ = begin;
                return ConsumeIdentLike(begin);
            }
            return CssTokenKind::Delim;
        default:
            break;
        }
        if (IsDigit(c)) {
            at_ = begin;
            return ConsumeNumeric();
        }
        if (IsIdentStart(c)) {
            at_ = begin;
            return ConsumeIdentLike(begin);
        }
        return CssTokenKind::Delim;
    }

    std::string_view css_;
    std::size_t at_ = 0;
};

} // namespace

std::vector<CssToken> TokenizeCss(std::string_view css) { return Tokenizer(css).Run(); }

} // namespace sveltra
