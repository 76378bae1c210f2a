#pragma once

#include "shared/FMSDCont.h"

#include <memory>
#include <string>

// The promotion page's extension of the static data container: the same
// process-wide state, plus a GUI theme of its own and the device-name table.
class PromoleafSDCont : public FMSDCont {
public:
    PromoleafSDCont() = delete;

    // The readable name of the hardware model ("Unknown" when not listed),
    // worked out once per process.
    static std::string deviceName();
    // The name the table gives a hardware model, "Unknown" when it has none.
    static std::string deviceNameForModel(const std::string& model);

    // The page's own GUI theme (starts at 1; every page sets 0).
    static void setGUITheme(int theme);
    static int guiTheme();
    // Images of the page's GUI theme: with theme 0 the "_1" variant first.
    static std::shared_ptr<pf::Image> imageNamed(const std::string& name);

    // Forgets the device name and the GUI theme.
    static void resetForTesting();
};
