// The push button: its five looks read back pixel by pixel (outlines, fill, picture
// place), which message draws which look, the automatic text colour, access keys, and
// callbacks that take the window away in the middle of a click.
#include "tests/engine/element_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "engine/push_button.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"

using engine_test::EncodePicture;
using engine_test::Grey;
using engine_test::Over;
using engine_test::PlainWindow;

namespace {

// Drives one real button (two in the access key search) on a skinned window and judges it by what
// it leaves behind: pixels of the window's compose buffer, its own state, or recorded callbacks.
// Most tests build a window of plain grey 0x80, create the button at the same place and send it
// messages. They do so either through Send, which hands the message straight to the element, or
// through SendMessageA, which takes the window's whole input path. Both return only after the
// message is handled, so results are read at once. Pixel tests switch the fade off first, or they
// would catch a look halfway in.
constexpr int L = 100, T = 100, W = 60, H = 40;
// The level of the default window background; expected levels are worked out from it, so the two
// must stay equal.
constexpr int GREY = 0x80;

ByteSet RedPicture(int size = 16)
{
    return EncodePicture(size, size, [](int, int) { return 0xFFFF0000u; });
}

bool IsRed(uint32_t pixel)
{
    // The grey background is 127 or more away from pure red in each channel, so a tolerance of 8
    // cannot mistake it for the picture.
    return engine_test::Near(pixel, 0xFF0000, 8);
}

// Darkening of the outer outline on the left edge: a one-pixel line may spread over two
// columns, so the loss of both columns is what the outline's alpha gives.
int LeftEdgeDarkening(const PlainWindow& w)
{
    // Measured at half height, clear of the corners. A black outline at alpha 80 takes 128 * 80 /
    // 255, about 40 levels, from the grey, whether one column loses it all or two share it.
    return (GREY - Grey(w.Compose(L - 1, T + H / 2))) + (GREY - Grey(w.Compose(L, T + H / 2)));
}

// Looks the element's index up by id on each call and bypasses the window procedure. The last
// message parameter depends on the message: a paint gets its reason there, the others get a point
// 5 pixels inside the button's corner.
void Send(PlainWindow& w, UiButton& b, UINT msg, int present = 1)
{
    DispatchElementMessage(w.ui.windowIndex, FindElementIndex(w.ui.windowIndex, b.Id()), w.Hwnd(), msg, 0,
                           msg == WM_PAINT ? PAINT_REASON_NORMAL : MAKELPARAM(L + 5, T + 5), present);
}

}  // namespace

