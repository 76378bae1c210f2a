/*
 * Keeps the promotion page's own process-wide state, separate from the base container's: a cached
 * readable device name and a GUI theme. The device name comes from the base class's machine()
 * looked up in a fixed model table. Images come from the base class's theme lookup, driven by this
 * page's theme and not the base one.
 */
#include "promotion/PromoleafSDCont.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

struct PromoleafContainerState {
    std::string deviceName;
    // Starts at 1, which adds no file-name suffix, so until setGUITheme runs, images load under
    // their plain names.
    int guiTheme = 1;
};

PromoleafContainerState& state() {
    static PromoleafContainerState container;
    return container;
}

// Holds exact model strings only; a lookup walks the pairs in order and takes the first match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kDeviceNames{{
    {"iPhone", "iPhone"},
    {"iPhone1,1", "iPhone 1G"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,3", "Verizon iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5 (GSM)"},
    {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
    {"iPhone5,3", "iPhone 5C (GSM)"},
    {"iPhone5,4", "iPhone 5C (Global)"},
    {"iPhone6,1", "iPhone 5S (GSM)"},
    {"iPhone6,2", "iPhone 5S (Global)"},
    {"iPhone7,1", "iPhone 6+"},
    {"iPhone7,2", "iPhone 6"},
    {"iPod", "iPod"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch 5G"},
    {"iPad", "iPad"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2 (GSM)"},
    {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad2,4", "iPad 2 (WiFi)"},
    {"iPad2,5", "iPad Mini (WiFi)"},
    {"iPad2,6", "iPad Mini (GSM)"},
    {"iPad2,7", "iPad Mini (GSM+CDMA)"},
    {"iPad3,1", "iPad 3 (WiFi)"},
    {"iPad3,2", "iPad 3 (GSM+CDMA)"},
    {"iPad3,3", "iPad 3 (GSM)"},
    {"iPad3,4", "iPad 4 (WiFi)"},
    {"iPad3,5", "iPad 3 (GSM+CDMA)"},
    {"iPad3,6", "iPad 3 (GSM)"},
    {"iPad4,1", "iPad Air (WiFi)"},
    {"iPad4,2", "iPad Air (GSM)"},
    {"iPad4,4", "iPad Mini Retina (WiFi)"},
    {"iPad4,5", "iPad Mini Retina (GSM)"},
    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
}};

} // namespace

std::string PromoleafSDCont::deviceNameForModel(const std::string& model) {
    for (const auto& [known, name] : kDeviceNames) {
        // The match is exact: "iPhone7,2" gives "iPhone 6", while "iPhone8,1" or "iphone7,2" finds
        // nothing and falls through to "Unknown".
        if (known == model) {
            return std::string(name);
        }
    }
    return "Unknown";
}

std::string PromoleafSDCont::deviceName() {
    PromoleafContainerState& container = state();
    // An empty string means the name has not been worked out yet. Every table name and "Unknown"
    // are non-empty, so the lookup runs once per process, or again after resetForTesting.
    if (container.deviceName.empty()) {
        container.deviceName = deviceNameForModel(machine());
    }
    return container.deviceName;
}

void PromoleafSDCont::setGUITheme(int theme) {
    state().guiTheme = theme;
}

int PromoleafSDCont::guiTheme() {
    return state().guiTheme;
}

std::shared_ptr<pf::Image> PromoleafSDCont::imageNamed(const std::string& name) {
    return imageNamedTheme(name, guiTheme());
}

void PromoleafSDCont::resetForTesting() {
    state() = PromoleafContainerState{};
}
