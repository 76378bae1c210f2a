/*
 * Caches screen, device and theme facts for the whole process in one static state, each filled
 * from the platform on first use. machine() does most of the filling: besides the model, it sets
 * the iPad and iPhone5 flags and the screen type from the idiom and screen height. For that reason
 * iPad(), iPhone5() and screenType() call it first when it has not run. Screen sizes come from a
 * fixed portrait table per screen type, swapped for landscape. Image lookup builds file names from
 * the GUI theme and the screen, tries them in order and falls back to plainer themes; two wrappers
 * forward screen views and events to the analytics tracker.
 */
#include "shared/FMSDCont.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

constexpr unsigned kLandscapeOrientationMask = 0x18;

struct ContainerState {
    std::optional<std::string> resourceFolder;
    std::optional<std::string> machine;
    bool iPad = false;
    bool iPhone5 = false;
    int screenType = screenTypeUnknown;
    std::optional<bool> retina;
    // Stays 1 until a usable device reading or setLastOrientation replaces it.
    int lastOrientation = 1;
    unsigned supportedOrientations = 0;
    int guiTheme = 0;
};

ContainerState& state() {
    static ContainerState container;
    return container;
}

struct PortraitSize {
    float width;
    float height;
};

std::optional<PortraitSize> portraitSize(int screenType) {
    switch (screenType) {
    case screenTypeIPad:
        return PortraitSize{768, 1024};
    case screenTypeIPhone35:
        return PortraitSize{320, 480};
    case screenTypeIPhone4:
        return PortraitSize{320, 568};
    case screenTypeIPhone47:
        return PortraitSize{375, 667};
    case screenTypeIPhone55:
        return PortraitSize{414, 736};
    case screenTypeIPadPro:
        return PortraitSize{1024, 1366};
    default:
        return std::nullopt;
    }
}

