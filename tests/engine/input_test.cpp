// Input as the window receives it, for what the window and mouse tests leave out: the
// resize border, hover, cursor and tooltip, the wheel, the right button and the system
// menu, background presses, the keyboard's forwarding and hooks, the window property
// setters, the skin image's clip and fade modes, and which caption-button cell is drawn.
#include "tests/engine/element_test_support.h"
#include "tests/engine/probe_element.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "engine/caption_button.h"
#include "engine/engine_startup.h"
#include "engine/nine_grid.h"
#include "engine/push_button.h"
#include "engine/ui_window.h"

using engine_test::Grey;
using engine_test::Over;
using engine_test::PlainWindow;
using engine_test::QuadrantSkin;

namespace {

// Sets the keyboard state of the calling thread, which GetKeyState reads. The high bit marks a key
// as down. The array starts at zero, so each call also releases the keys not listed, and an empty
// list releases them all.
void KeysHeld(std::initializer_list<int> keys)
{
    BYTE state[256] = {};
    for (int key : keys)
        state[key] = 0x80;
    SetKeyboardState(state);
}

// Swallows the system commands and captions presses that would start the system's own
// move, size and menu loops, and records them.
struct LoopCatcher {
    // The hook captures this, so a copy of the catcher would stay empty while the hook went on
    // filling the original.
    explicit LoopCatcher(UiWindow& ui)
    {
        // Returning 0 ends the message here; -1 lets the window handle it as usual.
        ui.SetMessageHook([this](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
            if (msg == WM_SYSCOMMAND) {
                // The whole wParam is kept, because for SC_SIZE its low bits name the edge being
                // dragged.
                commands.push_back(wParam);
                return 0;
            }
            if (msg == WM_NCLBUTTONDOWN) {
                ++captionPresses;
                return 0;
            }
            return -1;
        });
    }
    std::vector<WPARAM> commands;
    int captionPresses = 0;
};

// Runs from inside the menu's own message loop, where the thread that opened the menu is waiting.
// A timer without a window repeats until it is killed by the id the system gave it, which arrives
// here as a parameter.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    EndMenu();
    KillTimer(nullptr, id);
}

// Which look a push button on the plain grey (0x80) skin shows, told by its fill near the
// top edge: the hover fill starts at white alpha 100, the pressed one at 10, and the
// resting (unchecked) look draws nothing.
enum class Look { Rest, Hover, Pressed, Other };
const char* Name(Look look)
{
    static const char* const names[] = {"rest", "hover", "pressed", "other"};
    return names[int(look)];
}
Look LookOf(const PlainWindow& w, const UiButton& b)
{
    const RectF r = b.Rect();
    const int g = Grey(w.Compose(int(r.x + r.width / 2), int(r.y) + 3));
    if (std::abs(g - 0x80) <= 3)
        return Look::Rest;
    // Three rows into the fill the gradient has moved 2/37 of its way to the bottom alpha.
    if (std::abs(g - Over(0x80, 0xFF, 95)) <= 8)
        return Look::Hover;
    if (std::abs(g - Over(0x80, 0xFF, 16)) <= 5)
        return Look::Pressed;
    return Look::Other;
}

// Pumps the window's messages until done() holds or two seconds have gone by.
bool PumpUntil(const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 2000)
            return false;
        engine_test::PumpMessages();
        Sleep(10);
    }
    return true;
}

