// Costs of the drawing core on the headless surface: a full-surface view fill, one board
// label through the text grid, and single pixels written and read back.
#include <benchmark/benchmark.h>

#include "board/layout.h"
#include "display/draw.h"
#include "display/platform/headless/headless.h"
#include "display/surface.h"
#include "display/text.h"

namespace {

void OpenSurface() {
    HeadlessReset();
    OpenScreen(kBoardWidth, kBoardHeight, 32);
}

// SetView over the whole board-sized surface with a fill: one block fill per row.
void BM_FullSurfaceFill(benchmark::State& state) {
    OpenSurface();
    Colour colour = 0;
    for (auto _ : state) {
        SetView(0, 0, kBoardWidth - 1, kBoardHeight - 1, colour++, std::nullopt, 0);
        benchmark::ClobberMemory();
    }
    const int64_t bytes = int64_t{kBoardWidth} * kBoardHeight * 4;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["pixels"] = kBoardWidth * kBoardHeight;
    HeadlessReset();
}
BENCHMARK(BM_FullSurfaceFill);

// One board label with its line end, as the score panel prints it.
void BM_PrintBoardLabel(benchmark::State& state) {
    OpenSurface();
    for (auto _ : state) {
        MoveTextCursor(51, 42);
        PrintText("Gesamtpunkte Mensch: 0", kLineEnd);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 22);  // characters
    HeadlessReset();
}
BENCHMARK(BM_PrintBoardLabel);

// 10,000 SetPixel/GetPixel pairs spread over the surface, as the gradient text does them.
void BM_SetGetPixelPairs(benchmark::State& state) {
    OpenSurface();
    Colour sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            float x = static_cast<float>(i % kBoardWidth),
                  y = static_cast<float>((i / kBoardWidth) * 7 % kBoardHeight);
            SetPixel(x, y, static_cast<Colour>(i));
            sum += GetPixel(x, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    HeadlessReset();
}
BENCHMARK(BM_SetGetPixelPairs);

}  // namespace
