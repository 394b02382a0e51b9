// The seven forms as the runtime builds them, read back through Win32, and their events
// raised through real messages to real controls.
#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "forms/form_ids.h"
#include "platform/form_internal.h"
#include "platform/form_runtime.h"
#include "platform/html_viewer_unit.h"
#include "platform/image_list.h"
#include "platform/page_control_unit.h"
#include "platform/web_view.h"
#include "recorder.h"

namespace {

// Hiding or destroying a shown top-level window costs Wine seconds here, so the forms
// are loaded once and stay; each test loads what it needs (a no-op when loaded).
class RuntimeForms : public ::testing::Test {
protected:
    // The forms outlive a test, but its records must not. A leftover answer is worse than a
    // leftover call: a 0 kept for a may-close or new-window handler would change what the runtime
    // does in the next test.
    void SetUp() override
    {
        StartRuntimeWithRecorders();
        RecordedCalls().clear();
        RecorderAnswers().clear();
    }
};

// The zeroed buffer makes a failed call return an empty string, which then fails the comparison.
std::string ClassOf(HWND hwnd)
{
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    return name;
}

// For a window of the same process this sends WM_GETTEXT, so it reads a control's content as well
// as a caption. Text beyond 1023 bytes is cut, which is enough for the prefix and line-break
// checks made on the About text.
std::string TextOf(HWND hwnd)
{
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof(text));
    return text;
}

// Turns the screen rectangle into the parent's client coordinates, the system in which the stored
// positions are compared. Both corners are mapped as two points, so width and height stay as they
// were. Meant for child windows: for an owned popup GetParent gives the owner.
RECT RectInParent(HWND hwnd)
{
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// What one form window should look like. Bits in styleOn must all be set and bits in styleOff all
// clear; a style in neither is not checked.
struct FormCase {
    const char* label;
    UnitRef form;
    const char* className;
    const char* caption;
    int width, height;
    DWORD styleOn, styleOff;
};

// Needs forms as they were first loaded, so it has to run before the tests that change them:
// WindowEventsComeInTheirOrder moves the main frame to Left 40 and gives the browser form an
// owner, and PropertiesReadAndWriteThroughTheControls moves the address popup and sets the About
// form's caption. GoogleTest keeps definition order unless told to shuffle.
TEST_F(RuntimeForms, FormWindowsMatchTheirStoredSettings)
{
    RecordedCalls().clear();
    const DWORD boxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const FormCase cases[] = {
        {"main frame", MainFrameForm, "Tallow浏览器", "Quenby安全浏览器", 784, 566, WS_POPUP | WS_SYSMENU | boxes,
         WS_CAPTION | WS_THICKFRAME},
        {"browser", BrowserForm, "KestowForm", "", 848, 474, WS_POPUP | WS_SYSMENU | boxes, WS_CAPTION | WS_THICKFRAME},
        {"address bar", AddressBarPopup, "KestowForm", "", 550, 23, WS_POPUP, WS_CAPTION | boxes},
        {"status line", StatusTextPopup, "KestowForm", "", 489, 20, WS_POPUP, WS_CAPTION | boxes},
        {"prompt", PromptForm, "KestowForm", "提示框", 372, 147, WS_CAPTION | WS_SYSMENU,
         WS_THICKFRAME | boxes | WS_POPUP},
        {"about", AboutForm, "KestowForm", "", 495, 332, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | boxes | WS_POPUP},
        {"settings", SettingsForm, "KestowForm", "浏览器设置", 370, 314, WS_CAPTION | WS_SYSMENU,
         WS_THICKFRAME | boxes | WS_POPUP},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(LoadForm(c.form));
        HWND hwnd = UnitWindowHandle(c.form);
        ASSERT_TRUE(IsWindow(hwnd));
        EXPECT_EQ(ClassOf(hwnd), c.className);
        EXPECT_EQ(TextOf(hwnd), c.caption);
        // Without this class style Windows sends a second plain button-down in place of a
        // double-click message.
        EXPECT_TRUE(GetClassLongA(hwnd, GCL_STYLE) & CS_DBLCLKS);
        RECT rect;
        GetWindowRect(hwnd, &rect);
        EXPECT_EQ(rect.right - rect.left, c.width);
        EXPECT_EQ(rect.bottom - rect.top, c.height);
        // Forms open in the middle of the primary screen. On a screen 1024 pixels wide, the
        // 784-pixel main frame starts at (1024 - 784) / 2 = 120.
        EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - c.width) / 2);
        EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - c.height) / 2);
        DWORD style = GetWindowLongA(hwnd, GWL_STYLE);
        EXPECT_EQ(style & c.styleOn, c.styleOn);
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a form listed without a caption
        // must lack both.
        EXPECT_EQ(style & c.styleOff, 0u);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        // LoadForm was given no second form here, so the window has no owner.
        EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
    }
    // The two forms with icons carry them; the artwork is in the program.
    for (UnitRef form : {MainFrameForm, BrowserForm}) {
        HWND hwnd = UnitWindowHandle(form);
        EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    }
    // The counter-check: a form without a stored icon answers 0, so the handles above are not a
    // default that any form would return.
    EXPECT_EQ(SendMessageA(UnitWindowHandle(PromptForm), WM_GETICON, ICON_BIG, 0), 0);
}

// One control and its expected state. Position is relative to the direct parent, which may be a
// container and not the form, while form names the top-level window it must end up in.
struct UnitCase {
    const char* label;
    UnitRef form, unit;
    const char* className;
    int x, y, width, height;
    const char* text;  // null: not compared
    DWORD styleOn, styleOff;
    int fontPixels;  // 0: the default 12-pixel 宋体; -1: no font
    bool bold;
    const char* face;
    int checked;  // -1: not a check or radio box
};