bool isFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// "dir/name.png" -> ("dir/name", "png"); the extension is that of the last component only.
std::pair<std::string, std::string> splitExtension(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    const size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot at or before the start of the last component is not an extension, so ".hidden" and
    // "a.b/c" come back whole with an empty extension.
    if (dot == std::string::npos || dot <= componentStart) {
        return {name, ""};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

} // namespace

const std::string& FMSDCont::resourceFolder() {
    ContainerState& container = state();
    if (!container.resourceFolder) {
        container.resourceFolder = pf::Bundle::main().resourcePath();
    }
    return *container.resourceFolder;
}

std::string FMSDCont::resourcePath(const std::string& relative) {
    const std::string& folder = resourceFolder();
    // An empty folder returns the relative path unchanged, and a folder already ending in "/" gets
    // no second slash.
    if (folder.empty() || folder.back() == '/') {
        return folder + relative;
    }
    return folder + "/" + relative;
}

std::string FMSDCont::machine() {
    ContainerState& container = state();
    if (container.machine) {
        return *container.machine;
    }
    const pf::Device& device = pf::Device::current();
    const pf::UserInterfaceIdiom idiom = device.userInterfaceIdiom();
    const std::string model = device.machine();
    container.machine = model;
    // A model of "x86_64" is stored as "iPad" or "iPhone" by idiom, so the screen tests below
    // treat it as that device.
    if (model == "x86_64") {
        container.machine = idiom != pf::UserInterfaceIdiom::Phone ? "iPad" : "iPhone";
    }

    const double height = pf::Screen::main().bounds().height();
    if (container.machine->starts_with("iPad")) {
        // An iPad model not running with the pad idiom keeps the unknown type, which becomes
        // screenTypeIPhone4 below.
        if (idiom == pf::UserInterfaceIdiom::Pad) {
            container.iPad = true;
            container.screenType = height == 1366 ? screenTypeIPadPro : screenTypeIPad;
        }
    } else {
        // Any other phone height stays at this smallest type; 812, for example, stays
        // screenTypeIPhone35. The value 414, which is that type's portrait width, also selects
        // screenTypeIPhone55.
        container.screenType = screenTypeIPhone35;
        if (height == 568) {
            container.iPhone5 = true;
            container.screenType = screenTypeIPhone4;
        } else if (height == 667) {
            container.screenType = screenTypeIPhone47;
        } else if (height == 736 || height == 414) {
            container.screenType = screenTypeIPhone55;
        }
    }
    if (container.screenType == screenTypeUnknown) {
        container.screenType = screenTypeIPhone4;
    }
    // The simulator's first answer is its own name; later ones the device it stands for.
    return model;
}

bool FMSDCont::iPad() {
    if (!state().machine) {
        FMSDCont::machine();
    }
    return state().iPad;
}

bool FMSDCont::iPhone5() {
    if (!state().machine) {
        FMSDCont::machine();
    }
    return state().iPhone5;
}

bool FMSDCont::iPadPro() {
    // Reads the stored type without running machine(), so it returns false until some other call
    // has filled the state.
    return state().screenType == screenTypeIPadPro;
}

int FMSDCont::screenType() {
    if (state().screenType == screenTypeUnknown) {
        FMSDCont::machine();
    }
    return state().screenType;
}

bool FMSDCont::retinaDisplay() {
    ContainerState& container = state();
    if (!container.retina) {
        // The scale is cut to an integer, so 2.0 or 3.0 count as retina and 1.0 does not.
        const int scale = static_cast<int>(pf::Screen::main().scale());
        container.retina = scale == 2 || scale == 3;
    }
    return *container.retina;
}

float FMSDCont::screenWidth(bool landscape) {
    // Values come from the portrait table and are swapped for landscape: an iPad is 768 wide in
    // portrait and 1024 in landscape. A type missing from the table gives 320 by 568.
    const std::optional<PortraitSize> size = portraitSize(screenType());
    if (!size) {
        return 320;
    }
    return landscape ? size->height : size->width;
}

float FMSDCont::screenHeight(bool landscape) {
    const std::optional<PortraitSize> size = portraitSize(screenType());
    if (!size) {
        return 568;
    }
    return landscape ? size->width : size->height;
}

float FMSDCont::screenWidth() {
    return screenWidth(FMSDCont::landscape());
}

float FMSDCont::screenHeight() {
    return screenHeight(FMSDCont::landscape());
}

pf::Rect FMSDCont::screenRect() {
    return {0, 0, screenWidth(), screenHeight()};
}

bool FMSDCont::landscape() {
    ContainerState& container = state();
    // On a phone whose supported mask has none of the landscape bits, the answer is always false
    // and the stored orientation stays as it was.
    if (!iPad() && (container.supportedOrientations & kLandscapeOrientationMask) == 0) {
        return false;
    }
    int orientation = pf::Device::current().orientation();
    // Readings 0, 5 and 6 are replaced by the last stored value. The result is stored, and only 3
    // and 4 count as landscape.
    if (orientation == 0 || orientation == 5 || orientation == 6) {
        orientation = container.lastOrientation;
    }
    container.lastOrientation = orientation;
    return orientation == 3 || orientation == 4;
}

void FMSDCont::setLastOrientation(int orientation) {
    state().lastOrientation = orientation;
}

int FMSDCont::orientation() {
    return state().lastOrientation;
}

void FMSDCont::setSupportedInterfaceOrientations(unsigned mask) {
    state().supportedOrientations = mask;
}

std::shared_ptr<pf::Image> FMSDCont::imageNamedTheme(const std::string& name, int guiTheme) {
    auto [base, extension] = splitExtension(name);
    switch (guiTheme) {
    case 0:
        base += "_1";
        break;
    case 2:
        base += "_2";
        break;
    case 3:
        base += "_3";
        break;
    default:
        break;
    }

    auto marked = [&](const char* marker) { return base + marker + "." + extension; };
    std::vector<std::string> candidates;
    // Candidates run from the most specific marker to the plain name, and the first existing file
    // wins.
    if (iPad()) {
        if (retinaDisplay()) {
            candidates = {marked("@2x~ipad"), marked("@2x"), marked("~ipad"), marked("")};
        } else {
            candidates = {marked("~ipad"), marked(""), marked("@2x")};
        }
    } else if (!retinaDisplay()) {
        candidates = {marked("")};
    } else if (screenType() == screenTypeIPhone55) {
        candidates = {marked("@3x"), marked("@2x"), marked("")};
    } else if (iPhone5()) {
        candidates = {marked("-568@2x"), marked("@2x"), marked("")};
    } else {
        candidates = {marked("@2x"), marked("")};
    }

    for (const std::string& candidate : candidates) {
        const std::string path = resourcePath(candidate);
        if (isFile(path)) {
            return pf::Image::imageWithContentsOfFile(path);
        }
    }
    // Nothing for this GUI theme's variant: fall back to the plainer family.
    switch (guiTheme) {
    // Themes 0 and 2 fall back to 1, and theme 3 goes to 2 and then to 1; theme 1 and any other
    // value end with nullptr.
    case 0:
    case 2:
        return imageNamedTheme(name, 1);
    case 3:
        return imageNamedTheme(name, 2);
    default:
        return nullptr;
    }
}

std::shared_ptr<pf::Image> FMSDCont::imageNamed(const std::string& name) {
    return imageNamedTheme(name, guiTheme());
}

void FMSDCont::setGUITheme(int theme) {
    state().guiTheme = theme;
}

int FMSDCont::guiTheme() {
    return state().guiTheme;
}

int FMSDCont::mainIOSVersion() {
    const std::string version = pf::Device::current().systemVersion();
    // Only the text before the first dot is read, with leading whitespace and an optional sign
    // allowed: "17.2.1" gives 17, while "" or "beta" gives 0.
    const std::string major = version.substr(0, version.find('.'));
    size_t i = 0;
    while (i < major.size() && std::isspace(static_cast<unsigned char>(major[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < major.size() && (major[i] == '-' || major[i] == '+')) {
        negative = major[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < major.size() && std::isdigit(static_cast<unsigned char>(major[i])); ++i) {
        value = value * 10 + (major[i] - '0');
        if (value > 1'000'000) {
            break; // no system has such a version; stop before overflowing
        }
    }
    return static_cast<int>(negative ? -value : value);
}

void FMSDCont::tPage(const std::string& screenName) {
    pf::AnalyticsTracker* tracker = pf::AnalyticsClient::shared().defaultTracker();
    // Without a tracker, the screen view is skipped and nothing is reported.
    if (tracker == nullptr) {
        return;
    }
    tracker->setScreenName(screenName);
    tracker->sendScreenView();
}

void FMSDCont::tEventActionLabel(const std::string& category, const std::string& action,
                                 const std::string& label) {
    pf::AnalyticsTracker* tracker = pf::AnalyticsClient::shared().defaultTracker();
    if (tracker != nullptr) {
        tracker->sendEvent(category, action, label);
    }
}

void FMSDCont::resetForTesting() {
    // Restores every default, including theme 0 and orientation 1, so the next queries ask the
    // platform again.
    state() = ContainerState{};
}
