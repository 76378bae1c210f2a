/*
 * Holds process-wide device facts and orientation observers in one function-local static, reached
 * through Device's accessors. setFacts replaces all facts and copies the idiom into the inline
 * field that userInterfaceIdiom reads. setOrientation notifies observers only when the number
 * changes. Observers are held weakly: the caller keeps the returned token, and once it is dropped
 * the entry expires and is pruned after the next notification.
 */
#include "platform/ui/Device.h"

#include <vector>

namespace pf {

namespace {

struct State {
    DeviceFacts facts;
    std::vector<std::weak_ptr<std::function<void(int)>>> observers;
};

State& state() {
    static State s;
    return s;
}

} // namespace

std::string Device::model() const {
    return state().facts.model;
}

std::string Device::machine() const {
    return state().facts.machine;
}

std::string Device::systemName() const {
    return state().facts.systemName;
}

std::string Device::systemVersion() const {
    return state().facts.systemVersion;
}

int Device::orientation() const {
    return state().facts.orientation;
}

void Device::setOrientation(int orientation) {
    State& s = state();
    // Setting the same orientation again notifies nobody.
    if (s.facts.orientation == orientation) {
        return;
    }
    s.facts.orientation = orientation;
    // Copy: an observer may add or drop observers.
    const auto observers = s.observers;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock()) {
            (*observer)(orientation);
        }
    }
    // Pruning runs on the real list after the loop, so it also catches entries that expired during
    // the notification.
    std::erase_if(s.observers, [](const auto& w) { return w.expired(); });
}

std::shared_ptr<void> Device::addOrientationObserver(std::function<void(int)> observer) {
    auto holder = std::make_shared<std::function<void(int)>>(std::move(observer));
    state().observers.push_back(holder);
    return holder;
}

void Device::setFacts(const DeviceFacts& facts) {
    state().facts = facts;
    idiom_ = facts.idiom;
}

DeviceFacts Device::facts() {
    return state().facts;
}

void Device::resetFacts() {
    state().facts = DeviceFacts();
    idiom_ = DeviceFacts().idiom;
}

} // namespace pf
