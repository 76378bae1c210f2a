#pragma once

#include "platform/render/Compositor.h"
#include "platform/ui/TouchDispatcher.h"

#include <memory>
#include <string>

namespace pf {

class View;

// A host without a window: the root view, its compositor and its touch dispatcher. Tests
// and tools drive the run loop themselves.
class HeadlessHost {
public:
    explicit HeadlessHost(std::shared_ptr<View> root, double scale = 0); // 0 = screen scale

    View& rootView() const { return *root_; }
    Compositor& compositor() { return compositor_; }
    TouchDispatcher& dispatcher() { return dispatcher_; }

    // Renders the whole canvas (if needed) and writes it.
    bool renderToPNG(const std::string& path);
    // Renders one view's tree in its own bounds, as a snapshot does.
    static bool renderViewToPNG(View& view, const std::string& path, double scale = 0);

private:
    std::shared_ptr<View> root_;
    Compositor compositor_;
    TouchDispatcher dispatcher_;
};

} // namespace pf
