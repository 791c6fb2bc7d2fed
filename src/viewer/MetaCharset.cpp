/*
 * Finds the encoding a page declares in a <meta> element within its first kDeclarationWindow
 * bytes. Scanner::Find moves one cursor, at_, over the window. It skips comments and other markup,
 * and it reads ordinary tags' attributes through NextAttribute so their values are never taken for
 * markup. Each <meta> goes to MetaElement, which gathers attributes, pulls a label from a content
 * value with CharsetInContent and maps it through EncodingForLabel. The first <meta> that yields a
 * known encoding ends the walk; a cut-off comment, tag or attribute ends it with nothing.
 */
#include "viewer/MetaCharset.h"

#include "viewer/EncodingLabels.h"

#include <optional>
#include <set>

namespace sveltra {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// The prefix must already be lowercase, because only the text side goes through Lower, and Lower
// folds ASCII letters only.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

struct Attribute {
    std::string name;
    std::string value;
};

// Walks the window byte by byte; reading past its end stops the search,
// since a tag cut off there declares nothing.
class Scanner {
public:
    Scanner(std::string_view window, const CharsetSupport& charsets) : text_(window), charsets_(charsets) {}

    std::string Find()
    {
        while (at_ < text_.size()) {
            const std::string_view rest = text_.substr(at_);
            if (rest.starts_with("<!--")) {
                // The search starts at the first '-', so "<!-->" already counts as a closed
                // comment.
                const std::size_t end = text_.find("-->", at_ + 2);
                if (end == std::string_view::npos)
                    return {};
                at_ = end + 3;
                continue;
            }
            // The six bytes skipped are "<meta" and the blank or '/' after it, so the cursor lands
            // where the attributes begin; "<metadata" fails this check and is read as an ordinary
            // tag.
            if (StartsWithNoCase(rest, "<meta") && rest.size() > 5 && (IsBlank(rest[5]) || rest[5] == '/')) {
                at_ += 6;
                if (std::string encoding = MetaElement(); !encoding.empty())
                    return encoding;
                continue;
            }
            // For an ordinary start or end tag, the name is skipped and the attributes are read
            // and dropped. This leaves the cursor on '>', which the final ++at_ of a later round
            // passes.
            if (rest.size() > 1 && rest[0] == '<' && (IsLetter(rest[1]) || (rest[1] == '/' && rest.size() > 2 && IsLetter(rest[2])))) {
                at_ += 2;
                while (at_ < text_.size() && !IsBlank(text_[at_]) && text_[at_] != '>')
                    ++at_;
                while (NextAttribute()) {
                }
                continue;
            }
            // Reached only for "</" not followed by a letter, for declarations such as
            // "<!DOCTYPE", and for processing instructions; each ends at the next '>'.
            if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
                const std::size_t end = text_.find('>', at_ + 2);
                if (end == std::string_view::npos)
                    return {};
                at_ = end + 1;
                continue;
            }
            ++at_;
        }
        return {};
    }

private:
    // The attributes of a <meta> element, and the encoding they declare.
    std::string MetaElement()
    {
        std::set<std::string> seen;
        bool gotPragma = false;
        std::optional<bool> needPragma;
        std::string charset;
        bool known = false;
        while (const std::optional<Attribute> attribute = NextAttribute()) {
            // Only the first attribute of each name counts; later duplicates are passed over.
            if (!seen.insert(attribute->name).second)
                continue;
            if (attribute->name == "http-equiv") {
                gotPragma = gotPragma || attribute->value == "content-type";
            } else if (attribute->name == "content" && !needPragma.has_value()) {
                if (const std::optional<std::string> label = CharsetInContent(attribute->value)) {
                    charset = EncodingForLabel(*label, charsets_);
                    known = !charset.empty();
                    needPragma = true;
                }
            } else if (attribute->name == "charset") {
                charset = EncodingForLabel(attribute->value, charsets_);
                known = !charset.empty();
                needPragma = false;
            }
        }
        if (!needPragma.has_value() || (*needPragma && !gotPragma) || !known)
            return {};
        return charset;
    }

