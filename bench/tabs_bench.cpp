// What a tab costs: the time to open one from the new-tab page and to close it, and the
// memory and USER/GDI objects each open tab holds, measured over 100 tabs on the real
// browsing form with the real web views; the same times for the bare control in a plain
// window, measured in turn with the tabs so that both see the same machine; and, in a
// second pass over 100 tabs, the tabs beside their floor: a tab control of the strip's
// own making with a bare control per page, opened and closed in turn with the tabs.
// The bench carries the program's manifest, so that both strips are the same control.
#include "browsing/test_http_server.h"

#include <windows.h>
#include <commctrl.h>
#include <exdispid.h>
#include <psapi.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <map>
#include <string>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/navigation.h"
#include "app/page_info.h"
#include "app/program.h"
#include "app/program_globals.h"
#include "app/tabs.h"
#include "platform/wide_text.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/page_control_unit.h"
#include "platform/web_view.h"
#include "tests/support/gui_counts.h"
#include "tests/support/test_window.h"

namespace {

const int TAB_COUNT = 100;

bool PumpMessages(DWORD ms)
{
    return test_support::PumpMessages(ms, nullptr, 5);
}

// Lets a new view's navigation get under way, as the message loop would between clicks.
void SettleView(UnitRef view)
{
    DWORD start = GetTickCount();
    while (ReadUnitText(view, UnitProperty::Address) != HOME_PAGE_LITERAL && GetTickCount() - start < 2000)
        PumpMessages(5);
    PumpMessages(0);
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (double)(to.QuadPart - from.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

// One tab opened as a press on the pseudo-tab opens it, until its view has settled: ms.
double OpenTabFromPseudoTab()
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    BrowserForm_TabStrip_TabPressed(TabCount(BrowserForm_TabStrip) - 1);
    SettleView(TabWebViews.back());
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
}

struct Usage {
    SIZE_T privateBytes = 0;
    SIZE_T workingSet = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    int windows = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    EnumChildWindows(window, CountChild, counter);
    return TRUE;
}

// Committed private memory, summed over the address space: what the tabs hold whatever
// the system's own counters report.
SIZE_T CommittedPrivateBytes()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (BYTE* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);
         at = (BYTE*)info.BaseAddress + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
        if ((BYTE*)info.BaseAddress + info.RegionSize < at)
            break;
    }
    return total;
}

Usage MeasureUsage()
{
    Usage usage;
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
    usage.privateBytes = CommittedPrivateBytes();
    usage.workingSet = memory.WorkingSetSize;
    usage.gdiObjects = GdiObjectCount();
    usage.userObjects = UserObjectCount();
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&usage.windows));
    return usage;
}

double PerTab(double before, double after)
{
    return (after - before) / TAB_COUNT;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The floor a tab is measured against: the control alone in a plain window, created,
// activated on about:blank and destroyed, one at a time.
class BareControl {
public:
    BareControl()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KestowBenchBareParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 784, 566,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        Cycle();  // the libraries are loaded once, as for the tabs
        openMs.clear();
        closeMs.clear();
    }
    ~BareControl() { DestroyWindow(parent); }

    void Cycle()
    {
        const RECT rect = {4, 40, 776, 540};
        LARGE_INTEGER start, opened, closed;
        QueryPerformanceCounter(&start);
        std::unique_ptr<WebView> view = WebView::Create(parent, rect);
        if (!view)
            return;
        view->Navigate("about:blank");
        DWORD waitStart = GetTickCount();
        while (view->Address() != "about:blank" && GetTickCount() - waitStart < 2000)
            PumpMessages(5);
        PumpMessages(0);
        QueryPerformanceCounter(&opened);
        view.reset();
        PumpMessages(0);
        QueryPerformanceCounter(&closed);
        openMs.push_back(Milliseconds(start, opened));
        closeMs.push_back(Milliseconds(opened, closed));
    }

    std::vector<double> openMs, closeMs;

private:
    HWND parent = nullptr;
};

