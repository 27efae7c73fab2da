// Preloaded into a game that a window test starts with dice it has chosen: the game reads the
// clock for its dice as the very first thing it does, and a test that waits for the right second
// and then starts it cannot know how long loading the program takes on a busy machine. The test
// starts the game early, with KRIBBELNEST_START_AT set to a moment of the monotonic clock; the
// game loads in the meantime, and this holds it, before its main function, until that moment.
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

__attribute__((constructor)) void HoldUntilTheStart() {
    const char* at = std::getenv("KRIBBELNEST_START_AT");
    if (!at) return;
    char* end = nullptr;
    const double seconds = std::strtod(at, &end);
    // Nothing the game starts is held, nor preloaded with this.
    unsetenv("KRIBBELNEST_START_AT");
    unsetenv("LD_PRELOAD");
    if (end == at || !(seconds > 0 && seconds < 1e12)) return;
    timespec when{};
    when.tv_sec = static_cast<time_t>(seconds);
    when.tv_nsec = static_cast<long>((seconds - static_cast<double>(when.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

}  // namespace
