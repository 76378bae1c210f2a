#pragma once

#include <utility>

namespace pf {

// Calls what it was given when it goes out of scope, however the scope is left.
template <class Call> class ScopeExit {
public:
    explicit ScopeExit(Call call) : call_(std::move(call)) {}
    ~ScopeExit() { call_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Call call_;
};

} // namespace pf
