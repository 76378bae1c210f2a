#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace pf {
class Image;
}

// Screen types, each with its portrait size in points.
enum ScreenType : int {
    screenTypeUnknown = 0,
    screenTypeIPad = 1,     // 768 x 1024
    screenTypeIPhone35 = 2, // 320 x 480
    screenTypeIPhone4 = 3,  // 320 x 568
    screenTypeIPhone47 = 4, // 375 x 667
    screenTypeIPhone55 = 5, // 414 x 736
    screenTypeIPadPro = 6,  // 1024 x 1366
};

// The application-wide static data container: device and screen facts,
// screen sizes, orientation memory, image lookup by device and scale, the
// system's major version and the analytics calls. Never instantiated; its
// extensions (SDC, PromoleafSDCont) share the same process-wide state.
class FMSDCont {
public:
    FMSDCont() = delete;

    // Folders
    static const std::string& resourceFolder();
    static std::string resourcePath(const std::string& relative);

    // Device and screen
    static std::string machine(); // the device model; detects device and screen on first call
    static bool iPad();
    static bool iPhone5(); // the 4-inch screen
    static bool iPadPro(); // does not start detection
    static int screenType();
    static bool retinaDisplay();
    static float screenWidth(bool landscape);
    static float screenHeight(bool landscape);
    static float screenWidth();  // for the current `landscape`
    static float screenHeight(); // for the current `landscape`
    static pf::Rect screenRect();

    // Orientation (the platform's orientation numbers; 3 and 4 are landscape)
    static bool landscape();
    static void setLastOrientation(int orientation);
    static int orientation();
    static void setSupportedInterfaceOrientations(unsigned mask);

    // Images with device and scale variants, read afresh on every call.
    static std::shared_ptr<pf::Image> imageNamedTheme(const std::string& name, int guiTheme);
    static std::shared_ptr<pf::Image> imageNamed(const std::string& name);
    static void setGUITheme(int theme);
    static int guiTheme();

    static int mainIOSVersion();

    // Analytics, through the client's default tracker.
    static void tPage(const std::string& screenName);
    static void tEventActionLabel(const std::string& category, const std::string& action,
                                  const std::string& label);

    // Forgets every fact learnt so far (device, screen, folders, orientation, GUI theme).
    static void resetForTesting();
};
