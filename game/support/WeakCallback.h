#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

// Delayed calls and animation completions may outlive the view that scheduled
// them (a test tearing down its board, a dialog closed mid-animation); they
// reach the view only while it is still alive. Each is one plain callable, so
// whatever takes it (a delayed call, a completion) wraps it once.
template <typename ViewType, typename Work> auto weakCallback(ViewType& view, Work work) {
    return [weak = std::weak_ptr<pf::View>(view.weak_from_this()), work = std::move(work)]() {
        if (std::shared_ptr<pf::View> alive = weak.lock()) {
            work(static_cast<ViewType&>(*alive));
        }
    };
}

template <typename ViewType, typename Work> auto weakCompletion(ViewType& view, Work work) {
    return [weak = std::weak_ptr<pf::View>(view.weak_from_this()), work = std::move(work)](bool) {
        if (std::shared_ptr<pf::View> alive = weak.lock()) {
            work(static_cast<ViewType&>(*alive));
        }
    };
}
