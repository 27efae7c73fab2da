// The window backend's pure pieces: the scancode table and the Windows-1252 conversion.
#include <SDL_keyboard.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "display/platform_window.h"

namespace {

struct KeyCase {
    SDL_Scancode sdl;
    int setOne;
};

// Twin keys give one code: both Ctrls, both Alts, both Enters, Slash and keypad divide, Up and
// keypad 8. The two Shifts stay apart, 42 and 54.
TEST(WindowBackend, KeysAndTheirTwinsGiveSetOneCodes) {
    const KeyCase cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},           {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_A, 30},           {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_RETURN, 28},      {SDL_SCANCODE_KP_ENTER, 28},
        {SDL_SCANCODE_LCTRL, 29},       {SDL_SCANCODE_RCTRL, 29},
        {SDL_SCANCODE_LALT, 56},        {SDL_SCANCODE_RALT, 56},
        {SDL_SCANCODE_LSHIFT, 42},      {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_SPACE, 57},       {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, 68},         {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_F12, 88},         {SDL_SCANCODE_UP, 72},
        {SDL_SCANCODE_KP_8, 72},        {SDL_SCANCODE_LEFT, 75},
        {SDL_SCANCODE_RIGHT, 77},       {SDL_SCANCODE_DOWN, 80},
        {SDL_SCANCODE_INSERT, 82},      {SDL_SCANCODE_DELETE, 83},
        {SDL_SCANCODE_HOME, 71},        {SDL_SCANCODE_END, 79},
        {SDL_SCANCODE_PAGEUP, 73},      {SDL_SCANCODE_PAGEDOWN, 81},
        {SDL_SCANCODE_KP_DIVIDE, 53},   {SDL_SCANCODE_SLASH, 53},
        {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_NUMLOCKCLEAR, 69},
        {SDL_SCANCODE_SCROLLLOCK, 70},  {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_LGUI, 91},        {SDL_SCANCODE_APPLICATION, 93},
    };
    // On failure the key's SDL name is printed, not just its number.
    for (const KeyCase& key : cases)
        EXPECT_EQ(SetOneScancode(key.sdl), key.setOne) << SDL_GetScancodeName(key.sdl);
}

// The loop runs 5 past each end of the SDL range, so out-of-range integers must also give a code,
// and none may have the high bit 0x80 set.
TEST(WindowBackend, EveryCodeIsBelow128AndUnknownKeysGiveNone) {
    for (int code = -5; code < SDL_NUM_SCANCODES + 5; ++code) EXPECT_LT(SetOneScancode(code), 128);
    EXPECT_EQ(SetOneScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(SetOneScancode(SDL_SCANCODE_AUDIOPLAY), 0);
    EXPECT_EQ(SetOneScancode(-1), 0);
    EXPECT_EQ(SetOneScancode(100000), 0);
}

struct TextCase {
    std::string_view in;
    std::string_view out;
};

TEST(WindowBackend, Windows1252BecomesUtf8WithLineBreaks) {
    using namespace std::string_view_literals;
    // Bytes above 0x7F become UTF-8, and CR LF or a lone CR becomes LF. 0x81, which Windows-1252
    // leaves undefined, becomes '?', a NUL byte is dropped, and empty stays empty. The sv literal
    // keeps the NUL inside the input view.
    const TextCase cases[] = {
        {"", ""},
        {"Kribbelnest", "Kribbelnest"},
        {"W\xFCrfeln", "W\xC3\xBCrfeln"},
        {"m\xF6glich\r\nzwei\r\ndrei", "m\xC3\xB6glich\nzwei\ndrei"},
        {"a\rb\nc", "a\nb\nc"},
        {"\x80 \x84", "\xE2\x82\xAC \xE2\x80\x9E"},
        {"x\x81y", "x?y"},
        {"nul\0byte"sv, "nulbyte"},
        {"\r\n", "\n"},
    };
    // The input is printed so that a failing case can be told apart.
    for (const TextCase& text : cases) EXPECT_EQ(Windows1252ToUtf8(text.in), text.out) << text.in;
}

}  // namespace
