// The board in words for screen readers: the game window's client area takes the game's
// description as its accessible name through oleacc's dynamic annotation (IAccPropServices),
// and each change is announced. Runs on the window thread, which owns the window.
#include <windows.h>
// initguid.h makes this file define the GUIDs that oleacc.h names.
#include <initguid.h>
#include <oleacc.h>

#include "display/platform/win32/win32_window.h"

namespace {

IAccPropServices* services = nullptr;
bool comStarted = false;

}  // namespace

void AnnotateBoard(HWND window, const std::wstring& text) {
    if (!services) {
        if (!comStarted) comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        if (!comStarted) return;
        void* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IAccPropServices, &made)))
            return;  // no annotation service (older systems): the caption stays the name
        services = static_cast<IAccPropServices*>(made);
    }
    if (SUCCEEDED(services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                           PROPID_ACC_NAME, text.c_str())))
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

void ForgetBoardAnnotation(HWND window) {
    if (services) {
        MSAAPROPID name = PROPID_ACC_NAME;
        services->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
        services->Release();
        services = nullptr;
    }
    if (comStarted) CoUninitialize();
    comStarted = false;
}
