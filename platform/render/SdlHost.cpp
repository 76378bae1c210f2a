#include "platform/render/SdlHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopeExit.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <cairo.h>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <poll.h>
#include <string_view>

namespace pf {

namespace {

// While something animates the screen is redrawn at this rate.
constexpr double kFrameInterval = 1.0 / 60.0;

int millisecondsUntil(std::optional<double> seconds) {
    if (!seconds) {
        return -1;
    }
    // Round up: waking a little early would only come back here with nothing to do.
    const double ms = std::ceil(std::max(0.0, *seconds) * 1000.0);
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

constexpr const char* kNoDisplayHelp =
    "set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen to run without a window";

bool isWindowlessDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

// SDL_VIDEODRIVER (the variable or the hint) may list several drivers, comma-separated.
bool driverAskedFor(std::string_view driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) {
        return false;
    }
    std::string_view list(asked);
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name.size() == driver.size() && std::equal(name.begin(), name.end(), driver.begin(),
                                                       [](unsigned char a, unsigned char b) {
                                                           return std::tolower(a) ==
                                                                  std::tolower(b);
                                                       })) {
            return true;
        }
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return false;
}

} // namespace

SdlHost::SdlHost() : SdlHost(Options{}) {}

SdlHost::SdlHost(Options options)
    : self_(std::make_shared<SdlHost*>(this)), options_(std::move(options)),
      letterbox_(Screen::main().bounds().width(), Screen::main().bounds().height()) {}

SdlHost::~SdlHost() {
    Application::shared().setIconBadgeObserver({});
    dispatcher_.setRootView(nullptr);
    compositor_.setRootView(nullptr);
    if (canvasSurface_) {
        SDL_FreeSurface(canvasSurface_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    // Before SDL takes its handlers back, and the counter goes after them.
    hangup_.reset();
    quitWake_.reset();
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }
}

bool SdlHost::open(Application& application) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Touches arrive as finger events; mouse events made from them would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The die draws with GL ES on an EGL context of this thread; a GL window renderer (GLX)
    // would keep its own context current here, and the two cannot both be current. The
    // canvas is a cairo image anyway, so the window is filled without GL, through the
    // window's own surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "pawnfare: no display: %s (%s)\n", SDL_GetError(), kNoDisplayHelp);
        return false;
    }
    videoStarted_ = true;
    // Without a screen SDL falls back to a driver that shows nothing; the game would run
    // unseen. Such a driver is fine only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && isWindowlessDriver(driver) && !driverAskedFor(driver)) {
        std::fprintf(stderr, "pawnfare: no display: no screen to open a window on (%s)\n",
                     kNoDisplayHelp);
        return false;
    }

    int width = static_cast<int>(letterbox_.canvasWidth());
    int height = static_cast<int>(letterbox_.canvasHeight());
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Leave room for the window's title bar and frame.
        letterbox_.fittingWindowSize(usable.w - 16, usable.h - 48, width, height);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        std::fprintf(stderr, "pawnfare: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, width / 4, height / 4);
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) {
        std::fprintf(stderr, "pawnfare: cannot draw into the window: %s\n", SDL_GetError());
        return false;
    }

    // A drawable larger than the window is a high-density screen: draw at twice the points.
    const double scale = screen->w >= width * 3 / 2 ? 2.0 : 1.0;
    Screen::setScale(scale);
    compositor_.setScale(scale);

    // On X11 the loop waits on the display's connection itself. SDL's own wait is woken by an
    // event that SDL sends to the window over a second connection, and the X server may take
    // that event only after the window has gone: an X error, which ends the program. With the
    // waker on a descriptor of ours, no other thread calls SDL at all.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        wakeFd_.emplace();
        if (wakeFd_->isValid()) {
            displayFd_ = ConnectionNumber(info.info.x11.display);
            // SDL's handler only marks the quit for its next look at its queue: one that lands
            // after the last look before the poll must end the poll, or it waits for the next
            // event. Elsewhere SDL's own wait looks again when it wakes.
            quitWake_.emplace(*wakeFd_);
        } else {
            wakeFd_.reset();
        }
    }
    // SDL turns SIGTERM and SIGINT into its quit event; a closed terminal quits the same way
    // (made after the wake above, so that a hangup ends the poll as well).
    hangup_.emplace();

    wakeEvent_ = SDL_RegisterEvents(1);
    SDL_StopTextInput();
    application.setIconBadgeObserver([this](int badge) { updateTitle(badge); });
    updateTitle(application.applicationIconBadgeNumber());
    return true;
}

