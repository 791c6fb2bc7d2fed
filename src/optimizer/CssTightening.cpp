#include "optimizer/CssTightening.h"

#include "optimizer/AsciiText.h"
#include "optimizer/CssTokenizer.h"
#include "optimizer/WhiteSpaceRules.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace sveltra {
namespace {

// Section numbers are those of CSS Syntax Module Level 3.

using Kind = CssTokenKind;

bool IsDelim(std::string_view css, const CssToken& token, char c)
{
    return token.kind == Kind::Delim && css[token.begin] == c;
}

bool IsKeptComment(std::string_view css, const CssToken& token)
{
    return token.kind == Kind::Comment && css.substr(token.begin, 3) == "/*!";
}

// Tokens that are nothing to the parser: whitespace, and the comments that go.
bool IsGap(std::string_view css, const CssToken& token)
{
    return token.kind == Kind::Whitespace || (token.kind == Kind::Comment && !IsKeptComment(css, token));
}

// Whether `before` and `after`, written with nothing between them, would be
// read as other tokens: the pairs of the serialization table (9), where a
// comment must stay, with a few more that older tokenizers join ("|=", "||"
// and the other match tokens) or that would start a CDO or a CDC.
bool NeedsSeparator(std::string_view css, const CssToken& before, const CssToken& after)
{
    const bool word = after.kind == Kind::Ident || after.kind == Kind::Function || after.kind == Kind::Url ||
                      after.kind == Kind::BadUrl || after.kind == Kind::Number ||
                      after.kind == Kind::Percentage || after.kind == Kind::Dimension || IsDelim(css, after, '-');
    const bool numeric =
        after.kind == Kind::Number || after.kind == Kind::Percentage || after.kind == Kind::Dimension;
    switch (before.kind) {
    case Kind::Ident:
        if (css.substr(before.begin, before.end - before.begin) == "--" && IsDelim(css, after, '>')) return true;
        return word || after.kind == Kind::Cdc || after.kind == Kind::OpenParen;
    case Kind::AtKeyword:
    case Kind::Hash:
    case Kind::Dimension:
        return word || after.kind == Kind::Cdc;
    case Kind::Number:
        return word || after.kind == Kind::Cdc || IsDelim(css, after, '%') || IsDelim(css, after, '.');
    case Kind::Delim:
        switch (css[before.begin]) {
        case '#':
        case '-':
        case '@':
            return word || after.kind == Kind::Cdc;
        case '.':
        case '+':
            return numeric;
        case '/':
            return IsDelim(css, after, '*');
        case '<':
            return IsDelim(css, after, '!');
        case '|':
            return IsDelim(css, after, '=') || IsDelim(css, after, '|');
        case '~':
        case '^':
        case '$':
        case '*':
            return IsDelim(css, after, '=');
        default:
            return true;  // a '\' or the like: never reached, such a text stays whole
        }
    default:
        return false;
    }
}

// True when `token` ends with an escape of hex digits that took no
// whitespace after it: a space written next would be the escape's (4.3.7).
bool EndsInOpenHexEscape(std::string_view css, const CssToken& token)
{
    const std::string_view text = css.substr(token.begin, token.end - token.begin);
    bool open = false;
    for (std::size_t i = 0; i < text.size();) {
        open = false;
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && end - i <= 6 && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end == i + 1) {
            i += 2;  // an escaped code point
            continue;
        }
        open = end == text.size();
        i = end;
    }
    return open;
}

// Around these a whitespace token says nothing to any grammar: they end or
// part rules, declarations and list items (5.4), and no token runs into them.
bool IsSeparatorToken(const CssToken& token)
{
    return token.kind == Kind::OpenCurly || token.kind == Kind::CloseCurly || token.kind == Kind::Semicolon ||
           token.kind == Kind::Comma;
}

enum TokenRole : unsigned char {
    kPlain = 0,
    kDeclarationColon = 1,  // the ':' between a declaration's name and its value
    kEndsBlockDeclaration = 2,  // a ';' that ends a declaration in a {} block
    kEndsListDeclaration = 3,   // a ';' that ends a declaration of an attribute's list, outside blocks
};

// What the parser makes of the tokens, as far as the rewrite asks: which
// ':' and ';' belong to declarations, and where the values of custom
// properties run. Blocks are matched as the parser matches them (5.4.8,
// "consume a simple block"): a '}' inside parentheses is a token of the
// parenthesized block, not an end.
class Structure {
public:
    Structure(std::string_view css, const std::vector<CssToken>& tokens, bool declarationList)
        : css_(css), tokens_(tokens), declarationList_(declarationList), roles_(tokens.size(), kPlain),
          verbatimEnd_(tokens.size(), 0)
    {
        frames_.push_back(Frame{Kind::CloseCurly, true, Segment{}});
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (!IsGap(css, tokens[i]) && tokens[i].kind != Kind::Comment) Add(i);
        while (frames_.size() > 1) {
            if (frames_.back().segmentLevel) EndSegment(std::string_view::npos);
            frames_.pop_back();
        }
        EndSegment(std::string_view::npos);
    }

