#include "die3d/CObjRender.h"
#include "die3d/Dice3DGLView.h"
#include "die3d/Dice3DRoll.h"
#include "die3d/DieScreenBox.h"
#include "platform/foundation/Random.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/render/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/die3d/DieTestSupport.h"
#include "tests/support/FoundationTest.h"
#include "tests/support/HeadlessHarness.h"

#include <GLES/gl.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using die3d::test::faceNormalOfValue;
using die3d::test::placeDie;
using die3d::test::rotationPuttingUp;

namespace {

// Where the game lays the die out on its 768 x 1024 board: the framebuffer reaches the
// screen's edges, 169 points beyond the frame on the left and right, 297 above and below.
constexpr pf::Rect kFrame{169, 297, 430, 430};
constexpr FrameMargins kMargins{169, 297, 169, 297};

FrameMargins scaled(const FrameMargins& m, double scale) {
    auto times = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return {times(m.left), times(m.top), times(m.right), times(m.bottom)};
}

// A pixel of the frame's own area (frame pixels, top row first) in a snapshot.
pf::Pixel inFrame(const pf::Image& image, const Dice3DGLView& view, int x, int y) {
    return image.pixelAt(x + view.marginPixels().left, y + view.marginPixels().top);
}

int luminance(const pf::Pixel& p) {
    return (p.r * 30 + p.g * 59 + p.b * 11) / 100;
}

// Dark blobs (4-connected, at least `minimum` pixels) inside a square around the centre.
int countDarkBlobs(const pf::Image& image, int halfSide, int minimum) {
    const int cx = image.pixelWidth() / 2, cy = image.pixelHeight() / 2;
    const int side = 2 * halfSide + 1;
    std::vector<int> mark(static_cast<size_t>(side * side), 0);
    auto dark = [&](int x, int y) {
        const pf::Pixel p = image.pixelAt(cx - halfSide + x, cy - halfSide + y);
        return p.a > 200 && luminance(p) < 100;
    };
    int blobs = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (mark[static_cast<size_t>(y * side + x)] || !dark(x, y)) {
                continue;
            }
            int size = 0;
            std::vector<std::pair<int, int>> stack{{x, y}};
            mark[static_cast<size_t>(y * side + x)] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                ++size;
                const int nx[] = {px + 1, px - 1, px, px};
                const int ny[] = {py, py, py + 1, py - 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= side || ny[k] >= side) {
                        continue;
                    }
                    int& m = mark[static_cast<size_t>(ny[k] * side + nx[k])];
                    if (!m && dark(nx[k], ny[k])) {
                        m = 1;
                        stack.push_back({nx[k], ny[k]});
                    }
                }
            }
            blobs += size >= minimum;
        }
    }
    return blobs;
}

// Opaque pixels along the frame's middle row.
int opaqueWidth(const pf::Image& image, const Dice3DGLView& view) {
    const int frameHeight =
        image.pixelHeight() - view.marginPixels().top - view.marginPixels().bottom;
    const int row = view.marginPixels().top + frameHeight / 2;
    int count = 0;
    for (int x = 0; x < image.pixelWidth(); ++x) {
        count += image.pixelAt(x, row).a > 128;
    }
    return count;
}

void expectColour(const pf::Pixel& p, int r, int g, int b, const std::string& what) {
    EXPECT_NEAR(p.r, r, 8) << what;
    EXPECT_NEAR(p.g, g, 8) << what;
    EXPECT_NEAR(p.b, b, 8) << what;
    EXPECT_EQ(p.a, 255) << what;
}

class RecordingDelegate : public Dice3DDelegate {
public:
    void Dice3DJustStoppedWithValue(int value) override {
        values.push_back(value);
        if (onReport) {
            onReport(value);
        }
    }
    std::vector<int> values;
    std::function<void(int)> onReport;
};

class RenderTest : public pf::test::FoundationTest {
protected:
    // Throws are random; a seeded sequence makes each roll, and how long the die creeps
    // after it stops, the same on every run.
    RenderTest() { pf::Random::seedForTesting(kSeed); }
    ~RenderTest() override { pf::Random::useSystemSource(); }
    static constexpr uint64_t kSeed = 1;

