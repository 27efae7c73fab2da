// The window icon "MY_ICON", built into the executable from resources/kribbelnest-icon.bmp.
#pragma once

#include <cstdint>

// 32 x 32 pixels 0xAARRGGBB, top row first; transparent outside the die's rounded corners.
extern const uint32_t MY_ICON[32 * 32];