// The floor a tab is measured against: what opening and closing a tab needs at the least.
// A tab control made as the browsing form's strip is made (its style, font, header
// height and header images, a first page and a "+" page at the end), beside it in a
// window of the browsing form's size, with a bare control per page on the views' place,
// every one visible and the current one on top, as the tabs' views are, and the headers
// filling the strip with the "+" page in sight, as the tabs' strip keeps them. Open: a
// header inserted before the "+" page and selected, the headers scrolled by one when the
// "+" page went out of sight, a bare control created on top, activated and settled on
// about:blank. Close: the current control hidden without a redraw, the one under it
// painted again, the control destroyed, its header deleted, the one before selected and
// the headers scrolled back by one.
class TabFloor {
public:
    TabFloor(HWND programStrip, HWND programView)
    {
        HWND form = GetParent(programStrip);
        RECT client = {};
        GetClientRect(form, &client);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KestowBenchTabFloor";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"floor", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                 client.right, client.bottom, nullptr, nullptr, wc.hInstance, nullptr);
        RECT stripRect = ChildRect(programStrip);
        viewRect = ChildRect(programView);
        DWORD style = (DWORD)GetWindowLongW(programStrip, GWL_STYLE) | WS_VISIBLE;
        strip = CreateWindowExW(0, WC_TABCONTROLW, L"", style & ~WS_DISABLED, stripRect.left, stripRect.top,
                                stripRect.right - stripRect.left, stripRect.bottom - stripRect.top, parent, nullptr,
                                wc.hInstance, nullptr);
        images = ImageList_Duplicate((HIMAGELIST)SendMessageW(programStrip, TCM_GETIMAGELIST, 0, 0));
        SendMessageW(strip, TCM_SETIMAGELIST, 0, (LPARAM)images);
        RECT header = {};
        SendMessageW(programStrip, TCM_GETITEMRECT, 0, (LPARAM)&header);
        SendMessageW(strip, TCM_SETITEMSIZE, 0, MAKELPARAM(0, header.bottom - header.top));
        SendMessageW(strip, WM_SETFONT, SendMessageW(programStrip, WM_GETFONT, 0, 0), FALSE);
        InsertHeader(L"", 0, 0);
        InsertHeader(L" ", 1, 1);
        SendMessageW(strip, TCM_SETCURSEL, 0, 0);
        views.push_back(OpenView());
        // The libraries are loaded once, as for the tabs.
        Open();
        Close();
        openMs.clear();
        closeMs.clear();
    }
    ~TabFloor()
    {
        views.clear();
        DestroyWindow(parent);
        if (images)
            ImageList_Destroy(images);
    }

    void Open()
    {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        int count = (int)SendMessageW(strip, TCM_GETITEMCOUNT, 0, 0);
        int at = InsertHeader(AnsiToWide(NEW_TAB_CAPTION), count - 1, 0);
        SendMessageW(strip, TCM_SETCURSEL, at, 0);
        // The "+" page pushed out of sight by the new header comes into sight again.
        RECT last = {};
        SendMessageW(strip, TCM_GETITEMRECT, count, (LPARAM)&last);
        if (last.right > HeadersRight())
            ScrollOneHeader(+1);
        views.push_back(OpenView());
        PumpMessages(0);
        QueryPerformanceCounter(&end);
        openMs.push_back(Milliseconds(start, end));
    }