// Reads the controls in their stored state, so it has to run before the event and property tests,
// which click the check boxes, change a button's caption and resize the address box.
TEST_F(RuntimeForms, UnitsAreTheirControlsWithStoredSettings)
{
    const DWORD visible = WS_VISIBLE, tab = WS_TABSTOP;
    // Positions may be negative and are kept that way: the bottom grip lies at y -3 and the tab
    // close button at x -23, both starting outside their parent's client area.
    const UnitCase cases[] = {
        {"grip left", MainFrameForm, MainFrameForm_LeftResizeGrip, "Static", 0, 72, 2, 50, "", visible | SS_OWNERDRAW,
         0, 0, false, "宋体", -1},
        {"grip right", MainFrameForm, MainFrameForm_RightResizeGrip, "Static", 8, 64, 2, 50, "", visible | SS_OWNERDRAW,
         0, 0, false, "宋体", -1},
        {"grip bottom", MainFrameForm, MainFrameForm_BottomResizeGrip, "Static", 118, -3, 50, 2, "",
         visible | SS_OWNERDRAW, 0, 0, false, "宋体", -1},
        {"address edit", AddressBarPopup, AddressBarPopup_AddressEdit, "Edit", 0, 0, 550, 22, "",
         visible | tab | WS_BORDER | ES_AUTOHSCROLL, ES_MULTILINE | ES_READONLY, 13, false, "宋体", -1},
        {"status label", StatusTextPopup, StatusTextPopup_StatusLabel, "Static", 8, 0, 480, 16, "",
         visible | SS_OWNERDRAW, 0, 0, false, "宋体", -1},
        {"hint", PromptForm, PromptForm_HintLabel, "Static", 8, 8, 80, 24, "提示：", visible | SS_LEFTNOWORDWRAP, 0, 0,
         false, "宋体", -1},
        {"cancel", PromptForm, PromptForm_CancelButton, "Button", 264, 80, 80, 32, "取消", visible | tab, BS_OWNERDRAW,
         0, false, "宋体", -1},
        {"ok", PromptForm, PromptForm_OkButton, "Button", 184, 80, 80, 32, "确定", visible | tab, BS_OWNERDRAW, 0,
         false, "宋体", -1},
        {"question", PromptForm, PromptForm_QuestionLabel, "Static", 40, 8, 304, 72, "", visible | SS_OWNERDRAW, 0, 0,
         false, "宋体", -1},
        {"english radio", AboutForm, AboutForm_EnglishRadio, "Button", 368, 264, 16, 16, "",
         visible | tab | BS_AUTORADIOBUTTON, 0, 0, false, "宋体", 0},
        {"english label", AboutForm, AboutForm_EnglishLabel, "Static", 312, 264, 56, 16, "英语说明",
         visible | SS_LEFTNOWORDWRAP, 0, 0, false, "宋体", -1},
        {"chinese radio", AboutForm, AboutForm_ChineseRadio, "Button", 272, 264, 24, 16, "",
         visible | tab | BS_AUTORADIOBUTTON, 0, 0, false, "宋体", 1},
        {"chinese label", AboutForm, AboutForm_ChineseLabel, "Static", 216, 264, 48, 16, "中文说明",
         visible | SS_LEFTNOWORDWRAP, 0, 0, false, "宋体", -1},
        {"shield", AboutForm, AboutForm_ShieldPicture, "Static", 8, 276, 24, 24, "", visible | SS_ICON, 0, -1, false,
         "宋体", -1},
        {"safety claim", AboutForm, AboutForm_SafetyClaimLabel, "Static", 32, 272, 176, 24, nullptr,
         visible | SS_OWNERDRAW, 0, 13, true, "微软雅黑", -1},
        {"site link", AboutForm, AboutForm_WebsiteLink, "Static", 152, 200, 312, 24, nullptr,
         visible | SS_OWNERDRAW | SS_NOTIFY, 0, 16, false, "微软雅黑", -1},
        {"update status", AboutForm, AboutForm_UpdateStatusLabel, "Static", 200, 280, 160, 16, "",
         visible | SS_OWNERDRAW, 0, 0, false, "宋体", -1},
        {"check update", AboutForm, AboutForm_CheckUpdateButton, "Button", 288, 232, 96, 24, "检查更新", visible | tab,
         0, 0, false, "宋体", -1},
        {"latest label", AboutForm, AboutForm_LatestVersionLabel, "Static", 136, 232, 64, 24, "最新版本：",
         visible | SS_LEFTNOWORDWRAP, 0, 0, false, "宋体", -1},
        {"current label", AboutForm, AboutForm_CurrentVersionLabel, "Static", 8, 232, 56, 24, "现在版本：",
         visible | SS_LEFTNOWORDWRAP, 0, 0, false, "宋体", -1},
        {"latest edit", AboutForm, AboutForm_LatestVersionEdit, "Edit", 208, 232, 64, 24, "",
         visible | tab | WS_DISABLED | WS_BORDER, ES_MULTILINE, 0, false, "宋体", -1},
        {"current edit", AboutForm, AboutForm_CurrentVersionEdit, "Edit", 64, 232, 64, 24, "v1.2",
         visible | tab | WS_DISABLED | WS_BORDER, ES_MULTILINE, 0, false, "宋体", -1},
        {"about title", AboutForm, AboutForm_AboutTitleLabel, "Static", 192, 8, 136, 24, "关于程序",
         visible | SS_OWNERDRAW, 0, 20, true, "微软雅黑", -1},
        {"about text", AboutForm, AboutForm_AboutTextEdit, "Edit", 8, 40, 472, 160, nullptr,
         visible | tab | ES_MULTILINE | ES_READONLY | WS_VSCROLL, WS_DISABLED, 12, true, "新宋体", -1},
        {"ad filter", SettingsForm, SettingsForm_AdFilterCheck, "Button", 24, 72, 72, 16, "广告过滤",
         visible | tab | BS_AUTOCHECKBOX | BS_FLAT, 0, 0, false, "宋体", 0},
        {"dual engine", SettingsForm, SettingsForm_DualEngineCheck, "Button", 24, 48, 72, 16, "极速双核",
         visible | tab | BS_AUTOCHECKBOX | BS_FLAT, 0, 0, false, "宋体", 1},
        {"fast browsing", SettingsForm, SettingsForm_FastBrowsingCheck, "Button", 24, 24, 88, 16, "极速上网",
         visible | tab | BS_AUTOCHECKBOX | BS_FLAT, 0, 0, false, "宋体", 1},
        {"hidden edit", BrowserForm, BrowserForm_HiddenAddressEdit, "Edit", 143, 10, 608, 16, "", tab, WS_VISIBLE, 0,
         false, "宋体", -1},
        {"close button", BrowserForm, BrowserForm_TabCloseButton, "Button", -23, 26, 16, 16, "", visible | BS_OWNERDRAW,
         0, 0, false, "宋体", -1},
        {"tab strip", BrowserForm, BrowserForm_TabStrip, "SysTabControl32", 1, 14, 775, 378, nullptr, visible, 0, 12,
         false, "宋体", -1},
        {"separator", BrowserForm, BrowserForm_SeparatorLine, "Button", 1, 10, 768, 2, "", visible | BS_GROUPBOX, 0, 0,
         false, "宋体", -1},
    };
    // All the forms are loaded before any row is checked, because the lookup of a unit's window
    // depends on its form being loaded.
    for (UnitRef form :
         {MainFrameForm, AddressBarPopup, StatusTextPopup, PromptForm, AboutForm, SettingsForm, BrowserForm})
        ASSERT_TRUE(LoadForm(form));
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.label);
        HWND hwnd = UnitWindowHandle(c.unit);
        ASSERT_TRUE(IsWindow(hwnd));
        // The root is compared, not the parent: the check boxes stand on a panel and the hidden
        // edit on the tab strip, yet all belong to their form's window.
        EXPECT_EQ(GetAncestor(hwnd, GA_ROOT), UnitWindowHandle(c.form));
        // The border has to be the thin line of WS_BORDER; the sunken edge is a separate extended
        // style and must be absent.
        if (c.styleOn & WS_BORDER) {
            EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
        }
        // Window class names ignore case in Windows, so the comparison does too.
        EXPECT_EQ(_stricmp(ClassOf(hwnd).c_str(), c.className), 0) << ClassOf(hwnd);
        RECT rect = RectInParent(hwnd);
        EXPECT_EQ(rect.left, c.x);
        EXPECT_EQ(rect.top, c.y);
        EXPECT_EQ(rect.right - rect.left, c.width);
        EXPECT_EQ(rect.bottom - rect.top, c.height);
        // Null skips the text, while an empty string is an expectation of its own: the control
        // must have no text.
        if (c.text) {
            EXPECT_EQ(TextOf(hwnd), c.text);
        }
        DWORD style = GetWindowLongA(hwnd, GWL_STYLE);
        // Owner-drawn and type bits share the low nibble: compare those exactly.
        DWORD typeBits = c.styleOn & 0x0F;
        // For these two classes the low bits are a number, not flags. BS_OWNERDRAW is 0xB and
        // BS_AUTOCHECKBOX 0x3, and 0xB & 0x3 is 0x3, so a plain mask test would take an
        // owner-drawn button for a check box. Flags above the nibble, such as BS_FLAT or
        // SS_NOTIFY, are still tested as masks.
        if (std::strcmp(c.className, "Static") == 0 || std::strcmp(c.className, "Button") == 0) {
            EXPECT_EQ(style & 0x0F, typeBits);
            EXPECT_EQ(style & (c.styleOn & ~0x0Fu), c.styleOn & ~0x0Fu);
        } else {
            EXPECT_EQ(style & c.styleOn, c.styleOn);
        }
        if (c.styleOff & ~0x0Fu) {
            EXPECT_EQ(style & (c.styleOff & ~0x0Fu), 0u);
        }
        if (c.fontPixels < 0)
            continue;  // a picture has no font
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
        // A control that was never given a font answers null and draws in the system font, so null
        // means the stored font was not applied.
        ASSERT_NE(font, nullptr);
        LOGFONTA logFont = {};
        ASSERT_NE(GetObjectA(font, sizeof(logFont), &logFont), 0);
        // A negative height asks for the character height without internal leading, which is how a
        // pixel size is expressed: 13 becomes -13, and 0 stands for the default and becomes -12.
        EXPECT_EQ(logFont.lfHeight, -(c.fontPixels ? c.fontPixels : 12));
        EXPECT_EQ(logFont.lfWeight >= FW_BOLD, c.bold);
        EXPECT_STREQ(logFont.lfFaceName, c.face);
        // These are the stored marks, for example 1 for the dual engine box. A click from another
        // test would have flipped it.
        if (c.checked >= 0) {
            EXPECT_EQ(SendMessageA(hwnd, BM_GETCHECK, 0, 0), c.checked ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    // The check boxes stand on the panel, the hidden edit on the tab strip.
    HWND panel = UnitWindowHandle(SettingsForm_OptionsPanel);
    EXPECT_EQ(ClassOf(panel), "KestowDrawPanel");
    RECT panelRect = RectInParent(panel);
    EXPECT_EQ(panelRect.left, 16);
    EXPECT_EQ(panelRect.top, 176);
    EXPECT_EQ(panelRect.right - panelRect.left, 336);
    EXPECT_EQ(panelRect.bottom - panelRect.top, 104);
    // This is why the check boxes' positions are small: 24, 72 is measured from the panel, which
    // itself stands at 16, 176 in the form.
    EXPECT_EQ(GetParent(UnitWindowHandle(SettingsForm_AdFilterCheck)), panel);
    EXPECT_EQ(GetParent(UnitWindowHandle(BrowserForm_HiddenAddressEdit)), UnitWindowHandle(BrowserForm_TabStrip));
    // The shield is a picture; the About text is the stored one with its CR LF lines.
    EXPECT_NE(SendMessageA(UnitWindowHandle(AboutForm_ShieldPicture), STM_GETICON, 0, 0), 0);
    std::string about = TextOf(UnitWindowHandle(AboutForm_AboutTextEdit));
    EXPECT_NE(about.find("\r\n"), std::string::npos);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test.
    EXPECT_EQ(about.rfind("·", 0), 0u);
    EXPECT_EQ(TextOf(UnitWindowHandle(AboutForm_WebsiteLink)).find("Kestow"), 0u);
    // Nothing draws over another's place: siblings clip each other.
    EXPECT_TRUE(GetWindowLongA(UnitWindowHandle(BrowserForm_TabStrip), GWL_STYLE) & WS_CLIPSIBLINGS);
}

// A timer procedure receives no pointer of the caller's choice, so the captions travel back to the
// test through this variable. The test clears it before opening the menu.
std::vector<std::string> menuItems;

// Runs inside the menu's own modal loop, which goes on dispatching timer messages while PopupMenu
// has not returned. It looks up the open menu, copies its captions and closes it.
void CALLBACK ReadMenuAndClose(HWND, UINT, UINT_PTR id, DWORD)
{
    // Makes the timer fire once. It has no window, so the id passed in is the one SetTimer chose,
    // and that id is what identifies it.
    KillTimer(nullptr, id);
    // "#32768" is the system's window class for popup menus. If no menu is open, the handle stays
    // null, the loop below is skipped, and the empty list fails the comparison in the test.
    HWND menuWindow = FindWindowA("#32768", nullptr);
    HMENU menu =
        menuWindow ? reinterpret_cast<HMENU>(SendMessageA(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0)) : nullptr;
    // A separator has no string, so its entry stays empty; this keeps separators visible in the
    // expected list.
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
        menuItems.push_back(text);
    }
    // Ends the modal loop. Without it PopupMenu would wait for a user to dismiss the menu and the
    // test would hang.
    EndMenu();
}

