// The assembled window as a user sees it: the real program, with its own common controls,
// run as a child from a copy of its folder whose windows Wine hands to the window manager
// (managed, as a user's are), and read back from the screen.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/program_copy.h"

namespace {

const char* const PROGRAM_NAME = "KestowLook.exe";

// Wine's per-program setting: the copy's windows are managed, whatever the prefix says.
class ManagedWindowsFor {
public:
    explicit ManagedWindowsFor(const char* program)
    {
        key_ = Text("Software\\Wine\\AppDefaults\\") + program + "\\X11 Driver";
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("Y"), 2);
            RegCloseKey(key);
        }
    }
    ~ManagedWindowsFor()
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, key_.substr(0, key_.find_last_of('\\')).c_str());
    }

private:
    Text key_;
};

struct OwnedFormSighting {
    DWORD processId;
    bool anyShown;
    bool shownOverAFadingOwner;
};

// Of the child's visible windows, those with an owner: the forms lying on the frame.
BOOL CALLBACK TestOwnedForm(HWND hwnd, LPARAM lParam)
{
    auto* sighting = reinterpret_cast<OwnedFormSighting*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (pid != sighting->processId || !owner || !IsWindowVisible(hwnd))
        return TRUE;
    sighting->anyShown = true;
    if (GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_LAYERED)
        sighting->shownOverAFadingOwner = true;
    return TRUE;
}

COLORREF ScreenPixel(HWND window, int x, int y)
{
    POINT at = {x, y};
    ClientToScreen(window, &at);
    HDC screen = GetDC(nullptr);
    COLORREF pixel = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= 8 && std::abs(GetGValue(a) - GetGValue(b)) <= 8 &&
        std::abs(GetBValue(a) - GetBValue(b)) <= 8;
}

// Polls until holds() or ms have passed: the child paints in its own time.
template <typename Condition>
void WaitUntil(Condition holds, DWORD ms = 5000)
{
    for (DWORD start = GetTickCount(); !holds() && GetTickCount() - start < ms;)
        Sleep(50);
}

class AssembledLook : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        managed_ = new ManagedWindowsFor(PROGRAM_NAME);
        copy_ = new program_copy::ProgramFolderCopy(
            program_copy::CopyProgramFolder(KESTOW_EXE_PATH, "kestow-look-", PROGRAM_NAME));
        STARTUPINFOA si{sizeof(si)};
        Text line = "\"" + copy_->program + "\"";
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, copy_->folder.c_str(), &si,
                            &child_))
            return;
        // Watched closely from the start: no form on the frame may show while the frame
        // still fades in (it is layered only then).
        OwnedFormSighting sighting{child_.dwProcessId, false, false};
        for (DWORD start = GetTickCount(); !sighting.anyShown && GetTickCount() - start < 20000; Sleep(1))
            EnumWindows(&TestOwnedForm, reinterpret_cast<LPARAM>(&sighting));
        formShownOverFadingFrame_ = sighting.shownOverAFadingOwner;
        for (DWORD start = GetTickCount(); !browser_ && GetTickCount() - start < 20000; Sleep(50))
            browser_ = program_copy::FindBrowserForm(child_.dwProcessId);
        frame_ = browser_ ? GetWindow(browser_, GW_OWNER) : nullptr;
    }
    static void TearDownTestSuite()
    {
        if (child_.hProcess) {
            TerminateProcess(child_.hProcess, 0);
            WaitForSingleObject(child_.hProcess, 10000);
            CloseHandle(child_.hThread);
            CloseHandle(child_.hProcess);
        }
        program_copy::RemoveFolder(copy_->folder);
        delete copy_;
        delete managed_;
    }
    void SetUp() override
    {
        ASSERT_NE(browser_, nullptr);
        ASSERT_NE(frame_, nullptr);
    }

    static ManagedWindowsFor* managed_;
    static program_copy::ProgramFolderCopy* copy_;
    static PROCESS_INFORMATION child_;
    static HWND browser_, frame_;
    static bool formShownOverFadingFrame_;
};

ManagedWindowsFor* AssembledLook::managed_ = nullptr;
program_copy::ProgramFolderCopy* AssembledLook::copy_ = nullptr;
PROCESS_INFORMATION AssembledLook::child_ = {};
HWND AssembledLook::browser_ = nullptr;
HWND AssembledLook::frame_ = nullptr;
bool AssembledLook::formShownOverFadingFrame_ = false;

TEST_F(AssembledLook, TheFormsOnTheFrameAppearOnlyOnceTheFrameHasFadedIn)
{
    // While the frame fades in it is see-through: a form shown then would stand alone on
    // the desktop (the white view, the address box's outline) before the frame is there.
    EXPECT_FALSE(formShownOverFadingFrame_);
    EXPECT_EQ(GetWindowLongA(frame_, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

TEST_F(AssembledLook, TheSeparatorIsTheSystemsEtchedRuleOverTheSkin)
{
    // The 2-pixel group box at (1, 10) of the browser form: its top row in the shadow
    // colour, its bottom row in the highlight colour, all along; the skin above it.
    WaitUntil([] { return ScreenPixel(browser_, 700, 11) == GetSysColor(COLOR_BTNHIGHLIGHT); });
    for (int x : {20, 300, 700}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(ScreenPixel(browser_, x, 10), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(ScreenPixel(browser_, x, 11), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_NE(ScreenPixel(browser_, x, 8), RGB(0, 0, 0));
    }
}

TEST_F(AssembledLook, TheResizeGripOnTheFrameShowsTheSkinUnderIt)
{
    // The see-through label at (8, 64), 2 x 50, with no caption: no black stroke, the skin
    // as beside it.
    WaitUntil([] { return Near(ScreenPixel(frame_, 8, 78), ScreenPixel(frame_, 12, 78)); });
    for (int y : {66, 72, 78}) {
        SCOPED_TRACE(y);
        const COLORREF beside = ScreenPixel(frame_, 12, y);
        EXPECT_NE(beside, RGB(0, 0, 0));
        EXPECT_PRED2(Near, ScreenPixel(frame_, 8, y), beside);
        EXPECT_PRED2(Near, ScreenPixel(frame_, 9, y), beside);
    }
}

TEST_F(AssembledLook, TheBrowserFormShowsAtTheSizeTheFrameGivesIt)
{
    // A frame of 1001 x 700 gives the browser form 1000 x 620 (w - 1, h - 80), and the tab
    // strip and the view fill it: the tab strip's empty header row reads the same at x 960
    // as at x 600, and the view the same at row 560 as at row 300, as they do only when
    // the form is shown at that size and not at its stored 848 x 474.
    SetWindowPos(frame_, nullptr, 20, 10, 1001, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    WaitUntil([] { return ScreenPixel(browser_, 960, 560) == ScreenPixel(browser_, 400, 300); });
    RECT rect{};
    GetWindowRect(browser_, &rect);
    ASSERT_EQ(rect.right - rect.left, 1000);
    ASSERT_EQ(rect.bottom - rect.top, 620);
    EXPECT_EQ(ScreenPixel(browser_, 960, 20), ScreenPixel(browser_, 600, 20));
    EXPECT_EQ(ScreenPixel(browser_, 400, 560), ScreenPixel(browser_, 400, 300));
    EXPECT_EQ(ScreenPixel(browser_, 960, 560), ScreenPixel(browser_, 400, 300));
}

}  // namespace