    void Close()
    {
        if (views.size() < 2)
            return;
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        int current = (int)SendMessageW(strip, TCM_GETCURSEL, 0, 0);
        // Destroying a visible view repaints every view under it, however covered: it is
        // hidden first without a redraw, and only the one it uncovers is painted again.
        HWND closing = views.back() ? views.back()->Window() : nullptr;
        if (closing)
            SetWindowPos(closing, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        views.pop_back();
        if (views.back())
            RedrawWindow(views.back()->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        SendMessageW(strip, TCM_DELETEITEM, current, 0);
        SendMessageW(strip, TCM_SETCURSEL, current - 1, 0);
        // The headers keep filling the strip: with the last one gone, one more comes in
        // from the left (every header the bench opens has the same caption and width).
        ScrollOneHeader(-1);
        PumpMessages(0);
        QueryPerformanceCounter(&end);
        closeMs.push_back(Milliseconds(start, end));
    }

    std::vector<double> openMs, closeMs;

private:
    RECT ChildRect(HWND child) const
    {
        RECT rect = {};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    HWND Arrows() const { return FindWindowExW(strip, nullptr, UPDOWN_CLASSW, nullptr); }

    // Where headers can be seen: up to the scroll arrows while they show.
    int HeadersRight() const
    {
        RECT rect = {};
        HWND arrows = Arrows();
        if (arrows && IsWindowVisible(arrows)) {
            GetWindowRect(arrows, &rect);
            MapWindowPoints(nullptr, strip, reinterpret_cast<POINT*>(&rect), 2);
            return rect.left;
        }
        GetClientRect(strip, &rect);
        return rect.right;
    }

    // The control scrolls one header per request; its arrows hold the first header shown.
    void ScrollOneHeader(int direction)
    {
        HWND arrows = Arrows();
        if (!arrows)
            return;
        int first = LOWORD(SendMessageW(arrows, UDM_GETPOS, 0, 0));
        if (first + direction < 0)
            return;
        SendMessageW(strip, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, first + direction), (LPARAM)arrows);
    }

    int InsertHeader(std::wstring caption, int index, int image)
    {
        TCITEMW item = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        caption.push_back(L'\0');
        item.pszText = &caption[0];
        item.iImage = image;
        return (int)SendMessageW(strip, TCM_INSERTITEMW, index, (LPARAM)&item);
    }

    std::unique_ptr<WebView> OpenView()
    {
        std::unique_ptr<WebView> view = WebView::Create(parent, viewRect, 0, true);
        if (!view)
            return view;
        view->SetSilent(true);
        view->Navigate("about:blank");
        DWORD waitStart = GetTickCount();
        while (view->Address() != "about:blank" && GetTickCount() - waitStart < 2000)
            PumpMessages(5);
        return view;
    }

    HWND parent = nullptr, strip = nullptr;
    HIMAGELIST images = nullptr;
    RECT viewRect = {};
    std::vector<std::unique_ptr<WebView>> views;
};

// Measured with 100 tabs open.
double skippedCloseButtonMoveMs = 0;

// Raises one of the control's events that carry a single text, as the control raises it.
void RaiseTextEvent(UnitRef view, DISPID event, const std::wstring& text)
{
    WebView* webView = WebView::FromWindow(UnitWindowHandle(view));
    if (!webView || !webView->EventSink())
        return;
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocStringLen(text.data(), (UINT)text.size());
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    webView->EventSink()->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                 nullptr);
    SysFreeString(arg.bstrVal);
}

// 1,000 title changes over 20 sites, each with an icon of its own, as the control
// reports them: what the UI thread spends on one, early and late.
void MeasureTitleChanges()
{
    const int SITES = 20, CHANGES_PER_VISIT = 25;
    std::map<std::string, browsing_test::TestHttpServer::Route> routes;
    for (int s = 0; s < SITES; ++s) {
        std::string prefix = "/site" + std::to_string(s) + "/";
        routes[prefix] = {200, "text/html", "<html>site</html>"};
        // A one-colour BMP per site, distinct from every other.
        std::string bmp(58 + 4 * 256, '\0');
        const unsigned char header[] = {'B', 'M', 0, 0,  0, 0, 0, 0,  0, 0, 54, 0, 0, 0,  40,
                                        0,   0,   0, 16, 0, 0, 0, 16, 0, 0, 0,  1, 0, 32, 0};
        std::memcpy(&bmp[0], header, sizeof(header));
        for (int i = 0; i < 256; ++i) {
            bmp[54 + i * 4] = (char)(s * 12);
            bmp[55 + i * 4] = (char)(255 - s * 12);
            bmp[56 + i * 4] = (char)(s * 5);
            bmp[57 + i * 4] = (char)0xFF;
        }
        routes[prefix + "favicon.ico"] = {200, "image/bmp", bmp};
    }
    browsing_test::TestHttpServer server(routes, 4000, 300000);
    UnitRef view = BrowserForm_WebView;
    std::vector<double> costs;
    for (int visit = 0; visit < 2 * SITES; ++visit) {
        std::string address = server.Url("/site" + std::to_string(visit % SITES) + "/");
        WriteUnitProperty(view, UnitProperty::Address, address);
        DWORD start = GetTickCount();
        while (ReadUnitText(view, UnitProperty::Address) != address && GetTickCount() - start < 3000)
            PumpMessages(5);
        for (int change = 0; change < CHANGES_PER_VISIT; ++change) {
            LARGE_INTEGER from, to;
            QueryPerformanceCounter(&from);
            RaiseTextEvent(view, DISPID_TITLECHANGE, L"title " + std::to_wstring(change));
            QueryPerformanceCounter(&to);
            costs.push_back(Milliseconds(from, to));
        }
        start = GetTickCount();
        while (SiteIconDownloadsPending() && GetTickCount() - start < 10000)
            PumpMessages(5);
    }
    std::vector<double> early(costs.begin(), costs.begin() + 100), late(costs.end() - 100, costs.end());
    double earlyMs = Median(early), lateMs = Median(late);
    printf("title_change_first_100_ms: %.3f\n", earlyMs);
    printf("title_change_last_100_ms: %.3f\n", lateMs);
    printf("title_change_last_over_first: %.2f\n", earlyMs > 0 ? lateMs / earlyMs : 0.0);
    printf("close_button_skip_gain: %.3f\n", skippedCloseButtonMoveMs / (earlyMs + skippedCloseButtonMoveMs));
}

double MedianTime(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        LARGE_INTEGER from, to;
        QueryPerformanceCounter(&from);
        work();
        PumpMessages(0);
        QueryPerformanceCounter(&to);
        times.push_back(Milliseconds(from, to));
    }
    return Median(times);
}