    std::shared_ptr<Dice3DGLView> makeView(pf::Rect frame = kFrame) {
        auto view = Dice3DGLView::create(frame);
        EXPECT_NE(view, nullptr);
        return view;
    }
    // The die resting with the face of `value` up, drawn.
    static std::shared_ptr<pf::Image> renderFace(Dice3DGLView& view, int value) {
        placeDie(view.scene(), rotationPuttingUp(faceNormalOfValue(value)));
        view.drawView();
        return view.snapshot();
    }
};

TEST_F(RenderTest, EachFaceUpShowsItsPipsWithTransparentCorners) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    for (int value = 1; value <= 6; ++value) {
        SCOPED_TRACE(value);
        auto image = renderFace(*view, value);
        ASSERT_TRUE(image);
        EXPECT_EQ(view->scene().diceValue, value);
        const std::string path =
            std::string(PAWNFARE_TEST_ARTEFACTS) + "/die3d-face-" + std::to_string(value) + ".png";
        EXPECT_TRUE(image->writePNG(path));
        // The top face spans about 71 pixels; pips lie within 26 of its centre.
        EXPECT_EQ(countDarkBlobs(*image, 30, 8), value);
        for (auto [x, y] : {std::pair{0, 0}, {429, 0}, {0, 429}, {429, 429}, {60, 215}}) {
            EXPECT_EQ(inFrame(*image, *view, x, y).a, 0) << x << "," << y;
        }
        EXPECT_EQ(inFrame(*image, *view, 215, 215).a, 255);
    }
}

TEST_F(RenderTest, ColourSchemesLightBodyAndPips) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    struct Expected {
        int body[3];
        int pip[3];
    };
    // Lit straight on: body 0.1425 + 0.97 x colour, pips 0.97 x colour.
    const Expected expected[] = {{{255, 255, 255}, {0, 0, 0}},
                                 {{255, 36, 36}, {0, 0, 0}},
                                 {{36, 36, 36}, {247, 0, 0}},
                                 {{255, 255, 36}, {247, 0, 247}},
                                 {{36, 36, 36}, {247, 247, 247}}};
    for (int scheme = 0; scheme < 5; ++scheme) {
        view->SetDice3DColor(scheme);
        const Expected& e = expected[scheme];
        // Face 2 up: the centre is body; face 1 up: the centre is the pip's middle.
        auto body = renderFace(*view, 2);
        expectColour(inFrame(*body, *view, 215, 215), e.body[0], e.body[1], e.body[2],
                     "body of scheme " + std::to_string(scheme));
        auto pip = renderFace(*view, 1);
        expectColour(inFrame(*pip, *view, 215, 215), e.pip[0], e.pip[1], e.pip[2],
                     "pip of scheme " + std::to_string(scheme));
    }
    view->SetDice3DColor(7);
    EXPECT_EQ(view->scene().bodyColor, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(view->scene().pipColor, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(RenderTest, ViewportFollowsTheScreenScale) {
    int widths[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const double scale = i + 1.0;
        pf::test::HeadlessHarness harness(scale);
        auto view = makeView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->marginPixels(), scaled(kMargins, scale));
        EXPECT_EQ(view->pixelWidth(), 768 * (i + 1));
        EXPECT_EQ(view->pixelHeight(), 1024 * (i + 1));
        EXPECT_EQ(view->viewport(2), 768 * (i + 1));
        EXPECT_EQ(view->viewport(3), 1024 * (i + 1));
        auto image = renderFace(*view, 3);
        widths[i] = opaqueWidth(*image, *view);
        if (i == 1) {
            EXPECT_EQ(countDarkBlobs(*image, 60, 30), 3);
        }
    }
    EXPECT_GT(widths[0], 60);
    EXPECT_NEAR(widths[1], 2 * widths[0], 3);
}

TEST_F(RenderTest, AWideViewKeepsTheHorizontalFieldOfView) {
    pf::test::HeadlessHarness harness(1.0);
    auto square = makeView();
    auto wide = makeView({169, 297, 430, 215});
    ASSERT_TRUE(square && wide);
    EXPECT_EQ(opaqueWidth(*renderFace(*square, 3), *square),
              opaqueWidth(*renderFace(*wide, 3), *wide));
}

TEST_F(RenderTest, NoViewWhenGLFailsWithOneLineOnStderr) {
    pf::test::HeadlessHarness harness(1.0);
    struct Case {
        const char* what;
        pf::Rect frame;
        Dice3DGLView::Options options;
    };
    std::vector<Case> cases;
    Dice3DGLView::Options noContext;
    noContext.makeContext = [](std::string* error) {
        *error = "no display for this test";
        return std::unique_ptr<pf::gl::OffscreenContext>();
    };
    cases.push_back({"context", kFrame, noContext});
    cases.push_back({"empty framebuffer", {0, 0, 0, 0}, {}});
    cases.push_back({"oversized framebuffer", {0, 0, 100000, 430}, {}});
    Dice3DGLView::Options badFrame;
    badFrame.beforeFirstFrame = [] { glEnable(0x1234); };
    cases.push_back({"first frame", kFrame, badFrame});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        auto view = Dice3DGLView::create(c.frame, c.options);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("2D die"), std::string::npos) << err;
    }
    // And the ordinary path makes a view.
    EXPECT_NE(Dice3D::create(kFrame), nullptr);
}

