#include "marketdata/TickBlocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace TickBlocks {
namespace {

constexpr std::size_t kRegionBytes = std::size_t{2} << 20; // one large page

class Regions {
public:
    void* Take() {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_free != nullptr) {
            FreeBlock* block = m_free;
            m_free = block->next;
            return block;
        }
        if (m_next == m_end) {
            void* region = std::aligned_alloc(kRegionBytes, kRegionBytes);
            if (region == nullptr)
                throw std::bad_alloc();
            madvise(region, kRegionBytes, MADV_HUGEPAGE); // a hint: without large pages the region works as well
            m_regions.push_back(region);
            m_next = static_cast<char*>(region);
            m_end = m_next + kRegionBytes;
        }
        void* block = m_next;
        m_next += kBlockBytes;
        return block;
    }
    void Give(void* p) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto* block = static_cast<FreeBlock*>(p);
        block->next = m_free;
        m_free = block;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::mutex m_lock;          // guards the members below
    FreeBlock* m_free = nullptr; // blocks given back, reused first
    char* m_next = nullptr;      // the newest region's unused part: [m_next, m_end)
    char* m_end = nullptr;
    std::vector<void*> m_regions; // every region taken, held to the end
};

// Never destroyed: stores may free their ticks during the program's static destruction.
Regions& TheRegions() {
    static Regions* regions = new Regions;
    return *regions;
}

} // namespace

void* Take() {
    return TheRegions().Take();
}

void Give(void* p) {
    TheRegions().Give(p);
}

} // namespace TickBlocks