// A skinned grey window on the screen with a button at (100, 100, 60, 40) and a window of
// the same program lying over another part of it, as the popups glued to the frame do.
struct Desk {
    Desk() : over(test_support::TestWindowSpec{120, 80, WS_POPUP, 0, "over", false, true})
    {
        ShowWindow(w.Hwnd(), SW_SHOWNOACTIVATE);
        SetWindowPos(w.Hwnd(), HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(over.Handle(), HWND_TOP, 20 + 220, 20 + 150, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        w.ui.ElementFade(0);
        button.Create(w.Hwnd(), "", 100, 100, 60, 40);
        engine_test::PumpMessages();
    }
    ~Desk() { KeysHeld({}); }
    // Puts the pointer over a client point of the skinned window and tells the window so.
    void PointAt(int x, int y, WPARAM keys = 0)
    {
        SetCursorPos(20 + x, 20 + y);
        SendMessageA(w.Hwnd(), WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
    }
    PlainWindow w;
    test_support::TestWindow over;
    UiButton button;
};

}  // namespace

TEST(PointerLeave, TheButtonLeftGoesBackToRestWhereverThePointerGoes)
{
    struct Case {
        const char* name;
        POINT to;  // screen point the pointer jumps to
    };
    const Case cases[] = {
        {"into a window lying over the frame", {20 + 280, 20 + 190}},
        {"beside the frame", {20 + 600, 20 + 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.PointAt(110, 110);
        ASSERT_EQ(LookOf(d.w, d.button), Look::Hover);
        SetCursorPos(c.to.x, c.to.y);  // one jump: the skinned window gets no move on the way
        EXPECT_TRUE(PumpUntil([&] { return LookOf(d.w, d.button) == Look::Rest; }))
            << "still " << Name(LookOf(d.w, d.button));
        EXPECT_EQ(d.w.ui.hoveredIndex, 0);
        // Back over it, it hovers again.
        d.PointAt(111, 111);
        EXPECT_EQ(LookOf(d.w, d.button), Look::Hover);
    }
}

TEST(PointerLeave, APressLastsWhileTheLeftButtonIsDown)
{
    struct Case {
        const char* name;
        std::function<void(Desk&)> away;  // the pointer leaves with the button held
        bool releasedAway;                // ... and the button goes up away from the window
        bool clicks;
    };
    const Case cases[] = {
        {"leave notice, back and released over it",
         [](Desk& d) { SendMessageA(d.w.Hwnd(), WM_MOUSELEAVE, 0, 0); }, false, true},
        {"capture taken by another window, back and released over it",
         [](Desk& d) {
             SetCapture(d.over.Handle());
             ReleaseCapture();
         },
         false, true},
        {"leave notice, released beside the window",
         [](Desk& d) { SendMessageA(d.w.Hwnd(), WM_MOUSELEAVE, 0, 0); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        int clicks = 0;
        d.w.ui.SetClickEvent([&](HWND, int, UiElement*, int) { ++clicks; });
        d.PointAt(110, 110);
        SendMessageA(d.w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 110));
        KeysHeld({VK_LBUTTON});
        ASSERT_EQ(LookOf(d.w, d.button), Look::Pressed);
        c.away(d);
        EXPECT_NE(GetCapture(), d.w.Hwnd());
        if (c.releasedAway) {
            // The release went to another window; the skinned window sees it on its own.
            SetCursorPos(20 + 600, 20 + 500);
            KeysHeld({});
            EXPECT_TRUE(PumpUntil([&] { return d.w.ui.mouseCaptured == 0 && LookOf(d.w, d.button) == Look::Rest; }))
                << "captured " << d.w.ui.mouseCaptured << ", " << Name(LookOf(d.w, d.button));
            d.PointAt(112, 112);
            EXPECT_EQ(LookOf(d.w, d.button), Look::Hover);
            SendMessageA(d.w.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(112, 112));
        } else {
            EXPECT_EQ(d.w.ui.mouseCaptured, 1);
            d.PointAt(112, 112, MK_LBUTTON);
            KeysHeld({});
            SendMessageA(d.w.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(112, 112));
            EXPECT_EQ(LookOf(d.w, d.button), Look::Pressed);  // the release draws the press once more
        }
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(d.w.ui.mouseCaptured, 0);
    }
}

TEST(PointerLeave, AMoveWithoutTheButtonEndsAPressReleasedElsewhere)
{
    Desk d;
    int clicks = 0;
    d.w.ui.SetClickEvent([&](HWND, int, UiElement*, int) { ++clicks; });
    d.PointAt(110, 110);
    SendMessageA(d.w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 110));
    KeysHeld({VK_LBUTTON});
    SendMessageA(d.w.Hwnd(), WM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(d.w.ui.mouseCaptured, 1);
    KeysHeld({});
    // Back over the button with no button down: the press ended elsewhere, this is a hover.
    SendMessageA(d.w.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(112, 112));
    EXPECT_EQ(d.w.ui.mouseCaptured, 0);
    EXPECT_EQ(LookOf(d.w, d.button), Look::Hover);
    SendMessageA(d.w.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(112, 112));
    EXPECT_EQ(clicks, 0);
}

TEST(ResizeBorder, ZonesOfA600By400Window)
{
    struct Case {
        int x, y, code;
        // Null where the function must leave the cursor alone.
        LPCSTR cursor;
    };
    // Neighbouring points pin the limits: row 7 is in the top band and row 8 is not, the right
    // band starts at 591 = 600 - 9, the bottom band at 391 = 400 - 9. The corners reach further in
    // than the left band: x = 9 is a corner at y = 3 but nothing at y = 200.
    const Case cases[] = {
        {5, 3, WMSZ_TOPLEFT, IDC_SIZENWSE},
        {9, 3, WMSZ_TOPLEFT, IDC_SIZENWSE},
        {300, 7, WMSZ_TOP, IDC_SIZENS},
        {300, 8, 0, nullptr},
        {591, 3, WMSZ_TOPRIGHT, IDC_SIZENESW},
        {590, 3, WMSZ_TOP, IDC_SIZENS},
        {9, 200, 0, nullptr},
        {7, 200, WMSZ_LEFT, IDC_SIZEWE},
        {591, 200, WMSZ_RIGHT, IDC_SIZEWE},
        {590, 200, 0, nullptr},
        {300, 391, WMSZ_BOTTOM, IDC_SIZENS},
        {300, 390, 0, nullptr},
        {9, 395, WMSZ_BOTTOMLEFT, IDC_SIZENESW},
        {595, 399, WMSZ_BOTTOMRIGHT, IDC_SIZENWSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The function sets the cursor itself. Starting each case from the I-beam shows both that
        // a zone sets its cursor and that a point outside the zones sets none; otherwise the
        // cursor of the case before could pass for a right answer.
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        EXPECT_EQ(GetResizeBorderCode(MAKELPARAM(c.x, c.y), 600, 400), c.code);
        // System cursors are shared, so loading one again gives the same handle and the handles
        // can be compared.
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.cursor ? c.cursor : IDC_IBEAM));
    }
}

// One point, (3, 200), lies both in the left band and on an element. Each case changes the
// window's state and then looks at who got the mouse: the border, as a sizing command caught by
// LoopCatcher, or the element, as an entry in its log.
TEST(ResizeBorder, TheBorderTakesTheMouseUnlessFixedMaximisedOrPressed)
{
    struct Case {
        const char* name;
        // Applied once the window and the element exist, just before the mouse messages.
        std::function<void(PlainWindow&, ProbeElement&)> set;
        bool border;
    };
    const Case cases[] = {
        {"sizeable", [](PlainWindow&, ProbeElement&) {}, true},
        {"fixed", [](PlainWindow& w, ProbeElement&) { w.ui.Resizable(0); }, false},
        {"maximised",
         [](PlainWindow& w, ProbeElement&) {
             ShowWindow(w.Hwnd(), SW_MAXIMIZE);
             // Lets the messages posted by maximising arrive before the mouse does.
             engine_test::PumpMessages();
         },
         false},
        {"pressed",
         [](PlainWindow& w, ProbeElement& e) {
             // (20, 200) is on the element but beyond the band, so this press goes to the element,
             // which then keeps the mouse even over the border. Its log is cleared so that this
             // press doesn't count as an answer.
             SendMessageA(w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 200));
             e.log.clear();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainWindow w(0x808080, 600, 400);
        // Without the catcher the sizing command would start the system's modal loop and the test
        // would hang in it.
        LoopCatcher loops(w.ui);
        ProbeElement e;
        e.Create(w.Hwnd(), 0, 180, 40, 40);  // reaches into the left band
        e.log.clear();
        c.set(w, e);
        const int width = w.ui.size.cx;
        SendMessageA(w.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 200));
        SendMessageA(w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 200));
        if (c.border) {
            EXPECT_EQ(e.Count(WM_MOUSEMOVE) + e.Count(WM_LBUTTONDOWN), 0);
            // Exactly one command: the press asks for sizing, the move alone doesn't. The size is
            // asserted first because the next line reads the entry.
            ASSERT_EQ(loops.commands.size(), 1u);
            EXPECT_EQ(loops.commands[0], WPARAM(SC_SIZE | WMSZ_LEFT));
        } else {
            EXPECT_GE(e.Count(WM_MOUSEMOVE) + e.Count(WM_LBUTTONDOWN), 1);
            EXPECT_TRUE(loops.commands.empty());
        }
        EXPECT_GT(width, 0);
        // Ends the presses above, so that no case closes its window with the button still down.
        SendMessageA(w.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 200));
    }
}

TEST(Hover, EnterAndLeaveOncePerElementWithCursorAndTooltip)
{
    PlainWindow w;
    ProbeElement a, b;
    a.Create(w.Hwnd(), 100, 100, 40, 30);
    b.Create(w.Hwnd(), 200, 100, 40, 30);
    b.Cursor(32649);  // IDC_HAND
    b.TipText(Text("Go there"));
    std::vector<std::string> events;
    w.ui.SetMouseEnterEvent([&](HWND, int id, UiElement*, int) { events.push_back("enter " + std::to_string(id)); });
    w.ui.SetMouseLeaveEvent([&](HWND, int id, UiElement*, int) { events.push_back("leave " + std::to_string(id)); });
    const HWND hwnd = w.Hwnd();
    // Two points on a, which covers x 100 to 139 and y 100 to 129, two on b and one on neither.
    // Moving within an element must add nothing, so five moves give four events, with the leave of
    // a before the enter of b.
    for (POINT at : {POINT{110, 110}, POINT{115, 112}, POINT{210, 110}, POINT{215, 111}, POINT{300, 200}})
        SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    const std::string ia = std::to_string(a.Id()), ib = std::to_string(b.Id());
    EXPECT_EQ(events, (std::vector<std::string>{"enter " + ia, "leave " + ia, "enter " + ib, "leave " + ib}));
    // Leaving repaints the element with its reason.
    bool leftPaint = false;
    // An element's WM_PAINT carries the reason for the repaint in lParam, which tells this paint
    // from those of entering or creating.
    for (const ProbeMessage& m : a.log)
        leftPaint = leftPaint || (m.msg == WM_PAINT && m.lParam == PAINT_REASON_MOUSE_LEFT);
    EXPECT_TRUE(leftPaint);
    // Entering b set its cursor and gave the tooltip its tool, once.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(210, 110));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    // By now a has been entered once and b twice, yet there is a single tool.
    EXPECT_EQ(SendMessageA(w.ui.tooltip.get(), TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[64] = {};
    TOOLINFOA tool{};
    // The size without the structure's last field, which the older common controls accept as well;
    // they refuse a larger one.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = hwnd;
    // A tool is looked up by its window and id together, and the engine uses the element's id for
    // the second.
    tool.uId = UINT_PTR(b.Id());
    tool.lpszText = text;
    SendMessageA(w.ui.tooltip.get(), TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "Go there");
}

TEST(Wheel, ReachesTheElementUnderThePointerWithScreenCoordinates)
{
    PlainWindow w;
    ProbeElement e;
    e.Create(w.Hwnd(), 100, 100, 40, 30);
    RECT r;
    GetWindowRect(w.Hwnd(), &r);
    // Wheel messages carry screen coordinates, unlike the other mouse messages here, so the
    // window's corner is added. The popup style has no border, which makes client (110, 110) the
    // point 110 pixels from that corner.
    const LPARAM over = MAKELPARAM(r.left + 110, r.top + 110);
    SendMessageA(w.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), over);
    ASSERT_EQ(e.Count(WM_MOUSEWHEEL), 1);
    // The window converts the point to find the element but hands on lParam as it came, so an
    // element that needs client coordinates has to convert them itself.
    EXPECT_EQ(e.log.back().lParam, over);
    EXPECT_EQ(e.log.back().present, 0);
    // (300, 200) is off the element, so its count stays at 1.
    SendMessageA(w.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(r.left + 300, r.top + 200));
    EXPECT_EQ(e.Count(WM_MOUSEWHEEL), 1);
}

TEST(RightButton, NeverCapturesAndOpensTheSystemMenuOnTheIcon)
{
    // The icon has to be part of the caption style, or there would be no icon element to press
    // further down.
    PlainWindow w(0x808080, 400, 300, FRAME_SQUARE, CAPTION_ICON | CAPTION_TEXT | CAPTION_CLOSE);
    ProbeElement e;
    e.Create(w.Hwnd(), 100, 100, 40, 30);
    std::vector<int> downs, ups;
    w.ui.SetRightDownEvent([&](HWND, int id, UiElement*, int) { downs.push_back(id); });
    w.ui.SetRightUpEvent([&](HWND, int id, UiElement*, int) { ups.push_back(id); });
    SendMessageA(w.Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(110, 110));
    // Checked between press and release, while a capture would still be in force.
    EXPECT_EQ(w.ui.mouseCaptured, 0);
    SendMessageA(w.Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(110, 110));
    EXPECT_EQ(downs, (std::vector<int>{e.Id()}));
    EXPECT_EQ(ups, (std::vector<int>{e.Id()}));
    // A right press and release on the same element don't add up to a click.
    EXPECT_EQ(e.Count(UIM_CLICK), 0);
    // On the icon the system menu opens; a timer inside its loop closes it again.
    w.window.received.clear();
    // Must be set before the press: SendMessage doesn't return until the menu closes, so nothing
    // after it could close the menu. With no window given, the menu's loop calls CloseMenu
    // directly once the 100 ms are over.
    SetTimer(nullptr, 0, 100, &CloseMenu);
    const RectF icon = w.ui.iconElement.Rect();
    SendMessageA(w.Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(int(icon.x) + 4, int(icon.y) + 4));
    // The window gets this message when a menu loop starts, so it proves that the menu really
    // opened.
    EXPECT_TRUE(w.window.Received(WM_ENTERMENULOOP));
    EXPECT_EQ(downs.back(), w.ui.iconElement.Id());
}

// Runs the same press for an ordinary kind, 50, and for the kind that gives up the focus when the
// background is pressed. The point (300, 200) is outside the element in both rounds.
TEST(BackgroundPress, BlursOnlyTheBlurOnBackgroundKindAndDragsUnlessTurnedOff)
{
    for (int kind : {50, int(ELEMENT_KIND_BLUR_ON_BACKGROUND)}) {
        SCOPED_TRACE(kind);
        PlainWindow w;
        LoopCatcher loops(w.ui);
        ProbeElement e;
        e.Create(w.Hwnd(), 100, 100, 40, 30, 1, kind);
        int blurs = 0;
        w.ui.SetBlurEvent([&](HWND, int, UiElement*, int) { ++blurs; });
        w.ui.FocusElement(e.Id());
        SendMessageA(w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
        // Element indices start at 1 and 0 means that none has the focus, so kind 50 keeps 1 while
        // the other kind drops to 0 and reports one blur.
        EXPECT_EQ(w.ui.focusedIndex, kind == 50 ? 1 : 0);
        EXPECT_EQ(blurs, kind == 50 ? 0 : 1);
        EXPECT_EQ(loops.captionPresses, 1);  // the window moves with the mouse
        // A background press also brings the keyboard focus to the window itself.
        EXPECT_EQ(GetFocus(), w.Hwnd());
        // Mind the sense of the value: 1 turns dragging off and 0 turns it on again. The count of
        // caption presses therefore stays at 1 after this call and reaches 2 after Draggable(0).
        EXPECT_EQ(w.ui.Draggable(1), 1);
        SendMessageA(w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
        EXPECT_EQ(loops.captionPresses, 1);
        w.ui.Draggable(0);
        SendMessageA(w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
        EXPECT_EQ(loops.captionPresses, 2);
    }
}

TEST(Keyboard, TabWrapsSkipsDisabledElementsAndShowsTheFocusRectangle)
{
    PlainWindow w;  // grey, no caption buttons
    w.ui.ElementFade(0);
    UiButton a, disabled, b;
    a.Create(w.Hwnd(), "", 40, 100, 60, 40);
    disabled.Create(w.Hwnd(), "", 140, 100, 60, 40);
    b.Create(w.Hwnd(), "", 240, 100, 60, 40);
    disabled.Disabled(1);
    // The dashed focus outline, black at alpha 90, over the grey: the pixels of its dashes
    // along the top edge (y) and down the right edge (x + width - 1) of a button.
    const int dash = Over(0x80, 0, 90);
    auto dashes = [&](const UiButton& e) {
        const RectF r = e.Rect();
        int n = 0;
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            n += std::abs(Grey(w.Compose(x, int(r.y))) - dash) <= 4;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            n += std::abs(Grey(w.Compose(int(r.x + r.width) - 1, y)) - dash) <= 4;
        return n;
    };
    struct Step {
        const UiButton* focused;
    };
    for (const Step& step : {Step{&a}, Step{&b}, Step{&a}, Step{&b}}) {  // a, b, and round again
        SendMessageA(w.Hwnd(), WM_KEYUP, VK_TAB, 0);
        SCOPED_TRACE(step.focused == &a ? "a" : "b");
        EXPECT_TRUE(step.focused->IsFocused());
        EXPECT_EQ(w.ui.focusCueVisible, 1);
        for (const UiButton* e : {&a, &disabled, &b}) {
            if (e == step.focused)
                EXPECT_GT(dashes(*e), 20);
            else
                EXPECT_EQ(dashes(*e), 0);
        }
    }
    // A press moves the focus without the cue: no outline on the pressed button.
    SendMessageA(w.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 110));
    SendMessageA(w.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(50, 110));
    SendMessageA(w.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(350, 250));
    EXPECT_TRUE(a.IsFocused());
    EXPECT_EQ(dashes(a), 0);
    EXPECT_EQ(dashes(b), 0);
}

// Each case holds some keys, sends one WM_KEYDOWN and compares what the focused element received.
// An extra message, where there is one, comes before the key itself, so it is log[0] and
// WM_KEYDOWN is the last entry.
TEST(Keyboard, EditKindsGetMarkedCharactersAndCtrlTabItsMessage)
{
    struct Case {
        int kind;
        std::initializer_list<int> held;
        int key;
        UINT expected;  // besides WM_KEYDOWN; 0 for nothing
        WPARAM wParam;
        LPARAM lParam;
    };
    // The mark in lParam tells these from typed characters, which matters because the codes
    // overlap: VK_LEFT is 0x25, also the character %, and VK_DELETE is 0x2E, also the full stop. A
    // plain C adds nothing, since a sent message doesn't pass through TranslateMessage.
    const Case cases[] = {
        {ELEMENT_KIND_EDIT, {VK_CONTROL}, 'C', WM_CHAR, 'C', UI_INPUT_MARK},
        {ELEMENT_KIND_EDIT, {VK_CONTROL}, 'V', WM_CHAR, 'V', UI_INPUT_MARK},
        {ELEMENT_KIND_EDIT, {}, 'C', 0, 0, 0},
        {ELEMENT_KIND_EDIT, {}, VK_LEFT, WM_CHAR, VK_LEFT, UI_INPUT_MARK},
        {ELEMENT_KIND_EDIT, {VK_CONTROL}, VK_DELETE, WM_CHAR, VK_DELETE, UI_INPUT_MARK},
        {ELEMENT_KIND_EDIT, {}, VK_UP, 0, 0, 0},
        {ELEMENT_KIND_CTRL_TAB, {VK_CONTROL}, VK_TAB, UIM_CTRL_TAB, 0, 0},
        {ELEMENT_KIND_CTRL_TAB, {}, VK_TAB, 0, 0, 0},
        {50, {VK_CONTROL}, VK_TAB, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.key));
        PlainWindow w;
        ProbeElement e;
        e.Create(w.Hwnd(), 100, 100, 40, 30, 1, c.kind);
        w.ui.FocusElement(e.Id());
        e.log.clear();
        // SendMessage doesn't change the key state, so Ctrl has to be set as held before the key
        // is sent.
        KeysHeld(c.held);
        SendMessageA(w.Hwnd(), WM_KEYDOWN, c.key, 0x1234);
        ASSERT_FALSE(e.log.empty());
        EXPECT_EQ(e.log.back().msg, UINT(WM_KEYDOWN));
        // An arbitrary value, to show that the key's lParam reaches the element unchanged.
        EXPECT_EQ(e.log.back().lParam, 0x1234);
        const size_t others = e.log.size() - 1;
        if (c.expected == 0) {
            EXPECT_EQ(others, 0u);
        } else {
            ASSERT_EQ(others, 1u);
            EXPECT_EQ(e.log[0].msg, c.expected);
            EXPECT_EQ(e.log[0].wParam, c.wParam);
            EXPECT_EQ(e.log[0].lParam, c.lParam);
        }
        // Ctrl+Tab released never moves the focus.
        SendMessageA(w.Hwnd(), WM_KEYUP, VK_TAB, 0);
        EXPECT_EQ(w.ui.focusedIndex, 1);
        // The state belongs to the thread, not to the window, so a held Ctrl would carry over into
        // the next case.
        KeysHeld({});
    }
}

TEST(Keyboard, HooksSeeTheFocusedIdAndCanEndTheKey)
{
    PlainWindow w;
    ProbeElement e;
    e.Create(w.Hwnd(), 100, 100, 40, 30);
    struct Seen {
        HWND hwnd;
        int id, code;
        LPARAM lParam;
    };
    std::vector<Seen> seen;
    // The hook reads this by reference, so a round changes the answer without setting the hooks
    // again.
    int answer = -1;
    auto hook = [&](HWND hwnd, int id, int code, LPARAM lParam) {
        seen.push_back(Seen{hwnd, id, code, lParam});
        return answer;
    };
    // One function serves all three hooks; the order of the entries in seen tells them apart.
    w.ui.SetKeyDownHook(hook);
    w.ui.SetKeyUpHook(hook);
    w.ui.SetCharHook(hook);
    // Without a focused element no hook runs.
    SendMessageA(w.Hwnd(), WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(seen.empty());
    w.ui.FocusElement(e.Id());
    // With -1 each of the three messages goes on to the element. With 0 the hook ends them: it has
    // seen all three, but the element's log stays empty.
    for (int ending : {-1, 0}) {
        SCOPED_TRACE(ending);
        answer = ending;
        seen.clear();
        e.log.clear();
        SendMessageA(w.Hwnd(), WM_KEYDOWN, 'A', 11);
        SendMessageA(w.Hwnd(), WM_CHAR, 'a', 12);
        SendMessageA(w.Hwnd(), WM_KEYUP, 'A', 13);
        // Asserted because the entries are read by index below: 0 is the key down, 1 the character
        // and 2 the key up.
        ASSERT_EQ(seen.size(), 3u);
        for (const Seen& s : seen) {
            EXPECT_EQ(s.hwnd, w.Hwnd());
            EXPECT_EQ(s.id, e.Id());
        }
        EXPECT_EQ(seen[1].code, 'a');
        EXPECT_EQ(seen[2].lParam, 13);
        EXPECT_EQ(int(e.log.size()), ending == -1 ? 3 : 0);
    }
    // Tab's release is the engine's own: no hook.
    seen.clear();
    SendMessageA(w.Hwnd(), WM_KEYUP, VK_TAB, 0);
    EXPECT_TRUE(seen.empty());
}

TEST(WindowProperties, AlphaStretchFrameStyleAndResizable)
{
    // Alpha: an ordinary window stays ordinary; a layered one takes the value and redraws.
    PlainWindow plain;
    // PlainWindow passes -1 as the alpha when it creates its window, which makes an ordinary one;
    // setting a value later is refused with -1.
    EXPECT_EQ(plain.ui.Alpha(128), -1);
    engine_test::TestWindow layeredWindow(300, 200);
    UiWindow layered;
    // Here the alpha is 255 from the start, so the window is layered.
    ASSERT_TRUE(layered.Create(layeredWindow.hwnd, QuadrantSkin(100, 60), std::nullopt, 0, 255));
    EXPECT_GT(layered.backgroundBuffer.PixelAt(20, 20) >> 24, 250u);
    EXPECT_EQ(layered.Alpha(128), 128);
    // The skin at half strength over the back-colour fill at half strength.
    EXPECT_NEAR(int(layered.backgroundBuffer.PixelAt(20, 20) >> 24), 192, 3);

    // SkinStretch redraws only on a change; FrameStyle always unless told not to.
    engine_test::TestWindow quadWindow(400, 300);
    UiWindow quad;
    ASSERT_TRUE(quad.Create(quadWindow.hwnd, QuadrantSkin(200, 100), std::nullopt, 0, -1, 0, FRAME_SQUARE));
    int redraws = 0;
    // Set after Create, so the drawing done while creating isn't counted.
    quad.SetPaintHook([&](HWND, GpGraphics*, HDC, int, int) { ++redraws; });
    EXPECT_EQ(quad.SkinStretch(0), 0);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(quad.SkinStretch(1), 1);
    EXPECT_EQ(redraws, 1);
    // Stretched over 400 x 300 the quadrants meet at (200, 150), so (300, 250) lies in the yellow
    // one.
    EXPECT_PIXEL_NEAR(quad.backgroundBuffer.PixelAt(300, 250), engine_test::QUAD_BR);
    // The style is the one the window already has, and it is redrawn all the same.
    EXPECT_EQ(quad.FrameStyle(FRAME_SQUARE), FRAME_SQUARE);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(quad.FrameStyle(7, false), 7);
    EXPECT_EQ(redraws, 2);
    // The next redraw gives the window its rounded region.
    quad.Redraw();
    // GetWindowRgn copies into a region that must already exist. If the window had none, this one
    // would stay empty and the check of (8, 8) would fail.
    UniqueGdiObject region(CreateRectRgn(0, 0, 0, 0));
    GetWindowRgn(quadWindow.hwnd, static_cast<HRGN>(region.get()));
    // The curve cuts the corner between the two points: (5, 5) is outside and (8, 8) inside.
    EXPECT_FALSE(PtInRegion(static_cast<HRGN>(region.get()), 5, 5));
    EXPECT_TRUE(PtInRegion(static_cast<HRGN>(region.get()), 8, 8));

    // Resizable and Draggable store fixedSize and dragFlags.
    quad.Resizable(0);
    // The field holds the opposite of the argument: Resizable(0) stores 1.
    EXPECT_EQ(quad.fixedSize, 1);
    quad.Resizable(1);
    EXPECT_EQ(quad.fixedSize, 0);
    quad.Draggable(1);
    EXPECT_EQ(quad.dragFlags, 1);
}

// The elements get their indices in the order they are created, a 1 and b 2. The first half covers
// which elements take the focus and what the change repaints, the second which of them
// RepaintElements reaches.
TEST(WindowProperties, FocusElementAndRepaintElements)
{
    PlainWindow w;
    ProbeElement a, b, hidden, off;
    a.Create(w.Hwnd(), 10, 100, 40, 30);
    b.Create(w.Hwnd(), 60, 100, 40, 30);
    hidden.Create(w.Hwnd(), 110, 100, 40, 30, 0);
    off.Create(w.Hwnd(), 500, 100, 40, 30);  // outside the 400-wide client area
    int callbacks = 0;
    w.ui.SetFocusEvent([&](HWND, int, UiElement*, int) { ++callbacks; });
    w.ui.SetBlurEvent([&](HWND, int, UiElement*, int) { ++callbacks; });
    // A disabled element is refused the focus, and so is one that isn't focusable. Each state is
    // undone before the next is tried, so each refusal has one cause.
    b.Disabled(1);
    w.ui.FocusElement(b.Id());
    EXPECT_EQ(w.ui.focusedIndex, 0);
    b.Disabled(0);
    b.Focusable(0);
    w.ui.FocusElement(b.Id());
    EXPECT_EQ(w.ui.focusedIndex, 0);
    b.Focusable(1);
    w.ui.FocusElement(a.Id());
    // Cleared after a took the focus, so its log holds just what losing it brings.
    a.log.clear();
    w.ui.FocusElement(b.Id());
    EXPECT_EQ(w.ui.focusedIndex, 2);
    // Focusing by code moves the hovered index along with the focused one.
    EXPECT_EQ(w.ui.hoveredIndex, 2);
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_EQ(a.log[0].lParam, PAINT_REASON_FOCUS_LOST);
    b.log.clear();
    w.ui.FocusElement(b.Id());  // again: one repaint, no blur of itself
    ASSERT_EQ(b.log.size(), 1u);
    EXPECT_EQ(b.log[0].lParam, PAINT_REASON_NORMAL);
    // Neither event fires when the focus is set by code. A background press that takes the focus
    // away does report a blur, as BackgroundPress shows.
    EXPECT_EQ(callbacks, 0);

    for (ProbeElement* e : {&a, &b, &hidden, &off})
        e->log.clear();
    // Without arguments it covers all elements but skips the hidden one and the one outside the
    // client area, and paints with present 0.
    w.ui.RepaintElements();
    EXPECT_EQ(a.Count(WM_PAINT), 1);
    EXPECT_EQ(a.log.back().present, 0);
    EXPECT_EQ(b.Count(WM_PAINT), 1);
    EXPECT_EQ(hidden.Count(WM_PAINT), 0);
    EXPECT_EQ(off.Count(WM_PAINT), 0);
    w.ui.RepaintElements(a.Id(), 1);
    EXPECT_EQ(a.Count(WM_PAINT), 2);
    EXPECT_EQ(a.log.back().present, 1);
    EXPECT_EQ(b.Count(WM_PAINT), 1);
    // Naming the hidden element doesn't get round the check: it still isn't painted.
    w.ui.RepaintElements(hidden.Id(), 1);
    EXPECT_EQ(hidden.Count(WM_PAINT), 0);
}

TEST(SkinImage, RoundClipAndFadedEdges)
{
    GpBitmap* raw = nullptr;
    GdipCreateBitmapFromScan0(300, 120, 0, PixelFormat32bppARGB, nullptr, &raw);
    // The holder owns the bitmap and raw goes on as a plain alias. graphics is declared after it
    // and so is destroyed first, before the bitmap it draws into.
    UniqueGpImage target(raw);
    UniqueGraphics graphics;
    GdipGetImageGraphicsContext(raw, graphics.put());
    auto pixel = [&](int x, int y) {
        ARGB argb = 0;
        GdipBitmapGetPixel(raw, x, y, &argb);
        return argb;
    };
    UiImage skin;
    skin.LoadFromBytes(engine_test::PlainSkin(240, 80, 0xFFFF0000));
    // Round clip of diameter 9: the corner stays untouched, the edge's middle is drawn.
    GdipGraphicsClear(graphics.get(), 0);
    // The rectangle covers x 10 to 209 and y 10 to 69, so column 209 is the last one drawn and has
    // to be fully opaque, without a soft edge.
    DrawSkinImage(graphics.get(), skin, MakeRectF(10, 10, 200, 60), 9, 0xFF0000FF);
    EXPECT_EQ(pixel(10, 10), 0u);
    EXPECT_PIXEL_NEAR(pixel(100, 10), 0xFF0000);
    EXPECT_PIXEL_NEAR(pixel(14, 40), 0xFF0000);
    EXPECT_EQ(pixel(209, 40) >> 24, 0xFFu);
    EXPECT_EQ(pixel(211, 40), 0u);  // clipped at the rectangle
    // Faded edges: the skin at natural size melting into the opaque back colour.
    GdipGraphicsClear(graphics.get(), 0);
    // The skin is 240 x 80 in a target of 300 x 120, so beyond column 239 and row 79 there is back
    // colour alone.
    DrawSkinImage(graphics.get(), skin, MakeRectF(0, 0, 300, 120), 0, 0xFF0000FF, false, nullptr, true);
    EXPECT_PIXEL_NEAR(pixel(20, 20), 0xFF0000);                // outside both bands
    EXPECT_PIXEL_NEAR(pixel(270, 60), 0x0000FF);               // beside the skin: back colour
    EXPECT_PIXEL_NEAR(pixel(100, 100), 0x0000FF);              // below it
    EXPECT_GT(engine_test::Channel(pixel(239, 20), 0), 200);   // the right band ends nearly blue
    EXPECT_GT(engine_test::Channel(pixel(20, 79), 0), 200);    // so does the bottom band
    // An even mix of red and blue gives about 127 in each channel; asking for more than 100 in
    // both leaves room for rounding and for the exact place of the middle.
    EXPECT_GT(engine_test::Channel(pixel(190, 20), 16), 100);  // its middle is half and half
    EXPECT_GT(engine_test::Channel(pixel(190, 20), 0), 100);
    EXPECT_EQ(pixel(150, 110) >> 24, 0xFFu);
}

TEST(CaptionButtonLooks, EachLookIsItsOwnCell)
{
    // The distances below are measured against this picture, so without it the comparison would
    // mean nothing.
    ASSERT_NE(CaptionSprite.Handle(), nullptr);
    PlainWindow w(0x808080, 400, 300, FRAME_SQUARE, CAPTION_CLOSE | CAPTION_MINIMIZE);
    w.ui.ElementFade(0);
    // How far the button's pixels are from a cell of the sprite laid over the background.
    auto distance = [&](const UiCaptionButton& button, const RectF& cell) {
        const RectF r = button.Rect();
        double total = 0;
        for (int dy = 0; dy < 18; ++dy)
            for (int dx = 0; dx < int(cell.width); ++dx) {
                const uint32_t s = CaptionSprite.GetPixel(int(cell.x) + dx, int(cell.y) + dy);
                const double a = (s >> 24) / 255.0;
                const uint32_t got = w.Compose(int(r.x) + dx, int(r.y) + dy);
                for (int shift : {0, 8, 16}) {
                    const double expected = 0x80 * (1 - a) + engine_test::Channel(s, shift) * a;
                    total += std::abs(expected - engine_test::Channel(got, shift));
                }
            }
        return total;
    };
    struct Case {
        size_t button;
        UINT msg;
        CaptionCell cell;
    };
    const Case cases[] = {
        {0, WM_PAINT, CAPTION_CELL_NORMAL},        {0, WM_MOUSEMOVE, CAPTION_CELL_HOVER},
        {0, WM_LBUTTONDOWN, CAPTION_CELL_PRESSED}, {1, WM_PAINT, CAPTION_CELL_NORMAL},
        {1, WM_MOUSEMOVE, CAPTION_CELL_HOVER},     {1, WM_LBUTTONDOWN, CAPTION_CELL_PRESSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + std::to_string(c.msg));
        UiCaptionButton& button = *w.ui.captionButtons[c.button];
        const int index = FindElementIndex(w.ui.windowIndex, button.Id());
        // The message goes straight to the button, so its look depends on the message alone and
        // not on where the pointer is.
        DispatchElementMessage(w.ui.windowIndex, index, w.Hwnd(), c.msg, 0, 0, 1);
        const double drawn = distance(button, CaptionSpriteCell(button.Kind(), c.cell, false));
        // Dividing by the number of channel values makes the limit independent of the width. A
        // button 39 wide has 18 * 39 * 3 = 2106 values, so its total must stay below 6318.
        EXPECT_LT(drawn / (18 * button.Width() * 3), 3.0);  // within a few levels per channel
        for (CaptionCell other : {CAPTION_CELL_NORMAL, CAPTION_CELL_HOVER, CAPTION_CELL_PRESSED}) {
            // A small distance alone would not tell similar cells apart, so every other cell has
            // to be more than twice as far. The extra 100 keeps the demand real when the drawn
            // distance is 0.
            if (other != c.cell)
                EXPECT_GT(distance(button, CaptionSpriteCell(button.Kind(), other, false)), drawn * 2 + 100);
        }
        if (button.Kind() == CAPTION_MINIMIZE)  // not the maximise glyph either
            EXPECT_GT(distance(button, CaptionSpriteCell(CAPTION_MAXIMIZE, c.cell, false)), drawn * 2 + 100);
    }
    // The cell ends with the strip: the button's last row shows the background.
    const RectF r = w.ui.captionButtons[0]->Rect();
    // Row 18 is the first one below the 18 rows compared above. Compose drops the alpha, so the
    // plain background reads as 0x808080.
    for (int dx = 0; dx < 39; ++dx)
        EXPECT_EQ(w.Compose(int(r.x) + dx, int(r.y) + 18), 0x808080u);
}

// Registering the environment first lets googletest start the engine before any test creates a
// window.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