TEST_F(RenderTest, FirstFrameArmsAHumanThrowAndEachLayoutDrawsOneFrame) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->roll().ThrowerType, kThrowerHuman);
    EXPECT_TRUE(view->roll().bAllowHumanThrow);
    EXPECT_FALSE(view->isAnimating());
    const uint64_t frames = view->frameCount();
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->frameCount(), frames + 1);
}

TEST_F(RenderTest, TheTimerRunsThirtyFramesASecondWhetherShownOrNot) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    view->stopAnimation(); // harmless when stopped
    view->startAnimation();
    view->startAnimation(); // a second start does nothing
    uint64_t frames = view->frameCount();
    advance(1.0);
    EXPECT_NEAR(static_cast<double>(view->frameCount() - frames), 30, 1);
    view->setHidden(true);
    frames = view->frameCount();
    advance(1.0);
    EXPECT_NEAR(static_cast<double>(view->frameCount() - frames), 30, 1);
    // A new interval applies from the next start.
    view->setAnimationInterval(0.1);
    frames = view->frameCount();
    advance(1.0);
    EXPECT_NEAR(static_cast<double>(view->frameCount() - frames), 30, 1);
    view->stopAnimation();
    view->startAnimation();
    frames = view->frameCount();
    advance(1.0);
    EXPECT_NEAR(static_cast<double>(view->frameCount() - frames), 10, 1);
    view->stopAnimation();
    view->stopAnimation();
    frames = view->frameCount();
    advance(1.0);
    EXPECT_EQ(view->frameCount(), frames);
}

TEST_F(RenderTest, AFlickAcrossTheViewThrowsAndReportsOnce) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView({169, 297, 430, 430});
    ASSERT_TRUE(view);
    harness.root().addSubview(view);
    auto delegate = std::make_shared<RecordingDelegate>();
    view->setDelegate(delegate);
    view->startAnimation();
    advance(0.5);
    harness.swipe({300, 500}, {450, 450});
    EXPECT_TRUE(view->scene().isRolling);
    EXPECT_NEAR(view->scene().throwDir[0], 0.9487f, 1e-3f);
    advance(20);
    ASSERT_EQ(delegate->values.size(), 1u);
    EXPECT_EQ(delegate->values[0], view->scene().diceValue);
    // Another flick needs the next human throw code.
    harness.swipe({300, 500}, {450, 450});
    EXPECT_FALSE(view->scene().isRolling);
    view->stopAnimation();
}

TEST_F(RenderTest, TheReportGoesOnceToADelegateThatMayBeGone) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    auto delegate = std::make_shared<RecordingDelegate>();
    view->setDelegate(delegate);
    view->startAnimation();
    // A delegate that throws again from its report gets one report for each throw.
    delegate->onReport = [&](int) {
        if (delegate->values.size() < 3) {
            view->ThrowDice3D(kThrowerComputer);
        }
    };
    view->ThrowDice3D(kThrowerComputer);
    advance(60);
    EXPECT_EQ(delegate->values.size(), 3u);

    // Gone before the die rests: no call, no crash, and the die still comes to rest.
    view->ThrowDice3D(kThrowerComputer);
    delegate.reset();
    advance(20);
    EXPECT_FALSE(view->scene().isRolling);
    view->stopAnimation();
}

} // namespace