// Expects the strip as it is stored, with two pages and the first one selected. Tests that add a
// page or select another one have to put that back or run later.
TEST_F(RuntimeForms, BrowserFormHasItsStoredTabsWebViewAndMenu)
{
    ASSERT_TRUE(LoadForm(BrowserForm));
    EXPECT_EQ(TabCount(BrowserForm_TabStrip), 2);
    EXPECT_EQ(TabCaption(BrowserForm_TabStrip, 0), "");
    EXPECT_EQ(TabCaption(BrowserForm_TabStrip, 1), " ");
    EXPECT_EQ(TabTooltip(BrowserForm_TabStrip, 1), "新选项卡(Ctrl+T)");
    EXPECT_EQ(TabImage(BrowserForm_TabStrip, 1), 1);
    EXPECT_EQ(ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage), 0);
    // The stored pages stay.
    EXPECT_FALSE(TabDelete(BrowserForm_TabStrip, 0));
    // The property yields the image list as bytes, and ImageListFromBytes builds a new list from
    // them that belongs to this test, hence the destroy below.
    HIMAGELIST header =
        ImageListFromBytes(ReadUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList).Bytes());
    ASSERT_NE(header, nullptr);
    // Two images make index 1, used by the second tab, the last valid one.
    EXPECT_EQ(ImageList_GetImageCount(header), 2);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(header, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    ImageList_Destroy(header);

    HWND view = UnitWindowHandle(BrowserForm_WebView);
    ASSERT_TRUE(IsWindow(view));
    RECT rect = RectInParent(view);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 48);
    EXPECT_EQ(rect.right - rect.left, 544);
    EXPECT_EQ(rect.bottom - rect.top, 100);
    EXPECT_EQ(ReadUnitNumber(BrowserForm_WebView, UnitProperty::Silent), 1);
    // Stored order is Z order: the web view lies above the tab strip it covers.
    HWND above = UnitWindowHandle(BrowserForm_TabStrip);
    bool viewAboveStrip = false;
    // Walks from the strip towards the top of the Z order; the view must turn up on the way. Other
    // siblings may lie between the two.
    for (HWND h = GetWindow(above, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
        viewAboveStrip |= h == view;
    EXPECT_TRUE(viewAboveStrip);

    // The context menu: read its items while it is open, then dismiss it. A popup menu
    // closes at once unless its window's thread has the foreground, and the program
    // before this one may have left the desktop with no foreground window at all, which
    // Wine hands over only after a real activation.
    HWND browser = UnitWindowHandle(BrowserForm);
    SetWindowPos(browser, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(browser);
    // Gives the activation messages time to be handled before the menu opens.
    Pump(100);
    menuItems.clear();
    // Has to be set before PopupMenu, which blocks until the menu closes. The delay of 150 ms
    // leaves the menu time to appear before the callback looks for its window.
    SetTimer(nullptr, 0, 150, ReadMenuAndClose);
    EXPECT_TRUE(PopupMenu(BrowserForm, BrowserForm_TabContextMenu));
    EXPECT_EQ(menuItems, (std::vector<std::string>{"关闭", "", "刷新", "", "加入黑名单"}));
    // A unit that is no menu is refused at once; nothing opens, so no timer is needed here.
    EXPECT_FALSE(PopupMenu(BrowserForm, BrowserForm_TabStrip));
}

// One bound event: act raises it on the unit's window, and args are the values the handler must
// then have received, in order.
struct EventCase {
    const char* handler;
    UnitRef form, unit;
    std::function<void(HWND)> act;
    std::vector<int> args;
};

// BM_CLICK makes the button go through a press and release and notify its parent, so the event
// takes the same way as a user's click.
void Click(HWND hwnd)
{
    SendMessageA(hwnd, BM_CLICK, 0, 0);
}

// Checks the whole way from a control's message to the named handler: that it ran once, with which
// arguments, and with the unit itself as source.
TEST_F(RuntimeForms, EveryBoundUnitEventReachesItsHandler)
{
    // Expected arguments follow from the messages sent: the key-up gives VK_RETURN, which is 13,
    // and no shift state; the mouse rows give x, y and the key flags. Order matters for the radio
    // buttons: English is clicked before Chinese, and the checks after the loop rely on it.
    const EventCase cases[] = {
        {"PromptForm_OkButton_Clicked", PromptForm, PromptForm_OkButton, Click, {}},
        {"PromptForm_CancelButton_Clicked", PromptForm, PromptForm_CancelButton, Click, {}},
        {"AboutForm_CheckUpdateButton_Clicked", AboutForm, AboutForm_CheckUpdateButton, Click, {}},
        {"AboutForm_EnglishRadio_Clicked", AboutForm, AboutForm_EnglishRadio, Click, {}},
        {"AboutForm_ChineseRadio_Clicked", AboutForm, AboutForm_ChineseRadio, Click, {}},
        {"SettingsForm_AdFilterCheck_Clicked", SettingsForm, SettingsForm_AdFilterCheck, Click, {}},
        {"SettingsForm_DualEngineCheck_Clicked", SettingsForm, SettingsForm_DualEngineCheck, Click, {}},
        {"SettingsForm_FastBrowsingCheck_Clicked", SettingsForm, SettingsForm_FastBrowsingCheck, Click, {}},
        {"BrowserForm_TabCloseButton_Clicked", BrowserForm, BrowserForm_TabCloseButton, Click, {}},
        {"AddressBarPopup_AddressEdit_KeyUp",
         AddressBarPopup,
         AddressBarPopup_AddressEdit,
         [](HWND h) { PostMessageA(h, WM_KEYUP, VK_RETURN, 0xC01C0001); },
         {13, 0}},
        {"AddressBarPopup_AddressEdit_LeftButtonUp",
         AddressBarPopup,
         AddressBarPopup_AddressEdit,
         [](HWND h) {
             // A release normally follows a press, so the edit box gets both. The bound event is
             // the release, whose key flags are 0 because no button is held any more, hence 5, 6,
             // 0.
             SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
             SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
         },
         {5, 6, 0}},
        {"AddressBarPopup_AddressEdit_LostFocus",
         AddressBarPopup,
         AddressBarPopup_AddressEdit,
         [](HWND h) {
             // The box must first own the focus in order to lose it. Passing the focus on to its
             // form then sends it WM_KILLFOCUS.
             SetForegroundWindow(GetAncestor(h, GA_ROOT));
             SetFocus(h);
             SetFocus(GetAncestor(h, GA_ROOT));
         },
         {}},
        {"AboutForm_WebsiteLink_LeftButtonDown",
         AboutForm,
         AboutForm_WebsiteLink,
         [](HWND h) { SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4)); },
         {3, 4, MK_LBUTTON}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.handler);
        ASSERT_TRUE(LoadForm(c.form));
        // Cleared after the load, since building a form raises events of its own that do not
        // belong to this row.
        RecordedCalls().clear();
        c.act(UnitWindowHandle(c.unit));
        // Needed for the posted key-up, which stays in the queue until messages are pumped. The
        // events raised with SendMessageA have already run.
        Pump(30);
        // Fatal on purpose: the next lines follow the pointer to the last call, which needs a
        // recorded call.
        ASSERT_EQ(CallCount(c.handler), 1);
        EXPECT_EQ(LastCall(c.handler)->args, c.args);
        EXPECT_EQ(LastCall(c.handler)->source, c.unit);
    }
    // The clicks changed what they click.
    EXPECT_EQ(ReadUnitNumber(SettingsForm_AdFilterCheck, UnitProperty::Checked), 1);
    // The dual engine box is stored checked, so one click clears it, while the ad filter box above
    // goes from 0 to 1.
    EXPECT_EQ(ReadUnitNumber(SettingsForm_DualEngineCheck, UnitProperty::Checked), 0);
    EXPECT_EQ(ReadUnitNumber(AboutForm_ChineseRadio, UnitProperty::Checked), 1);
    // Clicked first and then cleared by the click on the Chinese one: the two automatic radio
    // buttons act as one group.
    EXPECT_EQ(ReadUnitNumber(AboutForm_EnglishRadio, UnitProperty::Checked), 0);
}

