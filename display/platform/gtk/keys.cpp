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

KeyDescription gtk_window::DescribeKey(const GdkEventKey* event) {
    // The keys the board and the boxes know by name.
    struct NamedKey {
        guint value;
        KeyName name;
    };
    static constexpr NamedKey kNamedKeys[] = {
        {GDK_KEY_space, KeyName::Space},
        {GDK_KEY_KP_Space, KeyName::KeypadSpace},
        {GDK_KEY_Return, KeyName::Return},
        {GDK_KEY_ISO_Enter, KeyName::Return},
        {GDK_KEY_KP_Enter, KeyName::KeypadEnter},
        {GDK_KEY_Escape, KeyName::Escape},
        {GDK_KEY_F11, KeyName::F11},
    };
    KeyDescription key;
    guint value = gdk_keyval_to_lower(event->keyval);
    if (value >= GDK_KEY_a && value <= GDK_KEY_z) {
        key.name = KeyName::Letter;
        key.letter = static_cast<char>('a' + (value - GDK_KEY_a));
    }
    for (const NamedKey& named : kNamedKeys)
        if (named.value == value) key.name = named.name;
    key.alt = event->state & GDK_MOD1_MASK;
    key.control = event->state & GDK_CONTROL_MASK;
    key.super = event->state & GDK_SUPER_MASK;
    key.repeat = event->type == GDK_KEY_PRESS && !FirstPress(event);
    return key;
}
