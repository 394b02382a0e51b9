// The message loop: idle events once per idle period, Esc per form, the end of the loop
// when the last form window has closed.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "recorder.h"

namespace {

class RuntimeLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartRuntimeWithRecorders();
        RecordedCalls().clear();
        RecorderAnswers().clear();
    }
};

// Ends RunMessageLoop after ms with WM_QUIT, leaving the forms loaded: hiding or
// destroying a shown window costs Wine seconds here.
void CALLBACK Quit(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    PostQuitMessage(0);
}

void QuitLoopAfter(UINT ms)
{
    SetTimer(nullptr, 0, ms, Quit);
}

// Ends RunMessageLoop after ms even if the test's own ending does not come.
void CALLBACK PostBurst(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    HWND w = UnitWindowHandle(MainFrameForm);
    for (int i = 0; i < 5; ++i)
        PostMessageA(w, WM_USER + 7, 0, 0);
}

void CALLBACK PostOne(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    PostMessageA(UnitWindowHandle(MainFrameForm), WM_USER + 8, 0, 0);
}

std::vector<int> idleArgs;

TEST_F(RuntimeLoop, IdleIsRaisedOncePerIdlePeriodAndAgainOnlyWhenAskedFor)
{
    idleArgs.clear();
    RegisterEventHandler("MainFrameForm_Window_Idle", [](const EventArgs& args) -> EventResult {
        idleArgs.push_back(args[0]);
        HWND main = UnitWindowHandle(MainFrameForm);
        switch (idleArgs.size()) {
        case 1:
            // A repaint alone starts no idle period; a burst of posted messages and a
            // timer message start exactly one.
            InvalidateRect(main, nullptr, TRUE);
            SetTimer(nullptr, 0, 80, PostBurst);
            return std::nullopt;
        case 2:
        case 3:
            return true;  // more, please
        case 4:
            return false;
        default:
            PostQuitMessage(0);
            return std::nullopt;
        }
    });
    ASSERT_TRUE(LoadStartForm(MainFrameForm));
    Pump(100);  // what showing the form queued is not part of the test's periods
    idleArgs.clear();
    QuitLoopAfter(3000);
    DWORD start = GetTickCount();
    SetTimer(nullptr, 0, 400, PostOne);
    RunMessageLoop();
    EXPECT_LT(GetTickCount() - start, 2500u);
    // Start; the timer burst (0, then 1 and 2 asked for); the last posted message.
    EXPECT_EQ(idleArgs, (std::vector<int>{0, 0, 1, 2, 0}));
    RegisterEventHandler("MainFrameForm_Window_Idle", nullptr);
}

struct EscCase {
    const char* label;
    UnitRef form;
    UnitRef target;  // the window that gets the key: the form or one of its units
    bool closes;
};

TEST_F(RuntimeLoop, EscClosesOnlyTheFormsStoredToCloseOnIt)
{
    const EscCase cases[] = {
        {"main frame", MainFrameForm, MainFrameForm, false},
        {"address bar, in its edit", AddressBarPopup, AddressBarPopup_AddressEdit, false},
        {"status line", StatusTextPopup, StatusTextPopup, false},
        {"browser, through its may-close", BrowserForm, BrowserForm, true},
        {"prompt, in its button", PromptForm, PromptForm_OkButton, true},
        {"about, in its edit", AboutForm, AboutForm_AboutTextEdit, true},
        {"settings, in a check box", SettingsForm, SettingsForm_FastBrowsingCheck, true},
    };
    for (const EscCase& c : cases)
        ASSERT_TRUE(LoadForm(c.form));

    // First with the browser's may-close answering false: it stays.
    RecorderAnswers()["BrowserForm_Window_MayClose"] = 0;
    PostMessageA(UnitWindowHandle(BrowserForm), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    QuitLoopAfter(150);
    RunMessageLoop();
    EXPECT_TRUE(IsFormLoaded(BrowserForm));
    EXPECT_EQ(CallCount("BrowserForm_Window_MayClose"), 1);
    RecorderAnswers().clear();

    for (const EscCase& c : cases) {
        HWND target = UnitWindowHandle(c.target);
        PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    }
    QuitLoopAfter(300);
    RunMessageLoop();
    for (const EscCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsFormLoaded(c.form), !c.closes);
    }
    EXPECT_EQ(CallCount("BrowserForm_Window_MayClose"), 2);
}

TEST_F(RuntimeLoop, AFormDestroyedByItsOwnHandlerGoesAfterTheHandler)
{
    static bool stillThereInHandler = false;
    RegisterEventHandler("PromptForm_OkButton_Clicked", [](const EventArgs&) -> EventResult {
        EXPECT_TRUE(DestroyUnit(PromptForm));
        stillThereInHandler = IsWindow(UnitWindowHandle(PromptForm_OkButton)) != FALSE;
        return std::nullopt;
    });
    ASSERT_TRUE(LoadForm(PromptForm));
    HWND ok = UnitWindowHandle(PromptForm_OkButton);
    PostMessageA(ok, BM_CLICK, 0, 0);
    QuitLoopAfter(250);
    RunMessageLoop();
    EXPECT_TRUE(stillThereInHandler);
    EXPECT_FALSE(IsFormLoaded(PromptForm));
    EXPECT_FALSE(IsWindow(ok));
}

}  // namespace
