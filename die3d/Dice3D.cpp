/*
 * Makes the die view through a factory held in a function-local static, falling back to
 * Dice3DGLView when none is set, and passes a resting value on to the delegate while it still
 * exists.
 */
#include "die3d/Dice3D.h"

#include "die3d/Dice3DGLView.h"

namespace {

Dice3D::Factory& factoryOverride() {
    static Dice3D::Factory factory;
    return factory;
}

} // namespace

std::shared_ptr<Dice3D> Dice3D::create(const pf::Rect& frame) {
    if (factoryOverride()) {
        return factoryOverride()(frame);
    }
    return Dice3DGLView::create(frame);
}

void Dice3D::setFactory(Factory factory) {
    factoryOverride() = std::move(factory);
}

Dice3D::Dice3D(const pf::Rect& frame) : pf::Button(frame) {}

Dice3D::~Dice3D() = default;

void Dice3D::reportValue(int value) {
    if (auto delegate = delegate_.lock()) {
        delegate->Dice3DJustStoppedWithValue(value);
    }
}
