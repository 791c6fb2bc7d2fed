#include "optimizer/Tightening.h"

#include "optimizer/AsciiText.h"
#include "optimizer/CharacterReferences.h"
#include "optimizer/CssTightening.h"
#include "optimizer/HtmlTokenizer.h"
#include "optimizer/InlineSpacing.h"
#include "optimizer/KeptRegions.h"
#include "optimizer/OptionalEndTags.h"
#include "optimizer/TagAttributes.h"
#include "optimizer/TagTightening.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

namespace sveltra {
namespace {

// A tag's name in lower case, held in place when it is short (nearly every
// name is), so the walk asks for no memory per tag.
class LowerName {
public:
    explicit LowerName(std::string_view name)
    {
        if (name.size() > kInPlace) {
            long_ = LowerTagName(name);
            view_ = long_;
            return;
        }
        for (std::size_t i = 0; i < name.size(); ++i) bytes_[i] = AsciiLower(name[i]);
        view_ = std::string_view(bytes_.data(), name.size());
    }
    LowerName(const LowerName&) = delete;
    LowerName& operator=(const LowerName&) = delete;
    std::string_view view() const { return view_; }

private:
    static constexpr std::size_t kInPlace = 32;
    std::array<char, kInPlace> bytes_;
    std::string long_;
    std::string_view view_;
};

// The elements whose end tags a page may omit somewhere (13.1.2.4).
bool HasOptionalEnd(std::string_view name)
{
    static constexpr std::string_view kNames[] = {"html", "head", "body", "p", "li", "dt", "dd", "option", "optgroup",
                                                  "rt", "rp", "tr", "td", "th", "tbody", "thead", "tfoot",
                                                  "colgroup", "caption"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

class Walk {
public:
    Walk(std::string_view page, SavingKinds kinds, KeepSet keep, const LinkedSheets* sheets)
        : page_(page), kinds_(kinds), keep_(keep), sheets_(sheets), utf8_(kinds.references && DeclaresUtf8(page))
    {
        out_.reserve(page.size());
    }

    std::string Run()
    {
        // The finder gives the tokens with the regions that start at them:
        // the page is tokenized once.
        KeptRegionFinder regions(page_, keep_, sheets_);
        HtmlTokenizer tokens(page_);
        const auto next = [&]() -> std::optional<KeptRegionFinder::Step> {
            if (!keep_.Empty()) return regions.NextStep();
            const HtmlToken token = tokens.Next();
            if (token.kind == HtmlToken::Kind::End) return std::nullopt;
            return KeptRegionFinder::Step{token, std::nullopt};
        };
        while (const std::optional<KeptRegionFinder::Step> step = next()) {
            const HtmlToken& token = step->token;
            if (token.begin < at_) continue;  // inside a region already written
            Text(token.begin);
            if (step->region) {
                Region(token, *step->region);
                continue;
            }
            Token(token);
        }
        // After the html (or body) end tag whitespace is put at the end of
        // the body, where nothing draws it (13.2.6.4.19, 13.2.6.4.22).
        const std::size_t tailFrom = at_;
        if (kinds_.edges && lastWasPageEnd_ && at_ >= keptUntil_ && StripAsciiWhitespace(page_.substr(at_)).empty())
            at_ = page_.size();
        const bool tailDropped = at_ != tailFrom;
        Text(page_.size());
        // An end tag that went makes the one before it the last: </html>
        // and </body> with nothing after them may go too, as at the end of
        // the text (13.2.6.4.7, 13.2.6.4.19).
        while (kinds_.endTags && !lastEnds_.empty() && lastEnds_.back() == out_.size() &&
               !open_.InForeignContent() && at_ >= keptUntil_) {
            const std::size_t from = out_.rfind("</", out_.size());
            const std::string name = LowerTagName(std::string_view(out_).substr(from + 2, out_.size() - from - 3));
            if (name != "html" && name != "body") break;
            out_.resize(from);
            lastEnds_.pop_back();
            tailDropped_ = true;
        }
        if (tailDropped || tailDropped_) NoteRemoval(page_.size());
        return std::move(out_);
    }

private:
    // A kept region: its opening start tag's attributes may change, the rest
    // stands as it is.
    void Region(const HtmlToken& token, const KeptRegion& region)
    {
        beforeHead_ = beforeHead_ && token.kind == HtmlToken::Kind::Comment;
        lastWasPageEnd_ = false;
        std::size_t from = token.begin;
        if (token.kind == HtmlToken::Kind::StartTag && token.end <= region.end) {
            // An element whose whitespace is kept (pre, or one the page's
            // styles make so): its markup goes on as elsewhere, since no
            // saving writes or takes whitespace in text, but no end tag in
            // it goes, so the region ends where it ended.
            keptUntil_ = region.end;
            Token(token);
            return;
        }
        if (token.kind == HtmlToken::Kind::StartTag || token.kind == HtmlToken::Kind::RawElement) {
            const std::size_t tagEnd = token.kind == HtmlToken::Kind::RawElement ? token.innerBegin : token.end;
            if (tagEnd <= region.end) {
                StartTag(page_.substr(token.begin, tagEnd - token.begin));
                from = tagEnd;
            }
            // A style sheet is kept so that the line-based actions, which
            // do not know CSS, leave it alone; the css saving reads it with
            // CSS's own tokenizer and takes only what CSS syntax proves
            // means nothing, so it is the one saving that rewrites a kept
            // region's content.
            if (token.kind == HtmlToken::Kind::RawElement && tagEnd <= region.end && IsRewritableSheet(token) &&
                token.innerEnd <= region.end) {
                RawText(token, region.end, true);
                at_ = region.end;
                return;
            }
        }
        out_.append(page_.substr(from, region.end - from));
        at_ = region.end;
    }

    void Token(const HtmlToken& token)
    {
        const std::string_view bytes = page_.substr(token.begin, token.end - token.begin);
        lastWasPageEnd_ = token.kind == HtmlToken::Kind::EndTag && (EqualsIgnoringCase(token.nameText, "html") ||
                                                                    EqualsIgnoringCase(token.nameText, "body"));
        // Only comments and the html start tag leave the tree construction
        // before the head (13.2.6.4.1 to 13.2.6.4.3).
        if (token.kind != HtmlToken::Kind::Comment &&
            !(token.kind == HtmlToken::Kind::StartTag && EqualsIgnoringCase(token.nameText, "html")))
            beforeHead_ = false;
        switch (token.kind) {
        case HtmlToken::Kind::StartTag: {
            const LowerName lower(token.nameText);
            const std::string_view name = lower.view();
            const bool bare = bytes.size() == name.size() + 2;  // "<head>", "<body>": no attributes
            NotePageTag(name, false);
            // A '<' in a tag's attributes is read anew once they are rewritten.
            if (bytes.find('<', 1) != std::string_view::npos) mayChangeMore_ = true;
            const bool omit = kinds_.startTags && bare && token.begin >= keptUntil_ && (name == "head" || name == "body") &&
                              open_.MayOmitStart(name, Next(token.end));
            if (omit) {
                NoteRemoval(token.end);
                // The end tag before it was kept for it: with it gone, that
                // one may go too.
                const std::size_t lastTag = out_.rfind("</");
                if (lastTag != std::string::npos && out_.rfind('<') == lastTag && out_.back() == '>' &&
                    HasOptionalEnd(LowerTagName(std::string_view(out_).substr(lastTag + 2, out_.size() - lastTag - 3))))
                    mayChangeMore_ = true;
            } else {
                const std::size_t tagAt = out_.size();
                StartTag(bytes, name == "svg" || name == "math");
                // Written bare (or bare only now), it stays for what stood
                // around it; a pass over the result may find it can go.
                if (kinds_.startTags && (name == "head" || name == "body") && out_.size() - tagAt == name.size() + 2)
                    mayChangeMore_ = true;
            }
            const std::size_t nameEnd = 1 + token.nameText.size();
            const bool selfClosing = bytes.size() >= 2 && bytes[bytes.size() - 2] == '/' && nameEnd < bytes.size();
            open_.Start(name, selfClosing);
            break;
        }
        case HtmlToken::Kind::RawElement:
            StartTag(page_.substr(token.begin, token.innerBegin - token.begin));
            RawText(token, token.end, false);
            break;
        case HtmlToken::Kind::EndTag: {
            const LowerName lower(token.nameText);
            const std::string_view name = lower.view();
            NotePageTag(name, true);
            const bool mayOmit = kinds_.endTags && token.begin >= keptUntil_ && open_.MayOmitSomeEnd(name) &&
                                 open_.MayOmitEnd(name, Next(token.end));
            if (!mayOmit) {
                EndTag(bytes, token.nameText);
                if (name == "html" || name == "body") lastEnds_.push_back(out_.size());
            } else {
                NoteRemoval(token.end);
            }
            open_.End(name);
            break;
        }
        default:
            out_.append(bytes);
        }
        at_ = token.end;
    }

    // A style element that holds a CSS style sheet for the browser (4.2.6:
    // no type, an empty one or text/css) and ends with its end tag: one that
    // runs to the end of the page is left as it is, as is one in svg or
    // math, whose style element is not raw text.
    bool IsRewritableSheet(const HtmlToken& token) const
    {
        if (!kinds_.css || token.name != TagName::Style || token.innerEnd >= token.end || open_.InForeignContent())
            return false;
        const std::optional<std::string_view> type =
            AttributeValue(page_.substr(token.begin, token.innerBegin - token.begin), "type");
        return !type || type->empty() || EqualsIgnoringCase(*type, "text/css");
    }

    // A raw element's text and what follows it through `end`; a style sheet
    // written shorter (CssTightening.h). Outside a kept region the actions
    // of the next round may still change a sheet, so a rewritten one may
    // leave more to take.
    void RawText(const HtmlToken& token, std::size_t end, bool kept)
    {
        if (!IsRewritableSheet(token)) {
            out_.append(page_.substr(token.innerBegin, end - token.innerBegin));
            return;
        }
        const std::string_view sheet = page_.substr(token.innerBegin, token.innerEnd - token.innerBegin);
        const std::string tightened = TightenStyleSheet(sheet);
        if (!kept && tightened.size() != sheet.size()) mayChangeMore_ = true;
        out_ += tightened;
        out_.append(page_.substr(token.innerEnd, end - token.innerEnd));
    }

public:
    // Whether a pass over the result could take more (NoteRemoval).
    bool MayChangeMore() const { return mayChangeMore_; }

private:
    // A tag left out, the page going on at `after` (a tag, or whitespace
    // and a tag, or the end: nothing else lets one go): another pass could
    // take more only where whitespace now stands beside other text, where a
    // '<' meets the next tag, or where the result begins.
    void NoteRemoval(std::size_t after)
    {
        if (mayChangeMore_) return;
        if (out_.empty()) {
            mayChangeMore_ = true;
            return;
        }
        const char before = out_.back();
        const std::size_t rest = page_.find_first_not_of(" \t\n\r\f", after);
        const bool tagOrEnd = rest == std::string_view::npos || (rest == after && page_[after] == '<');
        mayChangeMore_ = IsAsciiWhitespace(before) || before == '<' || !tagOrEnd;
    }

    // A second html, head or body tag of a kind: what may go around it
    // depends on what went around the first, so another pass could differ.
    void NotePageTag(std::string_view name, bool end)
    {
        static constexpr std::string_view kNames[] = {"html", "head", "body"};
        for (std::size_t i = 0; i < 3; ++i) {
            if (name != kNames[i]) continue;
            bool& seen = end ? endSeen_[i] : startSeen_[i];
            if (seen) mayChangeMore_ = true;
            seen = true;
        }
    }

    // The tag at `at`; the end of the text when only whitespace follows.
    NextTag Next(std::size_t at) const
    {
        std::size_t rest = at;
        while (rest < page_.size() && IsAsciiWhitespace(page_[rest])) ++rest;
        if (rest == page_.size()) return ReadNextTag(page_, rest);
        return ReadNextTag(page_, at);
    }

    // An end tag: spaces before its '>' and its name's case mean nothing
    // (13.2.5.7 end tag open state); one with more in it stays as it is.
    void EndTag(std::string_view tag, std::string_view name)
    {
        const std::string_view rest = tag.substr(std::min(tag.size(), 2 + name.size()));
        if (!kinds_.names || StripAsciiWhitespace(rest) != ">") {
            out_.append(tag);
            return;
        }
        out_ += "</";
        out_ += LowerTagName(name);
        out_ += '>';
    }

    void StartTag(std::string_view tag, bool opensForeign = false)
    {
        AppendTightenedStartTag(out_, tag, kinds_, TagPlace{opensForeign || open_.InForeignContent(), utf8_});
    }

    // The bytes from at_ to `end`, which hold no token: text, and doctypes,
    // processing instructions and bogus comments, which stay as they are.
    void Text(std::size_t end)
    {
        while (at_ < end) {
            std::size_t markup = at_;
            for (;;) {
                markup = page_.find('<', markup);
                if (markup >= end) {
                    markup = end;
                    break;
                }
                const char next = markup + 1 < end ? page_[markup + 1] : '\0';
                const char after = markup + 2 < end ? page_[markup + 2] : '\0';
                const bool letter = (after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z');
                if (next == '!' || next == '?' || (next == '/' && !letter)) break;
                ++markup;
            }
            const std::string_view text = page_.substr(at_, markup - at_);
            // Before the head the tree construction drops whitespace
            // (13.2.6.4.1 to 13.2.6.4.3).
            const bool blank = StripAsciiWhitespace(text).empty();
            sawText_ = sawText_ || !blank;
            if (kinds_.edges && blank && beforeHead_ && !sawText_) {
                // Whitespace kept before it (in a region) meets what follows.
                if (!out_.empty() && IsAsciiWhitespace(out_.back())) mayChangeMore_ = true;
            }
            else if (kinds_.references && !open_.InForeignContent())
                AppendReferencesNoted(text, markup);
            else
                out_.append(text);
            at_ = markup;
            if (at_ < end) {
                std::size_t close = page_.find('>', at_);
                close = close == std::string_view::npos || close >= end ? end : close + 1;
                Markup(page_.substr(at_, close - at_));
                at_ = close;
            }
        }
    }

    // Text that references made shorter is read anew by the join's spacing:
    // a '<' or '>' written for one is a byte of "> <" to the plain join, and
    // a single byte between two tags is judged apart (InlineSpacing.h), which
    // an end tag of an element that is drawn after it (`next`), or one of an
    // inline element that is drawn before it, makes the same again.
    void AppendReferencesNoted(std::string_view text, std::size_t next)
    {
        const std::size_t from = out_.size();
        const bool afterDrawnEnd = EndsWithDrawnInlineEndTag();
        AppendShortenedReferences(out_, text, ReferencePlace::Text, utf8_);
        const std::size_t wrote = out_.size() - from;
        if (mayChangeMore_ || wrote == text.size()) return;
        bool endTagNext = page_.substr(next, 2) == "</";
        if (endTagNext) {
            std::size_t nameEnd = next + 2;
            while (nameEnd < page_.size() && page_[nameEnd] != '>' && !IsAsciiWhitespace(page_[nameEnd]) && page_[nameEnd] != '/') ++nameEnd;
            endTagNext = !IsDrawnAsNothing(page_.substr(next + 2, nameEnd - next - 2));
        }
        mayChangeMore_ = (wrote == 1 && !endTagNext && !afterDrawnEnd) ||
                         (!keep_.Has(KeptKind::Spacing) && out_.find_first_of("<>", from) != std::string::npos);
    }

    // The result so far ends with the end tag of an inline element that is
    // drawn: the spacing's judgement starts anew after it.
    bool EndsWithDrawnInlineEndTag() const
    {
        const std::size_t lastTag = out_.rfind('<');
        if (lastTag == std::string::npos || out_.empty() || out_.back() != '>' || lastTag + 2 >= out_.size() ||
            out_[lastTag + 1] != '/')
            return false;
        std::string_view name = std::string_view(out_).substr(lastTag + 2, out_.size() - lastTag - 3);
        name = name.substr(0, std::min(name.size(), name.find_first_of(" \t\n\r\f/")));
        return IsInlineElement(name) && !IsDrawnAsNothing(name);
    }

    // A doctype, processing instruction or bogus comment, as it is; but the
    // word DOCTYPE and the doctype's name are read in any case and the name
    // lowered (13.2.5.53 to 13.2.5.56), so they are written in lower case.
    void Markup(std::string_view markup)
    {
        if (!kinds_.names || markup.size() < 10 || !EqualsIgnoringCase(markup.substr(2, 7), "doctype")) {
            out_.append(markup);
            return;
        }
        std::size_t nameEnd = 9;
        while (nameEnd < markup.size() && IsAsciiWhitespace(markup[nameEnd])) ++nameEnd;
        while (nameEnd < markup.size() && !IsAsciiWhitespace(markup[nameEnd]) && markup[nameEnd] != '>') ++nameEnd;
        out_ += "<!";
        for (const char c : markup.substr(2, nameEnd - 2)) out_ += AsciiLower(c);
        out_.append(markup.substr(nameEnd));
    }

    std::string_view page_;
    SavingKinds kinds_;
    KeepSet keep_;
    const LinkedSheets* sheets_;
    bool utf8_;
    std::string out_;
    std::size_t at_ = 0;
    bool sawText_ = false;  // text that starts the body
    bool beforeHead_ = true;
    bool lastWasPageEnd_ = false;  // the last token was </html> or </body>
    std::vector<std::size_t> lastEnds_;  // where each </html> and </body> written ends
    std::size_t keptUntil_ = 0;  // the end of the whitespace-kept element the walk is in
    bool tailDropped_ = false;   // </html> or </body> went from the end
    bool mayChangeMore_ = false;
    std::array<bool, 3> startSeen_{}, endSeen_{};  // html, head, body
    OpenElements open_;
};

} // namespace

std::string Tighten(std::string_view page, SavingKinds kinds, KeepSet keep, const LinkedSheets* sheets,
                    bool* mayChangeMore)
{
    if (mayChangeMore != nullptr) *mayChangeMore = true;
    if (!kinds.Any()) return std::string(page);
    Walk walk(page, kinds, keep, sheets);
    std::string result = walk.Run();
    if (result.size() > page.size()) return std::string(page);
    if (mayChangeMore != nullptr) *mayChangeMore = walk.MayChangeMore();
    return result;
}

} // namespace sveltra
