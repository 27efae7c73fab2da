// The clock, the pauses and the game's random generator.
#include <cmath>

#include "display/platform.h"
#include "display/surface.h"
#include "display/system.h"

namespace {
uint32_t randomState = 0;
}

double TimerSeconds() { return PlatformClockSeconds(); }

void SeedRandom(double seed) {
    // Truncated toward zero to a signed 64-bit integer; only its low 32 bits are kept.
    // Values beyond the 64-bit range (and NaN) cannot be converted and seed 0.
    int64_t whole = 0;
    if (seed >= -9223372036854775808.0 && seed < 9223372036854775808.0) whole = static_cast<int64_t>(seed);
    randomState = static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

double NextRandom() {
    randomState = randomState * 1664525u + 1013904223u;
    return randomState / 4294967296.0;
}

uint32_t RandomState() { return randomState; }

void SleepMs(int32_t milliseconds) {
    SurfaceUnlock unlock;
    PlatformSleepMs(milliseconds);
}