// What the writes that are skipped because they would change nothing would cost, with
// 100 tabs open, each beside the figure it serves: the close button's move to where it
// is (a title change), and the status line's write of the text it shows (a status
// report, measured here).
void MeasureSkippedWrites(UnitRef view)
{
    int left = ReadUnitNumber(BrowserForm_TabCloseButton, UnitProperty::Left);
    double closeButton =
        MedianTime(51, [&] { WriteUnitProperty(BrowserForm_TabCloseButton, UnitProperty::Left, left); });
    RaiseTextEvent(view, DISPID_STATUSTEXTCHANGE, L"http://127.0.0.1/status");
    double status = MedianTime(51, [&] { RaiseTextEvent(view, DISPID_STATUSTEXTCHANGE, L"http://127.0.0.1/status"); });
    Text shown = ReadUnitText(StatusTextPopup_StatusLabel, UnitProperty::Caption);
    double statusWrite =
        MedianTime(51, [&] { WriteUnitProperty(StatusTextPopup_StatusLabel, UnitProperty::Caption, shown); });
    printf("skipped_close_button_move_ms: %.3f\n", closeButton);
    skippedCloseButtonMoveMs = closeButton;
    printf("status_change_ms: %.3f\n", status);
    printf("skipped_status_write_ms: %.3f\n", statusWrite);
    printf("status_skip_gain: %.3f\n", statusWrite / (status + statusWrite));
}

}  // namespace

