// Picture loading and copying: the 530 x 450 24-bit background BMP loaded into its buffer,
// copied onto the surface, and the whole create-load-copy-destroy step the game runs for it;
// the same for a 34 x 34 die; and a die picture 30000 rows tall, whose rows below the buffer
// cost the loader no reading.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/layout.h"
#include "display/platform/headless/headless.h"
#include "display/surface.h"
#include "files/image.h"
#include "tests/files/bmp_bytes.h"

namespace {

// A bottom-up 24-bit BMP with a 40-byte header, written to a temporary file. Only the top
// writtenRows rows, which come last in the file, are written: the rows before them are a
// hole in a sparse file, which reads as zeros and takes no room on the disk.
class BitmapFile {
public:
    BitmapFile(int32_t width, int32_t height, int32_t writtenRows = -1) {
        if (writtenRows < 0) writtenRows = height;
        uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
        std::vector<uint8_t> rows;
        for (int32_t y = writtenRows - 1; y >= 0; --y) {
            for (int32_t x = 0; x < width; ++x) {
                rows.push_back(static_cast<uint8_t>(x));
                rows.push_back(static_cast<uint8_t>(y));
                rows.push_back(static_cast<uint8_t>(x ^ y));
            }
            rows.resize(rows.size() + rowBytes - static_cast<uint32_t>(width) * 3, 0);
        }
        std::vector<uint8_t> header = bmpbytes::Bitmap(width, height, 24, 0, {}, {});
        uint64_t holeBytes = uint64_t{rowBytes} * static_cast<uint64_t>(height - writtenRows);
        char pattern[] = "/tmp/kribbelnest-bench-XXXXXX";
        int fd = mkstemp(pattern);
        path_ = pattern;
        std::FILE* file = fdopen(fd, "wb");
        std::fwrite(header.data(), 1, header.size(), file);
        std::fseek(file, static_cast<long>(header.size() + holeBytes), SEEK_SET);
        std::fwrite(rows.data(), 1, rows.size(), file);
        std::fclose(file);
    }
    ~BitmapFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct Display {
    Display() {
        HeadlessReset();
        OpenScreen(kBoardWidth, kBoardHeight, 32);
    }
    ~Display() { HeadlessReset(); }
};

void BM_LoadBackgroundBmp(benchmark::State& state) {
    Display display;
    BitmapFile file(kBoardWidth, kBoardHeight);
    ImageBuffer* image = CreateImage(kBoardWidth, kBoardHeight);
    for (auto _ : state) benchmark::DoNotOptimize(LoadImageFile(file.Path(), image));
    DestroyImage(image);
    state.SetBytesProcessed(state.iterations() * kBoardWidth * kBoardHeight * 3);
}
BENCHMARK(BM_LoadBackgroundBmp)->Unit(benchmark::kMicrosecond);

void BM_PutBackground(benchmark::State& state) {
    Display display;
    ImageBuffer* image = CreateImage(kBoardWidth, kBoardHeight);
    for (auto _ : state) benchmark::DoNotOptimize(PutImage(0, 0, image));
    DestroyImage(image);
    state.SetBytesProcessed(state.iterations() * kBoardWidth * kBoardHeight * 4);
}
BENCHMARK(BM_PutBackground)->Unit(benchmark::kMicrosecond);

// The game's step for one picture: create, load, copy, destroy.
void ShowPicture(benchmark::State& state, int32_t width, int32_t height, float x, float y) {
    Display display;
    BitmapFile file(width, height);
    for (auto _ : state) {
        ImageBuffer* image = CreateImage(width, height);
        LoadImageFile(file.Path(), image);
        PutImage(x, y, image);
        DestroyImage(image);
    }
}

void BM_ShowBackground(benchmark::State& state) { ShowPicture(state, kBoardWidth, kBoardHeight, 0, 0); }
BENCHMARK(BM_ShowBackground)->Unit(benchmark::kMicrosecond);

// The human's die, where the game shows it.
void BM_ShowDie(benchmark::State& state) {
    ShowPicture(state, kDieSize, kDieSize, kHumanDiePlace.x, kHumanDiePlace.y);
}
BENCHMARK(BM_ShowDie)->Unit(benchmark::kMicrosecond);

// A 34-pixel-wide picture of the given height loaded into a die buffer: 34 rows, and 30000
// rows of which the buffer takes the same 34 (the last in the file).
void BM_LoadDieBmpRows(benchmark::State& state) {
    Display display;
    BitmapFile file(kDieSize, static_cast<int32_t>(state.range(0)), kDieSize);
    ImageBuffer* image = CreateImage(kDieSize, kDieSize);
    for (auto _ : state) benchmark::DoNotOptimize(LoadImageFile(file.Path(), image));
    DestroyImage(image);
}
BENCHMARK(BM_LoadDieBmpRows)->Arg(kDieSize)->Arg(30000)->Unit(benchmark::kMicrosecond);

// A 30000 x 30000 picture (a sparse file of 2.7 GB) loaded into a die buffer: the buffer
// takes the first 34 pixels of 34 rows.
void BM_LoadDieBmpHuge(benchmark::State& state) {
    Display display;
    BitmapFile file(30000, 30000, kDieSize);
    ImageBuffer* image = CreateImage(kDieSize, kDieSize);
    for (auto _ : state) benchmark::DoNotOptimize(LoadImageFile(file.Path(), image));
    DestroyImage(image);
}
BENCHMARK(BM_LoadDieBmpHuge)->Unit(benchmark::kMicrosecond);

}  // namespace
