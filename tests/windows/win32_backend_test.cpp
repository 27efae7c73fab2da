// The Win32 backend's parts that need no window: the Windows-1252 text of the boxes, the
// executable's path, and the clock. The board's scale for a monitor: tests/display/fit_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "display/platform.h"
#include "display/platform/win32/win32_window.h"

namespace {

TEST(Win32Backend, BoxTextsAreWindows1252) {
    const std::string text =
        "Gew\xFCrfelt \xF6"
        "fter\r\n\x80 \x9F";
    std::wstring wide = WideFrom1252(text.data(), text.size());
    EXPECT_EQ(wide, L"Gew\u00FCrfelt \u00F6fter\r\n\u20AC \u0178");
    EXPECT_EQ(WideFrom1252("", 0), L"");
}

TEST(Win32Backend, ExecutablePathIsUtf8WithSlashes) {
    std::string path = PlatformExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
    EXPECT_NE(path.find(':'), std::string::npos) << "a drive letter: " << path;
    const std::string name = "/win32_backend_test.exe";
    ASSERT_GE(path.size(), name.size());
    EXPECT_EQ(path.substr(path.size() - name.size()), name);
}

TEST(Win32Backend, ClockNeverGoesBack) {
    double last = PlatformClockSeconds();
    EXPECT_GT(last, 0.0);
    for (int i = 0; i < 1000; ++i) {
        double now = PlatformClockSeconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
