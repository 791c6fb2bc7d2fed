#include "viewer/WrapMap.h"

#include "viewer/LineBreakRules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace sveltra {

namespace {

constexpr float kUnknown = std::numeric_limits<float>::infinity();

// Laid out, a line of measurable characters comes within 1 % of the sum of
// their advances (kerning, rounding), plus the overhang of its last glyph,
// which wrapping takes into account; a bound leaves 5 % and a line's height.
constexpr double kSlack = 1.05;

// From this many characters on, display lines are counted on worker threads,
// in about this many chunks, so that a worker done early takes another.
constexpr TextPosition kParallelChars = TextPosition(1) << 18;
constexpr std::size_t kChunks = 64;

// Characters whose room in a line is their own advance: no joining, no
// reordering, no controls. A line of other characters has to be laid out to
// know its width.
bool Measurable(char16_t c)
{
    if (c < 0x20)
        return c == u'\t';
    if (c < 0x7F)
        return true;
    if (c < 0xA0)
        return false;
    if (c < 0x0590) // Latin, IPA, Greek, Cyrillic, Armenian
        return true;
    if (c >= 0x2000 && c <= 0x200A) // spaces
        return true;
    if ((c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E)) // punctuation
        return true;
    if (c >= 0x20A0 && c <= 0x218F) // currency, letter-like, number forms
        return true;
    return c == 0x2400 || c == 0xFFFD;
}

// Whether our own line breaker knows every character of `text`: then it
// breaks the text as the layout would.
bool AllKnown(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return KnownToLineBreaker(c); });
}

template <typename T>
void Release(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

} // namespace

// While workers run, each line is written by the one worker that counts it:
// its width bound, kind, break bits and count. Break bits of neighbouring
// lines share words, so the lines around each chunk boundary are analysed
// before the workers start. Text, line index, glyph measures and advances
// stay as they are until the workers are joined; the kept pieces of lines
// and pieceRows_ are the owning thread's alone, so workers keep their long
// lines' pieces apart. A worker lays out with a measure of its own: a
// toolkit's fonts need not be safe to share between threads.
struct WrapMap::ParallelCount {
    struct LongLine {
        TextPosition line = 0;
        std::vector<TextPosition> starts;
        std::vector<TextPosition> rows;
    };
    std::vector<TextPosition> rows; // per line
    std::vector<TextPosition> chunkStarts; // first line of each chunk, then the line count
    std::vector<std::vector<LongLine>> longLines; // per worker
    std::atomic<std::size_t> nextChunk{0};
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = 0; // guarded by `mutex`

    std::vector<std::thread> workers; // last, so joined before the rest goes

    ~ParallelCount()
    {
        stop = true;
        for (std::thread& worker : workers)
            worker.join();
    }
};

WrapMap::WrapMap(TextLines& lines) : lines_(lines) {}

WrapMap::~WrapMap() { stopCounting(); }

void WrapMap::setMeasure(std::unique_ptr<TextMeasure> measure, int lineHeight)
{
    stopCounting();
    breaker_.reset();
    glyphs_ = nullptr;
    measure_ = std::move(measure);
    lineHeight_ = lineHeight;
    tabStop_ = std::max<double>(1, measure_->FirstTabStop());
    Release(advances_);
    Release(widthBounds_);
    countedWidth_ = -1;
    pieceRows_.clear();
}

void WrapMap::forgetText()
{
    stopCounting();
    pieceRows_.clear();
    Release(widthBounds_);
    Release(rowStarts_);
    Release(lineKinds_);
    Release(breakBits_);
    Release(runBits_);
    countedWidth_ = -1;
}

// ---- Counting ----

void WrapMap::startCounting(double width)
{
    stopCounting();
    ensureMeasures();
    const std::size_t lineCount = std::size_t(lines_.lineCount());
    if (lineKinds_.empty()) {
        lineKinds_.assign(lineCount, NotAnalysed);
        breakBits_.assign(std::size_t(lines_.size()) / 64 + 1, 0);
        runBits_.assign(std::size_t(lines_.size()) / 64 + 1, 0);
    }
    if (widthBounds_.size() != lineCount)
        widthBounds_.assign(lineCount, std::numeric_limits<float>::quiet_NaN());
    counting_.emplace();
    counting_->width = width;
    counting_->rowStarts.reserve(lineCount + 1);
    if (lines_.size() >= kParallelChars)
        startParallel(*counting_);
}