// Covers the three states of the timer in turn: stored with no interval, running, and stopped
// again by an interval of 0.
TEST_F(RuntimeForms, TimerTicksWhileItHasAnInterval)
{
    ASSERT_TRUE(LoadForm(BrowserForm));
    Pump(120);
    EXPECT_EQ(CallCount("BrowserForm_BlacklistTimer_Tick"), 0);  // stored stopped
    ASSERT_TRUE(WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 20));
    EXPECT_EQ(ReadUnitNumber(BrowserForm_BlacklistTimer, UnitProperty::Interval), 20);
    // 200 ms at an interval of 20 would give about ten ticks, but timer messages are coarse and
    // several due ticks merge into one. The test therefore asks for no more than two.
    Pump(200);
    int ticks = CallCount("BrowserForm_BlacklistTimer_Tick");
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(LastCall("BrowserForm_BlacklistTimer_Tick")->source, BrowserForm_BlacklistTimer);
    WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
    // A tick may still have been under way when the timer stopped. This pump lets it arrive before
    // the count is taken; in the 150 ms after that none may be added.
    Pump(30);
    ticks = CallCount("BrowserForm_BlacklistTimer_Tick");
    Pump(150);
    EXPECT_EQ(CallCount("BrowserForm_BlacklistTimer_Tick"), ticks);
}