TEST(ButtonLooks, OutlineFillAndPictureOfEveryLook)
{
    // What one look should leave on the grey: a black outer outline, and a fill of one grey level
    // whose alpha runs from fillTop to fillBottom.
    struct Case {
        const char* name;
        std::function<void(PlainWindow&, UiButton&)> make;
        int outerAlpha;           // black
        int fillTop, fillBottom;  // alphas
        int fillLevel;            // the fill's grey level
        bool pressed;
    };
    // "released" expects the same numbers as "pressed", shifted picture included, and is sent
    // without a press before it.
    const Case cases[] = {
        {"unchecked", [](PlainWindow&, UiButton&) {}, 0, 0, 0, 255, false},
        {"checked", [](PlainWindow&, UiButton& b) { b.Checked(1); }, 80, 80, 20, 255, false},
        {"hover", [](PlainWindow& w, UiButton& b) { Send(w, b, WM_MOUSEMOVE); }, 80, 100, 10, 255, false},
        {"pressed", [](PlainWindow& w, UiButton& b) { Send(w, b, WM_LBUTTONDOWN); }, 80, 10, 120, 255, true},
        {"released", [](PlainWindow& w, UiButton& b) { Send(w, b, WM_LBUTTONUP); }, 80, 10, 120, 255, true},
        {"disabled", [](PlainWindow&, UiButton& b) { b.Disabled(1); }, 20, 100, 100, 0xEC, false},
    };
    for (const Case& c : cases) {
        for (int imageAbove : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (imageAbove ? " above" : " left"));
            // A new window and button for each look and layout, so that no state or pixels carry
            // over from the case before.
            PlainWindow w;
            w.ui.ElementFade(0);
            UiButton b;
            ASSERT_GT(b.Create(w.Hwnd(), "", L, T, W, H, 0, RedPicture(), imageAbove), 0);
            c.make(w, b);
            EXPECT_NEAR(LeftEdgeDarkening(w), int(GREY * c.outerAlpha / 255.0), 4);
            // The fill's ends: just inside the inner outline at the top and the bottom.
            const int x = L + W - 6;
            // Column 154 lies right of the picture in both layouts (it ends at 137 or 119), so
            // only the fill shows. For hover the top should be 128 + 127 * 100 / 255, about 178,
            // and the bottom, at alpha 10, about 133.
            EXPECT_NEAR(Grey(w.Compose(x, T + 2)), Over(GREY, c.fillLevel, c.fillTop), 7);
            EXPECT_NEAR(Grey(w.Compose(x, T + H - 4)), Over(GREY, c.fillLevel, c.fillBottom), 7);
            // The picture at its natural size, centred in its slot, one pixel further while pressed.
            const int dx = c.pressed ? 1 : 0;
            // With the picture above, its corner is at (122, 104); with the picture on the left,
            // at (104, 112). The 8 taken from each dimension is a margin of 4 on both sides.
            const int px = imageAbove ? L + 4 + (W - 8 - 16) / 2 : L + 4;
            const int py = imageAbove ? T + 4 : T + 4 + (H - 8 - 16) / 2;
            EXPECT_TRUE(IsRed(w.Compose(px + dx, py + dx))) << engine_test::Hex(w.Compose(px + dx, py + dx));
            EXPECT_TRUE(IsRed(w.Compose(px + 15 + dx, py + 15 + dx)));
            // While pressed, the resting corner pixel must no longer be red and the pixel just
            // past the resting lower right corner must be. Together they show that the picture
            // moved and was not merely stretched.
            EXPECT_EQ(IsRed(w.Compose(px, py)), !c.pressed);
            EXPECT_EQ(IsRed(w.Compose(px + 16, py + 16)), c.pressed);
            // Nothing outside the button.
            EXPECT_EQ(Grey(w.Compose(L - 3, T + 10)), GREY);
            EXPECT_EQ(Grey(w.Compose(L + W + 2, T + 10)), GREY);
        }
    }
}

TEST(ButtonLooks, RoundedOutlinesLeaveTheCornerPixel)
{
    // frameStyle 5 makes rounded outlines the default; the square corner pixel then stays.
    for (int frame : {FRAME_SQUARE, FRAME_ROUND_DEFAULT}) {
        SCOPED_TRACE(frame);
        PlainWindow w(0x808080, 400, 300, frame);
        w.ui.ElementFade(0);
        UiButton b;
        b.Create(w.Hwnd(), "", L, T, W, H);
        EXPECT_EQ(b.RoundCorners(), frame == FRAME_SQUARE ? 0 : 7);
        // The unchecked look has no outline, so without this hover the corner would stay grey with
        // either frame style.
        Send(w, b, WM_MOUSEMOVE);
        // A square outline at alpha 80 would darken this pixel by about 40, so 10 separates a
        // drawn corner from one left out.
        const int corner = GREY - Grey(w.Compose(L, T));
        if (frame == FRAME_SQUARE)
            EXPECT_GT(corner, 10);
        else
            EXPECT_LT(corner, 10);
    }
}

