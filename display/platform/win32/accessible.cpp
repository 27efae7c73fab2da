// The board for screen readers on Windows, through oleacc's dynamic annotation
// (IAccPropServices) of the window's client area: its description is the whole state of the
// board, which a reader reads when the board gets the focus and whenever the player asks
// (NVDA+Tab, Narrator's Caps Lock+0); its name is the latest news of the board (a roll, a 1,
// the score, full screen), and each new name is announced with a name change event of the
// focused client area, which readers speak at once. The window thread owns the annotation; the
// game thread leaves the news here and wakes it.
#include <windows.h>
// initguid.h makes this file define the GUIDs that oleacc.h names.
#include <initguid.h>
#include <oleacc.h>

#include <mutex>
#include <string>
#include <string_view>

#include "display/platform.h"
#include "display/platform/win32/win32_window.h"

namespace {

IAccPropServices* services = nullptr;
bool comStarted = false;

// The board's name before there is any news.
constexpr const wchar_t* kBoardName = L"Spielbrett";

// News from the game thread that the window thread has not announced yet.
std::mutex newsMutex;
std::wstring waitingNews;
// The window whose client area has been given the board's name.
HWND named = nullptr;

bool Services() {
    if (services) return true;
    if (!comStarted) comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!comStarted) return false;
    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                &made)))
        return false;  // no annotation service (older systems): the caption stays the name
    services = static_cast<IAccPropServices*>(made);
    return true;
}

bool Annotate(HWND window, MSAAPROPID property, const std::wstring& text) {
    return SUCCEEDED(services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                              property, text.c_str()));
}

}  // namespace

void AnnotateBoard(HWND window, const std::wstring& text) {
    if (!Services()) return;
    std::wstring news;
    {
        std::lock_guard<std::mutex> hold(newsMutex);
        news.swap(waitingNews);
    }
    if (named != window && Annotate(window, PROPID_ACC_NAME, kBoardName)) named = window;
    // The whole state changes silently: it is there when the reader looks.
    if (!text.empty()) Annotate(window, PROPID_ACC_DESCRIPTION, text);
    if (!news.empty()) AnnounceOnBoardNow(window, news);
}

void AnnounceOnBoardNow(HWND window, const std::wstring& news) {
    if (news.empty() || !Services()) return;
    if (Annotate(window, PROPID_ACC_NAME, news))
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

void ForgetBoardAnnotation(HWND window) {
    if (services) {
        MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
        services->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 2);
        services->Release();
        services = nullptr;
    }
    if (comStarted) CoUninitialize();
    comStarted = false;
    named = nullptr;
    std::lock_guard<std::mutex> hold(newsMutex);
    waitingNews.clear();
}

// Windows readers read the name and the description on the focus alike: the board keeps no
// separate short line.
namespace {

// The short line a reader reads as the board gets the focus back from a box on the desktop (what
// the box cut off, whose turn it is and the score). Here the board's focus says its whole state,
// so the line is told as news once the box has closed. The game thread's alone.
std::string boxSummary;

}  // namespace

void PlatformSetBoardSummary(std::string_view line) { boxSummary.assign(line); }

// The board's name change tells the box summary as each box closes, the last one too; the
// system's message box keeps its caption.
void PlatformSetNextBoxName(std::string_view) {}

void AnnounceSummaryAfterBox() {
    if (!boxSummary.empty()) PlatformAnnounceOnBoard(boxSummary);
}

void PlatformAnnounceOnBoard(std::string_view news) {
    Win32Window& w = Window32();
    std::lock_guard<std::mutex> hold(w.mutex);
    if (!w.window) return;  // a window opened later does not hear old news
    {
        std::lock_guard<std::mutex> holdNews(newsMutex);
        waitingNews = WideFrom1252(news.data(), news.size());
    }
    PostMessageW(w.window, kDescribeMessage, 0, 0);
}
