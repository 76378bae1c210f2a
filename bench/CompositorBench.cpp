/*
 * Measures how long compositing a game board takes at scales 1 and 2, as a multiple of one plain
 * memcpy of a frame's pixels. The scene is a background, a 10×10 grid of translucent discs and
 * four rotated plates of labels, all drawn here with cairo. timeFrames first times the memcpy,
 * then times the benchmark's frame lambda and reports the mean frame time over the copy time.
 * Three benchmarks are registered: the copy itself, a full render of the still board, and an
 * animated frame that moves one token, changes one plate's alpha and calls renderIfNeeded.
 */
#include "platform/render/Compositor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace pf;

// The bench ships with the game's tools, so it draws its own pictures rather than
// borrowing the test harness's.
std::shared_ptr<Image> backgroundImage(double scale) {
    // The surface size is in pixels, 768×1024 times the scale. At 2 that is 1536×2048.
    const int width = static_cast<int>(768 * scale);
    const int height = static_cast<int>(1024 * scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.2, 0.5, 0.2);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.9, 0.8, 0.3);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_destroy(cr);
    auto image = std::make_shared<Image>(s, scale);
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<Image> discImage(double scale) {
    const int px = static_cast<int>(40 * scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(s);
    // The radius is one pixel less than half the side, which keeps the disc's edge inside the
    // surface. At 1x the side is 40 and the radius 19.
    cairo_arc(cr, px / 2.0, px / 2.0, px / 2.0 - 1, 0, 2 * std::numbers::pi);
    cairo_set_source_rgba(cr, 0.8, 0.1, 0.1, 0.9);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto image = std::make_shared<Image>(s, scale);
    cairo_surface_destroy(s);
    return image;
}

// The board: a full-screen background, 100 token-sized images with alpha and four turned
// plates with three labels each.
std::shared_ptr<View> boardScene(double scale) {
    auto root = std::make_shared<View>(Rect(0, 0, 768, 1024));
    auto background = std::make_shared<ImageView>(Rect(0, 0, 768, 1024));
    background->setImage(backgroundImage(scale));
    root->addSubview(background);
    const auto disc = discImage(scale);
    // Ten columns and ten rows, spaced 70 apart. Token 45 lands at column 5, row 4, which is x
    // 390, y 430. Alpha cycles 0.5, 0.6, 0.7, 0.8, 0.9 with i%5.
    for (int i = 0; i < 100; ++i) {
        auto token =
            std::make_shared<ImageView>(Rect(40 + (i % 10) * 70, 150 + (i / 10) * 70, 40, 40));
        token->setImage(disc);
        token->setAlpha(0.5 + (i % 5) * 0.1);
        root->addSubview(token);
    }
    // Each 209×129 plate is turned by a quarter-turn multiple and placed in a corner box. For the
    // 3π/2 and π/2 turns the box is 129×209, the plate's size turned on its side.
    const double angles[] = {3 * std::numbers::pi / 2, 0, std::numbers::pi / 2, std::numbers::pi};
    const Rect boxes[] = {
        {639, 0, 129, 209}, {559, 895, 209, 129}, {0, 815, 129, 209}, {0, 0, 209, 129}};
    for (int p = 0; p < 4; ++p) {
        auto plate = std::make_shared<View>(Rect(0, 0, 209, 129));
        plate->setTransform(AffineTransform::makeRotation(angles[p]));
        plate->setFrame(boxes[p]);
        const char* texts[] = {"throw dice", "YELLOW", "kicks: 3"};
        const Rect frames[] = {{15, -5, 179, 30}, {88, 27, 93, 30}, {95, 62, 60, 20}};
        for (int l = 0; l < 3; ++l) {
            auto label = std::make_shared<Label>(frames[l]);
            label->setText(texts[l]);
            // Label 0 is bold at 12, label 1 is at 18 and label 2 is at 10.
            label->setFont(l == 0 ? Font::boldSystemFont(12) : Font::systemFont(l == 1 ? 18 : 10));
            label->setTextColor(Color(0.2, 0.2, 0.2, 1));
            label->setShadowColor(Color::whiteColor());
            label->setShadowOffset({0, 1});
            label->setAdjustsFontSizeToFitWidth(true);
            label->setTextAlignment(l == 2 ? TextAlignment::Left : TextAlignment::Center);
            plate->addSubview(label);
        }
        root->addSubview(plate);
    }
    return root;
}

// One copy of a whole frame's pixels (3 MiB at 1x): the yardstick the frames are given in.
double frameCopySeconds(double scale) {
    // Four bytes per pixel: 768×1024×4 = 3,145,728 bytes at 1x, and four times that at 2x.
    const size_t bytes = static_cast<size_t>(768 * scale) * static_cast<size_t>(1024 * scale) * 4;
    std::vector<unsigned char> from(bytes, 1);
    std::vector<unsigned char> to(bytes, 0);
    std::vector<double> runs;
    // Takes the median of 41 copies, index 20 after nth_element, so that a few slow runs do not
    // move the yardstick.
    for (int i = 0; i < 41; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        // Keeps the compiler from dropping the copy, since the destination is never read.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        runs.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(runs.begin(), runs.begin() + 20, runs.end());
    return runs[20];
}

// Times the loop and reports it as a ratio to a frame copy measured in the same run.
template <typename Frame> void timeFrames(benchmark::State& state, double scale, Frame frame) {
    // The copy is timed once per benchmark run, before the timed loop. The ratio then compares
    // figures taken on the same machine moments apart.
    const double copy = frameCopySeconds(scale);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Mean seconds per iteration divided by the copy time. A 6 ms frame against a 0.5 ms copy
    // reports 12.
    state.counters["frame_copies"] = total / static_cast<double>(state.iterations()) / copy;
    state.counters["copy_us"] = copy * 1e6;
    // Any scale other than 1 is labelled @2x. Only 1 and 2 are registered.
    state.SetLabel(scale == 1 ? "768x1024 @1x" : "768x1024 @2x");
}

// Times the copy itself through timeFrames, so its frame_copies should come out close to 1 and
// shows how steady the yardstick is.
void BM_MemcpyFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    const size_t bytes = static_cast<size_t>(768 * scale) * static_cast<size_t>(1024 * scale) * 4;
    std::vector<unsigned char> from(bytes, 1);
    std::vector<unsigned char> to(bytes, 0);
    timeFrames(state, scale, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}

void BM_ComposeBoardFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    Compositor compositor(Size(768, 1024), scale);
    compositor.setRootView(boardScene(scale));
    // Frames measured inside timeFrames are therefore repeat renders only.
    compositor.render(); // first frame makes the surface and warms the font caches
    timeFrames(state, scale, [&] {
        compositor.render();
        benchmark::DoNotOptimize(compositor.surface());
    });
}

// The common animated frame: one token moves a little and one plate pulses.
void BM_ComposeTokenAndPlateFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    Compositor compositor(Size(768, 1024), scale);
    const auto root = boardScene(scale);
    compositor.setRootView(root);
    compositor.render();
    // Subview 0 is the background and tokens fill 1 to 100, so this is token 45. back() is the
    // last plate added, the one turned by π into the top-left box.
    View& token = *root->subviews()[1 + 45];
    View& plate = *root->subviews().back();
    const Point home = token.center();
    int step = 0;
    timeFrames(state, scale, [&] {
        ++step;
        // The offset grows over 20 steps to 28.5 and 14.25 points, then snaps back to home.
        token.setCenter({home.x + (step % 20) * 1.5, home.y + (step % 20) * 0.75});
        // The alpha stays between 0.6 and 1.0.
        plate.setAlpha(0.6 + 0.4 * std::fabs(std::sin(step * 0.1)));
        // This times renderIfNeeded after small changes, unlike the full render timed in
        // BM_ComposeBoardFrame.
        compositor.renderIfNeeded();
        benchmark::DoNotOptimize(compositor.surface());
    });
}

// The copy is reported in microseconds. The compose benchmarks run seven repetitions each and
// report only their aggregates.
BENCHMARK(BM_MemcpyFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeBoardFrame)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeTokenAndPlateFrame)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