// The steps build on each other: the click leaves page 1 selected, so the later write of page 0 is
// a real change and raises the event.
TEST_F(RuntimeForms, TabStripEventsComeFromMouseMessagesAndPageWrites)
{
    ASSERT_TRUE(LoadForm(BrowserForm));
    HWND strip = UnitWindowHandle(BrowserForm_TabStrip);
    RECT header = {};
    ASSERT_TRUE(SendMessageA(strip, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&header)));
    // The middle of the second tab's header, taken from the strip itself because header width
    // depends on font and caption. The rectangle is in the strip's client coordinates, as mouse
    // messages expect.
    LPARAM at = MAKELPARAM((header.left + header.right) / 2, (header.top + header.bottom) / 2);

    RecordedCalls().clear();
    SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(strip, WM_LBUTTONUP, 0, at);
    Pump(20);
    // One click raises two events: the press with the tab's index, and the page change that
    // follows from it.
    ASSERT_EQ(CallCount("BrowserForm_TabStrip_TabPressed"), 1);
    EXPECT_EQ(LastCall("BrowserForm_TabStrip_TabPressed")->args, std::vector<int>{1});
    EXPECT_EQ(CallCount("BrowserForm_TabStrip_CurrentTabChanged"), 1);
    // The handler ran before the strip selected the page.
    EXPECT_EQ(RecordedCalls().front().name, "BrowserForm_TabStrip_TabPressed");

    SendMessageA(strip, WM_RBUTTONDOWN, MK_RBUTTON, at);
    SendMessageA(strip, WM_RBUTTONUP, 0, at);
    ASSERT_EQ(CallCount("BrowserForm_TabStrip_TabRightReleased"), 1);
    EXPECT_EQ(LastCall("BrowserForm_TabStrip_TabRightReleased")->args, std::vector<int>{1});

    SendMessageA(strip, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ASSERT_EQ(CallCount("BrowserForm_TabStrip_DoubleClick"), 1);
    EXPECT_EQ(LastCall("BrowserForm_TabStrip_DoubleClick")->args.size(), 3u);

    // Clears the page change recorded by the click, so the count of 1 below belongs to the write
    // alone.
    RecordedCalls().clear();
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 0);
    EXPECT_EQ(CallCount("BrowserForm_TabStrip_CurrentTabChanged"), 1);
    EXPECT_EQ(ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage), 0);
    // Inserting at position 1 pushes the stored second page to position 2, and the return value is
    // the new page's index.
    EXPECT_EQ(TabInsert(BrowserForm_TabStrip, "新建选项卡         ", 1, 0, 0, 0), 1);
    EXPECT_EQ(TabCount(BrowserForm_TabStrip), 3);
    // Unlike a stored page, an added one can be deleted. This also returns the shared form to its
    // two stored pages for the tests that follow.
    EXPECT_TRUE(TabDelete(BrowserForm_TabStrip, 1));
}

// The sink entry the control calls: a status text, a title, a new-window request.
HRESULT FireTextEvent(WebView& view, DISPID id, const wchar_t* text)
{
    // Packs the text as the one unnamed argument of an event call and passes it to the view
    // directly, so no page has to be loaded to raise it.
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(text);
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    HRESULT result = view.InvokeEvent(id, &params);
    // Frees the BSTR allocated above. The text is therefore valid for the handler just during the
    // call.
    VariantClear(&arg);
    return result;
}

