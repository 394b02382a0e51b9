// Started by the command-line test with the arguments a user would give the browser:
// loads the browsing forms (whose created handler reads this process's command line)
// and prints what came of it, one "name=value" line each.
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "browsing/app_test_support.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"

namespace {

// What the program hands WinINet, seen on its way: the call goes on to WinINet
// unchanged. Wine keeps a proxy set for the process but answers InternetQueryOption
// from the registry, so the record itself is what shows the option string there.
using SetOptionFunction = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, DWORD);
SetOptionFunction realSetOption = nullptr;
std::vector<std::string> setOptionCalls;

BOOL WINAPI RecordingSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length)
{
    if (!handle && option == INTERNET_OPTION_PROXY && buffer) {
        struct Record {
            DWORD access;
            const char* proxy;
            const char* bypass;
        };
        const Record* record = static_cast<const Record*>(buffer);
        setOptionCalls.push_back("proxy|" + std::to_string(record->access) + "|" +
                                 (record->proxy ? record->proxy : "(null)") + "|" +
                                 (record->bypass ? record->bypass : "(null)") + "|" + std::to_string(length));
    } else if (!handle && option == INTERNET_OPTION_SETTINGS_CHANGED) {
        setOptionCalls.push_back("changed|" + std::to_string(length) + (buffer ? "|buffer" : "|null"));
    }
    return realSetOption(handle, option, buffer, length);
}

// Points this program's import of InternetSetOptionA at the recorder.
void RecordSetOptionCalls()
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    FARPROC target = GetProcAddress(GetModuleHandleA("wininet.dll"), "InternetSetOptionA");
    for (; descriptor->Name; ++descriptor) {
        auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; thunk->u1.Function; ++thunk) {
            if (reinterpret_cast<FARPROC>(thunk->u1.Function) != target)
                continue;
            DWORD old = 0;
            VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), PAGE_READWRITE, &old);
            realSetOption = reinterpret_cast<SetOptionFunction>(reinterpret_cast<void*>(target));
            thunk->u1.Function = reinterpret_cast<ULONG_PTR>(&RecordingSetOption);
            VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), old, &old);
        }
    }
}

HANDLE siteRequest = nullptr;

bool SiteWasRequested()
{
    return WaitForSingleObject(siteRequest, 0) == WAIT_OBJECT_0;
}

bool ViewHasAnAddress()
{
    return !ReadUnitText(BrowserForm_WebView, UnitProperty::Address).empty();
}

void PrintProxyOption()
{
    DWORD size = 0;
    InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, nullptr, &size);
    std::vector<char> buffer(size + 16);
    size = (DWORD)buffer.size();
    if (!InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buffer.data(), &size)) {
        printf("option-error=%lu\n", GetLastError());
        return;
    }
    struct Record {
        DWORD access;
        const char* proxy;
        const char* bypass;
    };
    const Record* record = reinterpret_cast<const Record*>(buffer.data());
    printf("access=%lu\n", record->access);
    printf("option=%s\n", record->proxy ? record->proxy : "");
}

}  // namespace

int main()
{
    LoadLibraryA("wininet.dll");
    RecordSetOptionCalls();
    LoadBrowsingForms();
    PumpFor(3000, ViewHasAnAddress);
    // Where the test waits for the site, the process stays until the view's request has
    // reached it; otherwise a short while, for a request nobody counts.
    char eventName[MAX_PATH] = {};
    if (GetEnvironmentVariableA("KESTOW_TEST_SITE_EVENT", eventName, MAX_PATH)) {
        siteRequest = OpenEventA(SYNCHRONIZE, FALSE, eventName);
        bool requested = siteRequest && PumpFor(20000, SiteWasRequested);
        printf("site-requested=%d\n", requested ? 1 : 0);
    } else {
        PumpFor(700);
    }
    printf("box=%s\n", ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content).c_str());
    printf("proxy=%s\n", ProxyAddress.c_str());
    printf("views=%d\n", (int)TabWebViews.size());
    printf("view=%s\n", ReadUnitText(BrowserForm_WebView, UnitProperty::Address).c_str());
    printf("zoomed=%d\n", IsZoomed(UnitWindowHandle(BrowserForm)) ? 1 : 0);
    PrintProxyOption();
    std::string calls;
    for (const std::string& call : setOptionCalls)
        calls += (calls.empty() ? "" : ";;") + call;
    printf("set-option=%s\n", calls.c_str());
    fflush(stdout);
    // Leave without closing the forms: their windows would cost Wine seconds each.
    ExitProcess(0);
}