    // The label after "charset=" in a content attribute's value.
    static std::optional<std::string> CharsetInContent(std::string_view value)
    {
        std::size_t at = 0;
        for (;;) {
            const std::size_t found = value.find("charset", at);
            if (found == std::string_view::npos)
                return std::nullopt;
            // 7 is the length of "charset". NextAttribute lowercased the value, so this match
            // ignores case.
            at = found + 7;
            while (at < value.size() && IsBlank(value[at]))
                ++at;
            // A "charset" not followed by '=' is not the key, and the search resumes after it;
            // "charsetx; charset=koi8-r" yields "koi8-r".
            if (at >= value.size() || value[at] != '=')
                continue;
            ++at;
            while (at < value.size() && IsBlank(value[at]))
                ++at;
            if (at >= value.size())
                return std::nullopt;
            const char first = value[at];
            // A quoted label runs to the same quote; without a closing quote there is no label.
            if (first == '"' || first == '\'') {
                const std::size_t close = value.find(first, at + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                return std::string(value.substr(at + 1, close - at - 1));
            }
            // An unquoted label ends at a blank or ';': "text/html; charset=koi8-r; x" yields
            // "koi8-r".
            std::size_t end = at;
            while (end < value.size() && !IsBlank(value[end]) && value[end] != ';')
                ++end;
            return std::string(value.substr(at, end - at));
        }
    }

    std::optional<Attribute> NextAttribute()
    {
        // Blanks and stray '/' between attributes are skipped. At '>' or the window's end the list
        // ends with at_ left in place.
        while (at_ < text_.size() && (IsBlank(text_[at_]) || text_[at_] == '/'))
            ++at_;
        if (at_ >= text_.size() || text_[at_] == '>')
            return std::nullopt;
        Attribute attribute;
        for (;; ++at_) {
            if (at_ >= text_.size())
                return std::nullopt;
            const char c = text_[at_];
            // An '=' as a name's first character joins the name instead of starting a value.
            if (c == '=' && !attribute.name.empty())
                break;
            if (IsBlank(c)) {
                while (at_ < text_.size() && IsBlank(text_[at_]))
                    ++at_;
                // After blanks, a value follows only if the next non-blank is '='. Otherwise the
                // attribute has an empty value, and the cursor stays on what comes next.
                if (at_ >= text_.size() || text_[at_] != '=')
                    return attribute;
                break;
            }
            // '/' and '>' are left for the next call, which skips the '/' or stops at '>'.
            if (c == '/' || c == '>')
                return attribute;
            attribute.name += Lower(c);
        }
        ++at_; // past '='
        while (at_ < text_.size() && IsBlank(text_[at_]))
            ++at_;
        if (at_ >= text_.size())
            return std::nullopt;
        const char quote = text_[at_];
        if (quote == '"' || quote == '\'') {
            for (++at_; at_ < text_.size(); ++at_) {
                if (text_[at_] == quote) {
                    ++at_;
                    return attribute;
                }
                attribute.value += Lower(text_[at_]);
            }
            return std::nullopt;
        }
        // "name=>" gives an empty value and leaves '>' to end the tag.
        if (quote == '>')
            return attribute;
        for (; at_ < text_.size(); ++at_) {
            if (IsBlank(text_[at_]) || text_[at_] == '>')
                return attribute;
            attribute.value += Lower(text_[at_]);
        }
        return std::nullopt;
    }

    std::string_view text_;
    const CharsetSupport& charsets_;
    std::size_t at_ = 0;
};

} // namespace

std::string DeclaredEncoding(std::string_view page, const CharsetSupport& charsets)
{
    // substr keeps a page shorter than the window whole; declarations past the window are never
    // seen.
    return Scanner(page.substr(0, kDeclarationWindow), charsets).Find();
}

} // namespace sveltra
