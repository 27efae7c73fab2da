// Timing, random numbers, message boxes and program end.
#pragma once

#include <cstdint>
#include <string_view>

// Seconds from a fixed origin of the system's monotonic clock.
double TimerSeconds();
// Truncates the seed toward zero and keeps its low 32 bits as the generator state.
void SeedRandom(double seed);
// Advances the generator (state * 1664525 + 1013904223 mod 2^32) and returns state / 2^32.
double NextRandom();
// The generator's state, for tests.
uint32_t RandomState();
// Suspends the calling thread for the given milliseconds.
void SleepMs(int32_t milliseconds);
// Shows a modal box with the caption "Kribbelnest" and the Windows-1252 text; returns when closed.
void ShowMessage(std::string_view text);
// Ends the program with the status; the end-of-program handlers run in reverse order.
[[noreturn]] void EndProgram(int32_t status);
