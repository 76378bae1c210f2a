// One frame of the 3D die: the world step, the GL draw, the read-back and the upload
// into a compositor-sized cairo surface, at screen scales 1 and 2.
#include "die3d/Dice3D.h"
#include "die3d/Dice3DGLView.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/ui/Screen.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_DieFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    pf::Screen::setScale(scale);
    // Where the game lays the die out on its board.
    auto view = Dice3DGLView::create(pf::Rect{169, 297, 430, 430});
    if (!view) {
        state.SkipWithError("no GL die view");
        return;
    }
    cairo_surface_t* canvas = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(430 * scale), static_cast<int>(430 * scale));
    cairo_t* cr = cairo_create(canvas);
    cairo_scale(cr, scale, scale);
    std::vector<double> times;
    long frame = 0;
    // The process's CPU over the frames: llvmpipe's rasterizer threads count too.
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        // A throw every two seconds keeps the die rolling most of the time.
        if (frame++ % 60 == 0) {
            view->ThrowDice3D(kThrowerComputer);
        }
        const auto start = std::chrono::steady_clock::now();
        view->drawView();
        view->draw(cr, view->bounds(), 1.0);
        cairo_surface_flush(canvas);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    const double cpu = processCpuSeconds() - cpuStart;
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["process_cpu_ms"] = cpu * 1000.0 / static_cast<double>(times.size());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p90_ms"] = times[times.size() * 9 / 10];
    }
    cairo_destroy(cr);
    cairo_surface_destroy(canvas);
    view.reset();
    pf::Screen::resetFacts();
}
BENCHMARK(BM_DieFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    // No sound card needed, and the resource folder of this build.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("PAWNFARE_RESOURCES", PAWNFARE_BENCH_RESOURCES, 0);
    // As the program draws (LP_NUM_THREADS set by hand overrides it).
    pf::gl::OffscreenContext::preferDrawingOnTheCallingThread();
    benchmark::Initialize(&argc, argv);
    // As BENCHMARK_MAIN does: a mistyped flag is not a run of every benchmark.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
