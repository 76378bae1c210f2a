#pragma once

#include "platform/foundation/UniqueFunction.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace pf {

template <class Signature> class FunctionRef;

// A callable borrowed for the length of one call that takes it: nothing is copied or
// allocated, so it must not be kept. Built from an empty std::function, it is empty.
template <class R, class... Args> class FunctionRef<R(Args...)> {
public:
    FunctionRef() noexcept = default;
    FunctionRef(std::nullptr_t) noexcept {}

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_object_v<std::remove_reference_t<F>> &&
             std::is_invocable_r_v<R, std::remove_reference_t<F>&, Args...>)
        FunctionRef(F&& callable)
    noexcept {
        using Fn = std::remove_reference_t<F>;
        if constexpr (detail::kCanBeNull<std::remove_cv_t<Fn>>) {
            if (callable == nullptr)
                return;
        }
        object_ = const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
        call_ = [](void* object, Args&&... args) -> R {
            return std::invoke(*static_cast<Fn*>(object), std::forward<Args>(args)...);
        };
    }

    explicit operator bool() const noexcept { return call_ != nullptr; }

    R operator()(Args... args) const {
        if (!call_)
            throw std::bad_function_call();
        return call_(object_, std::forward<Args>(args)...);
    }

private:
    void* object_ = nullptr;
    R (*call_)(void*, Args&&...) = nullptr;
};

} // namespace pf
