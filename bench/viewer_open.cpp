// How long the text viewer takes to open a large file and show its figures,
// to switch wrapping on, and to count wrapped lines anew after a resize,
// each from the command to the moment the exact count is on screen; with
// the longest time the window went without handling events meanwhile, and
// `wc -l` timed on the same file beside it.
//
//   SVELTRA_BENCH_FILE=page.html viewer_open     (offscreen unless a display is set)
// Without SVELTRA_BENCH_FILE, generated 50 MB pages are used.

#include "qt/PlainTextView.h"
#include "qt/Unit3.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr std::size_t kFileSize = 50u << 20;

// HTML-like lines of about 70 bytes: tags, attributes, indentation and text,
// some of it Cyrillic. `lineBreak` ends every line.
std::string MakePage(bool windows1251, const char* lineBreak)
{
    const char* cyrillic = windows1251 ? "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0"
                                       : "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, "
                                         "\xd0\xbc\xd0\xb8\xd1\x80";
    const std::string pieces[] = {
        "<div class=\"item\">", "</div>", "<a href=\"/catalog/page-2.html\">", "</a>",
        "<p>", "</p>", "Lorem ipsum dolor sit amet,", "consectetur adipiscing elit",
        cyrillic, "<img src=\"i/pic.png\" alt=\"\">", "&nbsp;", "<!-- note -->",
    };
    std::mt19937 random(7);
    std::string page;
    page.reserve(kFileSize + 256);
    while (page.size() < kFileSize) {
        page.append(random() % 8, ' ');
        for (unsigned n = 1 + random() % 4; n > 0; --n)
            page += pieces[random() % std::size(pieces)];
        page += lineBreak;
    }
    return page;
}

struct Fixture {
    QTemporaryDir folder;
    QString Write(const char* name, const std::string& bytes)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            std::abort();
        return path;
    }
};

Fixture* fixture = nullptr;

const QString& RealOrUtf8Page()
{
    static const QString path = [] {
        const char* real = std::getenv("SVELTRA_BENCH_FILE");
        return real ? QString::fromLocal8Bit(real) : fixture->Write("utf8-crlf.htm", MakePage(false, "\r\n"));
    }();
    return path;
}

const QString& Windows1251LfPage()
{
    static const QString path = fixture->Write("cp1251-lf.htm", MakePage(true, "\n"));
    return path;
}

// Seconds `wc -l` takes on `path`, best of five.
double WcSeconds(const QString& path)
{
    const std::string command = "wc -l '" + path.toStdString() + "' > /dev/null";
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            std::abort();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

QLabel* CountLabel() { return Form3->findChild<QLabel*>(QStringLiteral("Lab_SCount")); }
sveltra::PlainTextView* Text() { return Form3->findChild<sveltra::PlainTextView*>(QStringLiteral("REdit")); }

// Runs the event loop until the label shows a number, timing the longest
// stretch in which the loop did not come round (a zero timer checks).
double WaitForCount()
{
    QElapsedTimer sinceLast;
    sinceLast.start();
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceLast.nsecsElapsed());
        sinceLast.restart();
    });
    tick.start(0);
    const auto shown = [] {
        const QString text = CountLabel()->text();
        return !text.isEmpty() && text.back().isDigit();
    };
    while (!shown())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    tick.stop();
    return double(std::max(longest, sinceLast.nsecsElapsed())) / 1e6;
}

void Report(benchmark::State& state, const QString& path, double longestStallMs)
{
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["wc_l_ms"] = WcSeconds(path) * 1e3;
}

void Open(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        Form3->ShowFile(path);
        WaitForCount();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QFile(path).size()));
    state.counters["wc_l_ms"] = WcSeconds(path) * 1e3;
}

void SetWrap(bool on)
{
    if (Text()->wordWrap() != on)
        Form3->findChild<QAction*>(QStringLiteral("N_Wrap"))->trigger();
}

void BM_OpenPage(benchmark::State& state)
{
    SetWrap(false);
    Open(state, RealOrUtf8Page());
}

// Every line break has to be widened and every byte decoded by the converter.
void BM_OpenWindows1251Lf(benchmark::State& state)
{
    SetWrap(false);
    Open(state, Windows1251LfPage());
}

// Opens the page afresh with wrapping off at the viewer's first width; with
// `idle`, lets the viewer finish what it does between events first.
void OpenFresh(bool idle)
{
    SetWrap(false);
    Form3->resize(600, 450);
    Form3->ShowFile(RealOrUtf8Page());
    WaitForCount();
    while (idle && Text()->counting())
        QCoreApplication::processEvents();
}

// Switching wrapping on at the viewer's first width, until the exact count
// shows: right after opening (nothing counted yet), and once the viewer has
// been idle a moment after opening (it counts ahead meanwhile).
void WrapOn(benchmark::State& state, bool idle)
{
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenFresh(idle);
        state.ResumeTiming();
        SetWrap(true);
        stall = std::max(stall, WaitForCount());
    }
    Report(state, RealOrUtf8Page(), stall);
}

void BM_WrapOnRightAfterOpening(benchmark::State& state) { WrapOn(state, false); }
void BM_WrapOnOnceIdle(benchmark::State& state) { WrapOn(state, true); }

// A resize with wrapping on, to the width given, until the exact count
// shows; the first resize after switching wrapping on, and a later one.
void BM_ResizeWrapped(benchmark::State& state)
{
    const int width = int(state.range(0));
    const bool first = state.range(1) != 0;
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first) {
            OpenFresh(true);
            SetWrap(true);
            WaitForCount();
        } else {
            Form3->resize(600, 450);
            WaitForCount();
        }
        state.ResumeTiming();
        Form3->resize(width, 450);
        stall = std::max(stall, WaitForCount());
    }
    Report(state, RealOrUtf8Page(), stall);
}

BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenWindows1251Lf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WrapOnRightAfterOpening)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_WrapOnOnceIdle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ResizeWrapped)
    ->ArgNames({"width", "first"})
    ->ArgsProduct({{250, 400, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture files;
    fixture = &files;
    new TForm3;
    Form3->show();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Form3;
    return 0;
}
