#pragma once

#include "die3d/Dice3D.h"
#include "die3d/DieScreenBox.h"

#include <GLES/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

class CObjRender;
class Dice3DRoll;

namespace pf {
class Image;
class Timer;
namespace gl {
class OffscreenContext;
}
} // namespace pf

// The real die view: GL ES 1.1 on an offscreen context draws the die into a framebuffer
// object of the view's pixel size and a margin all round; the pixels are read back and drawn
// by the compositor. The frame maps through the camera as a framebuffer of the frame's size
// would; the margin carries the same projection on, out to the screen's edges, so a die
// bouncing up by a wall of its tray, which reaches past the frame, is drawn whole over the
// tray's rim, and so is a die pushed into a wall or the ceiling for the first frames of a
// throw, which comes close to the camera. Only where the die is, is drawn and read back.
// Touches count only inside the frame.
class Dice3DGLView final : public Dice3D {
    struct Token {};

public:
    // Points drawn beyond the frame on every side at least. A die inside its tray reaches at
    // most 1.443 half-widths from the centre (a corner touching the ceiling against a wall:
    // 2.5 / (3 tan 30 degrees)); 430-point frame: 95 points more, and a few for the ring of
    // pixels rasterisation adds.
    static constexpr double kDrawMargin = 100.0;

    struct Options {
        // Makes the GL context (OffscreenContext::create when empty).
        std::function<std::unique_ptr<pf::gl::OffscreenContext>(std::string* error)> makeContext;
        // Runs just before the first frame (tests upset the GL state here).
        std::function<void()> beforeFirstFrame;
        // Shared corners drawn once through index buffers (tests compare with false).
        bool indexedMeshes = true;
        // Points drawn beyond the frame on every side (tests draw with none to compare);
        // by default out to the screen's edges, its superview filling the screen as the
        // game's board does, and kDrawMargin at least.
        std::optional<double> drawMargin;
    };

    // The framebuffer's pixels beyond `frame` on each side at `scale`.
    static FrameMargins drawMargins(const pf::Rect& frame, double scale,
                                    std::optional<double> drawMargin = std::nullopt);

    // The view with its first frame drawn; nullptr, with one line on stderr, when the GL
    // context, the framebuffer or the first frame fails.
    static std::shared_ptr<Dice3DGLView> create(const pf::Rect& frame, const Options& options);
    static std::shared_ptr<Dice3DGLView> create(const pf::Rect& frame);

    Dice3DGLView(const pf::Rect& frame, Token);
    ~Dice3DGLView() override;

    void startAnimation() override;
    void stopAnimation() override;
    void SetDice3DColor(int scheme) override;
    void ThrowDice3D(int thrower) override;

    void layoutSubviews() override;
    void draw(cairo_t* cr, const pf::Rect& bounds, double opacity) override;
    // The bounds and the margins.
    pf::Rect drawingExtent(const pf::Rect& bounds) const override;
    void touchesBegan(pf::Touch& touch) override;
    void touchesMoved(pf::Touch& touch) override;
    void touchesEnded(pf::Touch& touch) override;
    void touchesCancelled(pf::Touch& touch) override;

    // One frame: step, read-out, rest test, sounds and, unless the die would look as it
    // did in the last frame drawn, the GL drawing (the timer's action).
    void drawView();
    // The last frame's pixels copied to the compositor's surface (done when drawn anyway);
    // false when there was nothing new or it could not be read.
    bool readBack();
    // The last frame as an image of the drawing extent, margin included (reads it back first).
    std::shared_ptr<pf::Image> snapshot();

    bool isAnimating() const { return animationTimer != nullptr; }
    uint64_t frameCount() const { return frames_; }
    // Frames the GL drew (the others showed a die that looked the same).
    uint64_t drawnFrameCount() const { return drawnFrames_; }
    // The framebuffer, margin included.
    int pixelWidth() const { return backingWidth; }
    int pixelHeight() const { return backingHeight; }
    // Pixels of the framebuffer outside the frame on each side.
    const FrameMargins& marginPixels() const { return marginPixels_; }
    GLint viewport(int index) const { return viewport_[static_cast<size_t>(index)]; }
    const std::array<GLfloat, 16>& projectionMatrix() const { return projection_; }
    CObjRender& scene() { return *gObj3D; }
    Dice3DRoll& roll() { return *roll_; }

private:
    bool initGLES(const Options& options, std::string* error);
    bool createFramebuffer();
    void destroyFramebuffer();
    void setupViewRender();
    void drawViewRender();
    // With an index buffer, `indices` of them; else `vertices` in order.
    void drawPass(GLuint buffer, GLuint indexBuffer, int vertices, int indices, long normalOffset,
                  const float* diffuse, const float* ambient);
    // The margins in whole pixels at a scale, so the frame's pixels fall on pixels.
    FrameMargins marginPixelsAt(double scale) const;
    bool ensureFrameSurface();
    // Whether this frame shows the die as the last one drawn did (and, if not, remembers it).
    bool presentedLooksTheSame();

    int backingWidth = 0;
    int backingHeight = 0;
    std::optional<double> drawMargin_;
    FrameMargins marginPixels_;
    double framebufferScale_ = 1.0; // the content scale the framebuffer was made for
    std::unique_ptr<pf::gl::OffscreenContext> context;
    GLuint viewRenderbuffer = 0;
    GLuint viewFramebuffer = 0;
    GLuint depthRenderbuffer = 0;
    std::shared_ptr<pf::Timer> animationTimer;
    bool controllerSetup = false;
    GLuint cubeVBO = 0;
    GLuint cubeVBO2 = 0;
    GLuint cubeIndexBuffer = 0; // 0: the mesh is drawn unindexed
    GLuint cubeIndexBuffer2 = 0;
    int objR1NumIndices = 0;
    int objR2NumIndices = 0;
    bool indexedMeshes_ = true;
    long vertex_size = 0;
    long normal_size = 0;
    long vertex_size2 = 0;
    long normal_size2 = 0;
    int objR1NumVerts = 0;
    const float* objR1Verts = nullptr;
    const float* objR1Normals = nullptr;
    int objR2NumVerts = 0;
    const float* objR2Verts = nullptr;
    const float* objR2Normals = nullptr;
    bool bObjR1 = false;
    bool bObjR2 = false;
    std::unique_ptr<CObjRender> gObj3D;
    std::unique_ptr<Dice3DRoll> roll_;

    std::array<GLint, 4> viewport_{0, 0, 0, 0};
    std::array<GLfloat, 16> projection_{};
    pf::PixelRect drawnBox_;        // where the last frame drawn can have paint
    bool framebufferClear_ = false; // nothing painted outside drawnBox_
    pf::PixelRect paintBox_;        // where the surface has paint
    // Read-back: GL rows (bottom up) of the part read land here, then upright in the surface.
    std::vector<unsigned char> readBuffer_;
    cairo_surface_t* frameSurface_ = nullptr;
    bool framePending_ = false;
    pf::Rect dieBox_; // where the read-back frame has paint, in bounds coordinates
    std::array<float, 24> presented_{};
    bool hasPresented_ = false;
    uint64_t frames_ = 0;
    uint64_t drawnFrames_ = 0;
};
