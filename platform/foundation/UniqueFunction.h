#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace pf {

template <class Signature, std::size_t InlineBytes = 48> class UniqueFunction;

namespace detail {
// Callables that can be empty, and say so by comparing equal to nullptr.
template <class F>
inline constexpr bool kCanBeNull = std::is_pointer_v<F> || std::is_member_pointer_v<F>;
template <class Signature> inline constexpr bool kCanBeNull<std::function<Signature>> = true;
} // namespace detail

// A move-only callable. Callables of up to InlineBytes (that move without throwing) live
// inside it, so the small captures of delayed calls and completions need no allocation;
// larger ones are kept on the heap. Built from an empty std::function or a null pointer,
// it is empty.
template <class R, class... Args, std::size_t InlineBytes>
class UniqueFunction<R(Args...), InlineBytes> {
public:
    UniqueFunction() noexcept = default;
    UniqueFunction(std::nullptr_t) noexcept {}

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, UniqueFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) UniqueFunction(F&& callable) {
        using Fn = std::decay_t<F>;
        if constexpr (detail::kCanBeNull<Fn>) {
            if (callable == nullptr)
                return;
        }
        if constexpr (kFitsInline<Fn>) {
            ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(callable));
            ops_ = &kOps<Fn>;
        } else {
            using Boxed = Box<Fn>;
            ::new (static_cast<void*>(storage_))
                Boxed{std::make_unique<Fn>(std::forward<F>(callable))};
            ops_ = &kOps<Boxed>;
        }
    }

    UniqueFunction(UniqueFunction&& other) noexcept { takeFrom(other); }
    UniqueFunction& operator=(UniqueFunction&& other) noexcept {
        if (this != &other) {
            reset();
            takeFrom(other);
        }
        return *this;
    }
    UniqueFunction& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    UniqueFunction(const UniqueFunction&) = delete;
    UniqueFunction& operator=(const UniqueFunction&) = delete;
    ~UniqueFunction() { reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    // Like std::function, calling an empty one throws std::bad_function_call.
    R operator()(Args... args) const {
        if (!ops_)
            throw std::bad_function_call();
        return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*invoke)(void* storage, Args&&... args);
        void (*relocate)(void* from, void* to) noexcept; // move into `to`, then destroy `from`
        void (*destroy)(void* storage) noexcept;
    };

    // A large callable, held by pointer inside the buffer.
    template <class Fn> struct Box {
        std::unique_ptr<Fn> callable;
        R operator()(Args&&... args) { return std::invoke(*callable, std::forward<Args>(args)...); }
    };

    template <class Fn>
    static constexpr bool
        kFitsInline = sizeof(Fn) <= InlineBytes &&
                      alignof(Fn) <= alignof(void*) && std::is_nothrow_move_constructible_v<Fn>;

    template <class Fn> static R invokeStored(void* storage, Args&&... args) {
        return std::invoke(*static_cast<Fn*>(storage), std::forward<Args>(args)...);
    }
    template <class Fn> static void relocateStored(void* from, void* to) noexcept {
        Fn* source = static_cast<Fn*>(from);
        ::new (to) Fn(std::move(*source));
        source->~Fn();
    }
    template <class Fn> static void destroyStored(void* storage) noexcept {
        static_cast<Fn*>(storage)->~Fn();
    }
    template <class Fn>
    static constexpr Ops kOps{&invokeStored<Fn>, &relocateStored<Fn>, &destroyStored<Fn>};

    void takeFrom(UniqueFunction& other) noexcept {
        if (other.ops_) {
            other.ops_->relocate(other.storage_, storage_);
            ops_ = std::exchange(other.ops_, nullptr);
        }
    }
    void reset() noexcept {
        if (const Ops* ops = std::exchange(ops_, nullptr))
            ops->destroy(storage_);
    }

    const Ops* ops_ = nullptr;
    alignas(void*) unsigned char storage_[InlineBytes];
};

} // namespace pf
