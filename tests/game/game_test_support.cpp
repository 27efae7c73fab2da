// The fixture of the game-flow tests: temporary working directory with pictures
// and settings, a seed search for scripted dice, and text read back from the board.
#include "tests/game/game_test_support.h"

#include <filesystem>

#include "display/system.h"
#include "tests/temporary_directory.h"

namespace game_test {

namespace {

// The value floor(NextRandom() * n + 1) for the new state s, in integers.
int32_t Value(uint32_t s, int32_t n) {
    // Taking NextRandom as s / 2^32, (s * n) >> 32 is floor(NextRandom * n). For s = 0x80000000
    // and n = 6 this gives 3, so the value is 4.
    return 1 + static_cast<int32_t>((static_cast<uint64_t>(s) * n) >> 32);
}

// One linear congruential step; unsigned wraparound gives the modulus 2^32.
uint32_t Next(uint32_t s) { return s * 1664525u + 1013904223u; }

}  // namespace

// Returns the lowest seed whose successive states give, for each Draw in order, a value within its
// [lo, hi]. The 64-bit counter lets the loop reach 0xFFFFFFFF and then end; a long or narrow
// script can take a large part of that range.
uint32_t SeedFor(std::span<const Draw> draws) {
    for (uint64_t seed = 0; seed <= 0xFFFFFFFFu; ++seed) {
        uint32_t s = static_cast<uint32_t>(seed);
        bool fits = true;
        for (const Draw& d : draws) {
            s = Next(s);
            const int32_t v = Value(s, d.n);
            if (v < d.lo || v > d.hi) {
                fits = false;
                break;
            }
        }
        if (fits) return static_cast<uint32_t>(seed);
    }
    // With no fitting seed the test is marked failed and 0 is returned.
    ADD_FAILURE() << "no seed gives these draws";
    return 0;
}

uint32_t StateAfter(uint32_t seed, int count) {
    for (int i = 0; i < count; ++i) seed = Next(seed);
    return seed;
}

void ScriptDice(std::initializer_list<Draw> draws) { SeedRandom(SeedFor(draws)); }

// The digit counts in steps of 0x20, so 6 gives 0xC0; "C6-1" becomes 0xC0C080.
Colour PictureColour(const std::string& name) {
    // Distinct colours: the side in red, the value in green, the variant in blue.
    const Colour side = name[0] == 'M' ? 0x40 : 0xC0;
    const Colour value = static_cast<Colour>(name[1] - '0') * 0x20;
    const Colour variant = name.size() > 2 ? 0x80 : 0x10;
    return side << 16 | value << 8 | variant;
}

// Six names per side plus the variant names for 2, 3 and 6: eighteen in all.
std::vector<std::string> DiePictureNames() {
    std::vector<std::string> names;
    for (const char* side : {"M", "C"})
        for (int v = 1; v <= 6; ++v) {
            names.push_back(side + std::to_string(v));
            if (v == 2 || v == 3 || v == 6) names.push_back(side + std::to_string(v) + "-1");
        }
    return names;
}

// Each matched two-byte sequence becomes one byte, and the index skips its second byte; every
// other byte is copied unchanged.
std::string Cp1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8.compare(i, 2, "\xC3\xBC") == 0) {
            out += '\xFC';
            ++i;
        } else if (utf8.compare(i, 2, "\xC3\xB6") == 0) {
            out += '\xF6';
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

// The working directory moves into the temporary directory so that the game's relative file names
// land there; the old one is kept for TearDown.
void GameTest::SetUp() {
    HeadlessReset();
    directory_ = testfiles::MakeTemporaryDirectory("kribbelnest-game");
    ASSERT_FALSE(directory_.empty());
    oldDirectory_ = std::filesystem::current_path().string();
    std::filesystem::current_path(directory_);
    HeadlessSetExecutablePath(directory_ + "/kribbelnest");
    icon_.assign(32 * 32, 0xFF336699u);
}

void GameTest::TearDown() {
    HeadlessReset();
    // The old directory is restored first, so the temporary one is no longer the current directory
    // when it is removed.
    std::filesystem::current_path(oldDirectory_);
    std::filesystem::remove_all(directory_);
}

void GameTest::WriteSettings(const std::string& bytes) {
    ASSERT_TRUE(board_test::WriteTextFile(directory_ + "/Kribbelnest.ini", bytes));
}

// Names listed in except get no file. Each picture is a solid 34 by 34 bitmap in its
// PictureColour.
void GameTest::WriteDiePictures(std::initializer_list<std::string> except) {
    for (const std::string& name : DiePictureNames()) {
        bool skip = false;
        for (const std::string& e : except) skip = skip || e == name;
        if (skip) continue;
        ASSERT_TRUE(
            board_test::WriteSolidBmp(directory_ + "/" + name + ".wurfl", 34, 34, PictureColour(name)));
    }
}

void GameTest::StartGame() {
    StartUp(icon_.data(), 32, 32);
    // Messages from start-up are dropped so that the tests see only their own.
    messages().clear();
}

void GameTest::Pass(int32_t x, int32_t y, int32_t buttons) {
    HeadlessSetPointer(x, y, buttons);
    MainLoopPass();
}

// Returns the program's exit status, or -1 if the pass did not end the program.
int32_t GameTest::PassEnding(int32_t x, int32_t y, int32_t buttons) {
    try {
        Pass(x, y, buttons);
    } catch (const HeadlessExit& exit) {
        return exit.status;
    }
    return -1;
}

// The turn panel is always written in white: text in any other colour does not read.
std::string GameTest::TurnPanelText() const { return board_test::ReadText(2, 35, 28, 0xFFFFFF); }
std::string GameTest::HumanScoreLine() const { return board_test::ReadText(51, 42, 24); }
std::string GameTest::ComputerScoreLine() const { return board_test::ReadText(53, 42, 20); }

}  // namespace game_test