namespace {

TEST_F(RenderTest, AStillDieIsNotHandedOverAgainButARollingOneIs) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    for (int i = 0; i < 60; ++i) {
        view->drawView(); // settle
    }
    harness.compositor().render();
    const uint64_t still = pf::View::displayGeneration();
    // Two seconds of a die at rest: its pose creeps by millionths, at most one hand-over.
    for (int i = 0; i < 60; ++i) {
        view->drawView();
    }
    EXPECT_LE(pf::View::displayGeneration(), still + 1);
    const uint64_t before = pf::View::displayGeneration();
    view->ThrowDice3D(kThrowerComputer);
    for (int i = 0; i < 10; ++i) {
        view->drawView();
    }
    EXPECT_GE(pf::View::displayGeneration(), before + 10) << "each rolling frame shows";
    // What shows is the latest frame, also after frames drawn while hidden.
    view->setHidden(true);
    for (int i = 0; i < 90; ++i) {
        view->drawView();
    }
    view->setHidden(false);
    harness.root().addSubview(view);
    auto shown = harness.screenshot();
    auto latest = view->snapshot();
    ASSERT_TRUE(shown && latest);
    int differing = 0;
    for (int y = 0; y < 430; y += 2) {
        for (int x = 0; x < 430; x += 2) {
            const pf::Pixel frame = inFrame(*latest, *view, x, y);
            const pf::Pixel onScreen =
                shown->pixelAt(x + static_cast<int>(kFrame.x()), y + static_cast<int>(kFrame.y()));
            differing += !(onScreen == frame) && frame.a == 255;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace

namespace {

// A main loop held up for a second (a long layout, a blocked host) draws one late frame,
// not thirty to catch up.
TEST_F(RenderTest, ALateTimerDrawsOneFrameAndDoesNotCatchUp) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    view->startAnimation();
    advance(0.5);
    const uint64_t frames = view->frameCount();
    runLoop.clock().set(runLoop.now() + 1.0);
    runLoop.runUntilIdle();
    EXPECT_EQ(view->frameCount(), frames + 1);
    advance(1.0 / 30 + 0.001);
    EXPECT_EQ(view->frameCount(), frames + 2);
    view->stopAnimation();
}

} // namespace

namespace {

bool samePixels(const pf::Image& a, const pf::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) {
        return false;
    }
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) {
                return false;
            }
        }
    }
    return true;
}

// Shared corners drawn once through index buffers: the same die, pixel for pixel, as the
// plain triangle lists, in every frame of a roll and in another colour scheme.
TEST_F(RenderTest, IndexedMeshesDrawTheSamePixelsAsTriangleLists) {
    pf::test::HeadlessHarness harness(1.0);
    Dice3DGLView::Options plain;
    plain.indexedMeshes = false;
    auto indexed = makeView();
    auto triangles = Dice3DGLView::create(kFrame, plain);
    ASSERT_TRUE(indexed && triangles);
    for (Dice3DGLView* view : {indexed.get(), triangles.get()}) {
        view->SetDice3DColor(3);
        view->roll().processTouchWithStartAndEnd({200, 300}, {260, 240});
    }
    for (int frame = 0; frame < 24; ++frame) {
        indexed->drawView();
        triangles->drawView();
        auto a = indexed->snapshot();
        auto b = triangles->snapshot();
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(samePixels(*a, *b)) << "frame " << frame;
    }
}

// A die lying still is not drawn again; whatever changes its picture is.
TEST_F(RenderTest, TheGLDrawsOnlyFramesThatLookDifferent) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    auto still = [&](int frames) {
        const uint64_t drawn = view->drawnFrameCount();
        const uint64_t all = view->frameCount();
        for (int i = 0; i < frames; ++i) {
            view->drawView();
        }
        EXPECT_EQ(view->frameCount(), all + static_cast<uint64_t>(frames));
        return view->drawnFrameCount() - drawn;
    };
    still(90); // settle
    EXPECT_EQ(still(60), 0u) << "at rest";

    view->SetDice3DColor(2);
    EXPECT_EQ(still(1), 1u) << "a new colour";
    EXPECT_EQ(still(5), 0u);

    const uint64_t beforeLayout = view->drawnFrameCount();
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->drawnFrameCount(), beforeLayout + 1) << "a new framebuffer is drawn";
    EXPECT_EQ(still(5), 0u);

    placeDie(view->scene(), rotationPuttingUp(faceNormalOfValue(5)));
    EXPECT_EQ(still(1), 1u) << "moved";

    view->ThrowDice3D(kThrowerComputer);
    EXPECT_EQ(still(10), 10u) << "rolling";
    view->setHidden(true);
    for (int i = 0; i < Dice3DRoll::kRollTimeoutFrames && view->scene().isRolling; ++i) {
        view->drawView();
    }
    // After its roll the die may still creep for a while, and those frames are drawn; once
    // it lies still, hidden frames draw nothing.
    int windows = 0;
    while (still(30) != 0 && ++windows < 20) {
    }
    EXPECT_LT(windows, 20) << "the die never came to lie still";
    EXPECT_EQ(still(30), 0u) << "at rest, hidden";
}

} // namespace

namespace {

// Only the part of the framebuffer where the die was or can be now is read back; what is
// handed over must still be the whole framebuffer, frame after frame, also when the die
// flies up close to the camera or frames were drawn while the view was hidden.
TEST_F(RenderTest, TheFrameHandedOverIsTheWholeFramebuffer) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    const int width = view->pixelWidth();
    const int height = view->pixelHeight();
    std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4));
    auto expectWhole = [&](const std::string& what) {
        auto shown = view->snapshot();
        ASSERT_TRUE(shown);
        // The view's framebuffer is bound after its frame.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int differing = 0;
        int painted = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p =
                    &rgba[static_cast<size_t>(((height - 1 - y) * width + x) * 4)];
                const uint32_t a = p[3];
                auto un = [a](uint32_t c) {
                    return static_cast<uint8_t>(
                        a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
                };
                const pf::Pixel expected{un(p[0]), un(p[1]), un(p[2]), static_cast<uint8_t>(a)};
                differing += !(shown->pixelAt(x, y) == expected);
                painted += a != 0;
            }
        }
        EXPECT_EQ(differing, 0) << what;
        EXPECT_GT(painted, 0) << what;
    };
    view->roll().processTouchWithStartAndEnd({100, 100}, {420, 400});
    for (int frame = 0; frame < 40; ++frame) {
        view->drawView();
        expectWhole("flick, frame " + std::to_string(frame));
    }
    view->setHidden(true);
    view->ThrowDice3D(kThrowerComputer);
    for (int frame = 0; frame < 7; ++frame) {
        view->drawView();
    }
    view->setHidden(false);
    expectWhole("after frames drawn hidden");
    placeDie(view->scene(), rotationPuttingUp(faceNormalOfValue(6)));
    view->drawView();
    expectWhole("placed");
}

} // namespace

namespace {

// Paint on the outermost rows and columns of a snapshot: the die there would be cut.
int paintOnTheBorder(const pf::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    int painted = 0;
    for (int x = 0; x < w; ++x) {
        painted += (image.pixelAt(x, 0).a != 0) + (image.pixelAt(x, h - 1).a != 0);
    }
    for (int y = 1; y < h - 1; ++y) {
        painted += (image.pixelAt(0, y).a != 0) + (image.pixelAt(w - 1, y).a != 0);
    }
    return painted;
}

// Paint outside the frame's own area.
int paintPastTheFrame(const pf::Image& image, const Dice3DGLView& view) {
    const FrameMargins& m = view.marginPixels();
    int painted = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const bool inside = x >= m.left && y >= m.top && x < image.pixelWidth() - m.right &&
                                y < image.pixelHeight() - m.bottom;
            painted += !inside && image.pixelAt(x, y).a != 0;
        }
    }
    return painted;
}

