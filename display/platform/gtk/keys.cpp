// The table from the display's hardware key codes to PC set-1 scancodes. X11 and Wayland both
// give Linux input (evdev) codes plus 8; evdev numbers the main keys as set 1 does. Extended
// keys (E0 prefix) count for the code of their twin: the arrows for the keypad arrows, right
// Ctrl for 29, right Alt for 56, keypad Enter for 28, keypad / for 53.
#include <cstdint>

#include "display/platform/gtk/gtk_window.h"

namespace {

constexpr int kEvdevOffset = 8;
// The last evdev code that set 1 numbers the same (F12).
constexpr int kLastSameCode = 88;

struct KeyPair {
    int evdev;
    uint8_t setOne;
};

constexpr KeyPair kExtendedKeys[] = {
    {96, 28},   // keypad Enter
    {97, 29},   // right Ctrl
    {98, 53},   // keypad /
    {99, 55},   // Print
    {100, 56},  // right Alt
    {102, 71},  // Home
    {103, 72},  // Up
    {104, 73},  // Page Up
    {105, 75},  // Left
    {106, 77},  // Right
    {107, 79},  // End
    {108, 80},  // Down
    {109, 81},  // Page Down
    {110, 82},  // Insert
    {111, 83},  // Delete
    {125, 91},  // left Windows key
    {126, 92},  // right Windows key
    {127, 93},  // menu key
};

}  // namespace

uint8_t gtk_window::SetOneScancode(int hardwareKeycode) {
    int evdev = hardwareKeycode - kEvdevOffset;
    // Codes 84 and 85 have no key of set 1 there; 86 is the key beside left Shift.
    if (evdev >= 1 && evdev <= kLastSameCode && evdev != 84 && evdev != 85)
        return static_cast<uint8_t>(evdev);
    for (const KeyPair& key : kExtendedKeys)
        if (key.evdev == evdev) return key.setOne;
    return 0;
}
