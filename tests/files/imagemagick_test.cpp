// BMP files written by ImageMagick, loaded and compared pixel by pixel with what ImageMagick
// itself decodes from them (tests/fixtures/files/imagemagick, made by make.sh there).
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/image.h"
#include "image_test_support.h"

namespace {

using imagetest::ImageTest;
using imagetest::PixelAt;

// KRIBBELNEST_FIXTURES comes from the build. The trailing '/' lets file names be appended
// directly.
const std::string kDirectory = std::string(KRIBBELNEST_FIXTURES) + "/files/imagemagick/";

// One line of fixtures.txt: file name, width, height and a comparison word. "alpha" compares all
// four bytes, "rgb4" compares only the high nibble of each colour, and any other word compares the
// three colour bytes.
struct Fixture {
    std::string file;
    int32_t width = 0;
    int32_t height = 0;
    bool compareAlpha = false;
    bool fourBitChannels = false;
};

// Lines that do not give all four fields are skipped. A missing list yields no fixtures, which the
// count check in the test then rejects.
std::vector<Fixture> ReadFixtureList() {
    std::vector<Fixture> fixtures;
    std::ifstream list(kDirectory + "fixtures.txt");
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        Fixture fixture;
        std::string compare;
        if (fields >> fixture.file >> fixture.width >> fixture.height >> compare) {
            fixture.compareAlpha = compare == "alpha";
            fixture.fourBitChannels = compare == "rgb4";
            fixtures.push_back(fixture);
        }
    }
    return fixtures;
}

// A missing file yields an empty vector, which fails the size check on the .rgba data.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ImageTest, ImageMagickFilesMatchImageMagicksOwnPixels) {
    std::vector<Fixture> fixtures = ReadFixtureList();
    // Requiring at least 20 entries keeps a missing or truncated list from passing with nothing
    // checked.
    ASSERT_GE(fixtures.size(), 20u) << "fixture list " << kDirectory << "fixtures.txt";
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        // Drops the last four characters of the file name to find the matching .rgba dump.
        std::string base = fixture.file.substr(0, fixture.file.size() - 4);
        // Four bytes per pixel in red, green, blue, alpha order, in rows from the top.
        std::vector<uint8_t> rgba = ReadAll(kDirectory + base + ".rgba");
        ASSERT_EQ(rgba.size(), static_cast<size_t>(fixture.width) * fixture.height * 4);
        ImageBuffer* image = Make(fixture.width, fixture.height);
        ASSERT_EQ(LoadImageFile(kDirectory + fixture.file, image), Ok);
        int mismatches = 0;
        for (int32_t y = 0; y < fixture.height; ++y)
            for (int32_t x = 0; x < fixture.width; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * fixture.width + x) * 4];
                // Packs the expected value as 0x00RRGGBB, the layout that PixelAt returns.
                uint32_t expected = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                uint32_t actual = PixelAt(image, x, y);
                // 4-bit channels: ImageMagick widens 0xF to 0xF0, the loader to 0xFF.
                uint32_t compared = fixture.compareAlpha      ? 0xFFFFFFFFu
                                    : fixture.fourBitChannels ? 0x00F0F0F0u
                                                              : 0x00FFFFFFu;
                // Under rgb4, ImageMagick's 0xF0 and the loader's 0xFF both become 0xF0 after
                // masking, so they compare equal.
                expected &= compared;
                if (fixture.compareAlpha) expected |= uint32_t{p[3]} << 24;
                // Every mismatch is counted, but only the first three of each file are reported.
                if ((actual & compared) != expected && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual << " instead of "
                                  << expected;
                // Without alpha in the file the loader gives the top byte 0xFF.
                if (!fixture.compareAlpha && (actual >> 24) != 0xFF && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": top byte " << std::hex << (actual >> 24);
            }
        // The count still includes the mismatches that were not reported.
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace
