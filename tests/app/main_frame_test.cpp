// The assembled browser window over the real forms: the main frame brought up through
// its own created handler (skin, caption, toolbar), the glue that keeps the browser form,
// the popups and three buttons on it, the colour keys, and every caption and toolbar
// click as real mouse messages to the main frame.
#include "browsing/test_http_server.h"

#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/layout.h"
#include "app/main_frame.h"
#include "app/navigation.h"
#include "app/program.h"
#include "app/program_globals.h"
#include "browsing/app_test_support.h"
#include "app/tabs.h"
#include "engine/animations.h"
#include "engine/caption_button.h"
#include "engine/ui_window.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/web_view.h"

namespace {

using browsing_test::TestHttpServer;

HWND MainFrame()
{
    return UnitWindowHandle(MainFrameForm);
}

RECT WindowRectOf(UnitRef unit)
{
    RECT r{};
    GetWindowRect(UnitWindowHandle(unit), &r);
    return r;
}

// Presses and releases the left button at (x, y) of the main frame's client area, as
// the mouse does.
void ClickAt(int x, int y)
{
    LPARAM at = MAKELPARAM(x, y);
    SendMessageA(MainFrame(), WM_MOUSEMOVE, 0, at);
    SendMessageA(MainFrame(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(MainFrame(), WM_LBUTTONUP, 0, at);
    PumpFor(50);
}

void ClickElement(const UiElement& element)
{
    RectF r = element.Rect();
    ClickAt(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
}

UiCaptionButton* CaptionButtonOfKind(int kind)
{
    for (auto& button : SkinnedWindow(1).captionButtons)
        if (button->Kind() == kind)
            return button.get();
    return nullptr;
}

Text AddressOf(UnitRef view)
{
    return ReadUnitText(view, UnitProperty::Address);
}

// The whole program up to its message loop, once per process: globals, engine, the
// start form through its created handler (which loads the other three forms and skins
// the main frame), then the moved event.
class AssembledWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        RegisterProgramHandlers();
        StartFormRuntime();
        CreateGlobals();
        StartRoutine();
        LoadStartForm(MainFrameForm);
        PumpFor(300);
    }
    void SetUp() override
    {
        ASSERT_TRUE(SkinnedWindow(1).IsSkinned());
        // Back to the stored size at a known place, on the first tab.
        SetWindowPos(MainFrame(), nullptr, 40, 30, 784, 566, SWP_NOZORDER | SWP_NOACTIVATE);
        while (TabWebViews.size() > 1) {
            WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 1);
            BrowserForm_TabCloseButton_Clicked();
        }
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 0);
        PumpFor(50);
    }
    // Opens a second tab from the pseudo-tab and shows it.
    static void OpenSecondTab()
    {
        int count = TabCtrl_GetItemCount(UnitWindowHandle(BrowserForm_TabStrip));
        BrowserForm_TabStrip_TabPressed(count - 1);
        PumpFor(100);
    }
};