    unsigned char Role(std::size_t i) const { return roles_[i]; }
    // For the name of a custom property: where its declaration's bytes end
    // (the ';' or '}' after it, or the text's end); else 0.
    std::size_t VerbatimEnd(std::size_t i) const { return verbatimEnd_[i]; }

private:
    struct Segment {
        std::size_t first = std::string_view::npos, second = std::string_view::npos;
    };
    struct Frame {
        Kind closer;
        bool segmentLevel;  // a block whose contents are rules or declarations: the root, or a {} opened in one
        Segment segment;
    };

    void Add(std::size_t i)
    {
        const Kind kind = tokens_[i].kind;
        Frame& frame = frames_.back();
        if (!frame.segmentLevel) {
            if (kind == frame.closer) {
                frames_.pop_back();
                return;
            }
            Open(kind, false);
            return;
        }
        if (kind == Kind::Semicolon) {
            EndSegment(i);
            return;
        }
        if (kind == Kind::CloseCurly && frames_.size() > 1) {
            EndSegment(i);
            frames_.pop_back();
            return;
        }
        if (kind == Kind::OpenCurly) {
            // A custom property's value may hold {} blocks; anywhere else a
            // '{' ends a rule's prelude, which is no declaration.
            if (IsCustomPropertyDeclaration(frame.segment)) {
                Open(kind, false);
                return;
            }
            frame.segment = Segment{};
            frames_.push_back(Frame{Kind::CloseCurly, true, Segment{}});
            return;
        }
        Segment& segment = frame.segment;
        if (segment.first == std::string_view::npos)
            segment.first = i;
        else if (segment.second == std::string_view::npos)
            segment.second = i;
        Open(kind, false);
    }

    void Open(Kind kind, bool segmentLevel)
    {
        if (kind == Kind::OpenParen || kind == Kind::Function)
            frames_.push_back(Frame{Kind::CloseParen, segmentLevel, Segment{}});
        else if (kind == Kind::OpenSquare)
            frames_.push_back(Frame{Kind::CloseSquare, segmentLevel, Segment{}});
        else if (kind == Kind::OpenCurly)
            frames_.push_back(Frame{Kind::CloseCurly, segmentLevel, Segment{}});
    }

    bool IsDeclaration(const Segment& segment) const
    {
        // Declarations stand in blocks (5.4.5, 5.4.6) and in a style
        // attribute's list; at a sheet's top level a ';' is part of a prelude.
        const bool declarations = frames_.size() > 1 || declarationList_;
        return declarations && segment.second != std::string_view::npos &&
               tokens_[segment.first].kind == Kind::Ident && tokens_[segment.second].kind == Kind::Colon;
    }

    bool IsCustomPropertyDeclaration(const Segment& segment) const
    {
        return IsDeclaration(segment) && css_.substr(tokens_[segment.first].begin, 2) == "--";
    }

    // The segment of the innermost frame ends at token `end` (npos: the
    // text's end).
    void EndSegment(std::size_t end)
    {
        Frame& frame = frames_.back();
        const Segment segment = frame.segment;
        frame.segment = Segment{};
        if (!IsDeclaration(segment)) return;
        roles_[segment.second] = kDeclarationColon;
        if (IsCustomPropertyDeclaration(segment))
            verbatimEnd_[segment.first] = end == std::string_view::npos ? css_.size() : tokens_[end].begin;
        if (end != std::string_view::npos && tokens_[end].kind == Kind::Semicolon)
            roles_[end] = frames_.size() > 1 ? kEndsBlockDeclaration : kEndsListDeclaration;
    }

    std::string_view css_;
    const std::vector<CssToken>& tokens_;
    bool declarationList_;
    std::vector<unsigned char> roles_;
    std::vector<std::size_t> verbatimEnd_;
    std::vector<Frame> frames_;
};

// True when the text holds a token after which the rewrite cannot know what
// follows: a bad string or url (the parser drops what follows to the end of
// the block, 5.4), an unclosed comment, or a '\' before a line end.
bool HasTokenToLeaveAlone(std::string_view css, const std::vector<CssToken>& tokens)
{
    return std::any_of(tokens.begin(), tokens.end(), [&](const CssToken& token) {
        return token.kind == Kind::BadString || token.kind == Kind::BadUrl || token.kind == Kind::UnclosedComment ||
               IsDelim(css, token, '\\');
    });
}

