// The input state: what the window thread has seen of the pointer, the buttons, the wheel, the
// keys and the focus, kept with the surface and guarded by surfaceLock. The rules that change
// it live in input.h; each backend feeds them from its toolkit's events.
#pragma once

#include <cstdint>

struct InputState {
    // Written by the window thread and read by the game thread.
    int32_t windowActive = 0;            // the window has the focus and is not minimised
    int32_t pointerInside = 0;           // the pointer is over the board
    int32_t pointerX = 0, pointerY = 0;  // its last board pixel
    int32_t buttonMask = 0;              // buttons held: 1 left, 2 right, 4 middle, 8 and 16 the extra ones
    int32_t wheelCount = 0;              // wheel turns, forward +1, backward -1
    int32_t pointerClipped = 0;
    uint8_t keyStates[128] = {};  // 1 while the key with that PC set-1 scancode is held
    // Presses that no query has seen yet: a press is reported once even when its release
    // came before the game looked (pressX, pressY: where the first of them happened).
    int32_t unseenButtons = 0;
    int32_t pressX = 0, pressY = 0;
    uint8_t unseenKeys[128] = {};
    // A query has just reported a press that is over: the next read differs already.
    int32_t pressReported = 0;
    // The buttons the last query reported held, and those of them that were released and
    // pressed again since: the next query shows these released, the one after the new press.
    int32_t reportedButtons = 0;
    int32_t releaseOwed = 0;
    // A key stood in for a click: once its press has been reported, the next query reports
    // the button released at the same place, wherever the pointer is.
    int32_t keyReleaseOwed = 0;
    int32_t keyClicked = 0;  // the unseen press came from a key
    // Presses that came after the unseen one, before the game had looked at it: each is
    // reported in turn, released first, so that quick clicks all count and keep their order.
    struct QueuedPress {
        int32_t buttons = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t key = 0;  // the press stood in for a key
    };
    static constexpr int32_t kQueuedPressLimit = 16;
    QueuedPress queuedPresses[kQueuedPressLimit] = {};
    int32_t queuedPressCount = 0;
};
