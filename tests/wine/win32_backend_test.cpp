// The Win32 backend's parts that need no game window: the Windows-1252 text of the boxes, the
// executable's path, the clock, and what a screen reader reads of the board. The board's scale
// for a monitor: tests/display/fit_test.cpp.
#include <gtest/gtest.h>
#include <initguid.h>
#include <oleacc.h>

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

// The board's accessible client area as a screen reader reads it: its name and description.
std::wstring ReadAccessible(HWND window, HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, BSTR*)) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))))
        return L"(no accessible object)";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    std::wstring result;
    if (SUCCEEDED((accessible->*read)(self, &text)) && text) result = text;
    SysFreeString(text);
    accessible->Release();
    return result;
}

// Whether the system annotates accessible objects (oleacc's IAccPropServices); Wine's oleacc
// has the object but sets no property.
bool SystemAnnotates(HWND window) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&services))))
        return false;
    MSAAPROPID name = PROPID_ACC_NAME;
    const bool annotates =
        SUCCEEDED(
            services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, name, L"?")) &&
        SUCCEEDED(services->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1));
    services->Release();
    return annotates;
}

// The whole state is the description, read on request; each news becomes the name, whose change
// readers speak at once; a new state leaves the news alone.
TEST(Win32Backend, TheBoardTellsTheStateOnRequestAndTheNewsAsItsName) {
    HWND window = CreateWindowExW(0, L"STATIC", L"Kribbelnest", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) GTEST_SKIP() << "no window without a display";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!SystemAnnotates(window)) {
        DestroyWindow(window);
        CoUninitialize();
        GTEST_SKIP() << "the system sets no accessible property of a window (Wine)";
    }
    AnnotateBoard(window, L"Sie sind am Zug. Noch 10 von 10 Sicherungen.");
    EXPECT_EQ(ReadAccessible(window, &IAccessible::get_accName), L"Spielbrett");
    EXPECT_EQ(ReadAccessible(window, &IAccessible::get_accDescription),
              L"Sie sind am Zug. Noch 10 von 10 Sicherungen.");
    AnnounceOnBoardNow(window, L"Sie: 4. Runde 4.");
    EXPECT_EQ(ReadAccessible(window, &IAccessible::get_accName), L"Sie: 4. Runde 4.");
    AnnotateBoard(window, L"Sie sind am Zug. Ihr W\u00FCrfel: 4.");
    EXPECT_EQ(ReadAccessible(window, &IAccessible::get_accName), L"Sie: 4. Runde 4.");
    EXPECT_EQ(ReadAccessible(window, &IAccessible::get_accDescription),
              L"Sie sind am Zug. Ihr W\u00FCrfel: 4.");
    ForgetBoardAnnotation(window);
    EXPECT_EQ(ReadAccessible(window, &IAccessible::get_accName), L"Kribbelnest");
    DestroyWindow(window);
    CoUninitialize();
}

}  // namespace
