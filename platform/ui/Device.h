#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pf {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

// Device orientation numbers: 0 unknown, 1 portrait, 2 upside down, 3 and 4 landscape,
// 5 face up, 6 face down.
struct DeviceFacts {
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Pad;
    std::string model = "iPad";
    std::string machine = "iPad"; // the hardware model string
    std::string systemName = "iPadOS";
    std::string systemVersion = "12.0";
    int orientation = 1;
};

class Device {
public:
    static Device& current();

    // Asked for by every named-image lookup: kept inline.
    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    std::string model() const;
    std::string machine() const;
    std::string systemName() const;
    std::string systemVersion() const;
    int orientation() const;
    // Forcing an orientation tells the observers (the window host turns accordingly).
    void setOrientation(int orientation);
    // Dropping the token removes the observer.
    std::shared_ptr<void> addOrientationObserver(std::function<void(int orientation)> observer);

    static void setFacts(const DeviceFacts& facts);
    static DeviceFacts facts();
    static void resetFacts();

private:
    // The facts' idiom, kept at hand.
    static constinit inline UserInterfaceIdiom idiom_ = DeviceFacts().idiom;
};

inline Device& Device::current() {
    static constinit Device device;
    return device;
}

} // namespace pf