TEST_F(AssembledWindow, IsSkinnedWithItsCaptionAndTheNineToolbarButtonsOfTheTable)
{
    UiWindow& frame = SkinnedWindow(1);
    EXPECT_EQ(MainFrameHandle, MainFrame());
    EXPECT_EQ(FindUiWindow(MainFrame()), &frame);
    EXPECT_EQ(frame.captionStyle, MAIN_FRAME_CAPTION_STYLE);
    EXPECT_EQ(frame.frameStyle, 5);
    EXPECT_EQ(frame.fixedSize, 1);
    EXPECT_EQ(frame.dragFlags, 0);
    EXPECT_EQ(frame.closeAnimation, CLOSE_ANIM_WIPE_UP);
    EXPECT_TRUE(IsWindowVisible(MainFrame()));
    EXPECT_EQ(GetWindowLongA(MainFrame(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);  // ordinary again after the fade-in
    EXPECT_EQ(frame.captionButtons.size(), 7u);

    // The table's places; Go, Blacklist and About as the moved event has put them for a
    // 784-pixel frame.
    struct Case {
        int element, x, y, width, height, imageWidth, imageHeight;
    } cases[] = {
        {BACK_BUTTON, 20, 20, 60, 50, 57, 44},       {FORWARD_BUTTON, 75, 18, 60, 50, 57, 43},
        {HOME_BUTTON, 130, 18, 30, 40, 30, 30},      {REFRESH_BUTTON, 162, 22, 30, 40, 30, 30},
        {GO_BUTTON, 665, 25, 40, 25, 40, 20},        {RETURN_ARROW_BUTTON, 193, 18, 30, 40, 30, 30},
        {FAVORITES_BUTTON, 224, 18, 30, 40, 30, 30}, {BLACKLIST_BUTTON, 634, 18, 30, 40, 32, 33},
        {ABOUT_BUTTON, 704, 25, 60, 30, 60, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        UiButton& button = ToolbarButton(c.element);
        ASSERT_TRUE(button.IsCreated());
        EXPECT_EQ(button.HostWindow(), MainFrame());
        EXPECT_EQ(button.Rect(), MakeRectF(c.x, c.y, c.width, c.height));
        EXPECT_EQ(button.Image().Width(), c.imageWidth);
        EXPECT_EQ(button.Image().Height(), c.imageHeight);
        EXPECT_EQ(button.Text(), "");
        EXPECT_EQ(button.Alignment(), 4);  // the picture above the text
    }
    EXPECT_FALSE(ToolbarButton(10).IsCreated());
}

TEST_F(AssembledWindow, TheFormsAndThreeButtonsFollowTheFrame)
{
    // Expected values from the glue rules: the browser form at (x + 3, y + 80), w - 1 by
    // h - 80; the address bar at (x + 250, y + 30), w - 400 wide; the status line at
    // (x + 1, y + h - 20); Go at w - 119, Blacklist at w - 150, About at w - 80; the
    // address box w / 2 truncated toward zero, and never ending inside its popup.
    struct Case {
        const char* name;
        int x, y, w, h;
        int browserWidth, browserHeight, addressWidth, goX, blacklistX, aboutX, editWidth;
    } cases[] = {
        {"stored size", 40, 30, 784, 566, 783, 486, 384, 665, 634, 704, 392},
        {"odd width", 60, 20, 785, 566, 784, 486, 385, 666, 635, 705, 392},
        {"negative origin", -37, -25, 784, 566, 783, 486, 384, 665, 634, 704, 392},
        // Half of a frame wider than 800 would end the box inside its popup: it reaches past
        // the popup's right edge by 8, as 392 does past 384 at the stored size.
        {"wider and taller", 10, 10, 1001, 700, 1000, 620, 601, 882, 851, 921, 609},
        {"the screen's width", 0, 0, 1280, 1024, 1279, 944, 880, 1161, 1130, 1200, 888},
        {"half just fills the popup", 5, 5, 800, 600, 799, 520, 400, 681, 650, 720, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Away first, so the real move arrives also when the place is unchanged.
        SetWindowPos(MainFrame(), nullptr, 200, 200, c.w, c.h, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(MainFrame(), nullptr, c.x, c.y, c.w, c.h, SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(30);

        RECT browser = WindowRectOf(BrowserForm);
        EXPECT_EQ(browser.left, c.x + 3);
        EXPECT_EQ(browser.top, c.y + 80);
        EXPECT_EQ(browser.right - browser.left, c.browserWidth);
        EXPECT_EQ(browser.bottom - browser.top, c.browserHeight);
        RECT address = WindowRectOf(AddressBarPopup);
        EXPECT_EQ(address.left, c.x + 250);
        EXPECT_EQ(address.top, c.y + 30);
        EXPECT_EQ(address.right - address.left, c.addressWidth);
        EXPECT_EQ(address.bottom - address.top, 23);
        RECT status = WindowRectOf(StatusTextPopup);
        EXPECT_EQ(status.left, c.x + 1);
        EXPECT_EQ(status.top, c.y + c.h - 20);
        EXPECT_EQ(status.bottom - status.top, 20);
        RECT edit = WindowRectOf(AddressBarPopup_AddressEdit);
        EXPECT_EQ(edit.right - edit.left, c.editWidth);

        EXPECT_EQ(ToolbarButton(GO_BUTTON).Rect(), MakeRectF(c.goX, 25, 40, 25));
        EXPECT_EQ(ToolbarButton(BLACKLIST_BUTTON).Rect(), MakeRectF(c.blacklistX, 18, 30, 40));
        EXPECT_EQ(ToolbarButton(ABOUT_BUTTON).Rect(), MakeRectF(c.aboutX, 25, 60, 30));
        EXPECT_EQ(ToolbarButton(BACK_BUTTON).Rect(), MakeRectF(20, 20, 60, 50));

        // Inside the browser form: the tab strip and the web view fill it.
        RECT strip = WindowRectOf(BrowserForm_TabStrip);
        RECT view = WindowRectOf(BrowserForm_WebView);
        EXPECT_EQ(strip.right - strip.left, c.browserWidth - 8);
        EXPECT_EQ(view.right - view.left, c.browserWidth - 8);
        EXPECT_EQ(view.bottom - view.top, c.browserHeight - 48 - 22);
        EXPECT_EQ(strip.bottom - strip.top, c.browserHeight - 48 - 22);
    }
}

TEST_F(AssembledWindow, EveryTabsViewTakesTheFirstViewsSize)
{
    OpenSecondTab();
    ASSERT_EQ(TabWebViews.size(), 2u);
    SetWindowPos(MainFrame(), nullptr, 12, 14, 900, 640, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(30);
    RECT first = WindowRectOf(TabWebViews[0]);
    RECT second = WindowRectOf(TabWebViews[1]);
    EXPECT_EQ(first.right - first.left, 899 - 8);
    EXPECT_EQ(first.bottom - first.top, 560 - 48 - 22);
    EXPECT_EQ(second.right - second.left, first.right - first.left);
    EXPECT_EQ(second.bottom - second.top, first.bottom - first.top);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.top, first.top);
}

// The frame's background (its skin layer) as a picture, counted from the top-left.
std::vector<uint32_t> FrameBackground(int& width, int& height)
{
    const UiWindow& frame = SkinnedWindow(1);
    width = frame.size.cx;
    height = frame.size.cy;
    std::vector<uint32_t> pixels;
    GdiFlush();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(frame.backgroundBuffer.PixelAt(x, y));
    return pixels;
}

TEST_F(AssembledWindow, OnALargerFrameTheSkinFollowsTheFormsGluedToIt)
{
    // The skin as the stored 784 x 566 frame shows it is the fixture. On a larger frame the
    // glue stretches the address bar by the growth in width (w - 400) and moves the status
    // line down by the growth in height (y + h - 20): the address field must still surround
    // the bar, so the skin's pixels left of the bar's middle (x < 442) and above the page's
    // middle (y < 337) stay, those right of it move right and those below it move down by
    // the growth, and the page well's left border runs unbroken down to the status line.
    int storedW = 0, storedH = 0;
    const std::vector<uint32_t> stored = FrameBackground(storedW, storedH);
    ASSERT_EQ(storedW, 784);
    ASSERT_EQ(storedH, 566);
    auto at = [](const std::vector<uint32_t>& p, int width, int x, int y) { return p[size_t(y) * width + x]; };

    SetWindowPos(MainFrame(), nullptr, 0, 0, 1280, 1000, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(50);
    int w = 0, h = 0;
    const std::vector<uint32_t> large = FrameBackground(w, h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 1000);
    const int growX = w - 784, growY = h - 566;
    struct Case {
        const char* name;
        int x0, x1, y0, y1;  // a block of the stored frame's skin (frame pixels)
        int dx, dy;          // where the larger frame shows it
    } cases[] = {
        {"toolbar and field's left end", 5, 442, 5, 337, 0, 0},
        {"field's right end, shield, caption", 442, 779, 5, 337, growX, 0},
        {"page well's left border, status line", 5, 442, 337, 561, 0, growY},
        {"bottom right", 442, 779, 337, 561, growX, growY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int wrong = 0;
        for (int y = c.y0; y < c.y1; y += 3)
            for (int x = c.x0; x < c.x1; x += 3)
                if (at(large, w, x + c.dx, y + c.dy) != at(stored, storedW, x, y))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
    }
    // The address field's top border (row 28) runs on over the whole bar, and the page's
    // left edge (columns 5 to 8) reads alike from the page's top to the status line.
    for (int x = 442; x < 442 + growX; x += 7)
        EXPECT_EQ(at(large, w, x, 28), at(stored, storedW, 440, 28)) << x;
    for (int y = 130; y < h - 30; ++y)
        for (int x = 5; x < 9; ++x)
            ASSERT_EQ(at(large, w, x, y), at(stored, storedW, x, 300)) << x << ", " << y;
}

TEST_F(AssembledWindow, TheBrowserFormShowsOnlyOverTheFrame)
{
    // Its units reach past the frame's visible edge (the rule is W + 10 wide, the views
    // start one column left of the frame's margin): each is clipped to the frame's region,
    // so the rule ends at the frame's edge and the desktop shows beside the frame.
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {{"stored size", 784, 566}, {"larger", 1001, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Away first, so the real move arrives and the glue runs.
        SetWindowPos(MainFrame(), nullptr, 200, 200, c.w, c.h, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(MainFrame(), nullptr, 40, 30, c.w, c.h, SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(150);
        HRGN frameRegion = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(MainFrame(), frameRegion), ERROR);
        RECT frameBox{};
        GetRgnBox(frameRegion, &frameBox);
        DeleteObject(frameRegion);
        // The frame's region, (5, 5, w - 4, h - 4), taken into each unit's own pixels.
        EXPECT_EQ(frameBox.left, 5);
        const RECT frameRect = WindowRectOf(MainFrameForm);
        for (UnitRef unit : {BrowserForm_SeparatorLine, BrowserForm_TabStrip, BrowserForm_WebView}) {
            SCOPED_TRACE(unit.unitId);
            HRGN unitRegion = CreateRectRgn(0, 0, 0, 0);
            ASSERT_NE(GetWindowRgn(UnitWindowHandle(unit), unitRegion), ERROR);
            RECT unitBox{};
            GetRgnBox(unitRegion, &unitBox);
            DeleteObject(unitRegion);
            const RECT rect = WindowRectOf(unit);
            OffsetRect(&unitBox, rect.left - frameRect.left, rect.top - frameRect.top);
            EXPECT_EQ(unitBox.left, frameBox.left);
            EXPECT_EQ(unitBox.right, frameBox.right);
            EXPECT_EQ(unitBox.bottom, frameBox.bottom);
        }

        // On the screen: the rule (rows 90 and 91 of the frame) inside the frame, and not
        // beyond its last visible column; the white page not left of its first.
        HDC screen = GetDC(nullptr);
        auto pixel = [&](int x, int y) { return GetPixel(screen, 40 + x, 30 + y); };
        static HDC polled;
        static int ruleX;
        polled = screen;
        ruleX = 40 + frameBox.right - 10;
        EXPECT_TRUE(PumpFor(3000, [] { return GetPixel(polled, ruleX, 30 + 91) == GetSysColor(COLOR_BTNHIGHLIGHT); }));
        for (int x = frameBox.right; x < c.w + 3; ++x) {
            EXPECT_NE(pixel(x, 90), GetSysColor(COLOR_BTNSHADOW)) << x;
            EXPECT_NE(pixel(x, 91), GetSysColor(COLOR_BTNHIGHLIGHT)) << x;
        }
        EXPECT_EQ(pixel(20, 300), RGB(255, 255, 255));
        for (int x = 0; x < frameBox.left; ++x)
            EXPECT_NE(pixel(x, 300), RGB(255, 255, 255)) << x;
        ReleaseDC(nullptr, screen);
    }
}

TEST_F(AssembledWindow, TheThreeFormsOnItAreColourKeyedWithTheirBackgroundInTheKey)
{
    for (UnitRef form : {BrowserForm, AddressBarPopup, StatusTextPopup}) {
        SCOPED_TRACE(form.formId);
        HWND hwnd = UnitWindowHandle(form);
        EXPECT_NE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
        EXPECT_EQ(key, RGB(254, 0, 0));
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
        EXPECT_EQ(ReadUnitNumber(form, UnitProperty::BackColour), RGB(254, 0, 0));
    }
    EXPECT_EQ(MakeWindowColourKeyed(UnitWindowHandle(StatusTextPopup), COLOUR_KEY), COLOUR_KEY);
}

// A child that paints itself in one colour, the one its user data holds.
LRESULT CALLBACK SolidBlockProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
        RECT all;
        GetClientRect(hwnd, &all);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(AssembledWindow, APixelOfTheKeyIsSeeThroughAndOneRedderIsNot)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = SolidBlockProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KestowSolidBlock";
    RegisterClassA(&wc);

    // A block drawn by a child of the status line: where it has the key colour the screen
    // shows what lies under the status line (the main frame's skin), where it is one step
    // redder the screen shows it.
    HWND popup = UnitWindowHandle(StatusTextPopup);
    RECT popupRect = WindowRectOf(StatusTextPopup);
    // Its left two columns: the browser form, loaded after it, lies over the rest.
    const int probeX = popupRect.left + 1, probeY = popupRect.top + 10;
    HDC screen = GetDC(nullptr);
    const COLORREF under = GetPixel(screen, probeX, probeY);
    EXPECT_NE(under, RGB(254, 0, 0));

    struct Case {
        COLORREF colour;
        bool seeThrough;
    } cases[] = {{RGB(254, 0, 0), true}, {RGB(255, 0, 0), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        HWND block = CreateWindowExA(0, "KestowSolidBlock", "", WS_CHILD, 0, 2, 20, 16, popup, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(block, nullptr);
        SetWindowLongPtrA(block, GWLP_USERDATA, static_cast<LONG_PTR>(c.colour));
        ShowWindow(block, SW_SHOWNA);
        UpdateWindow(block);
        PumpFor(150);
        COLORREF seen = GetPixel(screen, probeX, probeY);
        EXPECT_EQ(seen, c.seeThrough ? under : RGB(255, 0, 0));
        DestroyWindow(block);
        PumpFor(50);
    }
    ReleaseDC(nullptr, screen);
}

TEST_F(AssembledWindow, TheAddressIsLegibleOverTheFrame)
{
    // The address box lies over the main frame and shows its text: on the screen, the box
    // with an address differs from the empty box by the address's glyphs, which are darker
    // than the box's own white.
    auto screenOfBox = [](const char* address) {
        WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, address);
        PumpFor(150);
        RECT box = WindowRectOf(AddressBarPopup);
        HDC screen = GetDC(nullptr);
        std::vector<COLORREF> pixels;
        for (int y = box.top + 3; y < box.bottom - 3; ++y)
            for (int x = box.left + 3; x < box.left + 200; ++x)
                pixels.push_back(GetPixel(screen, x, y));
        ReleaseDC(nullptr, screen);
        return pixels;
    };
    const std::vector<COLORREF> empty = screenOfBox("");
    const std::vector<COLORREF> address = screenOfBox("http://127.0.0.1:8765/");
    ASSERT_EQ(empty.size(), address.size());
    int glyphPixels = 0;
    for (size_t i = 0; i < empty.size(); ++i) {
        auto brightness = [](COLORREF p) { return GetRValue(p) + GetGValue(p) + GetBValue(p); };
        if (brightness(address[i]) + 3 * 40 < brightness(empty[i]))
            ++glyphPixels;
    }
    EXPECT_GT(glyphPixels, 100);
}

TEST_F(AssembledWindow, TheTabCloseButtonShowsItsHeaderAroundItsCross)
{
    // Its picture's transparent pixels show what lies under the button: the shown tab's
    // header, not the browser form's see-through background (the key), through which
    // the main frame's skin would show as a square around the grey cross.
    OpenSecondTab();
    HWND button = UnitWindowHandle(BrowserForm_TabCloseButton);
    ASSERT_NE(button, nullptr);
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpFor(50);
    HDC dc = GetDC(button);
    const COLORREF corner = GetPixel(dc, 0, 0);
    const COLORREF left = GetPixel(dc, 0, 8);
    const COLORREF right = GetPixel(dc, 15, 8);  // past the header's end: the strip's own
    ReleaseDC(button, dc);
    // The header's own ground, a few pixels left of the button on its top row.
    HWND strip = UnitWindowHandle(BrowserForm_TabStrip);
    POINT beside = {-3, 0};
    MapWindowPoints(button, strip, &beside, 1);
    HDC stripDc = GetDC(strip);
    const COLORREF header = GetPixel(stripDc, beside.x, beside.y);
    ReleaseDC(strip, stripDc);
    EXPECT_NE(header, COLOUR_KEY);
    EXPECT_EQ(corner, header);
    EXPECT_EQ(left, header);
    EXPECT_NE(right, COLOUR_KEY);
}

TEST_F(AssembledWindow, TheTabCloseButtonLiesInTheShownTabsHeader)
{
    // The button keeps its stored top (26 in the browser form, 16 high) and goes to the
    // right end of the shown tab's header, which holds it from top to bottom.
    OpenSecondTab();
    HWND strip = UnitWindowHandle(BrowserForm_TabStrip);
    RECT header{};
    ASSERT_TRUE(SendMessageA(strip, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&header)));
    MapWindowPoints(strip, nullptr, reinterpret_cast<POINT*>(&header), 2);
    RECT button = WindowRectOf(BrowserForm_TabCloseButton);
    RECT form{};
    GetClientRect(UnitWindowHandle(BrowserForm), &form);
    MapWindowPoints(UnitWindowHandle(BrowserForm), nullptr, reinterpret_cast<POINT*>(&form), 2);
    EXPECT_EQ(button.top - form.top, 26);
    EXPECT_GE(button.top, header.top);
    EXPECT_LE(button.bottom, header.bottom);
    EXPECT_GT(button.left, (header.left + header.right) / 2);
}

TEST_F(AssembledWindow, TheStatusTextHasNoRedFringe)
{
    // The status line is keyed on RGB(254, 0, 0): text smoothed against that background
    // would leave reddish pixels around every glyph on the screen.
    WriteUnitProperty(StatusTextPopup_StatusLabel, UnitProperty::Caption, "http://127.0.0.1:8765/status 状态文字");
    PumpFor(150);
    RECT line = WindowRectOf(StatusTextPopup);
    HDC screen = GetDC(nullptr);
    int glyph = 0, fringe = 0;
    for (int y = line.top; y < line.top + 16; ++y)
        for (int x = line.left + 8; x < line.left + 300; ++x) {
            COLORREF p = GetPixel(screen, x, y);
            int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
            if (r + g + b < 3 * 100)
                ++glyph;
            if (r - std::max(g, b) > 40)
                ++fringe;
        }
    ReleaseDC(nullptr, screen);
    EXPECT_GT(glyph, 50);
    EXPECT_EQ(fringe, 0);
}

TEST_F(AssembledWindow, CaptionButtonsAreToldApartByTheirKind)
{
    // The settings caption button loads the settings form; a second click brings the same
    // one forward. Menu, skin and feedback do nothing.
    for (int kind : {CAPTION_MENU, CAPTION_SKIN, CAPTION_FEEDBACK}) {
        SCOPED_TRACE(kind);
        UiCaptionButton* button = CaptionButtonOfKind(kind);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(SkinnedWindow(1).CaptionButtonKind(button->Id()), kind);
        ClickElement(*button);
        EXPECT_FALSE(IsFormLoaded(SettingsForm));
        EXPECT_FALSE(IsFormLoaded(AboutForm));
        EXPECT_FALSE(IsFormLoaded(PromptForm));
    }
    UiCaptionButton* settings = CaptionButtonOfKind(CAPTION_SETTINGS);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(SkinnedWindow(1).CaptionButtonKind(settings->Id()), CAPTION_SETTINGS);
    ClickElement(*settings);
    ASSERT_TRUE(IsFormLoaded(SettingsForm));
    HWND first = UnitWindowHandle(SettingsForm);
    EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
    ClickElement(*settings);
    EXPECT_EQ(UnitWindowHandle(SettingsForm), first);
    EXPECT_FALSE(IsFormLoaded(AboutForm));
    UnloadForm(SettingsForm);
    PumpFor(100);
    EXPECT_EQ(SkinnedWindow(1).CaptionButtonKind(ToolbarButton(GO_BUTTON).Id()), 0);
}

TEST_F(AssembledWindow, ToolbarButtonsLoadTheirFormsOnceAndTheOthersDoNothing)
{
    struct Case {
        int element;
        UnitRef loads;  // {0, 0}: nothing
    } cases[] = {
        {BLACKLIST_BUTTON, PromptForm},
        {ABOUT_BUTTON, AboutForm},
        {RETURN_ARROW_BUTTON, {}},
        {FAVORITES_BUTTON, {}},
    };
    const Text before = AddressOf(BrowserForm_WebView);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ClickElement(ToolbarButton(c.element));
        for (UnitRef form : {PromptForm, AboutForm, SettingsForm})
            EXPECT_EQ(IsFormLoaded(form), form == c.loads) << form.formId;
        if (c.loads.formId) {
            HWND first = UnitWindowHandle(c.loads);
            EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
            ClickElement(ToolbarButton(c.element));
            EXPECT_EQ(UnitWindowHandle(c.loads), first);
            UnloadForm(c.loads);
            PumpFor(100);
        }
        EXPECT_EQ(AddressOf(BrowserForm_WebView), before);
    }
}

TEST_F(AssembledWindow, GoAndHomeNavigateTheShownTabAndHomeOnTheNewTabPageDoesNothing)
{
    TestHttpServer server({{"/go", {200, "text/html", "<html><body>go</body></html>"}},
                           {"/home", {200, "text/html", "<html><body>home</body></html>"}}});
    OpenSecondTab();
    ASSERT_EQ(TabWebViews.size(), 2u);
    ASSERT_EQ(ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage), 1);
    const Text firstBefore = AddressOf(TabWebViews[0]);

    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, server.Url("/go"));
    ClickElement(ToolbarButton(GO_BUTTON));
    static Text expected;
    expected = server.Url("/go");
    EXPECT_TRUE(PumpFor(3000, [] { return AddressOf(TabWebViews[1]) == expected; })) << AddressOf(TabWebViews[1]);

    HomePageAddress = server.Url("/home");
    ClickElement(ToolbarButton(HOME_BUTTON));
    expected = server.Url("/home");
    EXPECT_TRUE(PumpFor(3000, [] { return AddressOf(TabWebViews[1]) == expected; })) << AddressOf(TabWebViews[1]);
    EXPECT_EQ(AddressOf(TabWebViews[0]), firstBefore);

    // The new-tab page has no view: Home reads nothing past the list and changes nothing.
    int pseudo = TabCtrl_GetItemCount(UnitWindowHandle(BrowserForm_TabStrip)) - 1;
    SendMessageA(UnitWindowHandle(BrowserForm_TabStrip), TCM_SETCURSEL, pseudo, 0);
    ASSERT_EQ(ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage), pseudo);
    HomePageAddress = "about:blank";
    ClickElement(ToolbarButton(HOME_BUTTON));
    for (int command : {BACK_BUTTON, FORWARD_BUTTON, REFRESH_BUTTON})
        ClickElement(ToolbarButton(command));
    PumpFor(200);
    EXPECT_EQ(AddressOf(TabWebViews[1]), server.Url("/home"));
    EXPECT_EQ(AddressOf(TabWebViews[0]), firstBefore);
}

// Back, Forward and Refresh as the control receives them: for the length of a test the
// WebBrowser control's IWebBrowser2 method table, which all its instances share, records
// each call with the view it was made on instead of running it.
struct CommandCall {
    void* browser;
    std::string what;
};
std::vector<CommandCall> commandCalls;

HRESULT STDMETHODCALLTYPE RecordBack(IWebBrowser2* self)
{
    commandCalls.push_back({self, "back"});
    return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordForward(IWebBrowser2* self)
{
    commandCalls.push_back({self, "forward"});
    return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordRefresh(IWebBrowser2* self)
{
    commandCalls.push_back({self, "refresh"});
    return S_OK;
}

// The view's control as IWebBrowser2 (its reference released: the view holds one).
IWebBrowser2* BrowserOf(UnitRef view)
{
    WebView* webView = WebView::FromWindow(UnitWindowHandle(view));
    IWebBrowser2* browser = nullptr;
    if (webView && webView->Control())
        webView->Control()->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
    if (browser)
        browser->Release();
    return browser;
}

class RecordedCommands {
public:
    // IUnknown's 3 and IDispatch's 4 methods come first, then GoBack, GoForward, GoHome,
    // GoSearch, Navigate and Refresh.
    static constexpr int BACK = 7, FORWARD = 8, REFRESH = 12;

    explicit RecordedCommands(IWebBrowser2* browser) : table(*reinterpret_cast<void***>(browser))
    {
        VirtualProtect(&table[BACK], (REFRESH - BACK + 1) * sizeof(void*), PAGE_READWRITE, &protection);
        saved[0] = table[BACK];
        saved[1] = table[FORWARD];
        saved[2] = table[REFRESH];
        table[BACK] = reinterpret_cast<void*>(&RecordBack);
        table[FORWARD] = reinterpret_cast<void*>(&RecordForward);
        table[REFRESH] = reinterpret_cast<void*>(&RecordRefresh);
        commandCalls.clear();
    }
    ~RecordedCommands()
    {
        table[BACK] = saved[0];
        table[FORWARD] = saved[1];
        table[REFRESH] = saved[2];
        DWORD ignored = 0;
        VirtualProtect(&table[BACK], (REFRESH - BACK + 1) * sizeof(void*), protection, &ignored);
    }

private:
    void** table;
    void* saved[3] = {};
    DWORD protection = 0;
};

TEST_F(AssembledWindow, BackForwardAndRefreshGoToTheShownTabsViewAsTheirOwnCommands)
{
    OpenSecondTab();
    ASSERT_EQ(TabWebViews.size(), 2u);
    IWebBrowser2* first = BrowserOf(TabWebViews[0]);
    IWebBrowser2* second = BrowserOf(TabWebViews[1]);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    RecordedCommands recorded(second);
    struct Case {
        int element;
        const char* what;
    } cases[] = {{BACK_BUTTON, "back"}, {FORWARD_BUTTON, "forward"}, {REFRESH_BUTTON, "refresh"}};
    for (int page : {1, 0}) {
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, page);
        BrowserForm_TabStrip_TabPressed(page);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " on tab " + std::to_string(page));
            commandCalls.clear();
            ClickElement(ToolbarButton(c.element));
            ASSERT_EQ(commandCalls.size(), 1u);
            EXPECT_EQ(commandCalls[0].what, c.what);
            EXPECT_EQ(commandCalls[0].browser, page == 1 ? second : first);
        }
    }
    // Go, Home and the buttons without a command run none of them.
    commandCalls.clear();
    for (int element : {GO_BUTTON, HOME_BUTTON, RETURN_ARROW_BUTTON, FAVORITES_BUTTON})
        ClickElement(ToolbarButton(element));
    EXPECT_TRUE(commandCalls.empty());
}

// The screen's pixels in r, row by row.
std::vector<DWORD> ScreenPixels(const RECT& r)
{
    const int width = r.right - r.left, height = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

TEST_F(AssembledWindow, TheFormsOnTheFrameGoAndComeBackWithItFromMinimised)
{
    // The frame sits at (40, 30), 784 x 566: the glue puts the browser form at (43, 110),
    // the address bar at (290, 60) and the status line at (41, 576).
    enum class Minimise { CaptionButton, SystemCommandWithAPopupActive, ShowWindow };
    enum class Restore { ShowWindow, SystemCommand };
    struct Case {
        const char* name;
        Minimise minimise;
        Restore restore;
    } cases[] = {
        {"caption button, then another instance's restore", Minimise::CaptionButton, Restore::ShowWindow},
        {"caption button, then the system command", Minimise::CaptionButton, Restore::SystemCommand},
        {"popup active, then another instance's restore", Minimise::SystemCommandWithAPopupActive, Restore::ShowWindow},
        {"ShowWindow both ways", Minimise::ShowWindow, Restore::ShowWindow},
    };
    struct Glued {
        UnitRef form;
        POINT at;
    } const glued[] = {{BrowserForm, {43, 110}}, {AddressBarPopup, {290, 60}}, {StatusTextPopup, {41, 576}}};
    // What the screen shows of the tab strip's headers and of the status line before: the
    // same after the restore, not the frame beneath.
    static const RECT shownParts[] = {{43, 110, 43 + 783, 110 + 40}, {41, 576, 41 + 489, 576 + 20}};
    static std::vector<DWORD> before[2];
    // The forms seen over the frame, as the program shows them: forms loaded and unloaded
    // by earlier tests without real input can leave Wine's X stacking with the frame on top.
    // In the order they were loaded, the last on top.
    for (UnitRef form : {AddressBarPopup, StatusTextPopup, BrowserForm})
        SetWindowPos(UnitWindowHandle(form), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Taken once the picture holds still: earlier tests' forms may still be fading out.
    ASSERT_TRUE(PumpFor(5000, [] {
        bool still = true;
        for (int i = 0; i < 2; ++i) {
            std::vector<DWORD> now = ScreenPixels(shownParts[i]);
            still = still && now == before[i];
            before[i] = std::move(now);
        }
        Sleep(100);
        return still;
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.minimise) {
        case Minimise::CaptionButton:
            SetActiveWindow(MainFrame());
            ClickElement(*CaptionButtonOfKind(CAPTION_MINIMIZE));
            break;
        case Minimise::SystemCommandWithAPopupActive:
            SetActiveWindow(UnitWindowHandle(AddressBarPopup));
            SendMessageA(MainFrame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case Minimise::ShowWindow:
            ShowWindow(MainFrame(), SW_MINIMIZE);
            break;
        }
        PumpFor(100, [] { return IsIconic(MainFrame()) != FALSE; });
        ASSERT_TRUE(IsIconic(MainFrame()));
        for (const Glued& g : glued)
            EXPECT_FALSE(IsWindowVisible(UnitWindowHandle(g.form))) << g.form.formId << " stays out";

        if (c.restore == Restore::ShowWindow)
            ShowWindow(MainFrame(), SW_RESTORE);
        else
            SendMessageA(MainFrame(), WM_SYSCOMMAND, SC_RESTORE, 0);
        PumpFor(100);
        ASSERT_FALSE(IsIconic(MainFrame()));
        RECT frame{};
        GetWindowRect(MainFrame(), &frame);
        EXPECT_EQ(frame.left, 40);
        EXPECT_EQ(frame.top, 30);
        for (const Glued& g : glued) {
            SCOPED_TRACE(g.form.formId);
            EXPECT_TRUE(IsWindowVisible(UnitWindowHandle(g.form)));
            RECT r = WindowRectOf(g.form);
            EXPECT_EQ(r.left, g.at.x);
            EXPECT_EQ(r.top, g.at.y);
        }
        EXPECT_EQ(WindowRectOf(BrowserForm).right - WindowRectOf(BrowserForm).left, 783);
        const bool same = PumpFor(2000, [] {
            return ScreenPixels(shownParts[0]) == before[0] && ScreenPixels(shownParts[1]) == before[1];
        });
        EXPECT_TRUE(same) << "the screen shows something else where the tab strip and the status line were";
    }
}

// Last: the close animation leaves the frame see-through for good.
TEST_F(AssembledWindow, NoColumnOfTheBrowserFormStandsBesideTheFrameWhileItCloses)
{
    // Every frame of the close animation, read back from the screen as it is presented:
    // the frame's margin is see-through, and nothing of the browser form lies there (the
    // white page's first column, one left of the margin's end) or beyond the frame's right
    // edge (the rule's last seven columns).
    PumpFor(150);
    HDC screen = GetDC(nullptr);
    RECT frame = WindowRectOf(MainFrameForm);
    struct Seen {
        int frames = 0, white = 0, rule = 0;
    };
    static Seen seen;
    static HDC screenDc;
    static RECT frameRect;
    seen = Seen{};
    screenDc = screen;
    frameRect = frame;
    AnimationWatcher().presented = [](HWND, HDC, int, int) {
        ++seen.frames;
        for (int x = 0; x < 5; ++x)
            if (GetPixel(screenDc, frameRect.left + x, frameRect.top + 300) == RGB(255, 255, 255))
                ++seen.white;
        for (int x = 780; x < 787; ++x)
            if (GetPixel(screenDc, frameRect.left + x, frameRect.top + 91) == GetSysColor(COLOR_BTNHIGHLIGHT))
                ++seen.rule;
    };
    PlayCloseAnimation(SkinnedWindow(1).windowIndex, CLOSE_ANIM_WIPE_UP);
    AnimationWatcher() = AnimationWatch();
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(seen.frames, 26);
    EXPECT_EQ(seen.white, 0);
    EXPECT_EQ(seen.rule, 0);
}

}  // namespace
