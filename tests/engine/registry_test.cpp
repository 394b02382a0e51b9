// The window registry and the element base: the three numbers, dispatch, removal,
// z-order, bound handlers, tooltips, and timers that follow their element.
#include "tests/engine/engine_test_support.h"
#include "tests/engine/probe_element.h"

#include <commctrl.h>

#include <functional>
#include <memory>

#include "engine/ui_window.h"

using engine_test::TestWindow;

namespace {

// A skinned window without caption bits: its element list holds only what a test adds.
struct BareWindow {
    // The window is made first and its handle passed to the skin. The result goes into created
    // instead of being asserted, because ASSERT macros return from the function and so can't be
    // used in a constructor.
    explicit BareWindow(int captionStyle = 0) : window(400, 300)
    {
        created = skin.Create(window.hwnd, engine_test::QuadrantSkin(100, 60), std::nullopt, captionStyle);
    }
    WindowRecord& Record() { return *skin.Record(); }
    // Ids in list order, which is the z-order from the bottom up, so a test can compare ids and
    // places in one look.
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const ElementRecord& e : Record().elements)
            ids.push_back(e.id);
        return ids;
    }
    // Members are built in this order and destroyed in reverse: the skin needs window.hwnd in the
    // constructor body, and it goes before the window does.
    TestWindow window;
    UiWindow skin;
    bool created = false;
};

}  // namespace

// An id stays with its element for as long as it is registered, while the index is only its
// present place in the list, counted from 1. Zero stands for no element or no window in both.
TEST(Registry, IdsAreTheSmallestFreeAndIndexesTheZOrder)
{
    BareWindow w;
    ASSERT_TRUE(w.created);
    ProbeElement a, b, c, d;
    EXPECT_EQ(a.Create(w.window.hwnd, 10, 10, 20, 20), 1);
    EXPECT_EQ(b.Create(w.window.hwnd, 40, 10, 20, 20), 2);
    EXPECT_EQ(c.Create(w.window.hwnd, 70, 10, 20, 20), 3);
    EXPECT_EQ(w.Ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex, 3), 3);

    EXPECT_TRUE(b.Destroy());
    EXPECT_FALSE(b.IsCreated());
    EXPECT_EQ(b.Id(), 0);
    EXPECT_EQ(b.WindowIndex(), 0);
    EXPECT_EQ(w.Ids(), (std::vector<int>{1, 3}));
    // Id 3 keeps its number but moves from place 3 to place 2 once id 2 is gone.
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex, 3), 2);

    // The freed id 2 is handed out again, yet the newcomer goes to the end of the list: the ids
    // now run 1, 3, 2, so id 2 stands at index 3.
    EXPECT_EQ(d.Create(w.window.hwnd, 10, 40, 20, 20), 2);
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex, 2), 3);
    // The destroyed object can be created again and gets a fresh id.
    EXPECT_EQ(b.Create(w.window.hwnd, 10, 70, 20, 20), 4);

    // Unknown numbers are answered, not asserted on: an id nobody has, a window index past the
    // last and an element index of 17 in a list of four give false or 0.
    EXPECT_FALSE(RemoveElement(w.skin.windowIndex, 99));
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex + 5, 1), 0);
    EXPECT_EQ(DispatchElementMessage(w.skin.windowIndex, 17, w.window.hwnd, WM_PAINT, 0, -1, 1), 0);
    // Without a window record there are no ids in use, so the count starts at 1.
    EXPECT_EQ(NextFreeElementId(nullptr), 1);
}