// The margins, wider above and below than at the sides, carry the frame's projection on:
// inside the frame the pixels are those a framebuffer of the frame's size shows, frame after
// frame of a roll.
TEST_F(RenderTest, TheFrameShowsWhatItWouldWithoutTheMargin) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        pf::test::HeadlessHarness harness(scale);
        Dice3DGLView::Options none;
        none.drawMargin = 0;
        auto bare = Dice3DGLView::create(kFrame, none);
        auto view = makeView();
        ASSERT_TRUE(bare && view);
        EXPECT_EQ(bare->marginPixels(), FrameMargins{});
        EXPECT_EQ(view->marginPixels(), scaled(kMargins, scale));
        const std::array<float, 16> projection =
            frustumMatrix(dieFrustum(static_cast<float>(430 * scale),
                                     static_cast<float>(430 * scale), scaled(kMargins, scale)));
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(view->projectionMatrix()[i], projection[i], 1e-5) << i;
        }
        EXPECT_EQ(view->drawingExtent(view->bounds()), pf::Rect(-169, -297, 768, 1024));
        for (Dice3DGLView* v : {bare.get(), view.get()}) {
            v->roll().processTouchWithStartAndEnd({100, 300}, {300, 320});
        }
        long differing = 0;
        long painted = 0;
        int worst = 0;
        constexpr int kFrames = 6;
        for (int frame = 0; frame < kFrames; ++frame) {
            bare->drawView();
            view->drawView();
            auto a = bare->snapshot();
            auto b = view->snapshot();
            ASSERT_TRUE(a && b);
            for (int y = 0; y < a->pixelHeight(); ++y) {
                for (int x = 0; x < a->pixelWidth(); ++x) {
                    const pf::Pixel p = a->pixelAt(x, y);
                    const pf::Pixel q = inFrame(*b, *view, x, y);
                    differing += !(p == q);
                    painted += p.a != 0;
                    worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g),
                                      std::abs(p.b - q.b), std::abs(p.a - q.a)});
                }
            }
        }
        EXPECT_GT(painted, kFrames * 3000);
        // Rounding in the wider projection may shade a few edge pixels a level or so apart.
        EXPECT_LE(differing, painted / 1000)
            << "of " << painted << " painted, by up to " << worst << " levels";
    }
}

// A die touching the ceiling against a wall, the highest and widest it reaches inside its
// tray, lies partly past the frame and is drawn whole: nothing on the image's border.
TEST_F(RenderTest, ADieUpByAWallIsDrawnWholePastTheFrame) {
    struct Case {
        const char* what;
        btVector3 centre;
        float turn; // about y
    };
    const Case cases[] = {
        {"under the ceiling by the +x wall", {2.0f, -2.5f, 0}, 0},
        {"under the ceiling by the -z wall", {0, -2.5f, -2.0f}, 0},
        {"under the ceiling in a corner", {-2.0f, -2.5f, 2.0f}, 0},
        {"turned in a corner", {1.79f, -2.5f, -1.79f}, SIMD_PI / 4},
        {"resting by the +z wall", {0.5f, -4.75f, 2.0f}, 0},
    };
    // Wherever the view lies, it draws this much past its frame.
    Dice3DGLView::Options least;
    least.drawMargin = Dice3DGLView::kDrawMargin;
    for (double scale : {1.0, 2.0}) {
        pf::test::HeadlessHarness harness(scale);
        auto view = Dice3DGLView::create(kFrame, least);
        ASSERT_TRUE(view);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            die3d::test::placeDie(view->scene(),
                                  btTransform(btQuaternion(btVector3(0, 1, 0), c.turn), c.centre));
            view->drawView();
            auto image = view->snapshot();
            ASSERT_TRUE(image);
            EXPECT_EQ(paintOnTheBorder(*image), 0);
            if (c.centre.y() > -3) {
                EXPECT_GT(paintPastTheFrame(*image, *view), 100 * scale * scale);
            }
        }
    }
}