// Raises a new-window request and returns what the view wrote into the cancel flag: VARIANT_TRUE
// blocks the window, and the initial VARIANT_FALSE lets it open.
VARIANT_BOOL FireNewWindow2(WebView& view)
{
    IDispatch* dispatch = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANTARG args[2];
    // Automation passes arguments in reverse order, so the event's second parameter, the cancel
    // flag, stands at index 0 and the dispatch pointer at index 1. Both are passed by reference
    // for the receiver to write to.
    args[0].vt = VT_BOOL | VT_BYREF;
    args[0].pboolVal = &cancel;
    args[1].vt = VT_DISPATCH | VT_BYREF;
    args[1].ppdispVal = &dispatch;
    DISPPARAMS params = {args, nullptr, 2, 0};
    view.InvokeEvent(DISPID_NEWWINDOW2, &params);
    return cancel;
}

// Null if the form is not loaded, the unit does not exist or it holds no web view. The unit keeps
// ownership, so the pointer must not be used after the unit is destroyed.
WebView* ViewOf(UnitRef unit)
{
    runtime::Form* form = runtime::FindLoadedForm(unit.formId);
    runtime::Unit* found = form ? form->FindUnit(unit.unitId) : nullptr;
    return found ? found->webView.get() : nullptr;
}

// Follows a copied web view through its life: created with the original's settings, changed on its
// own, raising events into the original's handlers, and destroyed without touching the original.
TEST_F(RuntimeForms, WebViewsCopiedFromTheStoredOneRaiseIntoTheSameHandlers)
{
    ASSERT_TRUE(LoadForm(BrowserForm));
    HWND original = UnitWindowHandle(BrowserForm_WebView);
    UnitRef copy{};
    ASSERT_TRUE(CopyUnit(BrowserForm_WebView, copy));
    EXPECT_EQ(copy.formId, BrowserForm.formId);
    EXPECT_NE(copy.unitId, BrowserForm_WebView.unitId);
    HWND copied = UnitWindowHandle(copy);
    ASSERT_TRUE(IsWindow(copied));
    EXPECT_NE(copied, original);
    // The copy is a sibling of the original, which is why the same left and top values put it in
    // the same place.
    EXPECT_EQ(GetParent(copied), GetParent(original));
    EXPECT_EQ(ReadUnitNumber(copy, UnitProperty::Left), 1);
    EXPECT_EQ(ReadUnitNumber(copy, UnitProperty::Top), 48);
    EXPECT_EQ(ReadUnitNumber(copy, UnitProperty::Width), 544);
    EXPECT_EQ(ReadUnitNumber(copy, UnitProperty::Silent), 1);
    // A tab strip shows the refusal: not all kinds of unit can be copied.
    UnitRef notCopyable{};
    EXPECT_FALSE(CopyUnit(BrowserForm_TabStrip, notCopyable));

    // Placement, Z order and commands work on the copy as on any view.
    EXPECT_TRUE(WriteUnitProperty(copy, UnitProperty::Width, 300));
    EXPECT_TRUE(WriteUnitProperty(copy, UnitProperty::Height, 200));
    EXPECT_EQ(ReadUnitNumber(copy, UnitProperty::Width), 300);
    EXPECT_EQ(ReadUnitNumber(copy, UnitProperty::Height), 200);
    // 0 sends the view to the bottom, where no sibling follows it; 1 brings it to the top, where
    // it is its parent's first child.
    EXPECT_TRUE(SetUnitZOrder(copy, 0));
    EXPECT_EQ(GetWindow(copied, GW_HWNDNEXT), nullptr);
    EXPECT_TRUE(SetUnitZOrder(copy, 1));
    EXPECT_EQ(GetWindow(GetParent(copied), GW_CHILD), copied);
    EXPECT_TRUE(WebViewCommand(copy, WebView::COMMAND_REFRESH));
    EXPECT_FALSE(WebViewCommand(BrowserForm_TabStrip, WebView::COMMAND_BACK));
    EXPECT_TRUE(WriteUnitProperty(copy, UnitProperty::Address, "about:blank"));

    // Events of either view reach the handlers bound to the stored one, named by source.
    WebView* originalView = ViewOf(BrowserForm_WebView);
    WebView* copiedView = ViewOf(copy);
    ASSERT_NE(originalView, nullptr);
    ASSERT_NE(copiedView, nullptr);
    // Loading the blank page may have raised events already; they are dropped so that the counts
    // below are exact.
    RecordedCalls().clear();
    FireTextEvent(*copiedView, DISPID_STATUSTEXTCHANGE, L"http://link.example/");
    ASSERT_EQ(CallCount("BrowserForm_WebView_StatusTextChanged"), 1);
    // Both views share one handler, so the source is how the handler can tell them apart. It must
    // be the copy here, not the stored unit whose name the handler bears.
    EXPECT_EQ(LastCall("BrowserForm_WebView_StatusTextChanged")->source, copy);
    // The text of the last status event can be read back from the view that raised it.
    EXPECT_EQ(ReadUnitText(copy, UnitProperty::StatusText), "http://link.example/");
    FireTextEvent(*originalView, DISPID_TITLECHANGE, L"\x9875\x9762");  // 页面
    ASSERT_EQ(CallCount("BrowserForm_WebView_TitleChanged"), 1);
    EXPECT_EQ(LastCall("BrowserForm_WebView_TitleChanged")->source, BrowserForm_WebView);
    EXPECT_EQ(ReadUnitText(BrowserForm_WebView, UnitProperty::Title), "页面");
    // A new-window handler answering false cancels the window; no answer lets it open.
    RecorderAnswers()["BrowserForm_WebView_NewWindow"] = 0;
    EXPECT_EQ(FireNewWindow2(*copiedView), VARIANT_TRUE);
    EXPECT_EQ(LastCall("BrowserForm_WebView_NewWindow")->source, copy);
    // Removes the answer altogether. Leaving the 0 in place would cancel the original view's
    // window too.
    RecorderAnswers().erase("BrowserForm_WebView_NewWindow");
    EXPECT_EQ(FireNewWindow2(*originalView), VARIANT_FALSE);
    EXPECT_EQ(CallCount("BrowserForm_WebView_NewWindow"), 2);

    // Stored units cannot be destroyed; the copy can, and its window goes with it.
    EXPECT_FALSE(DestroyUnit(BrowserForm_WebView));
    // From here on copiedView and the window handle of the copy are dead; the checks below use the
    // handle just to ask whether it still names a window.
    EXPECT_TRUE(DestroyUnit(copy));
    EXPECT_FALSE(IsWindow(copied));
    EXPECT_EQ(UnitWindowHandle(copy), nullptr);
    EXPECT_TRUE(IsWindow(original));
}