void WrapMap::stopCounting() { counting_.reset(); }

void WrapMap::finishCounting()
{
    Counting counting = std::move(*counting_);
    stopCounting();
    rowStarts_ = std::move(counting.rowStarts);
    countedWidth_ = counting.width;
}

bool WrapMap::countUntil(std::chrono::steady_clock::time_point deadline)
{
    Counting& counting = *counting_;
    if (counting.parallel)
        return collectUntil(counting, deadline);
    const double width = counting.width;
    const auto width64 = std::int64_t(std::llround(width * 64));
    const TextPosition lines = lines_.lineCount();
    TextPosition sinceCheck = 0;
    for (TextPosition& line = counting.nextLine; line < lines; ++line) {
        const TextPosition rows = countLine(line, width, width64);
        counting.rowStarts.push_back(counting.rowStarts.back() + rows);
        // The clock is read after a run of lines or characters, not for each.
        sinceCheck += 16 + (lines_.lineEnd(line) - lines_.lineStart(line));
        if (sinceCheck > 65536) {
            sinceCheck = 0;
            if (std::chrono::steady_clock::now() >= deadline) {
                ++line;
                return line >= lines;
            }
        }
    }
    return true;
}

void WrapMap::startParallel(Counting& counting)
{
    auto parallel = std::make_unique<ParallelCount>();
    ParallelCount& p = *parallel;
    const TextPosition lines = lines_.lineCount();
    const TextPosition size = lines_.size();
    p.rows.assign(std::size_t(lines), 0);
    p.chunkStarts.push_back(0);
    for (std::size_t chunk = 1; chunk < kChunks; ++chunk) {
        const TextPosition line = lines_.lineFrom(TextPosition(double(size) * double(chunk) / double(kChunks)));
        if (line > p.chunkStarts.back() && line < lines)
            p.chunkStarts.push_back(line);
    }
    p.chunkStarts.push_back(lines);
    // The lines sharing a word of break bits with a chunk boundary are
    // analysed here, so that no two workers write one word.
    for (std::size_t i = 1; i + 1 < p.chunkStarts.size(); ++i) {
        const TextPosition word = lines_.lineStart(p.chunkStarts[i]) & ~TextPosition(63);
        const TextPosition last = lines_.lineOf(std::min(word + 63, size));
        for (TextPosition line = lines_.lineOf(word); line <= last; ++line) {
            std::uint8_t& kind = lineKinds_[std::size_t(line)];
            if (kind == NotAnalysed && lines_.lineEnd(line) > lines_.lineStart(line))
                kind = analyseLine(line) ? ByBreaker : ByLayout;
        }
    }
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    p.longLines.resize(workers);
    p.running = workers;
    const double width = counting.width;
    for (std::size_t worker = 0; worker < workers; ++worker) {
        p.workers.emplace_back(
            [this, &p, worker, width, own = measure_->ForThread()] { countChunks(p, worker, width, *own); });
    }
    counting.parallel = std::move(parallel);
}

