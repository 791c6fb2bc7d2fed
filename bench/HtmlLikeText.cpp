/*
 * Builds benchmark input by writing HTML-like pages, one after another, into a single string until
 * it reaches the requested size. PageWriter appends each line straight into the caller's string.
 * Section, paragraph and text counts, comments and trailing blanks are all drawn from a fixed-seed
 * generator, and each call starts a fresh writer, so every run yields the same bytes.
 */
#include "HtmlLikeText.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace sveltra::bench {
namespace {

class Random {
public:
    std::uint32_t below(std::uint32_t n)
    {
        // Linear congruential step; the result is taken from bits 33 to 63 of the state.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % n;
    }

private:
    std::uint64_t state_ = 12345;
};

constexpr std::array<std::string_view, 24> kWords = {
    "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do",
    "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua", "enim",
    "ad", "minim", "veniam", "quis"};

class PageWriter {
public:
    explicit PageWriter(std::string& out) : out_(out) {}

    void page(bool crlf)
    {
        // Set before the first line is written; it views a string literal, so it stays valid for
        // the writer's lifetime.
        eol_ = crlf ? "\r\n" : "\n";
        line(0, "<!DOCTYPE html>");
        line(0, "<html lang=\"en\">");
        line(0, "<head>");
        line(1, "<meta charset=\"utf-8\">   ");
        line(1, "<title>" + words(4) + "</title>");
        line(1, "<!-- generated page -->");
        line(1, "<style>");
        line(2, "body { margin: 0;   padding: 0 }");
        line(1, "</style>");
        line(0, "</head>");
        line(0, "<body>");
        // Gives 3 to 14 sections per page.
        for (std::uint32_t section = 3 + random_.below(12); section > 0; --section) {
            line(0, "");
            line(1, "<div class=\"section\">");
            if (random_.below(3) == 0) {
                line(2, "<!--");
                line(3, words(8));
                line(2, "-->");
            }
            line(2, "<h2>" + words(3) + "</h2>" + (random_.below(4) == 0 ? "  \t" : ""));
            for (std::uint32_t paragraph = 1 + random_.below(6); paragraph > 0; --paragraph) {
                line(2, "<p>");
                for (std::uint32_t text = 1 + random_.below(4); text > 0; --text)
                    line(3, words(6 + random_.below(12)) + (random_.below(5) == 0 ? "   " : ""));
                line(2, "</p>");
                if (random_.below(6) == 0) line(0, "   ");
            }
            line(1, "</div> <!-- /section -->");
        }
        line(0, "</body>");
        line(0, "</html>");
    }

private:
    void line(int depth, const std::string& text)
    {
        // Each depth level is a tab with chance 1/3, otherwise two spaces, so indentation mixes
        // both.
        for (int i = 0; i < depth; ++i) out_ += random_.below(3) == 0 ? "\t" : "  ";
        out_ += text;
        out_ += eol_;
    }

    std::string words(std::uint32_t count)
    {
        std::string text;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i > 0) text += random_.below(9) == 0 ? "  " : " ";
            text += kWords[random_.below(kWords.size())];
        }
        return text;
    }

    std::string& out_;
    Random random_;
    std::string_view eol_;
};

} // namespace

std::string HtmlLikeText(std::size_t bytes)
{
    std::string text;
    // The loop stops only after the page that crosses `bytes`, so the result overshoots by up to
    // one page; the extra reserve covers that.
    text.reserve(bytes + 64 * 1024);
    PageWriter writer(text);
    // Pages with n = 7, 15, 23, … use CR LF, so one string mixes line ends.
    for (unsigned n = 0; text.size() < bytes; ++n) writer.page(n % 8 == 7);
    return text;
}

} // namespace sveltra::bench
