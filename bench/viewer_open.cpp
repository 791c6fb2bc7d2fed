// How long the text viewer takes to open a large file and show its figures,
// from the command to a window that takes input again.
//
//   viewer_open [--benchmark_filter=...]      (offscreen unless a display is set)

#include "Unit3.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void Open(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        Form3->ShowFile(path);
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QFile(path).size()));
}

const QString& Utf8CrLfPage()
{
    static const QString path = fixture->Write("utf8-crlf.htm", MakePage(false, "\r\n"));
    return path;
}

const QString& Windows1251LfPage()
{
    static const QString path = fixture->Write("cp1251-lf.htm", MakePage(true, "\n"));
    return path;
}

void BM_OpenUtf8CrLf(benchmark::State& state) { Open(state, Utf8CrLfPage()); }

// Every line break has to be widened and every byte looked up in the table.
void BM_OpenWindows1251Lf(benchmark::State& state) { Open(state, Windows1251LfPage()); }

// Switching wrapping on counts the display lines of every line of the file.
void BM_WrapOnUtf8(benchmark::State& state)
{
    Form3->ShowFile(Utf8CrLfPage());
    QCoreApplication::processEvents();
    auto* wrap = Form3->findChild<QAction*>(QStringLiteral("N_Wrap"));
    for (auto _ : state) {
        wrap->trigger();
        state.PauseTiming();
        wrap->trigger();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// At this width hardly a line fits, and nearly every one is laid out.
void BM_WrapOnNarrowUtf8(benchmark::State& state)
{
    const QSize size = Form3->size();
    Form3->resize(250, size.height());
    BM_WrapOnUtf8(state);
    Form3->resize(size);
}

BENCHMARK(BM_OpenUtf8CrLf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenWindows1251Lf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WrapOnUtf8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WrapOnNarrowUtf8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Form3;
    return 0;
}