// Both forms are unloaded first, because loading a form that is already there raises no creation
// events. The main frame goes up before the browser form, which takes it as its owner.
TEST_F(RuntimeForms, WindowEventsComeInTheirOrder)
{
    UnloadForm(MainFrameForm);
    UnloadForm(BrowserForm);
    Pump(20);
    RecordedCalls().clear();
    ASSERT_TRUE(LoadForm(MainFrameForm));
    // Fatal, since the next lines index the first two records.
    ASSERT_GE(RecordedCalls().size(), 2u);
    EXPECT_EQ(RecordedCalls()[0].name, "MainFrameForm_Window_Created");
    EXPECT_FALSE(RecordedCalls()[0].formVisible);  // created runs before the form shows
    EXPECT_EQ(RecordedCalls()[1].name, "MainFrameForm_Window_Moved");
    EXPECT_EQ(RecordedCalls()[0].source, MainFrameForm);

    // Loading may already have raised several moves, so the check is for one more than this and
    // not for a fixed total.
    int moves = CallCount("MainFrameForm_Window_Moved");
    WriteUnitProperty(MainFrameForm, UnitProperty::Left, 40);
    EXPECT_EQ(ReadUnitNumber(MainFrameForm, UnitProperty::Left), 40);
    EXPECT_EQ(CallCount("MainFrameForm_Window_Moved"), moves + 1);

    RecordedCalls().clear();
    // The second argument names the owner. An owned window stays above its owner and is hidden
    // when the owner is minimised.
    ASSERT_TRUE(LoadForm(BrowserForm, MainFrameForm));
    EXPECT_EQ(GetWindow(UnitWindowHandle(BrowserForm), GW_OWNER), UnitWindowHandle(MainFrameForm));
    ASSERT_GE(RecordedCalls().size(), 2u);
    EXPECT_EQ(RecordedCalls()[0].name, "BrowserForm_Window_Created");
    EXPECT_EQ(RecordedCalls()[1].name, "BrowserForm_Window_Resized");
    // As with the moves above, the resize during loading is counted in, and the write must add
    // exactly one.
    int resizes = CallCount("BrowserForm_Window_Resized");
    WriteUnitProperty(BrowserForm, UnitProperty::Width, 500);
    EXPECT_EQ(ReadUnitNumber(BrowserForm, UnitProperty::Width), 500);
    EXPECT_EQ(CallCount("BrowserForm_Window_Resized"), resizes + 1);

    // First activation: once, however often the form is activated again.
    HWND browser = UnitWindowHandle(BrowserForm);
    // Moves activation away and back twice. The records run from before the load, so an activation
    // during loading counts as well and the total must still be 1.
    SetForegroundWindow(UnitWindowHandle(MainFrameForm));
    SetActiveWindow(UnitWindowHandle(MainFrameForm));
    SetForegroundWindow(browser);
    SetActiveWindow(browser);
    Pump(20);
    SetActiveWindow(UnitWindowHandle(MainFrameForm));
    SetActiveWindow(browser);
    Pump(20);
    EXPECT_EQ(CallCount("BrowserForm_Window_FirstActivated"), 1);

    // May close: false keeps the form, no answer lets it go.
    RecorderAnswers()["BrowserForm_Window_MayClose"] = 0;
    // The recorder's answer 0 stands for a handler returning false, so the close request has to
    // leave the form loaded.
    SendMessageA(browser, WM_CLOSE, 0, 0);
    Pump(20);
    EXPECT_TRUE(IsFormLoaded(BrowserForm));
    EXPECT_EQ(CallCount("BrowserForm_Window_MayClose"), 1);
    // The answer has to go before the second request, or the form would stay open again.
    RecorderAnswers().erase("BrowserForm_Window_MayClose");
    SendMessageA(browser, WM_CLOSE, 0, 0);
    Pump(20);
    EXPECT_FALSE(IsFormLoaded(BrowserForm));
    EXPECT_FALSE(IsWindow(browser));
}

// Adds one for each window of class KestowForm. The main frame has a class of its own and is not
// counted. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CountFormWindow(HWND h, LPARAM p)
{
    char name[64] = {};
    GetClassNameA(h, name, sizeof(name));
    if (std::strcmp(name, "KestowForm") == 0)
        ++*reinterpret_cast<int*>(p);
    return TRUE;
}

// Counts the form windows of this thread, hidden ones included. The test compares two such counts,
// so forms left by earlier tests do no harm.
int countWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountFormWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// A second load must reuse the window. Three signs are checked: the same handle, an unchanged
// number of form windows, and no further created event.
TEST_F(RuntimeForms, LoadingALoadedFormBringsItForward)
{
    ASSERT_TRUE(LoadForm(AboutForm));
    HWND about = UnitWindowHandle(AboutForm);
    ASSERT_TRUE(LoadForm(SettingsForm));
    int created = CallCount("SettingsForm_Window_Created");
    int before = countWindows();
    // Minimised first, so that bringing the form forward has a visible effect: loading it again
    // has to restore it.
    ShowWindow(about, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(about));
    ASSERT_TRUE(LoadForm(AboutForm));
    EXPECT_EQ(UnitWindowHandle(AboutForm), about);
    EXPECT_FALSE(IsIconic(about));
    EXPECT_EQ(countWindows(), before);
    ASSERT_TRUE(LoadForm(SettingsForm));
    EXPECT_EQ(CallCount("SettingsForm_Window_Created"), created);  // not built again
    // An id that belongs to no form is refused with false, without ending the program.
    EXPECT_FALSE(LoadForm(UnitRef{99, 0}));
}

