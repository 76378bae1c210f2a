#pragma once

#include "platform/render/Compositor.h"
#include "platform/render/EventFd.h"
#include "platform/render/HangupAsTerminate.h"
#include "platform/render/QuitSignalWake.h"
#include "platform/render/SdlLetterbox.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/TouchDispatcher.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef union SDL_Event SDL_Event;
struct SDL_Window;
struct SDL_Surface;

namespace pf {

class View;
class Window;

// The desktop window: shows the key window's picture scaled to fit (with bars
// where the aspect differs), turns mouse and finger input into touches in
// canvas points, hands typing to the first responder and reports focus and
// closing as life-cycle events; a hangup quits as SIGTERM does. It drives the
// main run loop, sleeping until input arrives, a run-loop item falls due or
// another thread posts (on X11 in a poll of the display's connection and a wake
// counter, elsewhere in SDL's event wait); nothing is redrawn or presented while
// nothing changes. The picture goes to the window's own surface without a
// renderer: at one canvas pixel per window pixel only the rectangles the
// compositor drew again are copied and shown.
class SdlHost final : public ApplicationHost {
public:
    struct Options {
        std::string title = "Pawnfare";
        bool hidden = false;
        // Tests only: runs on X11 between the wait's last look at SDL's queue and its poll.
        std::function<void()> beforeWaitForTesting;
    };

    SdlHost();
    explicit SdlHost(Options options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool open(Application& application) override;
    int runEventLoop(Application& application) override;

    // The letterbox mapping for the window's current size.
    Point canvasToWindow(Point canvasPoint) const;
    Point windowToCanvas(Point windowPoint) const;

    Compositor& compositor() { return compositor_; }
    TouchDispatcher& dispatcher() { return dispatcher_; }
    SDL_Window* window() const { return window_; }
    // How many pictures went to the screen: stays put while nothing changes.
    uint64_t presentCount() const { return presents_; }

private:
    void waitForEvents(std::optional<double> secondsUntilDue);
    void waitOnDisplay(int timeoutMs);
    void waitInSdl(int timeoutMs);
    void takeQueuedEvents();
    void handleEvent(Application& application, const SDL_Event& event);
    void syncRootView();
    void presentIfNeeded();
    void updateTextInput();
    void updateTitle(int badge);
    bool ensureCanvasSurface();
    void presentWhole(SDL_Surface* screen);
    void presentDrawnRects(SDL_Surface* screen, int left, int top);
    int touchIdForFinger(int64_t finger);
    Point fingerToCanvas(float x, float y) const;

    std::shared_ptr<SdlHost*> self_; // posted event batches hold it weakly
    Options options_;
    SdlLetterbox letterbox_;
    Compositor compositor_;
    TouchDispatcher dispatcher_;
    Application* application_ = nullptr;
    Window* rootView_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* canvasSurface_ = nullptr; // wraps the compositor's pixels
    unsigned char* canvasPixels_ = nullptr;
    SDL_Surface* lastScreen_ = nullptr;
    int lastScreenWidth_ = 0;
    int lastScreenHeight_ = 0;
    bool videoStarted_ = false;
    bool needsPresent_ = true;
    bool mouseDown_ = false;
    bool textInputOn_ = false;
    uint32_t wakeEvent_ = 0;
    uint64_t presents_ = 0;
    std::map<int64_t, int> fingers_;
    int nextFingerTouch_ = 1;
    std::vector<SDL_Event> pending_;
    std::optional<HangupAsTerminate> hangup_; // while SDL's signal handlers are in place
    // On X11: the loop's waker signals this, and the wait polls it beside the display.
    std::optional<EventFd> wakeFd_;
    int displayFd_ = -1;
    // On X11: a quit signal that lands just before the poll signals the counter too.
    std::optional<QuitSignalWake> quitWake_;
};

} // namespace pf