void WrapMap::countChunks(ParallelCount& p, std::size_t worker, double width, TextMeasure& measure)
{
    // Reads only what stays put while workers run (see ParallelCount) and
    // writes only the lines of the chunks it takes.
    const TextLines& text = lines_;
    WrapBreaker breaker(*glyphs_);
    const auto width64 = std::int64_t(std::llround(width * 64));
    const char16_t* chars = text.chars();
    std::vector<TextPosition> starts;
    TextPosition sinceCheck = 0;
    const auto count = [&](TextPosition line) -> TextPosition {
        const TextPosition start = text.lineStart(line);
        const TextPosition end = text.lineEnd(line);
        float& bound = widthBounds_[std::size_t(line)];
        if (std::isnan(bound))
            bound = widthBound(text.lineText(line));
        if (bound <= width || end == start)
            return 1;
        starts.clear();
        text.cutIntoPieces(start, end, starts);
        const auto pieceEnd = [&](std::size_t i) { return i + 1 < starts.size() ? starts[i + 1] : end; };
        std::uint8_t& kind = lineKinds_[std::size_t(line)];
        if (kind == NotAnalysed) {
            kind = ByBreaker;
            for (std::size_t i = 0; i < starts.size(); ++i) {
                const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(starts[i])};
                if (!breaker.Analyse(chars + starts[i], std::size_t(pieceEnd(i) - starts[i]), bits))
                    kind = ByLayout;
            }
        }
        std::vector<TextPosition> rows;
        TextPosition total = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const TextPosition from = starts[i];
            const TextPosition size = pieceEnd(i) - from;
            if (kind == ByBreaker || (starts.size() > 1 && AllKnown(text.span(from, from + size)))) {
                const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(from)};
                rows.push_back(TextPosition(breaker.Rows(chars + from, std::size_t(size), bits, width64)));
            } else {
                rows.push_back(measure.LayoutRows(text.span(from, from + size), width));
            }
            total += rows.back();
        }
        if (starts.size() > 1)
            p.longLines[worker].push_back({line, starts, std::move(rows)});
        return total;
    };
    for (std::size_t chunk = p.nextChunk++; chunk + 1 < p.chunkStarts.size() && !p.stop; chunk = p.nextChunk++) {
        for (TextPosition line = p.chunkStarts[chunk]; line < p.chunkStarts[chunk + 1]; ++line) {
            sinceCheck += 16 + (text.lineEnd(line) - text.lineStart(line));
            if (sinceCheck > 65536) {
                sinceCheck = 0;
                if (p.stop)
                    break;
            }
            p.rows[std::size_t(line)] = count(line);
        }
    }
    const std::lock_guard lock(p.mutex);
    --p.running;
    p.finished.notify_all();
}

bool WrapMap::collectUntil(Counting& counting, std::chrono::steady_clock::time_point deadline)
{
    ParallelCount& p = *counting.parallel;
    {
        // The workers' writes are seen once `running` is seen at 0.
        std::unique_lock lock(p.mutex);
        const auto done = [&p] { return p.running == 0; };
        if (deadline == std::chrono::steady_clock::time_point::max())
            p.finished.wait(lock, done);
        else if (!p.finished.wait_until(lock, deadline, done))
            return false;
    }
    for (std::thread& worker : p.workers)
        worker.join();
    p.workers.clear();
    for (auto& lines : p.longLines) {
        for (ParallelCount::LongLine& long_ : lines) {
            lines_.keepPieces(long_.line, std::move(long_.starts));
            pieceRows_[long_.line] = std::move(long_.rows);
        }
    }
    for (const TextPosition rows : p.rows)
        counting.rowStarts.push_back(counting.rowStarts.back() + rows);
    counting.nextLine = lines_.lineCount();
    counting.parallel.reset();
    return true;
}

TextPosition WrapMap::countLine(TextPosition line, double width, std::int64_t width64)
{
    float& bound = widthBounds_[std::size_t(line)];
    if (std::isnan(bound))
        bound = widthBound(lines_.lineText(line));
    // Most lines fit: what they are known to fit in is no wider than the
    // width, and they need breaking no more than laying out.
    if (bound <= width || lines_.lineEnd(line) == lines_.lineStart(line))
        return 1;
    std::uint8_t& kind = lineKinds_[std::size_t(line)];
    if (kind == NotAnalysed)
        kind = analyseLine(line) ? ByBreaker : ByLayout;
    const TextPosition count = lines_.pieceCount(line);
    if (count == 1)
        return countPiece(lines_.pieceAt(line, 0), kind == ByBreaker, width, width64);
    TextPosition rows = 0;
    std::vector<TextPosition>& pieceRows = pieceRows_[line];
    pieceRows.resize(std::size_t(count));
    for (TextPosition i = 0; i < count; ++i) {
        const TextLines::Piece piece = lines_.pieceAt(line, i);
        const bool byBreaker =
            kind == ByBreaker || AllKnown(lines_.span(piece.start, piece.end));
        pieceRows[std::size_t(i)] = countPiece(piece, byBreaker, width, width64);
        rows += pieceRows[std::size_t(i)];
    }
    return rows;
}

bool WrapMap::analyseLine(TextPosition line)
{
    // Each piece is laid out on its own, so it is analysed on its own; in a
    // line with characters the breaker does not know, the pieces without
    // any are still broken by the breaker.
    const char16_t* chars = lines_.chars();
    bool known = true;
    for (TextPosition i = 0, count = lines_.pieceCount(line); i < count; ++i) {
        const TextLines::Piece piece = lines_.pieceAt(line, i);
        const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(piece.start)};
        if (!breaker_->Analyse(chars + piece.start, std::size_t(piece.end - piece.start), bits))
            known = false;
    }
    return known;
}