// Seeded throws of both kinds as the game makes them, drawn frame by frame from the push
// on: wherever the die is, rolling or at rest, sunk for a frame into a wall or the ceiling
// or not, and however far past its frame, it is drawn whole: nothing on the image's border
// unless the die reaches past the screen, whose edges the image reaches.
TEST_F(RenderTest, NoFrameOfAThrowIsCutByTheDrawnImage) {
    pf::test::HeadlessHarness harness(1.0);
    auto view = makeView();
    ASSERT_TRUE(view);
    const pf::Rect screen = pf::Screen::main().bounds();
    const pf::Rect oldImage =
        kFrame.insetBy(-Dice3DGLView::kDrawMargin, -Dice3DGLView::kDrawMargin);
    int reports = 0;
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->onReport = [&](int) { ++reports; };
    view->setDelegate(delegate);
    int pastTheFrame = 0;
    int sunk = 0;
    int pastAHundredPoints = 0;
    for (int t = 0; t < 8; ++t) {
        const bool human = t % 2 == 1;
        const int before = reports;
        die3d::test::throwLikeThePlayers(view->roll(), human);
        for (int frame = 0; reports == before && frame < Dice3DRoll::kRollTimeoutFrames; ++frame) {
            view->drawView();
            // The ring of pixels rasterisation adds, and one more.
            const pf::Rect box = die3d::test::dieOnScreen(view->scene(), kFrame).insetBy(-3, -3);
            if (box.intersection(screen) != box) {
                continue; // the screen's edge cuts it
            }
            auto image = view->snapshot();
            ASSERT_TRUE(image);
            EXPECT_EQ(paintOnTheBorder(*image), 0) << "throw " << t << ", frame " << frame;
            if (pastTheFrame == 0) {
                pastTheFrame += paintPastTheFrame(*image, *view) > 0;
            }
            sunk += !die3d::test::dieInsideTray(view->scene());
            pastAHundredPoints += box.intersection(oldImage) != box;
        }
        ASSERT_GT(reports, before);
    }
    EXPECT_GT(pastTheFrame, 0);
    EXPECT_GT(sunk, 0) << "no frame with the die pushed into a wall";
    EXPECT_GT(pastAHundredPoints, 0) << "no frame with the die far past its frame";
}

} // namespace

namespace {

// The die drawn past its frame on a board: every frame the compositor redraws only where
// the die was and is, and the picture is still the one a full redraw makes, through a roll
// that leaves the frame, hiding and showing. Touches beyond the frame are not the die's.
TEST_F(RenderTest, PaintPastTheFrameIsRedrawnAsAFullRedrawWouldAndTakesNoTouches) {
    pf::test::HeadlessHarness harness(1.0);
    pf::Compositor incremental{pf::Size(768, 1024), 1.0};
    pf::Compositor full{pf::Size(768, 1024), 1.0};
    incremental.setRootView(harness.rootPtr());
    full.setRootView(harness.rootPtr());
    auto board = std::make_shared<pf::View>(pf::Rect(0, 0, 768, 1024));
    board->setBackgroundColor(pf::Color(0.2, 0.5, 0.3));
    harness.root().addSubview(board);
    auto view = makeView({169, 297, 430, 430});
    ASSERT_TRUE(view);
    board->addSubview(view);
    auto differs = [&] {
        incremental.renderIfNeeded();
        full.render();
        cairo_surface_t* a = incremental.surface();
        cairo_surface_t* b = full.surface();
        cairo_surface_flush(a);
        cairo_surface_flush(b);
        const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(a)) *
                             static_cast<size_t>(cairo_image_surface_get_height(a));
        return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                           bytes) != 0;
    };
    ASSERT_FALSE(differs());
    int pastTheFrame = 0;
    view->roll().processTouchWithStartAndEnd({100, 100}, {420, 400});
    for (int frame = 0; frame < 60; ++frame) {
        view->drawView();
        ASSERT_FALSE(differs()) << "frame " << frame;
        auto image = view->snapshot();
        ASSERT_TRUE(image);
        if (pastTheFrame == 0) {
            pastTheFrame += paintPastTheFrame(*image, *view) > 0;
        }
        if (frame == 20) {
            view->setHidden(true);
        } else if (frame == 30) {
            view->setHidden(false);
        }
    }
    EXPECT_GT(pastTheFrame, 0) << "the roll never left the frame";
    EXPECT_EQ(harness.root().hitTest({200, 500}), view.get());
    EXPECT_EQ(harness.root().hitTest({150, 500}), board.get());
    EXPECT_EQ(harness.root().hitTest({384, 280}), board.get());
}

} // namespace