int main()
{
    RegisterProgramHandlers();
    StartFormRuntime();
    LoadForm(AddressBarPopup);
    LoadForm(StatusTextPopup);
    LoadForm(BrowserForm);
    SettleView(BrowserForm_WebView);

    // One tab opened and closed first: the control's libraries load once, and that
    // is not what a tab costs.
    BrowserForm_TabStrip_TabPressed(TabCount(BrowserForm_TabStrip) - 1);
    SettleView(TabWebViews.back());
    BrowserForm_TabStrip_DoubleClick(0, 0, 0);
    PumpMessages(200);

    double floorOpen = 0, floorClose = 0;
    BareControl bare;
    Usage before = MeasureUsage();
    double openTotal = 0;
    std::vector<double> openMs;
    for (int i = 0; i < TAB_COUNT; ++i) {
        double ms = OpenTabFromPseudoTab();
        openTotal += ms;
        openMs.push_back(ms);
        bare.Cycle();
    }
    PumpMessages(300);
    Usage open = MeasureUsage();

    double closeTotal = 0;
    std::vector<double> closeMs;
    for (int i = 0; i < TAB_COUNT; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, TabCount(BrowserForm_TabStrip) - 2);
        BrowserForm_TabStrip_DoubleClick(0, 0, 0);
        PumpMessages(0);
        QueryPerformanceCounter(&end);
        closeTotal += Milliseconds(start, end);
        closeMs.push_back(Milliseconds(start, end));
        bare.Cycle();
    }
    PumpMessages(300);
    Usage closed = MeasureUsage();

    // The tabs beside their floor, one open or close of each in turn over 100 tabs. The
    // close starts from the last tab, which every close before it has left current.
    std::vector<double> besideFloorOpenMs, besideFloorCloseMs;
    {
        TabFloor floor(UnitWindowHandle(BrowserForm_TabStrip), UnitWindowHandle(BrowserForm_WebView));
        for (int i = 0; i < TAB_COUNT; ++i) {
            besideFloorOpenMs.push_back(OpenTabFromPseudoTab());
            floor.Open();
        }
        PumpMessages(300);
        MeasureSkippedWrites(TabWebViews.back());
        for (int i = 0; i < TAB_COUNT; ++i) {
            WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, TabCount(BrowserForm_TabStrip) - 2);
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            BrowserForm_TabStrip_DoubleClick(0, 0, 0);
            PumpMessages(0);
            QueryPerformanceCounter(&end);
            besideFloorCloseMs.push_back(Milliseconds(start, end));
            floor.Close();
        }
        floorOpen = Median(floor.openMs);
        floorClose = Median(floor.closeMs);
    }
    PumpMessages(300);

    printf("tab_open_ms: %.2f\n", openTotal / TAB_COUNT);
    printf("tab_close_ms: %.2f\n", closeTotal / TAB_COUNT);
    // The bare control, one cycle after every tab opened or closed (100 tabs open or
    // fewer), and each ratio from the medians of the same stretch of the run.
    double bareOpen = Median(bare.openMs), bareClose = Median(bare.closeMs);
    printf("bare_control_open_ms: %.2f\n", bareOpen);
    printf("bare_control_close_ms: %.2f\n", bareClose);
    printf("tab_open_over_bare: %.2f\n", bareOpen > 0 ? Median(openMs) / bareOpen : 0.0);
    printf("tab_close_over_bare: %.2f\n", bareClose > 0 ? Median(closeMs) / bareClose : 0.0);
    // Each the median of its 100, the tabs' from the same pass as their floor's.
    double tabOpenBeside = Median(besideFloorOpenMs), tabCloseBeside = Median(besideFloorCloseMs);
    printf("tab_open_beside_floor_ms: %.2f\n", tabOpenBeside);
    printf("tab_close_beside_floor_ms: %.2f\n", tabCloseBeside);
    printf("tab_floor_open_ms: %.2f\n", floorOpen);
    printf("tab_floor_close_ms: %.2f\n", floorClose);
    printf("tab_open_over_floor: %.2f\n", floorOpen > 0 ? tabOpenBeside / floorOpen : 0.0);
    printf("tab_close_over_floor: %.2f\n", floorClose > 0 ? tabCloseBeside / floorClose : 0.0);
    MeasureTitleChanges();
    printf("tab_bytes: %.0f\n", PerTab((double)before.privateBytes, (double)open.privateBytes));
    printf("tab_working_set_bytes: %.0f\n", PerTab((double)before.workingSet, (double)open.workingSet));
    printf("tab_gdi_objects: %.2f\n", PerTab(before.gdiObjects, open.gdiObjects));
    printf("tab_user_objects: %.2f\n", PerTab(before.userObjects, open.userObjects));
    printf("tab_windows: %.2f\n", PerTab(before.windows, open.windows));
    // What stays behind once all of them are closed again, per tab.
    printf("tab_bytes_kept_after_close: %.0f\n", PerTab((double)before.privateBytes, (double)closed.privateBytes));
    printf("tab_windows_kept_after_close: %.2f\n", PerTab(before.windows, closed.windows));
    fflush(stdout);
    ExitProcess(0);
}