TextPosition WrapMap::countPiece(const TextLines::Piece& piece, bool byBreaker, double width, std::int64_t width64)
{
    // Our own breaker breaks exactly where the layout would, for the text it
    // knows; any other piece goes to the layout.
    if (byBreaker) {
        const char16_t* chars = lines_.chars() + piece.start;
        const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(piece.start)};
        return TextPosition(breaker_->Rows(chars, std::size_t(piece.end - piece.start), bits, width64));
    }
    // At the width counted for, which with a count made ahead is not the view's.
    return measure_->LayoutRows(lines_.span(piece.start, piece.end), width);
}

// ---- The map ----

TextPosition WrapMap::lineOfRow(TextPosition row) const
{
    return std::upper_bound(rowStarts_.begin(), rowStarts_.end() - 1, row) - rowStarts_.begin() - 1;
}

TextPosition WrapMap::rowsOfPiece(TextPosition line, TextPosition index) const
{
    const auto it = pieceRows_.find(line);
    return it != pieceRows_.end() ? it->second[std::size_t(index)] : rowsOfLine(line);
}

TextPosition WrapMap::rowsBeforePiece(TextPosition line, TextPosition index) const
{
    TextPosition rows = 0;
    if (const auto it = pieceRows_.find(line); it != pieceRows_.end()) {
        for (TextPosition i = 0; i < index; ++i)
            rows += it->second[std::size_t(i)];
    }
    return rows;
}

WrapMap::Row WrapMap::rowAt(TextPosition row)
{
    row = std::clamp<TextPosition>(row, 0, rowStarts_.back() - 1);
    const TextPosition line = lineOfRow(row);
    TextPosition within = row - rowStarts_[std::size_t(line)];
    TextPosition index = 0;
    if (const auto it = pieceRows_.find(line); it != pieceRows_.end()) {
        const std::vector<TextPosition>& rows = it->second;
        while (std::size_t(index) + 1 < rows.size() && within >= rows[std::size_t(index)])
            within -= rows[std::size_t(index++)];
    }
    return {line, lines_.pieceAt(line, index), int(within)};
}

// ---- Measures ----

void WrapMap::ensureMeasures()
{
    if (breaker_)
        return;
    glyphs_ = &measure_->Glyphs();
    breaker_ = std::make_unique<WrapBreaker>(*glyphs_);
    // Every advance a width bound may look up, measured here, so that
    // workers only read them and never call the font metrics.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (Measurable(char16_t(c)))
            advance(char16_t(c));
    }
}

float WrapMap::advance(char16_t c)
{
    if (advances_.empty())
        advances_.assign(0x10000, -1.0f);
    float& known = advances_[c];
    if (known < 0)
        known = float(measure_->Advance(c));
    return known;
}

double WrapMap::nextTabStop(double x) const { return (std::floor(x / tabStop_) + 1) * tabStop_; }

float WrapMap::widthBound(std::u16string_view line)
{
    if (TextPosition(line.size()) > TextLines::kPieceChars)
        return kUnknown;
    // Exact for the characters the line breaker knows: no check the layout
    // makes on the line (a word's end plus its last glyph's overhang) goes
    // past the widest of these.
    const GlyphMeasures& measures = *glyphs_;
    std::int64_t at = 0;
    std::int64_t widest = 0;
    bool known = true;
    for (const char16_t c : line) {
        const std::int32_t advance = measures.advance[c];
        if (advance < 0) [[unlikely]] {
            if (advance != kTabAdvance) {
                known = false;
                break;
            }
            at = (at / measures.tabStop + 1) * measures.tabStop;
            continue;
        }
        at += advance;
        if (!IsWordSpace(c))
            widest = std::max(widest, at + measures.overhang[c]);
    }
    if (known)
        return float(double(widest) / 64);
    double x = 0;
    for (const char16_t c : line) {
        if (!Measurable(c))
            return kUnknown;
        x = c == u'\t' ? nextTabStop(x * kSlack + lineHeight_) : x + advance(c);
    }
    return float(x * kSlack + lineHeight_);
}

double WrapMap::estimateWidth(std::u16string_view line)
{
    double x = 0;
    for (const char16_t c : line)
        x = c == u'\t' ? nextTabStop(x) : x + advance(c);
    return x;
}

} // namespace sveltra
