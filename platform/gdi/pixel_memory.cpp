#include "platform/gdi/pixel_memory.hpp"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace zorbel::gdi {

namespace {

// Below this size the C library keeps freed blocks for reuse, so a picture made again and
// again finds its pages already mapped; above it every block is a fresh mapping anyway.
constexpr size_t kMappedFrom = size_t{32} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
// The largest released mapping kept for the next picture.
constexpr size_t kMaxKeptMapping = size_t{128} << 20;

// A mapping with its pixel area (from `data` to the mapping's end).
struct Mapping {
    uint8_t* block = nullptr;
    size_t size = 0;
    uint8_t* data = nullptr;
    size_t usable() const { return static_cast<size_t>(block + size - data); }
};

// The last released mapping: a picture made after one of the same size was released (a file
// loaded into a new picture, a result replacing its source) reuses its resident pages.
// Clearing them costs a fraction of mapping fresh ones, which the kernel has to fault in and
// clear anyway. At most one mapping of at most kMaxKeptMapping bytes is kept.
class KeptMapping {
public:
    // The kept mapping when its pixel area holds `bytes` without wasting more than half of
    // it; otherwise the kept mapping is returned to the system and nothing is handed out.
    Mapping take(size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        Mapping kept = std::exchange(kept_, Mapping{});
        if (!kept.block) return {};
        if (kept.usable() >= bytes && kept.usable() / 2 <= bytes) return kept;
        munmap(kept.block, kept.size);
        return {};
    }
    void give(const Mapping& released) {
        if (released.size <= kMaxKeptMapping) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!kept_.block) {
                kept_ = released;
                return;
            }
        }
        munmap(released.block, released.size);
    }

private:
    std::mutex mutex_;
    Mapping kept_;
};

KeptMapping& keptMapping() {
    static KeptMapping* kept = new KeptMapping;  // never destroyed: pictures may outlive statics
    return *kept;
}

// Aligned to a huge page and marked for huge pages: a few dozen page faults instead of tens
// of thousands when the pixels are first written.
Mapping freshMapping(size_t bytes) {
    const size_t mapped = bytes + kHugePage;
    void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return {};
    const auto start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
    auto* data = reinterpret_cast<uint8_t*>(start);
    madvise(data, bytes, MADV_HUGEPAGE);  // only advice: without huge pages it still works
    return Mapping{static_cast<uint8_t*>(block), mapped, data};
}

}  // namespace

PixelMemory PixelMemory::zeroed(size_t bytes) {
    if (bytes == 0) bytes = 1;  // a valid address even for an empty block
    if (bytes >= kMappedFrom) {
        Mapping mapping = keptMapping().take(bytes);
        if (mapping.block)
            std::memset(mapping.data, 0, bytes);
        else
            mapping = freshMapping(bytes);
        if (!mapping.block) return {};
        return PixelMemory(mapping.data, bytes, mapping.block, mapping.size);
    }
    void* block = std::calloc(bytes, 1);
    if (!block) return {};
    return PixelMemory(static_cast<uint8_t*>(block), bytes, nullptr, 0);
}

PixelMemory::~PixelMemory() { release(); }

PixelMemory::PixelMemory(const PixelMemory& other) {
    if (!other) return;
    *this = zeroed(other.size_);
    if (!data_) throw std::bad_alloc();
    std::memcpy(data_, other.data_, size_);
}

PixelMemory& PixelMemory::operator=(const PixelMemory& other) {
    if (this != &other) *this = PixelMemory(other);
    return *this;
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)), mappingSize_(std::exchange(other.mappingSize_, 0)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingSize_ = std::exchange(other.mappingSize_, 0);
    }
    return *this;
}

void PixelMemory::release() {
    if (!data_) return;
    if (mapping_)
        keptMapping().give(Mapping{mapping_, mappingSize_, data_});
    else
        std::free(data_);
    data_ = mapping_ = nullptr;
    size_ = mappingSize_ = 0;
}

}  // namespace zorbel::gdi
