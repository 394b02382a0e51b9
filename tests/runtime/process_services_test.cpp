// The services the whole process shares: the window-text reader (no length cap, also
// through the engine's caption reader), the data-resource reader, the one GDI+ and OLE
// start-up and the one window-class registration.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/ui_window.h"
#include "platform/form_runtime.h"
#include "platform/process_startup.h"
#include "platform/resources.h"
#include "platform/window_class.h"
#include "platform/window_text.h"

namespace {

HWND MakeWindow(const char* className, const char* caption)
{
    return CreateWindowExA(0, className, caption, WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

TEST(ProcessServices, WindowTextIsReadWhole)
{
    // 300 two-byte characters and a tail: far past the 255 bytes a fixed buffer held.
    std::string caption;
    for (int i = 0; i < 300; ++i)
        caption += "\xD6\xD0";  // "中" in code page 936
    caption += "end";
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {{"empty", ""}, {"short", "abc"}, {"long, double-byte", caption}};
    HWND window = MakeWindow("STATIC", "");
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(SetWindowTextA(window, c.text.c_str()));
        EXPECT_EQ(ReadWindowText(window), c.text);
        EXPECT_EQ(GetWindowTextString(window), c.text);
    }
    DestroyWindow(window);
    EXPECT_EQ(ReadWindowText(nullptr), "");
}

TEST(ProcessServices, DataResourcesAreFoundByName)
{
    ByteSet bytes = {1, 2, 3};
    ASSERT_TRUE(ReadDataResource("KESTOW_FORMS", bytes));
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("form BrowserForm 2"), std::string::npos);
    EXPECT_FALSE(ReadDataResource("NO_SUCH_RESOURCE", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(ProcessServices, GdiplusAndOleStartOnce)
{
    ULONG_PTR first = 0, second = 0;
    ASSERT_TRUE(StartGdiplus(&first));
    ASSERT_TRUE(StartGdiplus(&second, 1));
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(StartOle());
    ASSERT_TRUE(StartOle());
    // OLE is up on this thread: a second initialisation only counts.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
}

TEST(ProcessServices, DelayLastsWhatItAsksForAndDispatchesNothing)
{
    // A message waiting in the thread's queue stays there: the runtime's sleep pumps none.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread has a queue from here on
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_APP + 7, 0, 0));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int ms : {-5, 0, 1, 8, 25}) {
        SCOPED_TRACE(ms);
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        Delay(ms);
        QueryPerformanceCounter(&end);
        const double elapsed = 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        EXPECT_GE(elapsed, double(ms));
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_APP + 7, WM_APP + 7, PM_NOREMOVE));
    }
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE));
}

LRESULT CALLBACK Echo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        return IsWindowUnicode(hwnd) ? 2 : 1;
    return IsWindowUnicode(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam)
                                 : DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(ProcessServices, WindowClassesRegisterOnce)
{
    struct Case {
        const char* label;
        const char* name;
        bool wide;
        LRESULT answer;
    };
    const Case cases[] = {{"ANSI", "KestowTestAnsi", false, 1}, {"wide", "KestowTestWide", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WindowClassSpec spec;
        spec.name = c.name;
        spec.procedure = Echo;
        spec.style = CS_DBLCLKS;
        spec.wide = c.wide;
        EXPECT_NE(RegisterWindowClassOnce(spec), 0);
        // The second registration is refused, and ensuring the class still succeeds.
        EXPECT_EQ(RegisterWindowClassOnce(spec), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
        EXPECT_TRUE(EnsureWindowClass(spec));
        WNDCLASSEXA info = {sizeof(info)};
        ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), c.name, &info));
        EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
        EXPECT_EQ(info.hCursor, LoadCursor(nullptr, IDC_ARROW));
        HWND window = MakeWindow(c.name, "");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(SendMessageA(window, WM_APP, 0, 0), c.answer);
        DestroyWindow(window);
    }
}

}  // namespace
