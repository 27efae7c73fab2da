// A fresh 530 x 450 surface on the headless backend for each test, with helpers to
// look at its pixels, cursor and row marks directly.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "display/draw.h"
#include "display/platform/headless/headless.h"
#include "display/surface.h"

class SurfaceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 530;
    static constexpr int kHeight = 450;
    static constexpr Colour kBlack = 0xFF000000;  // every pixel right after opening
    static constexpr Colour kOutside = 0xFFFFFFFF;

    void SetUp() override {
        HeadlessReset();
        ASSERT_EQ(OpenScreen(kWidth, kHeight, 32), Ok);
        ClearMarks();
    }
    void TearDown() override { HeadlessReset(); }

    DisplaySurface& Surface() { return *ActiveSurface(); }

    // The stored value of a surface pixel, independent of the view.
    Colour At(int x, int y) {
        SurfaceGuard hold(surfaceLock);
        return Surface().pixels[static_cast<size_t>(y) * kWidth + x];
    }

    std::vector<Colour> Pixels() {
        SurfaceGuard hold(surfaceLock);
        return Surface().pixels;
    }

    // Writes every pixel directly, bypassing the view, and clears the row marks.
    void Paint(const std::function<Colour(int, int)>& colourAt) {
        SurfaceGuard hold(surfaceLock);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                Surface().pixels[static_cast<size_t>(y) * kWidth + x] = colourAt(x, y);
        ClearMarks();
    }

    void ClearMarks() {
        SurfaceGuard hold(surfaceLock);
        std::fill(Surface().changedRows.begin(), Surface().changedRows.end(), 0);
    }

    // The rows marked as changed, in order.
    std::vector<int> MarkedRows() {
        SurfaceGuard hold(surfaceLock);
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y)
            if (Surface().changedRows[y]) rows.push_back(y);
        return rows;
    }

    static std::vector<int> Range(int first, int last) {
        std::vector<int> rows;
        for (int y = first; y <= last; ++y) rows.push_back(y);
        return rows;
    }

    // How many pixels differ from the given snapshot.
    int CountChanged(const std::vector<Colour>& before) {
        std::vector<Colour> now = Pixels();
        int count = 0;
        for (size_t i = 0; i < now.size(); ++i) count += now[i] != before[i];
        return count;
    }
};
