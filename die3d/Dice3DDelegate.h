#pragma once

// Told the value (1 to 6) the 3D die shows when it comes to rest.
class Dice3DDelegate {
public:
    virtual ~Dice3DDelegate() = default;
    virtual void Dice3DJustStoppedWithValue(int value) = 0;
};
