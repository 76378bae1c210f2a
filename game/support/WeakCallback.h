#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

// Delayed calls and animation completions may outlive the view that scheduled
// them (a test tearing down its board, a dialog closed mid-animation); they
// reach the view only while it is still alive.
template <typename ViewType, typename Work>
std::function<void()> weakCallback(ViewType& view, Work work) {
    std::weak_ptr<pf::View> weak = view.weak_from_this();
    return [weak, work]() {
        if (std::shared_ptr<pf::View> alive = weak.lock()) {
            work(static_cast<ViewType&>(*alive));
        }
    };
}

template <typename ViewType, typename Work>
std::function<void(bool)> weakCompletion(ViewType& view, Work work) {
    std::function<void()> call = weakCallback(view, work);
    return [call](bool) { call(); };
}