TEST(ButtonLooks, ToolbarDefaultsAndTextColourByTheBackground)
{
    PlainWindow w(0x808080, 400, 300, FRAME_ROUND_DEFAULT);
    UiButton toolbar;
    toolbar.Create(w.Hwnd(), "", 10, 40, 48, 48, 0, RedPicture(), 1);
    EXPECT_EQ(toolbar.Alignment(), 4);
    EXPECT_EQ(toolbar.FormatFlags(), 0x1000);
    EXPECT_EQ(toolbar.TextColor(), 0xD2000000u);
    EXPECT_EQ(toolbar.Font(), DefaultFont);
    EXPECT_EQ(toolbar.RoundCorners(), 7);
    toolbar.Destroy();
    EXPECT_NE(DefaultFont, nullptr);  // the engine's font outlives the button

    struct Case {
        uint32_t background;
        Argb before, after;
    };
    // Each case starts from the colour that is wrong for its background, so a text colour left
    // untouched fails. Only black and white change places; the alpha is kept.
    const Case cases[] = {
        {0x202020, 0xD2000000, 0xD2FFFFFF},
        {0xE0E0E0, 0xD2FFFFFF, 0xD2000000},
        {0x202020, 0xFF000000, 0xFFFFFFFF},  // alpha 255 is not lowered to 254
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine_test::Hex(c.background));
        PlainWindow dark(c.background);
        UiButton b;
        b.Create(dark.Hwnd(), "Go", L, T, W, H, 0, {}, 0, c.before);
        b.AutoTextColor(1);
        b.Redraw();
        EXPECT_EQ(b.TextColor(), c.after);
    }
}