std::string Rewrite(std::string_view css, bool declarationList)
{
    const std::vector<CssToken> tokens = TokenizeCss(css);
    if (HasTokenToLeaveAlone(css, tokens)) return std::string(css);
    const Structure structure(css, tokens, declarationList);
    std::string out;
    out.reserve(css.size());
    const CssToken* previous = nullptr;  // the last token written
    std::size_t previousIndex = 0;
    bool space = false, comment = false;  // what the gap since it held
    std::size_t gapBegin = 0;
    const auto isCdoOrCdc = [](const CssToken* token) {
        return token != nullptr && (token->kind == Kind::Cdo || token->kind == Kind::Cdc);
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const CssToken& token = tokens[i];
        if (IsGap(css, token)) {
            (token.kind == Kind::Whitespace ? space : comment) = true;
            continue;
        }
        // A declaration's last ';' before its block's '}', or at the end of
        // an attribute's list: a block and a list end a declaration as a
        // ';' does (5.4.5, 5.4.6).
        const unsigned char role = structure.Role(i);
        if ((role == kEndsBlockDeclaration || role == kEndsListDeclaration) && !isCdoOrCdc(previous)) {
            std::size_t next = i + 1;
            while (next < tokens.size() && IsGap(css, tokens[next])) ++next;
            // In a block the next '}' at its level closes it; outside blocks
            // only the list's end does.
            const bool last = role == kEndsBlockDeclaration
                                  ? next < tokens.size() && tokens[next].kind == Kind::CloseCurly
                                  : next == tokens.size();
            if (last) continue;
        }
        if (space || comment) {
            if (isCdoOrCdc(previous) || token.kind == Kind::Cdo || token.kind == Kind::Cdc) {
                out.append(css.substr(gapBegin, token.begin - gapBegin));
            } else if (space) {
                // A whitespace token is one, however long (4.3.1); none is
                // needed at the text's edges, beside the separators, or
                // around a declaration's ':' (5.4.6 drops it there).
                const bool needed = previous != nullptr && !IsSeparatorToken(*previous) && !IsSeparatorToken(token) &&
                                    structure.Role(previousIndex) != kDeclarationColon &&
                                    structure.Role(i) != kDeclarationColon;
                if (needed) out += comment && EndsInOpenHexEscape(css, *previous) ? "/**/ " : " ";
            } else if (previous != nullptr && NeedsSeparator(css, *previous, token)) {
                out += "/**/";  // a comment parts tokens as nothing else does (4.3.2)
            }
        }
        space = comment = false;
        if (const std::size_t end = structure.VerbatimEnd(i); end != 0) {
            // A custom property's value is its tokens as written (CSS
            // Custom Properties 2): to its ';' or '}', as it is.
            out.append(css.substr(token.begin, end - token.begin));
            std::size_t next = i;
            while (next + 1 < tokens.size() && tokens[next + 1].begin < end) ++next;
            previous = &tokens[next];
            previousIndex = next;
            gapBegin = end;
            i = next;
            continue;
        }
        out.append(css.substr(token.begin, token.end - token.begin));
        previous = &token;
        previousIndex = i;
        gapBegin = token.end;
    }
    if ((space || comment) && isCdoOrCdc(previous)) out.append(css.substr(gapBegin));
    return out;
}

bool HoldsStyleEndTag(std::string_view text)
{
    for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1))
        if (EqualsIgnoringCase(text.substr(at + 2, 5), "style")) return true;
    return false;
}

// A selector as the white-space rules read it: runs of whitespace are one
// combinator to them.
std::string SingleSpaced(std::string_view selector)
{
    std::string out;
    for (const char c : selector) {
        if (!IsAsciiWhitespace(c))
            out += c;
        else if (out.empty() || out.back() != ' ')
            out += ' ';
    }
    return out;
}

bool ReadsTheSameRules(std::string_view before, std::string_view after)
{
    std::vector<std::string> selectorsBefore = KeptWhiteSpaceSelectors(before);
    std::vector<std::string> selectorsAfter = KeptWhiteSpaceSelectors(after);
    for (std::string& selector : selectorsBefore) selector = SingleSpaced(selector);
    for (std::string& selector : selectorsAfter) selector = SingleSpaced(selector);
    return selectorsBefore == selectorsAfter && ImportAddresses(before) == ImportAddresses(after);
}

} // namespace

std::string TightenStyleSheet(std::string_view sheet)
{
    std::string result = Rewrite(sheet, false);
    if (result.size() >= sheet.size() || HoldsStyleEndTag(result) || !ReadsTheSameRules(sheet, result))
        return std::string(sheet);
    return result;
}

std::string TightenStyleDeclarations(std::string_view declarations)
{
    std::string result = Rewrite(declarations, true);
    if (result.size() >= declarations.size() ||
        DeclaresKeptWhiteSpace(result) != DeclaresKeptWhiteSpace(declarations))
        return std::string(declarations);
    return result;
}

} // namespace sveltra
