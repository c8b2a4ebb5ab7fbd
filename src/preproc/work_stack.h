// A stack for the preprocessor's walks over chains of macros (the
// circularity test, expansion), which follow chains of any depth without
// recursing on the machine stack. The first entries live in the object
// itself, so the usual shallow walk takes nothing from the heap; a deeper
// one spills into blocks from the host, so exhausted memory is a status
// (the caller reports -10109), never a crash.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/host.h"

namespace zs {

template <typename T, std::size_t INLINE>
class WorkStack {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    explicit WorkStack(Host& host) : host_(host) {}
    ~WorkStack() {
        if (items_ != inline_)
            host_.release(items_);
    }
    WorkStack(const WorkStack&) = delete;
    WorkStack& operator=(const WorkStack&) = delete;

    /// False when the stack is full and no larger block can be had.
    bool push(const T& item) {
        if (size_ == capacity_ && !grow())
            return false;
        items_[size_++] = item;
        return true;
    }
    void pop() { --size_; }
    T& top() { return items_[size_ - 1]; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

  private:
    bool grow() {
        const std::size_t capacity = capacity_ * 2;
        auto* items = static_cast<T*>(host_.allocate(capacity * sizeof(T)));
        if (items == nullptr)
            return false;
        std::memcpy(static_cast<void*>(items), items_, size_ * sizeof(T));
        if (items_ != inline_)
            host_.release(items_);
        items_ = items;
        capacity_ = capacity;
        return true;
    }

    Host& host_;
    T inline_[INLINE];
    T* items_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = INLINE;
};

}  // namespace zs