TEST(Registry, RemovalCorrectsTheRememberedIndexes)
{
    BareWindow w;
    ProbeElement e1, e2, e3;
    e1.Create(w.window.hwnd, 0, 0, 10, 10);
    e2.Create(w.window.hwnd, 20, 0, 10, 10);
    e3.Create(w.window.hwnd, 40, 0, 10, 10);
    // The indexes are set by hand, one above and one below the element to be removed, so both
    // directions of the correction are seen.
    w.skin.focusedIndex = 3;
    w.skin.hoveredIndex = 1;
    e2.Destroy();
    EXPECT_EQ(w.skin.focusedIndex, 2);
    EXPECT_EQ(w.skin.hoveredIndex, 1);
    EXPECT_TRUE(e3.IsFocused());
    e3.Destroy();
    // After the first removal e3 is itself at index 2, the focused one, so removing it clears the
    // focus instead of passing it to a neighbour.
    EXPECT_EQ(w.skin.focusedIndex, 0);

    struct Case {
        int remembered, removed, expected;
    };
    // The four outcomes: 0 means nothing remembered and stays 0; the removed index itself becomes
    // 0; 5 with 2 removed slides down to 4; 1 with 3 removed lies below the gap and stays.
    for (const Case& c : {Case{0, 1, 0}, Case{2, 2, 0}, Case{5, 2, 4}, Case{1, 3, 1}}) {
        int value = c.remembered;
        FixIndexAfterRemoval(value, c.removed);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(Registry, RemovalEndsAPressHeldByAnyElement)
{
    BareWindow w;
    ProbeElement a, b;
    a.Create(w.window.hwnd, 0, 0, 10, 10);
    b.Create(w.window.hwnd, 20, 0, 10, 10);
    w.skin.mouseCaptured = 1;
    // The press belongs to b at index 2 while a at index 1 is removed. The press is dropped
    // altogether, not renumbered to 1, and the real mouse capture goes with it.
    w.skin.pressedIndex = 2;
    SetCapture(w.window.hwnd);
    a.Destroy();
    EXPECT_EQ(w.skin.mouseCaptured, 0);
    EXPECT_EQ(w.skin.pressedIndex, 0);
    EXPECT_NE(GetCapture(), w.window.hwnd);
}

TEST(Element, AnObjectThatGoesWhileRegisteredIsRemovedAsDestroyRemovesIt)
{
    struct Case {
        const char* name;
        // Taken by reference so that a case can end the object itself with reset(), not only call
        // Destroy() on it.
        std::function<void(std::unique_ptr<ProbeElement>&)> remove;
    };
    const Case cases[] = {
        {"destroyed", [](std::unique_ptr<ProbeElement>& e) { EXPECT_TRUE(e->Destroy()); }},
        {"object gone", [](std::unique_ptr<ProbeElement>& e) { e.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareWindow w;
        ProbeElement below, above;
        // Held by pointer so its lifetime can end in mid-test while the elements on either side
        // live on. Its magenta is what the pixel check looks for at (50, 20), the middle of its
        // rectangle.
        auto going = std::make_unique<ProbeElement>(0xFFFF00FF);
        below.Create(w.window.hwnd, 10, 10, 20, 20);
        going->Create(w.window.hwnd, 40, 10, 20, 20);
        above.Create(w.window.hwnd, 70, 10, 20, 20);
        // Kept now because Destroy() sets Id() to 0, and in the second case there is no object
        // left to ask.
        const int goingId = going->Id();
        // The pointer rests on it, it holds the press and has a tip; the element above has the focus.
        going->TipText(Text("Go"), true);
        SendMessageA(w.window.hwnd, UIM_SET_ACCESS_KEY, goingId, 'g');
        // The point (45, 15) lies inside the middle element only, which spans 40 to 60 across and
        // 10 to 30 down, so index 2 takes the press.
        SendMessageA(w.window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 15));
        ASSERT_EQ(w.skin.pressedIndex, 2);
        ASSERT_EQ(GetCapture(), w.window.hwnd);
        w.skin.focusedIndex = 3;
        ASSERT_EQ(engine_test::Rgb(w.skin.composeBuffer.PixelAt(50, 20)), 0xFF00FFu);

        c.remove(going);
        EXPECT_EQ(w.skin.focusedIndex, 2);  // the same element, one place lower
        EXPECT_EQ(w.skin.hoveredIndex, 0);
        EXPECT_EQ(w.skin.pressedIndex, 0);
        EXPECT_EQ(w.skin.mouseCaptured, 0);
        EXPECT_NE(GetCapture(), w.window.hwnd);
        EXPECT_EQ(SendMessageA(w.skin.tooltip.get(), TTM_GETTOOLCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageA(w.window.hwnd, UIM_SET_ACCESS_KEY, goingId, 0), 0);  // no key left to remove
        // Its area shows what lies beneath it again.
        EXPECT_EQ(w.skin.composeBuffer.PixelAt(50, 20), w.skin.backgroundBuffer.PixelAt(50, 20));
        // An element that gets the id again does not answer to the old key.
        ProbeElement later;
        later.Create(w.window.hwnd, 100, 10, 20, 20);
        // Ids 1 and 3 are still taken by the neighbours, so the smallest free id is the removed
        // one. That reuse is what makes a leftover access key matter.
        EXPECT_EQ(later.Id(), goingId);
        SendMessageA(w.window.hwnd, WM_SYSKEYDOWN, 'G', 0);
        EXPECT_EQ(later.Count(UIM_CLICK), 0);
    }
}

// Registration fails with id 0, and from then on the calls that would reach a registry entry leave
// the element as it was and send it no message.
TEST(Element, OnAWindowThatIsNotSkinnedNothingHappens)
{
    TestWindow plain;
    ProbeElement e;
    EXPECT_EQ(e.Create(plain.hwnd, 5, 5, 10, 10), 0);
    EXPECT_FALSE(e.IsCreated());
    EXPECT_EQ(e.WindowIndex(), 0);
    EXPECT_EQ(e.Active(), 1);
    e.Move(300);
    EXPECT_EQ(e.Left(), 5);  // the rectangle given at registration, never moved
    EXPECT_EQ(e.Visible(1), 0);
    EXPECT_EQ(e.Focusable(1), 0);
    EXPECT_FALSE(e.IsFocused());
    e.SetZOrder();
    e.Redraw();
    e.ShowTip("tip");
    EXPECT_TRUE(e.Destroy());
    EXPECT_TRUE(e.log.empty());

    // A button never created: moving it does nothing at all.
    ProbeElement never;
    never.Move(300);
    EXPECT_EQ(never.Rect(), (RectF{0, 0, 0, 0}));
    EXPECT_EQ(never.Left(), 0);
}

TEST(Element, MoveStoresCoordinatesAndClampsNegativeSizes)
{
    BareWindow w;
    ProbeElement e;
    e.Create(w.window.hwnd, 10, 20, 30, 40);
    // An empty optional leaves that coordinate as it is, so only the top changes here.
    e.Move(std::nullopt, 25);
    EXPECT_EQ(e.Rect(), (RectF{10, 25, 30, 40}));
    e.Move(std::nullopt, std::nullopt, -5, std::nullopt);
    EXPECT_EQ(e.Rect(), (RectF{10, 25, 0, 40}));
    // The rectangle is held twice, in the element and in its registry record, and a move must
    // update both.
    EXPECT_EQ(w.Record().elements[0].rect, e.Rect());
    EXPECT_EQ(e.Width(50), 50);
    EXPECT_EQ(e.Top(), 25);
    e.Register(w.window.hwnd, MakeRectF(0, 0, 1, 1), 50);  // registered already: nothing changes
    EXPECT_EQ(e.Rect(), (RectF{10, 25, 50, 40}));
    EXPECT_EQ(e.Id(), 1);
}

TEST(Element, HiddenElementsGetOnlyForcedMessagesButAlwaysTheirTeardown)
{
    BareWindow w;
    ProbeElement e;
    // The last argument creates the element hidden.
    e.Create(w.window.hwnd, 10, 10, 20, 20, 0);
    const int index = 1;
    const HWND hwnd = w.window.hwnd;
    for (UINT msg : {UINT(WM_PAINT), UINT(WM_MOUSEMOVE), UINT(WM_KEYDOWN), UINT(WM_TIMER), UIM_CLICK})
        EXPECT_EQ(DispatchElementMessage(w.skin.windowIndex, index, hwnd, msg, 0, 0, 1), 0);
    EXPECT_TRUE(e.log.empty());
    EXPECT_EQ(e.Visible(0), 0);  // already hidden: nothing sent
    EXPECT_TRUE(e.log.empty());
    EXPECT_EQ(e.Visible(1), 1);
    // Showing sends exactly two messages, in this order: the notice first, then the paint.
    ASSERT_EQ(e.log.size(), 2u);
    EXPECT_EQ(e.log[0].msg, UIM_SHOWN);
    EXPECT_EQ(e.log[1].msg, UINT(WM_PAINT));
    EXPECT_EQ(e.Visible(0), 0);
    // The hiding notice still arrives although the element is being hidden, as ordinary messages
    // to a hidden element do not.
    EXPECT_EQ(e.log.back().msg, UIM_HIDDEN);

    // Hidden (and inactive) elements still hold timers and images: removal tears them down.
    e.log.clear();
    e.Deactivate();
    EXPECT_TRUE(e.Destroy());
    ASSERT_EQ(e.log.size(), 1u);
    EXPECT_EQ(e.log[0].msg, UINT(WM_DESTROY));
}

TEST(Element, InactiveElementsAreNeitherDrawnNorSentUnforcedMessages)
{
    BareWindow w;
    ProbeElement e;
    e.Create(w.window.hwnd, 10, 10, 20, 20);
    // Drops whatever creation logged, so that the empty log below speaks only for the calls made
    // while inactive.
    e.log.clear();
    e.Active(0);
    e.Redraw();
    e.Disabled(1);
    EXPECT_TRUE(e.log.empty());
    EXPECT_EQ(e.Disabled(), 1);
    // The final true forces delivery, which gets an answer from the handler even though the
    // element is inactive.
    EXPECT_EQ(DispatchElementMessage(w.skin.windowIndex, 1, w.window.hwnd, UIM_SHOWN, 0, 0, 1, true), 7);
    e.Activate();
    e.Redraw();
    EXPECT_EQ(e.Count(WM_PAINT), 1);
}

TEST(Element, BoundHandlersRunAfterTheClassHandlerFirstMatchOnly)
{
    BareWindow w;
    ProbeElement e;
    e.Create(w.window.hwnd, 10, 10, 20, 20);
    std::vector<std::string> order;
    e.onMessage = [&](UINT msg) {
        if (msg == UIM_CLICK)
            order.push_back("class");
    };
    e.BindEvent(UIM_CLICK, [&](int, int, WPARAM, LPARAM, int) { order.push_back("first"); });
    e.BindEvent(WM_KEYDOWN, [&](int windowIndex, int elementIndex, WPARAM wParam, LPARAM, int present) {
        order.push_back("key " + std::to_string(windowIndex) + " " + std::to_string(elementIndex) + " " +
                        std::to_string(wParam) + " " + std::to_string(present));
    });
    // Binding the same message again replaces the handler in its old place: the table stays at two
    // entries with the click still first, and "first" never appears in the order.
    e.BindEvent(UIM_CLICK, [&](int, int, WPARAM, LPARAM, int) { order.push_back("second"); });
    ASSERT_EQ(e.EventTable().size(), 2u);
    EXPECT_EQ(e.EventTable()[0].first, UIM_CLICK);
    EXPECT_EQ(DispatchElementMessage(w.skin.windowIndex, 1, w.window.hwnd, UIM_CLICK, 0, 0, 1), 7);
    DispatchElementMessage(w.skin.windowIndex, 1, w.window.hwnd, WM_KEYDOWN, 65, 0, 0);
    EXPECT_EQ(order,
              (std::vector<std::string>{"class", "second", "key " + std::to_string(w.skin.windowIndex) + " 1 65 0"}));
}

TEST(Element, ZOrderKeepsCaptionButtonsAtTheBottom)
{
    BareWindow w(CAPTION_CLOSE | CAPTION_MINIMIZE);
    ASSERT_EQ(w.Record().elements.size(), 2u);  // the close and minimise buttons
    ProbeElement a, x;
    const int aId = a.Create(w.window.hwnd, 10, 40, 20, 20);
    // Zero asks for the bottom, but the two caption buttons keep indexes 1 and 2, so the lowest
    // place left is 3.
    a.SetZOrder(0);
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex, aId), 3);  // after the caption buttons
    const int xId = x.Create(w.window.hwnd, 40, 40, 20, 20);
    x.SetZOrder(1);
    // x is already on top at 4; raising a puts it there and lets x drop to 3. Lowering a again
    // swaps the two back.
    a.SetZOrder(1);
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex, aId), 4);
    a.SetZOrder(0);
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex, aId), 3);  // between the caption buttons and x
    EXPECT_EQ(FindElementIndex(w.skin.windowIndex, xId), 4);
    EXPECT_EQ(a.Id(), aId);
}

