// The desktop backend's pure pieces: the key table and the Windows-1252 conversion.
#include <gtest/gtest.h>

#include "display/platform/gtk/gtk_window.h"

namespace {

using gtk_window::SetOneScancode;
using gtk_window::Windows1252ToUtf8;

// Hardware key codes as X11 and Wayland give them: the Linux input code plus 8.
struct KeyCase {
    // The expected set-one scancode; the name labels a failing case.
    int hardware;
    int setOne;
    const char* name;
};

// Twin keys share a code: Return 36 and KP_Enter 104 both give 28, and so do Control, Alt, Up with
// KP_8, and slash with KP_Divide. Shift_L and Shift_R stay apart at 42 and 54.
TEST(WindowBackend, KeysAndTheirTwinsGiveSetOneCodes) {
    const KeyCase cases[] = {
        {9, 1, "Escape"},        {10, 2, "1"},          {19, 11, "0"},           {24, 16, "Q"},
        {25, 17, "W"},           {38, 30, "A"},         {39, 31, "S"},           {52, 44, "Z"},
        {36, 28, "Return"},      {104, 28, "KP_Enter"}, {37, 29, "Control_L"},   {105, 29, "Control_R"},
        {64, 56, "Alt_L"},       {108, 56, "Alt_R"},    {50, 42, "Shift_L"},     {62, 54, "Shift_R"},
        {65, 57, "space"},       {67, 59, "F1"},        {76, 68, "F10"},         {95, 87, "F11"},
        {96, 88, "F12"},         {111, 72, "Up"},       {80, 72, "KP_8"},        {113, 75, "Left"},
        {114, 77, "Right"},      {116, 80, "Down"},     {118, 82, "Insert"},     {119, 83, "Delete"},
        {110, 71, "Home"},       {115, 79, "End"},      {112, 73, "Prior"},      {117, 81, "Next"},
        {106, 53, "KP_Divide"},  {61, 53, "slash"},     {63, 55, "KP_Multiply"}, {77, 69, "Num_Lock"},
        {78, 70, "Scroll_Lock"}, {94, 86, "less"},      {133, 91, "Super_L"},    {135, 93, "Menu"},
    };
    for (const KeyCase& key : cases) EXPECT_EQ(SetOneScancode(key.hardware), key.setOne) << key.name;
}

TEST(WindowBackend, EveryCodeIsBelow128AndUnknownKeysGiveNone) {
    // Every result for inputs -5..299 stays below 128, so it can index a table of 128 key states.
    for (int code = -5; code < 300; ++code) EXPECT_LT(SetOneScancode(code), 128);
    // Zero means no key. It is returned for 0, for 8 (Linux code 0), for an unmapped media key,
    // for negatives and for codes far out of range.
    EXPECT_EQ(SetOneScancode(0), 0);
    EXPECT_EQ(SetOneScancode(8), 0);
    EXPECT_EQ(SetOneScancode(172), 0);  // a media key
    EXPECT_EQ(SetOneScancode(-1), 0);
    EXPECT_EQ(SetOneScancode(100000), 0);
}

struct TextCase {
    // string_view lets a case hold an embedded NUL byte, which the sv literal below keeps.
    std::string_view in;
    std::string_view out;
};

TEST(WindowBackend, Windows1252BecomesUtf8WithLineBreaks) {
    using namespace std::string_view_literals;
    // Both CR LF and a lone CR become LF. Bytes above 0x7F become UTF-8 sequences of two or three
    // bytes, 0x81 becomes '?', and a NUL byte is dropped.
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
    for (const TextCase& text : cases) EXPECT_EQ(Windows1252ToUtf8(text.in), text.out) << text.in;
}

}  // namespace
