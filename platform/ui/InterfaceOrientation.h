#pragma once

#include "platform/ui/Geometry.h"

namespace pf {

// Interface orientation numbers, as the device reports them.
enum InterfaceOrientation : int {
    InterfaceOrientationUnknown = 0,
    InterfaceOrientationPortrait = 1,
    InterfaceOrientationPortraitUpsideDown = 2,
    InterfaceOrientationLandscapeRight = 3, // home button on the right
    InterfaceOrientationLandscapeLeft = 4,  // home button on the left
};

// Masks: bit n stands for orientation n.
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << InterfaceOrientationPortrait,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << InterfaceOrientationPortraitUpsideDown,
    InterfaceOrientationMaskLandscapeRight = 1u << InterfaceOrientationLandscapeRight,
    InterfaceOrientationMaskLandscapeLeft = 1u << InterfaceOrientationLandscapeLeft,
    InterfaceOrientationMaskLandscape =
        InterfaceOrientationMaskLandscapeLeft | InterfaceOrientationMaskLandscapeRight,
    InterfaceOrientationMaskAll = InterfaceOrientationMaskPortrait |
                                  InterfaceOrientationMaskPortraitUpsideDown |
                                  InterfaceOrientationMaskLandscape,
};

inline bool isValidInterfaceOrientation(int orientation) {
    return orientation >= InterfaceOrientationPortrait &&
           orientation <= InterfaceOrientationLandscapeLeft;
}

inline bool isLandscape(int orientation) {
    return orientation == InterfaceOrientationLandscapeRight ||
           orientation == InterfaceOrientationLandscapeLeft;
}

// How far content shown in the orientation is turned on the portrait canvas
// (clockwise positive): a reader at the canvas's left edge holds the device
// with the home button on the right.
inline double rotationForInterfaceOrientation(int orientation) {
    switch (orientation) {
    case InterfaceOrientationPortraitUpsideDown:
        return M_PI;
    case InterfaceOrientationLandscapeRight:
        return M_PI / 2;
    case InterfaceOrientationLandscapeLeft:
        return -M_PI / 2;
    default:
        return 0;
    }
}

// The orientation to show in: the device's when allowed, else the current one
// when allowed, else the first allowed one; portrait for an empty mask.
inline int chooseInterfaceOrientation(unsigned mask, int deviceOrientation, int current) {
    const auto allows = [mask](int o) {
        return isValidInterfaceOrientation(o) && (mask & (1u << o));
    };
    if (allows(deviceOrientation)) {
        return deviceOrientation;
    }
    if (allows(current)) {
        return current;
    }
    for (int o = InterfaceOrientationPortrait; o <= InterfaceOrientationLandscapeLeft; ++o) {
        if (allows(o)) {
            return o;
        }
    }
    return InterfaceOrientationPortrait;
}

} // namespace pf