TEST(Element, TooltipToolIsAddedOnceAndRemovedWithTheElement)
{
    BareWindow w;
    ASSERT_TRUE(w.skin.tooltip);
    ProbeElement e;
    e.Create(w.window.hwnd, 10, 10, 20, 20);
    const HWND tooltip = w.skin.tooltip.get();
    e.ShowTip("");
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_EQ(e.TipText(Text("后退"), true), "后退");
    e.ShowTip("前进");
    // Two texts have been given by now, yet there is one tool, and it carries the latest text.
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[64] = {};
    TOOLINFOA tool{};
    // This size leaves out the reserved field at the end of the structure, which tooltips of
    // common controls before version 6 do not accept.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = w.window.hwnd;
    // The tooltip control finds a tool by window and uId together, and uId is the element's id,
    // which does not shift as its index does.
    tool.uId = UINT_PTR(e.Id());
    tool.lpszText = text;
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "前进");
    e.Destroy();
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST(Element, FadeTimersFollowTheirElementAndStopWithIt)
{
    BareWindow w;
    ProbeElement below, fading, other;
    below.Create(w.window.hwnd, 10, 10, 20, 20);
    fading.Create(w.window.hwnd, 40, 10, 20, 20);
    fading.Redraw();  // starts its fade: fades are on by default
    // The timer is named after the id, not the index. The tick below must therefore find fading at
    // index 1, although another element now stands at its old index 2.
    const UINT_PTR timer = ElementTimerId(fading.Id());
    below.Destroy();                              // fading moves down from index 2 to 1
    other.Create(w.window.hwnd, 70, 10, 20, 20);  // takes id 1 and index 2
    SendMessageA(w.window.hwnd, WM_TIMER, timer, 0);
    EXPECT_EQ(fading.ticks, 1);
    EXPECT_EQ(other.ticks, 0);

    // Removal stops the element's timer: its id may soon name another element.
    const int fadingId = fading.Id();
    fading.Destroy();
    // KillTimer returns false when no such timer exists, so false shows that the removal has
    // already stopped it.
    EXPECT_FALSE(KillTimer(w.window.hwnd, ElementTimerId(fadingId)));
    // A stray tick of a gone element reaches nobody.
    SendMessageA(w.window.hwnd, WM_TIMER, timer, 0);
    EXPECT_EQ(other.ticks, 0);
}

TEST(Registry, DestroyingAnEarlierWindowRenumbersTheLaterOnes)
{
    // Created before second so that it has the lower index. Only its window is destroyed below;
    // the object stays, so its skin can still be asked.
    auto first = std::make_unique<BareWindow>();
    BareWindow second;
    ProbeElement e1, e2;
    e1.Create(second.window.hwnd, 10, 10, 20, 20);
    e2.Create(second.window.hwnd, 40, 10, 20, 20);
    const int before = second.skin.windowIndex;
    EXPECT_EQ(before, first->skin.windowIndex + 1);
    DestroyWindow(first->window.hwnd);
    EXPECT_FALSE(first->skin.IsSkinned());
    // The elements follow too: e1 and e2 report the new window index without being registered
    // again.
    EXPECT_EQ(second.skin.windowIndex, before - 1);
    EXPECT_EQ(e1.WindowIndex(), before - 1);
    EXPECT_EQ(e2.WindowIndex(), before - 1);
    EXPECT_EQ(FindWindowIndex(second.window.hwnd), before - 1);
    EXPECT_EQ(FindWindowIndex(first->window.hwnd), 0);
}

// GoogleTest takes ownership of the environment, which is why it is made with new and not deleted
// here. It is set up before the first test and torn down after the last.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
