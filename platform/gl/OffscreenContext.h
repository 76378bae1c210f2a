#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <memory>
#include <string>

namespace pf::gl {

// The framebuffer-object entry points of GL ES 1.1 (OES_framebuffer_object), which the
// GL ES 1 library does not export and EGL hands out.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameteriv = nullptr;
};

// An OpenGL ES 1.1 context with no window: made current without a surface where EGL
// allows it, else on a 1 x 1 pixel buffer. Drawing goes into framebuffer objects.
class OffscreenContext {
public:
    // Mesa's software rasterizer starts a thread per core and hands every frame to them; for
    // the die's small frames those hand-overs cost more CPU than the drawing, so it is asked
    // (LP_NUM_THREADS=0) to draw on the calling thread, unless the user has set it. Call
    // before any other thread starts (the environment is not thread-safe) and before create.
    static void preferDrawingOnTheCallingThread();
    // A new context; nullptr, with the reason in `error`, when EGL or GL ES 1 cannot start.
    static std::unique_ptr<OffscreenContext> create(std::string* error = nullptr);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool makeCurrent();
    bool isCurrent() const;
    // Leaves no context current on this thread.
    void clearCurrent();

    const FramebufferFunctions& fbo() const { return fbo_; }
    // Whether the context can read pixels back in cairo's byte order (B, G, R, A).
    bool canReadBGRA() const { return readBGRA_; }
    // True when made current on a pixel buffer because surfaceless is missing.
    bool usesPbuffer() const { return surface_ != nullptr; }

private:
    OffscreenContext() = default;

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    FramebufferFunctions fbo_;
    bool readBGRA_ = false;
};

} // namespace pf::gl