int SdlHost::runEventLoop(Application& application) {
    RunLoop& loop = RunLoop::main();
    // However the loop ends, an exception included, the run loop lets go of the waker here,
    // before the destructor frees the counter and the window that it reaches. setWaker returns
    // once no other thread is inside the waker: a wake-up under way may still be calling SDL
    // or signalling the counter.
    const ScopeExit letGo([this, &loop] {
        application_ = nullptr;
        loop.setWaiter({});
        loop.setWaker({});
    });
    if (wakeFd_) {
        const EventFd* wake = &*wakeFd_;
        loop.setWaker([wake] { wake->signal(); });
    } else {
        const uint32_t wake = wakeEvent_;
        loop.setWaker([wake] {
            SDL_Event event;
            SDL_zero(event);
            event.type = wake;
            SDL_PushEvent(&event);
        });
    }
    loop.setWaiter([this](std::optional<double> seconds) { waitForEvents(seconds); });
    auto observer = loop.addEndOfPassObserver([this] { presentIfNeeded(); });
    application_ = &application;
    loop.run();
    return 0;
}

void SdlHost::waitForEvents(std::optional<double> secondsUntilDue) {
    if (Animation::isAnimating()) {
        secondsUntilDue = std::min(secondsUntilDue.value_or(kFrameInterval), kFrameInterval);
    }
    const int timeout = millisecondsUntil(secondsUntilDue);
    if (wakeFd_) {
        waitOnDisplay(timeout);
    } else {
        waitInSdl(timeout);
    }
    if (!pending_.empty()) {
        // Handled inside a pass, so the end-of-pass work (drawing, saving) follows.
        std::weak_ptr<SdlHost*> host = self_;
        RunLoop::main().post([host, events = std::move(pending_)] {
            for (const SDL_Event& e : events) {
                // Events still queued when the host has gone are dropped.
                auto alive = host.lock();
                if (!alive || !(*alive)->application_) {
                    return;
                }
                (*alive)->handleEvent(*(*alive)->application_, e);
            }
        });
        pending_.clear();
    } else {
        presentIfNeeded(); // animation frames with nothing else to run
    }
}

void SdlHost::waitOnDisplay(int timeoutMs) {
    // What Xlib has read already never makes the connection readable again: it goes first.
    takeQueuedEvents();
    if (!pending_.empty()) {
        return;
    }
    if (options_.beforeWaitForTesting) {
        options_.beforeWaitForTesting();
    }
    pollfd ready[] = {{displayFd_, POLLIN, 0}, {wakeFd_->fd(), POLLIN, 0}};
    // A signal ends it early; one that came since the last look has signalled the counter.
    ::poll(ready, 2, timeoutMs);
    wakeFd_->drain();
    takeQueuedEvents();
}

void SdlHost::waitInSdl(int timeoutMs) {
    SDL_Event event;
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (!got) {
        return;
    }
    if (event.type != wakeEvent_) {
        pending_.push_back(event);
    }
    takeQueuedEvents();
}

void SdlHost::takeQueuedEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type != wakeEvent_) {
            pending_.push_back(event);
        }
    }
}

void SdlHost::syncRootView() {
    Window* key = Application::shared().keyWindow();
    if (key == rootView_) {
        return;
    }
    rootView_ = key;
    std::shared_ptr<View> root = key ? key->shared_from_this() : nullptr;
    compositor_.setRootView(root);
    dispatcher_.setRootView(root);
    needsPresent_ = true;
}

Point SdlHost::windowToCanvas(Point windowPoint) const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Point canvas;
    letterbox_.windowToCanvas(w, h, windowPoint.x, windowPoint.y, canvas.x, canvas.y);
    return canvas;
}

Point SdlHost::canvasToWindow(Point canvasPoint) const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Point window;
    letterbox_.canvasToWindow(w, h, canvasPoint.x, canvasPoint.y, window.x, window.y);
    return window;
}

Point SdlHost::fingerToCanvas(float x, float y) const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return windowToCanvas({static_cast<double>(x) * w, static_cast<double>(y) * h});
}

int SdlHost::touchIdForFinger(int64_t finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) {
        return it->second;
    }
    const int id = nextFingerTouch_++;
    fingers_[finger] = id;
    return id;
}

void SdlHost::handleEvent(Application& application, const SDL_Event& event) {
    syncRootView();
    switch (event.type) {
    case SDL_QUIT:
        application.terminate();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            application.becomeActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A release outside the window would never arrive.
            dispatcher_.cancelAllTouches();
            mouseDown_ = false;
            fingers_.clear();
            application.resignActive();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            application.enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            application.enterForeground();
            needsPresent_ = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            application.terminate();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            needsPresent_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = true;
            dispatcher_.touchBegan(0, windowToCanvas({static_cast<double>(event.button.x),
                                                      static_cast<double>(event.button.y)}));
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID) {
            dispatcher_.touchMoved(0, windowToCanvas({static_cast<double>(event.motion.x),
                                                      static_cast<double>(event.motion.y)}));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mouseDown_ &&
            event.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = false;
            dispatcher_.touchEnded(0, windowToCanvas({static_cast<double>(event.button.x),
                                                      static_cast<double>(event.button.y)}));
        }
        break;
    case SDL_FINGERDOWN:
        dispatcher_.touchBegan(touchIdForFinger(event.tfinger.fingerId),
                               fingerToCanvas(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        if (fingers_.contains(event.tfinger.fingerId)) {
            dispatcher_.touchMoved(fingers_[event.tfinger.fingerId],
                                   fingerToCanvas(event.tfinger.x, event.tfinger.y));
        }
        break;
    case SDL_FINGERUP:
        if (auto it = fingers_.find(event.tfinger.fingerId); it != fingers_.end()) {
            const int id = it->second;
            fingers_.erase(it);
            dispatcher_.touchEnded(id, fingerToCanvas(event.tfinger.x, event.tfinger.y));
        }
        break;
    case SDL_TEXTINPUT:
        if (rootView_) {
            if (TextInput* input = rootView_->firstResponder()) {
                input->insertText(event.text.text);
            }
        }
        break;
    case SDL_KEYDOWN:
        if (rootView_) {
            if (TextInput* input = rootView_->firstResponder()) {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_BACKSPACE) {
                    input->deleteBackward();
                } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                    input->insertText("\n");
                }
            }
        }
        break;
    default:
        break;
    }
}