TEST(ButtonLooks, WhichMessageDrawsALook)
{
    // After each case, a magenta square painted over the button's middle tells whether the
    // last message drew the button again (the square is gone) or not.
    struct Case {
        const char* name;
        std::function<void(PlainWindow&, UiButton&)> before;
        UINT msg;
        int present;
        bool draws;
    };
    // A repeated hover or press draws nothing, but a release or a paint in between makes the next
    // hover draw again. A disabled button ignores mouse messages that present, yet still draws for
    // a paint or a compose-only message.
    const Case cases[] = {
        {"first hover", [](PlainWindow&, UiButton&) {}, WM_MOUSEMOVE, 1, true},
        {"second hover", [](PlainWindow& w, UiButton& b) { Send(w, b, WM_MOUSEMOVE); }, WM_MOUSEMOVE, 1, false},
        {"hover after release",
         [](PlainWindow& w, UiButton& b) {
             Send(w, b, WM_LBUTTONDOWN);
             Send(w, b, WM_LBUTTONUP);
         },
         WM_MOUSEMOVE, 1, true},
        {"hover after leaving",
         [](PlainWindow& w, UiButton& b) {
             Send(w, b, WM_MOUSEMOVE);
             Send(w, b, WM_PAINT);
         },
         WM_MOUSEMOVE, 1, true},
        {"move while pressed", [](PlainWindow& w, UiButton&) { w.ui.pressedIndex = 1; }, WM_MOUSEMOVE, 1, false},
        {"release after press", [](PlainWindow& w, UiButton& b) { Send(w, b, WM_LBUTTONDOWN); }, WM_LBUTTONUP, 1, true},
        {"press twice", [](PlainWindow& w, UiButton& b) { Send(w, b, WM_LBUTTONDOWN); }, WM_LBUTTONDOWN, 1, false},
        {"disabled hover", [](PlainWindow&, UiButton& b) { b.Disabled(1); }, WM_MOUSEMOVE, 1, false},
        {"disabled press", [](PlainWindow&, UiButton& b) { b.Disabled(1); }, WM_LBUTTONDOWN, 1, false},
        {"disabled release", [](PlainWindow&, UiButton& b) { b.Disabled(1); }, WM_LBUTTONUP, 1, false},
        {"disabled compose-only hover", [](PlainWindow&, UiButton& b) { b.Disabled(1); }, WM_MOUSEMOVE, 0, true},
        {"disabled paint", [](PlainWindow&, UiButton& b) { b.Disabled(1); }, WM_PAINT, 1, true},
        {"paint twice", [](PlainWindow& w, UiButton& b) { Send(w, b, WM_PAINT); }, WM_PAINT, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainWindow w;
        w.ui.ElementFade(0);
        UiButton b;
        b.Create(w.Hwnd(), "", L, T, W, H);
        c.before(w, b);
        if (c.present == 0)  // a compose-only paint draws over what its caller restored
            RepaintWindowRect(w.ui.windowIndex, b.Rect(), 0);
        // Painted last, directly into the compose buffer, so that only the message under test can
        // change it.
        FillRectF(w.ui.Record()->composeGraphics, MakeRectF(L + 20, T + 15, 11, 11), 0xFFFF00FF);
        Send(w, b, c.msg, c.present);
        // A draw need not wipe the square to be noticed. The disabled fill over magenta alone
        // lifts green from 0 to about 236 * 100 / 255 = 93, far beyond the tolerance of 4.
        EXPECT_EQ(engine_test::Near(w.Compose(L + 25, T + 20), 0xFF00FF), !c.draws);
        // Without a draw this value tells nothing: in "press twice" the first press may already
        // have left the same message there.
        if (c.draws)
            EXPECT_EQ(b.LastDrawnMessage(), c.msg);
    }
}

TEST(ButtonLooks, CheckedRedrawsOnlyOnAChange)
{
    PlainWindow w;
    w.ui.ElementFade(0);
    UiButton b;
    b.Create(w.Hwnd(), "", L, T, W, H);
    const int x = L + W - 6;
    EXPECT_EQ(Grey(w.Compose(x, T + 2)), GREY);
    EXPECT_EQ(b.Checked(1), 1);
    EXPECT_NEAR(Grey(w.Compose(x, T + 2)), Over(GREY, 255, 80), 7);
    // A second draw of the checked look would give the same pixels as the first, so the square is
    // needed to show that setting the same state again draws nothing.
    FillRectF(w.ui.Record()->composeGraphics, MakeRectF(L + 20, T + 15, 11, 11), 0xFFFF00FF);
    b.Checked(1);
    EXPECT_TRUE(engine_test::Near(w.Compose(L + 25, T + 20), 0xFF00FF));
}

TEST(ButtonLooks, EachNewLookFadesInFromItsStart)
{
    PlainWindow w;
    UiButton b;
    b.Create(w.Hwnd(), "", L, T, W, H);
    // The test sends the timer's messages itself, one per expected step, so the result does not
    // depend on real time.
    const UINT_PTR timer = ElementTimerId(b.Id());
    struct Case {
        UINT msg;
        std::vector<int> alphas;  // fadeAlpha after each tick
    };
    // Each tick adds 51 until 255, and the tick after that sets 0, which marks the end of the
    // fade. The same button goes through all three cases, so each fade has to finish before the
    // next message is sent.
    const Case cases[] = {
        {WM_PAINT, {102, 153, 204, 255, 0}}, {WM_MOUSEMOVE, {204, 255, 0}}, {WM_LBUTTONDOWN, {204, 255, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        Send(w, b, c.msg);
        for (int alpha : c.alphas) {
            SendMessageA(w.Hwnd(), WM_TIMER, timer, 0);
            EXPECT_EQ(b.FadeAlpha(), alpha);
        }
        // KillTimer fails when there is no such timer, so this shows that the last tick had
        // already stopped it.
        EXPECT_FALSE(KillTimer(w.Hwnd(), timer));
    }
    // Disabling starts a fade by itself, with no message sent. It stands at 204 before the first
    // tick, so two ticks end it.
    b.Disabled(1);
    EXPECT_EQ(b.FadeAlpha(), 204);
    SendMessageA(w.Hwnd(), WM_TIMER, timer, 0);
    EXPECT_EQ(b.FadeAlpha(), 255);
    SendMessageA(w.Hwnd(), WM_TIMER, timer, 0);
    EXPECT_EQ(b.FadeAlpha(), 0);
}

TEST(ButtonLooks, ANewPictureKeepsTheFirstPicturesSlot)
{
    PlainWindow w;
    w.ui.ElementFade(0);
    UiButton b;
    b.Create(w.Hwnd(), "", L, T, W, H, 0, RedPicture(16), 1);
    b.SetImage(EncodePicture(8, 8, [](int, int) { return 0xFF0000FFu; }));
    // The slot is still 16 high: the 8 x 8 picture sits centred in it, 4 pixels down.
    const int px = L + 4 + (W - 8 - 8) / 2, py = T + 4 + (16 - 8) / 2;
    EXPECT_TRUE(engine_test::Near(w.Compose(px, py), 0x0000FF, 8));
    // The picture should start at row 108. If the slot shrank to 8 pixels, the picture would cover
    // rows 104 to 111 and the check at 108 would still pass; only the pixel above it gives that
    // away.
    EXPECT_FALSE(engine_test::Near(w.Compose(px, py - 1), 0x0000FF, 40));
}

TEST(ButtonAccessKeys, TheCharacterAfterTheFirstLoneAmpersand)
{
    struct Case {
        const char* text;
        bool sent;
        int key;  // 0: the element's key is removed
    };
    // Ampersands are read in pairs from the left: in "A&&&B" the first two form a pair and the
    // third is alone, so B is the key. A lone ampersand at the end has no character after it and
    // removes the key, while a text without a lone one changes nothing. The character is kept as
    // written, hence the small x.
    const Case cases[] = {
        {"&Go", true, 'G'},
        {"Go&", true, 0},
        {"Go", false, 0},
        {"A&&B", false, 0},
        {"A&&&B", true, 'B'},
        {"&&&x", true, 'x'},
        {"\xC8\xB7\xB6\xA8(&O)", true, 'O'},  // 确定(&O)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlainWindow w;
        UiButton b;
        // Starting with a key of its own lets the three outcomes be told apart: Q kept, Q
        // replaced, or no key left.
        b.Create(w.Hwnd(), "&Q", L, T, W, H);
        ASSERT_EQ(w.ui.accessKeys.size(), 1u);
        b.Text(Text(c.text));
        if (!c.sent) {
            ASSERT_EQ(w.ui.accessKeys.size(), 1u);  // the earlier key stays
            EXPECT_EQ(w.ui.accessKeys[0].key, 'Q');
        } else if (c.key == 0) {
            EXPECT_TRUE(w.ui.accessKeys.empty());
        } else {
            ASSERT_EQ(w.ui.accessKeys.size(), 1u);
            EXPECT_EQ(w.ui.accessKeys[0].key, c.key);
        }
    }
}

TEST(ButtonAccessKeys, AltClicksAndTheKeyGoesWithTheButton)
{
    PlainWindow w;
    auto go = std::make_unique<UiButton>();
    go->Create(w.Hwnd(), "&Go", L, T, W, H);
    std::vector<std::pair<int, int>> clicks;
    w.ui.SetClickEvent([&](HWND, int id, UiElement*, int kind) { clicks.emplace_back(id, kind); });
    SendMessageA(w.Hwnd(), WM_SYSKEYDOWN, 'G', 0);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(go->Id(), int(ELEMENT_KIND_BUTTON)));
    const int id = go->Id();
    go->Destroy();
    EXPECT_TRUE(w.ui.accessKeys.empty());
    // A later button gets the same id; Alt+G is not its key.
    UiButton other;
    // The reused id is what gives the next check its point: a key entry left behind by the first
    // button would now click this one.
    EXPECT_EQ(other.Create(w.Hwnd(), "Other", L, T, W, H), id);
    SendMessageA(w.Hwnd(), WM_SYSKEYDOWN, 'G', 0);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST(ButtonAccessKeys, ADisabledButtonsKeyDoesNothingAndTheSearchGoesOn)
{
    PlainWindow w;
    w.ui.ElementFade(0);
    UiButton first, second;
    first.Create(w.Hwnd(), "&Go", L, T, W, H);
    // Both buttons claim G, and the one created first is the one disabled, so the search has to
    // pass over it to reach this one.
    second.Create(w.Hwnd(), "&Go on", L + 100, T, W, H);
    first.Disabled(1);
    const int secondId = second.Id();
    // The disabled look: light grey 0xECECEC at alpha 100 over the grey.
    const int disabledFill = Over(GREY, 0xEC, 100);
    ASSERT_NEAR(Grey(w.Compose(L + W / 2, T + H / 2)), disabledFill, 3);
    std::vector<int> clicks;
    w.ui.SetClickEvent([&](HWND, int id, UiElement*, int) { clicks.push_back(id); });
    SendMessageA(w.Hwnd(), WM_SYSKEYDOWN, 'G', 0);
    EXPECT_EQ(clicks, (std::vector<int>{secondId}));
    EXPECT_NEAR(Grey(w.Compose(L + W / 2, T + H / 2)), disabledFill, 3);
    // With only the disabled one holding the key, Alt+G clicks nothing.
    second.Destroy();
    SendMessageA(w.Hwnd(), WM_SYSKEYDOWN, 'G', 0);
    EXPECT_EQ(clicks.size(), 1u);
    // Disabling did not drop the key: once enabled, the button answers Alt+G again without its
    // text being set anew.
    first.Disabled(0);
    SendMessageA(w.Hwnd(), WM_SYSKEYDOWN, 'G', 0);
    EXPECT_EQ(clicks, (std::vector<int>{secondId, first.Id()}));
}

TEST(ButtonCallbacks, ACallbackMayEndTheWindowOrTheButton)
{
    // Each case pairs the event that carries the callback (arm) with the input that should fire it
    // once.
    struct Case {
        const char* name;
        bool destroyWindow;  // else the callback destroys the button
        std::function<void(PlainWindow&, ElementEvent)> arm;
        std::function<void(HWND)> input;
    };
    const LPARAM on = MAKELPARAM(L + 10, T + 10);
    const Case cases[] = {
        {"mouse click", true, [](PlainWindow& w, ElementEvent e) { w.ui.SetClickEvent(e); },
         [on](HWND h) {
             SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, on);
             SendMessageA(h, WM_LBUTTONUP, 0, on);
         }},
        {"enter", true, [](PlainWindow& w, ElementEvent e) { w.ui.SetClickEvent(e); },
         [](HWND h) { SendMessageA(h, WM_KEYDOWN, VK_RETURN, 0); }},
        {"access key", true, [](PlainWindow& w, ElementEvent e) { w.ui.SetClickEvent(e); },
         [](HWND h) { SendMessageA(h, WM_SYSKEYDOWN, 'G', 0); }},
        {"focus on press", true, [](PlainWindow& w, ElementEvent e) { w.ui.SetFocusEvent(e); },
         [on](HWND h) { SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, on); }},
        {"enter on hover", true, [](PlainWindow& w, ElementEvent e) { w.ui.SetMouseEnterEvent(e); },
         [on](HWND h) { SendMessageA(h, WM_MOUSEMOVE, 0, on); }},
        {"button gone on click", false, [](PlainWindow& w, ElementEvent e) { w.ui.SetClickEvent(e); },
         [](HWND h) { SendMessageA(h, WM_KEYDOWN, VK_RETURN, 0); }},
        {"button gone on enter", false, [](PlainWindow& w, ElementEvent e) { w.ui.SetMouseEnterEvent(e); },
         [on](HWND h) { SendMessageA(h, WM_MOUSEMOVE, 0, on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainWindow w;
        UiButton b;
        b.Create(w.Hwnd(), "&Go", L, T, W, H);
        // Enter carries no position or letter, so the cases that send it rely on the button having
        // the focus.
        w.ui.FocusElement(b.Id());
        w.ui.hoveredIndex = 0;  // the focus makes it the hovered one; the pointer is elsewhere
        int calls = 0;
        // The handle's value is kept because it is still needed for IsWindow after the callback
        // may have destroyed the window.
        const HWND hwnd = w.Hwnd();
        // Runs inside SendMessageA, while the engine is still handling the input. The engine
        // therefore has to return through its own code without using the button or window that has
        // just gone.
        c.arm(w, [&](HWND, int, UiElement*, int) {
            ++calls;
            if (c.destroyWindow)
                DestroyWindow(hwnd);
            else
                b.Destroy();
        });
        c.input(hwnd);
        EXPECT_EQ(calls, 1);
        // Holds in both kinds of case: the end of the window also ends the button, although the
        // object b itself lives on until the end of the loop body.
        EXPECT_FALSE(b.IsCreated());
        EXPECT_EQ(IsWindow(hwnd), !c.destroyWindow);
        // When only the button goes, the window must stay skinned and its element list must be
        // empty.
        if (!c.destroyWindow) {
            EXPECT_TRUE(w.ui.IsSkinned());
            EXPECT_EQ(w.ui.Record()->elements.size(), 0u);
        }
    }
}

// The environment has to be registered before RUN_ALL_TESTS, which runs its SetUp, and so starts
// the engine, ahead of the first test. GoogleTest takes ownership of the object, so it is not
// deleted here.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
