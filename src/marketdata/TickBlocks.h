#pragma once

// The memory of the tick store's rows. Every pushed quote appends a provisional tick, so a busy store grows by a
// row per quote and, with the heap's small pieces, took a fresh page from the system every few hundred quotes;
// on a loaded machine those first touches were a quarter of a quote's time. Here the row blocks come from large
// regions (asked for large pages where the system offers them on request), and a freed block is kept for the
// next one: the regions are held for the life of the process, at the store's peak size.
//
// TickBlockAllocator is stateless (every instance is equal), so lists of ticks swap and copy freely. Requests up
// to TickBlocks::kBlockBytes share the blocks; larger ones go to the ordinary heap. Safe on any thread.

#include <cstddef>
#include <new>

namespace TickBlocks {
constexpr std::size_t kBlockBytes = 512; // a row block of a list of ticks (and its small block map)
void* Take();
void Give(void* p);
} // namespace TickBlocks

template <class T> struct TickBlockAllocator {
    using value_type = T;
    TickBlockAllocator() = default;
    template <class U> TickBlockAllocator(const TickBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n * sizeof(T) <= TickBlocks::kBlockBytes)
            return static_cast<T*>(TickBlocks::Take());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) <= TickBlocks::kBlockBytes)
            TickBlocks::Give(p);
        else
            ::operator delete(p);
    }
    template <class U> bool operator==(const TickBlockAllocator<U>&) const noexcept { return true; }
};