void SdlHost::updateTextInput() {
    const bool wanted = rootView_ && rootView_->firstResponder();
    if (wanted != textInputOn_) {
        textInputOn_ = wanted;
        if (wanted) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
}

void SdlHost::updateTitle(int badge) {
    if (!window_) {
        return;
    }
    std::string title = options_.title;
    if (badge > 0) {
        title += " (" + std::to_string(badge) + ")";
    }
    SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlHost::ensureCanvasSurface() {
    cairo_surface_t* surface = compositor_.surface();
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    if (canvasSurface_ && pixels == canvasPixels_) {
        return true;
    }
    if (canvasSurface_) {
        SDL_FreeSurface(canvasSurface_);
    }
    // Cairo's ARGB32 is a native-endian 32-bit word, as SDL's ARGB8888; the canvas is
    // opaque (the compositor starts from black), so it is copied, not blended.
    canvasSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), 32,
        cairo_image_surface_get_stride(surface), SDL_PIXELFORMAT_ARGB8888);
    canvasPixels_ = canvasSurface_ ? pixels : nullptr;
    if (canvasSurface_) {
        SDL_SetSurfaceBlendMode(canvasSurface_, SDL_BLENDMODE_NONE);
    }
    return canvasSurface_ != nullptr;
}

void SdlHost::presentWhole(SDL_Surface* screen) {
    const SdlLetterbox::Placement p = letterbox_.placeIn(screen->w, screen->h);
    SDL_Rect target{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
                    static_cast<int>(std::lround(p.width)),
                    static_cast<int>(std::lround(p.height))};
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    if (target.w == canvasSurface_->w && target.h == canvasSurface_->h) {
        SDL_BlitSurface(canvasSurface_, nullptr, screen, &target);
    } else {
        // The smooth stretch wants the screen's own pixel format.
        SDL_Surface* source = canvasSurface_->format->format == screen->format->format
                                  ? canvasSurface_
                                  : SDL_ConvertSurface(canvasSurface_, screen->format, 0);
        if (!source || SDL_SoftStretchLinear(source, nullptr, screen, &target) != 0) {
            SDL_BlitScaled(canvasSurface_, nullptr, screen, &target);
        }
        if (source && source != canvasSurface_) {
            SDL_FreeSurface(source);
        }
    }
    SDL_UpdateWindowSurface(window_);
}

void SdlHost::presentDrawnRects(SDL_Surface* screen, int left, int top) {
    std::vector<SDL_Rect> shown;
    for (const PixelRect& r : compositor_.lastDrawnRects()) {
        SDL_Rect source{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        SDL_Rect target{left + r.x0, top + r.y0, source.w, source.h};
        SDL_BlitSurface(canvasSurface_, &source, screen, &target);
        shown.push_back({left + r.x0, top + r.y0, source.w, source.h});
    }
    if (!shown.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
    }
}

void SdlHost::presentIfNeeded() {
    if (!window_) {
        return;
    }
    syncRootView();
    updateTextInput();
    const bool drew = compositor_.renderIfNeeded();
    if (!drew && !needsPresent_) {
        return;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen || !ensureCanvasSurface()) {
        needsPresent_ = true; // what was drawn must still reach the screen
        return;
    }
    const SdlLetterbox::Placement p = letterbox_.placeIn(screen->w, screen->h);
    const int left = static_cast<int>(std::lround(p.x));
    const int top = static_cast<int>(std::lround(p.y));
    // One canvas pixel per window pixel: what was not drawn again is on screen already.
    const bool oneToOne =
        std::lround(p.width) == canvasSurface_->w && std::lround(p.height) == canvasSurface_->h;
    const bool sameScreen =
        screen == lastScreen_ && screen->w == lastScreenWidth_ && screen->h == lastScreenHeight_;
    if (needsPresent_ || presents_ == 0 || !oneToOne || !sameScreen ||
        compositor_.lastFrameWasFull()) {
        presentWhole(screen);
    } else {
        presentDrawnRects(screen, left, top);
    }
    lastScreen_ = screen;
    lastScreenWidth_ = screen->w;
    lastScreenHeight_ = screen->h;
    needsPresent_ = false;
    ++presents_;
}

} // namespace pf
