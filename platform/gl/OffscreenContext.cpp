/*
 * Starts an OpenGL ES 1 context with no window through EGL. One display, shared by the whole
 * process, is found once, preferring Mesa's surfaceless platform. Each create then binds the ES
 * API, picks an 8-bit RGB configuration and makes the context current, with or without a 1 x 1
 * pixel buffer. Only after that can the GL extension checks run and the framebuffer-object entry
 * points be looked up. A failed step returns nullptr with a reason, and the partly built object
 * releases what it already holds.
 */
#include "platform/gl/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pf::gl {

namespace {

// Matches `name` only as a whole space-separated word. In a list holding
// EGL_KHR_surfaceless_context, the name EGL_KHR_surfaceless is found but fails endsWord, and the
// search resumes past it. A null list, which eglQueryString can return, has no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

// One display for the process, initialised on first use and kept (Mesa tears it down
// at exit); surfaceless where the client offers it, so no window system is needed.
EGLDisplay sharedDisplay(std::string* error) {
    // `tried` makes the first outcome final: after a failed initialisation, later calls do not try
    // again and only report that there is no display.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static bool tried = false;
    if (tried) {
        if (display == EGL_NO_DISPLAY && error) {
            *error = "no EGL display";
        }
        return display;
    }
    tried = true;
    // Client extensions are asked of no display. If Mesa's surfaceless platform or its entry point
    // is absent, the default display is used instead.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay candidate = EGL_NO_DISPLAY;
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            candidate =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
    }
    if (candidate == EGL_NO_DISPLAY) {
        candidate = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, nullptr, nullptr)) {
        if (error) {
            *error = "no EGL display could be initialised";
        }
        return EGL_NO_DISPLAY;
    }
    display = candidate;
    return display;
}

// Casts whatever EGL hands out for `name` to the function-pointer type F; create checks the
// results for null.
template <typename F> F proc(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

} // namespace

void OffscreenContext::preferDrawingOnTheCallingThread() {
    // The last argument, 0, keeps a value already in the environment.
    setenv("LP_NUM_THREADS", "0", 0);
}

std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string* error) {
    EGLDisplay display = sharedDisplay(error);
    if (display == EGL_NO_DISPLAY) {
        return nullptr;
    }
    auto fail = [error](const std::string& why) -> std::unique_ptr<OffscreenContext> {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    // The API must be bound before the context is created, because eglCreateContext makes a
    // context of the bound API.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return fail("EGL has no OpenGL ES");
    }
    const bool surfaceless =
        hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // EGL_OPENGL_ES_BIT asks for ES 1.x. The pixel-buffer bit is requested even when surfaceless
    // will be used, so one config serves both paths; only the first match is taken.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        return fail("no EGL configuration for OpenGL ES 1");
    }
    // From here a failure returns through `fail`. Destroying `result` then releases the context
    // and surface made so far, since display_ is set first.
    std::unique_ptr<OffscreenContext> result(new OffscreenContext());
    result->display_ = display;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    result->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (result->context_ == EGL_NO_CONTEXT) {
        // Stored as null so the destructor skips it.
        result->context_ = nullptr;
        return fail("no OpenGL ES 1 context");
    }
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        result->surface_ = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (result->surface_ == EGL_NO_SURFACE) {
            result->surface_ = nullptr;
            return fail("no EGL pixel buffer");
        }
    }
    // glGetString below needs a current context. eglGetError is read at once so no later EGL call
    // replaces the error.
    if (!result->makeCurrent()) {
        char why[96];
        std::snprintf(why, sizeof why,
                      "the OpenGL ES 1 context cannot be made current (EGL error 0x%x)",
                      static_cast<unsigned>(eglGetError()));
        return fail(why);
    }
    // The extension list is read once and serves both the framebuffer check and the BGRA read
    // check.
    const char* glExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!hasExtension(glExtensions, "GL_OES_framebuffer_object")) {
        return fail("OpenGL ES 1 has no framebuffer objects");
    }
    FramebufferFunctions& f = result->fbo_;
    f.genFramebuffers = proc<PFNGLGENFRAMEBUFFERSOESPROC>("glGenFramebuffersOES");
    f.deleteFramebuffers = proc<PFNGLDELETEFRAMEBUFFERSOESPROC>("glDeleteFramebuffersOES");
    f.bindFramebuffer = proc<PFNGLBINDFRAMEBUFFEROESPROC>("glBindFramebufferOES");
    f.genRenderbuffers = proc<PFNGLGENRENDERBUFFERSOESPROC>("glGenRenderbuffersOES");
    f.deleteRenderbuffers = proc<PFNGLDELETERENDERBUFFERSOESPROC>("glDeleteRenderbuffersOES");
    f.bindRenderbuffer = proc<PFNGLBINDRENDERBUFFEROESPROC>("glBindRenderbufferOES");
    f.renderbufferStorage = proc<PFNGLRENDERBUFFERSTORAGEOESPROC>("glRenderbufferStorageOES");
    f.framebufferRenderbuffer =
        proc<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>("glFramebufferRenderbufferOES");
    f.checkFramebufferStatus =
        proc<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>("glCheckFramebufferStatusOES");
    f.getRenderbufferParameteriv =
        proc<PFNGLGETRENDERBUFFERPARAMETERIVOESPROC>("glGetRenderbufferParameterivOES");
    // All ten entry points must be present; a single null one fails the whole create.
    if (!f.genFramebuffers || !f.deleteFramebuffers || !f.bindFramebuffer || !f.genRenderbuffers ||
        !f.deleteRenderbuffers || !f.bindRenderbuffer || !f.renderbufferStorage ||
        !f.framebufferRenderbuffer || !f.checkFramebufferStatus || !f.getRenderbufferParameteriv) {
        return fail("OpenGL ES 1 framebuffer functions are missing");
    }
    result->readBGRA_ = hasExtension(glExtensions, "GL_EXT_read_format_bgra");
    return result;
}

OffscreenContext::~OffscreenContext() {
    // An object holds nothing until create has set its display.
    if (!display_) {
        return;
    }
    // Released from this thread first, so the thread is not left with a destroyed context current.
    if (isCurrent()) {
        clearCurrent();
    }
    if (context_) {
        eglDestroyContext(display_, context_);
    }
    if (surface_) {
        eglDestroySurface(display_, surface_);
    }
}

bool OffscreenContext::makeCurrent() {
    if (isCurrent()) {
        return true;
    }
    // A null surface_ means surfaceless: the context is made current with no draw or read surface.
    EGLSurface surface = surface_ ? surface_ : EGL_NO_SURFACE;
    return eglMakeCurrent(display_, surface, surface, context_) == EGL_TRUE;
}

bool OffscreenContext::isCurrent() const {
    // Compares only with the context current on the calling thread.
    return context_ && eglGetCurrentContext() == context_;
}

void OffscreenContext::clearCurrent() {
    // Passing EGL_NO_CONTEXT releases whichever context is current on this thread, not only this
    // one.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

} // namespace pf::gl
