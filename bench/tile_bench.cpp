// ImageTile tiling a 64 x 64 picture over a 1920 x 1080 rectangle of a 32-bit memory context,
// against one memcpy of the 1920 x 1080 result (the memory floor; efficiency = copy time /
// tiling time, goal at least 0.5). The picture is in the target's format, as pictures made for
// the screen are; BM_ImageTile24 tiles a 24-bit picture, which needs a conversion per pixel.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "imaging/image_tile.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/contexts.hpp"

namespace {

using zorbel::Ref;
using zorbel::imaging::ImageTile;
using zorbel::imaging::PictureObject;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kTile = 64;

Ref<ImageTile> tileOf(uint16_t bitCount) {
    std::vector<uint8_t> bits(static_cast<size_t>(kTile) * kTile * (bitCount / 8));
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 7);
    const zorbel::gdi::HBITMAP bitmap = zorbel::gdi::createBitmap(kTile, kTile, bitCount, bits.data());
    Ref<PictureObject> picture = PictureObject::make({bitmap, zorbel::gdi::PictureType::Bitmap, kTile, kTile, 0});
    Ref<ImageTile> tile = zorbel::makeRef<ImageTile>();
    tile->setPicture(picture);
    return tile;
}

// A 32-bit memory context of the full size, made once.
int32_t target() {
    static const int32_t dc = [] {
        const zorbel::gdi::HDC memory = zorbel::gdi::createCompatibleDC(0);
        zorbel::gdi::selectObject(memory, zorbel::gdi::createBitmap(kWidth, kHeight, 32));
        return static_cast<int32_t>(memory);
    }();
    return dc;
}

void bytesProcessed(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}

void tileOver(benchmark::State& state, uint16_t bitCount) {
    Ref<ImageTile> tile = tileOf(bitCount);
    int32_t dc = target();
    for (auto _ : state) {
        tile->TileArea(dc, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    bytesProcessed(state);
}

void BM_ImageTile(benchmark::State& state) { tileOver(state, 32); }
void BM_ImageTile24(benchmark::State& state) { tileOver(state, 24); }

void BM_CopyFloor(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 4, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    bytesProcessed(state);
}

BENCHMARK(BM_ImageTile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageTile24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