// Each value is written through the runtime and then read back, in places also from the window
// itself, so a value that was merely remembered would be noticed.
TEST_F(RuntimeForms, PropertiesReadAndWriteThroughTheControls)
{
    ASSERT_TRUE(LoadForm(AboutForm));
    ASSERT_TRUE(LoadForm(AddressBarPopup));
    ASSERT_TRUE(LoadForm(StatusTextPopup));
    // Texts stay GBK bytes both ways.
    EXPECT_TRUE(WriteUnitProperty(AboutForm, UnitProperty::Caption, "关于程序"));
    // The caption's four characters as eight GBK bytes, spelled out so that a conversion on the
    // way to the window cannot go unnoticed.
    EXPECT_EQ(TextOf(UnitWindowHandle(AboutForm)), "\xB9\xD8\xD3\xDA\xB3\xCC\xD0\xF2");
    EXPECT_EQ(ReadUnitText(AboutForm, UnitProperty::Caption), "关于程序");
    EXPECT_TRUE(WriteUnitProperty(AboutForm_CheckUpdateButton, UnitProperty::Caption, "马上更新"));
    EXPECT_EQ(TextOf(UnitWindowHandle(AboutForm_CheckUpdateButton)), "马上更新");
    EXPECT_TRUE(WriteUnitProperty(StatusTextPopup_StatusLabel, UnitProperty::Caption, "http://a.example/"));
    EXPECT_EQ(ReadUnitText(StatusTextPopup_StatusLabel, UnitProperty::Caption), "http://a.example/");
    EXPECT_TRUE(WriteUnitProperty(AboutForm_SafetyClaimLabel, UnitProperty::TextColour, RGB(255, 0, 0)));
    EXPECT_EQ(ReadUnitNumber(AboutForm_SafetyClaimLabel, UnitProperty::TextColour), static_cast<int>(RGB(255, 0, 0)));

    // The address box: content and selection; a length that does not fit behind the
    // caret selects from the start, so the text's length selects all of it.
    EXPECT_TRUE(WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, "http://example.com/"));
    EXPECT_EQ(ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content), "http://example.com/");
    EXPECT_TRUE(WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::SelectionStart, 7));
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::SelectionStart), 7);
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength), 0);
    // The address has 19 characters. From 7, a length of 19 would reach 26, past the end, so the
    // selection starts at 0 and covers the whole text.
    EXPECT_TRUE(WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength, 19));
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::SelectionStart), 0);
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength), 19);
    EXPECT_TRUE(WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Width, 392));
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::Width), 392);
    // Writing the width left the stored height of 22 alone.
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::Height), 22);

    // Form placement, state, colour.
    EXPECT_TRUE(WriteUnitProperty(AddressBarPopup, UnitProperty::Top, 30));
    EXPECT_TRUE(WriteUnitProperty(AddressBarPopup, UnitProperty::Left, 250));
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup, UnitProperty::Left), 250);
    // Top was written before Left, so this also shows that writing one keeps the other.
    EXPECT_EQ(ReadUnitNumber(AddressBarPopup, UnitProperty::Top), 30);
    EXPECT_EQ(ReadUnitNumber(AboutForm, UnitProperty::WindowState), 1);
    // The state reads 1 for a normal window and 3 for a maximised one. The form stays maximised
    // after this test.
    EXPECT_TRUE(WriteUnitProperty(AboutForm, UnitProperty::WindowState, 3));
    EXPECT_TRUE(IsZoomed(UnitWindowHandle(AboutForm)));
    EXPECT_EQ(ReadUnitNumber(AboutForm, UnitProperty::WindowState), 3);
    // 254 is RGB(254, 0, 0) as a number, since red is the lowest byte.
    EXPECT_TRUE(WriteUnitProperty(StatusTextPopup, UnitProperty::BackColour, 254));
    EXPECT_EQ(ReadUnitNumber(StatusTextPopup, UnitProperty::BackColour), 254);

    // A unit kind without the property: empty read, failed write.
    EXPECT_FALSE(WriteUnitProperty(AboutForm_ShieldPicture, UnitProperty::Checked, 1));
    EXPECT_EQ(ReadUnitText(AboutForm_ShieldPicture, UnitProperty::Address), "");
    // Focus can go just to a window of the calling thread, and GetFocus answers for that thread
    // too, so the check does not depend on which program is in front.
    EXPECT_TRUE(SetUnitFocus(AddressBarPopup_AddressEdit));
    EXPECT_EQ(GetFocus(), UnitWindowHandle(AddressBarPopup_AddressEdit));
}

TEST_F(RuntimeForms, BackColoursAndPicturesPaint)
{
    ASSERT_TRUE(LoadForm(StatusTextPopup));
    HWND popup = UnitWindowHandle(StatusTextPopup);
    // The pixels are read from the screen, so no other window may cover the popup.
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    WriteUnitProperty(StatusTextPopup, UnitProperty::BackColour, RGB(254, 0, 0));
    // Paints what the colour change invalidated now, before the pixels are read.
    UpdateWindow(popup);
    Pump(50);
    HDC dc = GetDC(popup);
    // Inside the see-through label too: it paints its form's colour under its text.
    EXPECT_EQ(GetPixel(dc, 2, 18), RGB(254, 0, 0));
    // The label covers x 8 to 487 and y 0 to 15, so this point lies within it, while 2, 18 above
    // lies on the bare form.
    EXPECT_EQ(GetPixel(dc, 478, 2), RGB(254, 0, 0));
    ReleaseDC(popup, dc);

    ASSERT_TRUE(LoadForm(MainFrameForm));
    HWND main = UnitWindowHandle(MainFrameForm);
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(main);
    Pump(50);
    dc = GetDC(main);
    EXPECT_EQ(GetPixel(dc, 300, 300), RGB(255, 255, 255));
    ReleaseDC(main, dc);

    // The About form's background is the tiled JPEG, not the plain back colour.
    ASSERT_TRUE(LoadForm(AboutForm));
    HWND about = UnitWindowHandle(AboutForm);
    SetWindowPos(about, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Forces a full repaint with the background erased and the child windows included, so that the
    // samples do not show what was drawn earlier.
    RedrawWindow(about, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(50);
    dc = GetDC(about);
    int differing = 0;
    // Takes 13 samples, x 10 to 454, and needs at least 6 that differ, since single pixels of a
    // picture may happen to match the plain colour. The row y 215 crosses the bare form up to x
    // 121 and the site link from x 158.
    for (int x = 10; x < 480; x += 37)
        differing += GetPixel(dc, x, 215) != GetSysColor(COLOR_BTNFACE);
    ReleaseDC(about, dc);
    EXPECT_GT(differing, 5);
}

TEST_F(RuntimeForms, FormsThatMustStayRefuseCloseRequestsAndGoOnlyWhenTheProgramUnloadsThem)
{
    for (UnitRef form : {AddressBarPopup, StatusTextPopup}) {
        SCOPED_TRACE(form.formId);
        ASSERT_TRUE(LoadForm(form));
        HWND window = UnitWindowHandle(form);
        SendMessageA(window, WM_CLOSE, 0, 0);
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        Pump(20);
        EXPECT_TRUE(IsFormLoaded(form));
        EXPECT_EQ(UnitWindowHandle(form), window);
        EXPECT_TRUE(IsWindowVisible(window));

        EXPECT_TRUE(UnloadForm(form));
        Pump(20);
        EXPECT_FALSE(IsFormLoaded(form));
        EXPECT_FALSE(IsWindow(window));
        ASSERT_TRUE(LoadForm(form));  // as the other tests expect to find it
    }
}

}  // namespace
