// The program's global objects and variables. They are created by InitProgramGlobals
// before anything else runs and freed by the exit routine, so every handler of every
// form can rely on them existing.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/push_button.h"
#include "engine/skin_pack.h"
#include "engine/ui_window.h"
#include "platform/types.h"

// Name of the single-instance mutex and of the window property on the first instance's
// main frame.
constexpr const char* SINGLE_INSTANCE_NAME = "我的程序标识";

constexpr int TOOLBAR_BUTTON_COUNT = 10;
constexpr int RESOURCE_PACK_PART_COUNT = 30;
constexpr int SKINNED_WINDOW_COUNT = 20;

// The toolbar buttons by their element number (1-based, as the toolbar table counts them).
enum ToolbarButtonNumber : int {
    BACK_BUTTON = 1,
    FORWARD_BUTTON = 2,
    HOME_BUTTON = 3,
    REFRESH_BUTTON = 4,
    GO_BUTTON = 5,
    RETURN_ARROW_BUTTON = 6,
    FAVORITES_BUTTON = 7,
    BLACKLIST_BUTTON = 8,
    ABOUT_BUTTON = 9,
};

// Members are declared in the reverse of the order they are freed in: the toolbar
// buttons leave their window's element list before the window objects go.
struct ProgramGlobals {
    std::array<UiWindow, SKINNED_WINDOW_COUNT> skinnedWindows;  // element n is [n - 1]
    Text resourcePackMessage;
    std::vector<ByteSet> resourcePackParts = std::vector<ByteSet>(RESOURCE_PACK_PART_COUNT);
    SkinPack resourcePack;
    std::array<UiButton, TOOLBAR_BUTTON_COUNT> toolbarButtons;  // element n is [n - 1]
};

// Null before InitProgramGlobals and after FreeProgramGlobals.
extern std::unique_ptr<ProgramGlobals> Globals;

// Element n (1-based) of ToolbarButtons and SkinnedWindows.
UiButton& ToolbarButton(int element);
UiWindow& SkinnedWindow(int element);

extern HWND MainFrameHandle;
// The web view of tab i is TabWebViews[i]; [0] is WebView, the first tab's view.
extern std::vector<UnitRef> TabWebViews;
extern Text HomePageAddress;
extern Text ProxyAddress;  // empty: no proxy
extern bool SelectAllOnNextClick;
extern Text LatestVersionText;
extern Text BlacklistText;
extern Text BlacklistMatchText;

void InitProgramGlobals();
void FreeProgramGlobals();
