// The tab strip on the system tab control, driven by real mouse messages, and its
// header image list as bytes, read back as pixels.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <cstring>
#include <string>
#include <vector>

#include "browsing/test_window.h"
#include "platform/dib_section.h"
#include "tests/support/encode_picture.h"
#include "platform/wide_text.h"
#include "platform/image_list.h"
#include "platform/tab_strip.h"

using browsing_test::PumpMessages;
using browsing_test::TestWindow;

namespace {

// Takes a position and a size, while RECT holds edges, so right and bottom are sums: MakeRect(1,
// 14, 775, 378) gives right 776 and bottom 392.
RECT MakeRect(int x, int y, int w, int h)
{
    return RECT{x, y, x + w, y + h};
}

// Packs the middle of r the way a mouse message carries its position, x in the low word and y in
// the high word. r must be in the client coordinates of the window that gets the message.
LPARAM PointIn(const RECT& r)
{
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Asks the tab control itself for the header's place, in the strip's client coordinates. The
// answer holds only until the next insert, delete, caption change or scroll, so the tests ask
// again after each change.
RECT HeaderRect(TabStrip& strip, int index)
{
    RECT r = {};
    SendMessageW(strip.Window(), TCM_GETITEMRECT, index, (LPARAM)&r);
    return r;
}

// Carries the search through the LPARAM of the window enumeration: strip goes in, found comes out
// and stays null when no tooltip matches.
struct TooltipSearch {
    HWND strip;
    HWND found;
};

// Enumeration callback that accepts a window when its class is the tooltip class and its first
// tool belongs to the wanted strip. Returning FALSE ends the enumeration at the match, TRUE goes
// on to the next window.
BOOL CALLBACK FindStripTooltip(HWND window, LPARAM p)
{
    auto* s = reinterpret_cast<TooltipSearch*>(p);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) != 0)
        return TRUE;
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    // Only tool 0 is looked at, so a tooltip that holds no tools cannot be matched. At least one
    // page must have a tooltip before the search; the fixture gives one to page 1.
    if (SendMessageW(window, TTM_ENUMTOOLSW, 0, (LPARAM)&tool) && tool.hwnd == s->strip) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

// The tooltip control that holds the strip's tools.
HWND TooltipOf(HWND strip)
{
    TooltipSearch search = {strip, nullptr};
    // A tooltip is a popup and not a child of the strip, so it is looked for among the thread's
    // own top-level windows. This finds it only when called on the thread that created it.
    EnumThreadWindows(GetCurrentThreadId(), FindStripTooltip, (LPARAM)&search);
    return search.found;
}

// Reads a tool's text, and on request its rectangle, from the tooltip control rather than from the
// TabStrip object. A tool is named by the strip's window together with the page index as its id.
// The buffer starts zeroed, so an id without a tool reads as an empty string.
std::wstring TooltipText(HWND tooltip, HWND strip, int index, RECT* rect = nullptr)
{
    wchar_t buffer[512] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = strip;
    tool.uId = (UINT_PTR)index;
    tool.lpszText = buffer;
    SendMessageW(tooltip, TTM_GETTEXTW, 512, (LPARAM)&tool);
    if (rect) {
        TTTOOLINFOW info = {};
        info.cbSize = sizeof(info);
        info.hwnd = strip;
        info.uId = (UINT_PTR)index;
        SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, (LPARAM)&info);
        *rect = info.rect;
    }
    return buffer;
}

// Gives each test a strip with two stored pages: page 0, and the new-tab page at index 1, which
// has a tooltip. Every event of the strip is written as a line of text into log, so a test can
// compare both the events and their order with one expected vector.
class TabStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        strip =
            TabStrip::Create(parent.Handle(), MakeRect(1, 14, 775, 378), (HFONT)GetStockObject(DEFAULT_GUI_FONT), 9);
        ASSERT_TRUE(strip);
        TabStrip::Events events;
        events.currentChanged = [this] { log.push_back("changed " + std::to_string(strip->CurrentPage())); };
        events.headerPressed = [this](int index) {
            // The current page is recorded at the moment of the press, which is how a test sees
            // whether the strip has selected yet. The line is written before onPressed runs, so
            // changes made by that handler come after it in the log.
            log.push_back("pressed " + std::to_string(index) + " while " + std::to_string(strip->CurrentPage()));
            if (onPressed)
                onPressed(index);
        };
        events.headerRightReleased = [this](int index) { log.push_back("right " + std::to_string(index)); };
        events.doubleClicked = [this](int x, int y, int flags) {
            log.push_back("double " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(flags));
        };
        strip->SetEvents(events);
        // The last argument, true, makes these two stored pages, which TabDelete refuses to
        // remove. Pages that the tests insert leave it out and can be deleted.
        ASSERT_EQ(strip->TabInsert("", 0, -1, -1, -1, true), 0);
        ASSERT_EQ(strip->TabInsert(" ", 1, 1, 1, 1, true), 1);
        strip->TabSetTooltip(1, "新选项卡(Ctrl+T)");
        // The handlers are already installed while the pages are inserted, so anything logged up
        // to here is dropped and each test starts from an empty log.
        log.clear();
    }
    // Declared before strip, so it is destroyed after it: the strip's object goes while its parent
    // window still exists.
    TestWindow parent{900, 500};
    std::unique_ptr<TabStrip> strip;
    std::vector<std::string> log;
    // Optional extra step of a test inside the press event; while it is empty, a press is only
    // logged.
    std::function<void(int)> onPressed;
};

TEST_F(TabStripTest, InsertsDeletesAndRefusesStoredPages)
{
    EXPECT_EQ(strip->TabCount(), 2);
    EXPECT_EQ(strip->CurrentPage(), 0);
    EXPECT_EQ(strip->TabInsert("新建选项卡         ", 1, 0, 0, 0), 1);
    EXPECT_EQ(strip->TabInsert("second", 2, 0, 0, 0), 2);
    // Both inserts went in front of the new-tab page, which moved from index 1 to 2 and then to 3.
    // Its caption, tooltip and image have to be found there.
    EXPECT_EQ(strip->TabCount(), 4);
    EXPECT_EQ(strip->TabCaption(1), "新建选项卡         ");
    EXPECT_EQ(strip->TabCaption(3), " ");
    EXPECT_EQ(strip->TabTooltip(3), "新选项卡(Ctrl+T)");  // moved along with its page
    EXPECT_EQ(strip->TabImage(3), 1);
    // Out-of-range indexes clamp on insert and fail elsewhere.
    EXPECT_EQ(strip->TabInsert("end", 99, 0, 0, 0), 4);
    // With four pages the insert at 99 was clamped to index 4, the end. Once that page is deleted,
    // 4 is out of range, so the same call fails the second time.
    EXPECT_TRUE(strip->TabDelete(4));
    EXPECT_FALSE(strip->TabDelete(4));
    EXPECT_FALSE(strip->TabDelete(-1));
    EXPECT_FALSE(strip->TabSetCaption(9, "x"));
    EXPECT_EQ(strip->TabCaption(9), "");
    // The form's own pages stay.
    EXPECT_FALSE(strip->TabDelete(0));
    // Index 3 is the new-tab page after its move: the protection belongs to the page and not to
    // the index it was created at.
    EXPECT_FALSE(strip->TabDelete(3));
    EXPECT_TRUE(strip->TabDelete(1));
    EXPECT_EQ(strip->TabCount(), 3);
    EXPECT_EQ(strip->TabCaption(1), "second");
    EXPECT_TRUE(log.empty());  // none of this is a change of the current page
}

// Checks each property twice where possible: as the strip object returns it, and as the tooltip
// control really holds it.
TEST_F(TabStripTest, CaptionsTooltipsAndImagesPerPage)
{
    ASSERT_EQ(strip->TabInsert("a", 1, 0, 0, 0), 1);
    EXPECT_TRUE(strip->TabSetCaption(1, "新闻 - 首页..."));
    EXPECT_EQ(strip->TabCaption(1), "新闻 - 首页...");
    EXPECT_TRUE(strip->TabSetTooltip(1, "新闻\r\nhttp://127.0.0.1/"));
    EXPECT_EQ(strip->TabTooltip(1), "新闻\r\nhttp://127.0.0.1/");
    EXPECT_TRUE(strip->TabSetImages(1, 5, 6, 7));
    EXPECT_EQ(strip->TabImage(1), 5);
    EXPECT_TRUE(strip->TabSetImages(1, -1, -1, -1));
    EXPECT_EQ(strip->TabImage(1), -1);

    // Each page's tooltip is a tool over its header, multi-line as given.
    HWND tooltip = TooltipOf(strip->Window());
    ASSERT_TRUE(tooltip);
    EXPECT_GT(SendMessageW(tooltip, TTM_GETMAXTIPWIDTH, 0, 0), 0);  // CR LF breaks lines
    RECT toolRect;
    // The expected text is spelled as UTF-16 units, which also checks the conversion from the
    // narrow text given to the strip. A hex escape takes in all hex digits that follow it, so the
    // character after one must not be a hex digit; here a backslash or a parenthesis ends it.
    EXPECT_EQ(TooltipText(tooltip, strip->Window(), 1, &toolRect), L"\x65B0\x95FB\r\nhttp://127.0.0.1/");
    RECT header = HeaderRect(*strip, 1);
    // Both rectangles are in the strip's client coordinates, so they can be compared directly.
    EXPECT_TRUE(EqualRect(&toolRect, &header));
    // The insert at 1 pushed the new-tab page to index 2, and its tool has to carry the new id.
    EXPECT_EQ(TooltipText(tooltip, strip->Window(), 2), L"\x65B0\x9009\x9879\x5361(Ctrl+T)");
    EXPECT_EQ(TooltipText(tooltip, strip->Window(), 0), L"");
    // Deleting a page moves the later tooltips with their pages.
    EXPECT_TRUE(strip->TabDelete(1));
    EXPECT_EQ(TooltipText(tooltip, strip->Window(), 1), L"\x65B0\x9009\x9879\x5361(Ctrl+T)");
}

TEST_F(TabStripTest, TooltipsFollowTheirPagesThroughManyChanges)
{
    // Tools are brought up to date only where a change moves them; after any mix of
    // inserts, deletes, captions, tooltips and scrolling selections every page's tool
    // still says its page's text over its page's header, and pages without text have none.
    HWND tooltip = TooltipOf(strip->Window());
    ASSERT_TRUE(tooltip);
    // A fixed start value makes every run of a build go through the same changes, so a failing
    // step number can be reached again.
    unsigned seed = 7;
    // Linear congruential generator that relies on unsigned wrap-around. The upper 16 bits are
    // used because the low bits of such a generator repeat in short cycles. The result lies in 0
    // to n - 1, and n must not be zero.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int made = 0;
    for (int step = 0; step < 120; ++step) {
        int count = strip->TabCount();
        std::string label = "step " + std::to_string(step);
        // Two of the five values insert, so the strip tends to grow over the run and later steps
        // work on many headers.
        switch (next(5)) {
        case 0:
        case 1: {
            // The range includes count itself, so a page can also be appended after the last one,
            // or put before page 0.
            int at = (int)next((unsigned)count + 1);
            int index = strip->TabInsert("tab " + std::to_string(++made), at, 0, 0, 0);
            ASSERT_GE(index, 0);
            // True for two values out of three; the remaining new pages have no tooltip and must
            // get no tool.
            if (next(3))
                strip->TabSetTooltip(index, "tip " + std::to_string(made) + "\r\nline");
            break;
        }
        case 2:
            // The index lies between 1 and count - 1. It may hit a stored page, which the strip
            // refuses to delete; the result is ignored because the checks below must hold either
            // way.
            if (count > 2)
                strip->TabDelete(1 + (int)next((unsigned)count - 1));
            break;
        case 3:
            // One to thirty wide letters change the width of the header, which shifts the headers
            // after it and so the rectangles of their tools.
            strip->TabSetCaption((int)next((unsigned)count), std::string(1 + next(30), 'W'));
            break;
        default:
            // Half of these steps write a tooltip, one in four of them empty, which has to remove
            // the tool. The other half select a page, which can scroll the headers and move all
            // rectangles at once.
            if (next(2))
                strip->TabSetTooltip((int)next((unsigned)count), next(4) ? "changed " + std::to_string(step) : "");
            else
                strip->SetCurrentPage((int)next((unsigned)count));
            break;
        }
        for (int i = 0; i < strip->TabCount(); ++i) {
            SCOPED_TRACE(label + ", page " + std::to_string(i));
            std::wstring expected = AnsiToWide(strip->TabTooltip(i));
            RECT toolRect = {};
            EXPECT_EQ(TooltipText(tooltip, strip->Window(), i, &toolRect), expected);
            // A page without text has no tool, so there is no rectangle to compare.
            if (!expected.empty()) {
                RECT header = HeaderRect(*strip, i);
                EXPECT_TRUE(EqualRect(&toolRect, &header));
            }
        }
        // The loop above asks only for ids of existing pages. Comparing the totals also finds
        // tools left behind for deleted pages or for pages whose text was emptied.
        int tools = (int)SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
        int withText = 0;
        for (int i = 0; i < strip->TabCount(); ++i)
            withText += !strip->TabTooltip(i).empty();
        // An assertion rather than an expectation: after the first wrong total the later steps
        // would only repeat the same failure.
        ASSERT_EQ(tools, withText) << label;
    }
}

// The pointer moved by real input onto a header: after the tooltip's delay the tip that
// shows is that page's, and a header without a tooltip shows none.
TEST_F(TabStripTest, HoveringAHeaderShowsItsPagesTooltip)
{
    strip->TabInsert("first", 1, 0, 0, 0);
    strip->TabSetTooltip(1, "first page\r\nhttp://127.0.0.1/one");
    strip->TabInsert("second", 2, 0, 0, 0);
    HWND tooltip = TooltipOf(strip->Window());
    ASSERT_TRUE(tooltip);
    PumpMessages(100);

    // Returns the id of the tool whose tip is on screen, or -1 when none shows.
    auto hover = [&](int index) {
        RECT header = HeaderRect(*strip, index);
        POINT at = {(header.left + header.right) / 2, (header.top + header.bottom) / 2};
        // SetCursorPos takes screen coordinates, while the header's rectangle is relative to the
        // strip.
        ClientToScreen(strip->Window(), &at);
        // Starts a little left of the middle, so the small moves that follow stay over the same
        // header.
        SetCursorPos(at.x - 3, at.y);
        PumpMessages(50);
        // Messages are pumped after each injected move so that the strip receives it as a separate
        // mouse message before the next one is sent.
        for (int step = 0; step < 3; ++step) {
            INPUT move = {};
            move.type = INPUT_MOUSE;
            move.mi.dx = 1;
            move.mi.dwFlags = MOUSEEVENTF_MOVE;
            SendInput(1, &move, sizeof(move));
            PumpMessages(30);
        }
        int shown = -1;
        // The condition stores the id as soon as a tip is seen, which ends the wait early; if none
        // appears in time, shown keeps its -1. Visibility is tested as well as the current tool,
        // because only a visible window means that a tip is on screen.
        PumpMessages(2500, [&] {
            TTTOOLINFOW tool = {};
            tool.cbSize = sizeof(tool);
            if (IsWindowVisible(tooltip) && SendMessageW(tooltip, TTM_GETCURRENTTOOLW, 0, (LPARAM)&tool))
                shown = (int)tool.uId;
            return shown >= 0;
        });
        return shown;
    };

    EXPECT_EQ(hover(1), 1);
    EXPECT_EQ(TooltipText(tooltip, strip->Window(), 1), L"first page\r\nhttp://127.0.0.1/one");
    EXPECT_EQ(hover(3), 3);  // the new-tab page, moved right by the two inserts
    EXPECT_EQ(TooltipText(tooltip, strip->Window(), 3), L"\x65B0\x9009\x9879\x5361(Ctrl+T)");
    // Takes the pointer off the strip and gives the last tip time to go. If it were still visible,
    // the next hover would read its id in place of -1.
    SetCursorPos(0, 0);
    PumpMessages(300);
    EXPECT_EQ(hover(2), -1);  // no tooltip on this page
}

TEST_F(TabStripTest, WritingTheCurrentPageRaisesTheChange)
{
    strip->TabInsert("a", 1, 0, 0, 0);
    strip->SetCurrentPage(1);
    strip->SetCurrentPage(1);  // a write raises it also when the page stays
    // The strip has three pages here, so index 7 is refused and neither the selection nor the log
    // changes.
    strip->SetCurrentPage(7);  // no such page: nothing
    EXPECT_EQ(strip->CurrentPage(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"changed 1", "changed 1"}));
}

// The mouse messages are sent, not posted, so each one has been handled completely when
// SendMessageW returns and the log can be compared at once.
TEST_F(TabStripTest, PressIsReportedBeforeTheStripSelects)
{
    strip->TabInsert("a", 1, 0, 0, 0);
    SendMessageW(strip->Window(), WM_LBUTTONDOWN, MK_LBUTTON, PointIn(HeaderRect(*strip, 1)));
    SendMessageW(strip->Window(), WM_LBUTTONUP, 0, PointIn(HeaderRect(*strip, 1)));
    EXPECT_EQ(strip->CurrentPage(), 1);
    // "while 0" shows that the old page was still current when the press was reported; the change
    // follows as its own event.
    EXPECT_EQ(log, (std::vector<std::string>{"pressed 1 while 0", "changed 1"}));

    // Pressing the current page again: reported, but no change.
    log.clear();
    SendMessageW(strip->Window(), WM_LBUTTONDOWN, MK_LBUTTON, PointIn(HeaderRect(*strip, 1)));
    EXPECT_EQ(log, (std::vector<std::string>{"pressed 1 while 1"}));

    // Below the headers: nothing is pressed.
    log.clear();
    // The point (300, 300) is inside the strip, which is 775 by 378, but on the page area under
    // the headers.
    SendMessageW(strip->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
    EXPECT_TRUE(log.empty());
}

TEST_F(TabStripTest, APressHandlerCanPutANewPageUnderThePress)
{
    // What pressing the new-tab page does: a page takes its place and is selected, and
    // the strip's own selection of the pressed index then finds it already current.
    onPressed = [this](int index) {
        // Only the last page acts as the new-tab page. At the press it is index 1 of 2, so the
        // insert at 1 moves it to 2 and the new page takes the pressed index.
        if (index == strip->TabCount() - 1) {
            strip->TabInsert("new", index, 0, 0, 0);
            strip->SetCurrentPage(index);
        }
    };
    // Worked out before the press and used again for the release, as the pointer does not move; by
    // then the new page's header lies under it.
    LPARAM at = PointIn(HeaderRect(*strip, 1));
    SendMessageW(strip->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(strip->Window(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(strip->TabCount(), 3);
    EXPECT_EQ(strip->CurrentPage(), 1);
    EXPECT_EQ(strip->TabCaption(1), "new");
    EXPECT_EQ(strip->TabCaption(2), " ");
    // The one change comes from the handler's SetCurrentPage. A second "changed 1" would mean that
    // the strip's own selection raised the event again for the same page.
    EXPECT_EQ(log, (std::vector<std::string>{"pressed 1 while 0", "changed 1"}));
}

TEST_F(TabStripTest, RightReleaseOnAHeaderAndDoubleClicks)
{
    strip->TabInsert("a", 1, 0, 0, 0);
    SendMessageW(strip->Window(), WM_RBUTTONDOWN, MK_RBUTTON, PointIn(HeaderRect(*strip, 2)));
    SendMessageW(strip->Window(), WM_RBUTTONUP, 0, PointIn(HeaderRect(*strip, 2)));
    SendMessageW(strip->Window(), WM_RBUTTONUP, 0, MAKELPARAM(300, 300));  // not on a header
    EXPECT_EQ(log, (std::vector<std::string>{"right 2"}));
    EXPECT_EQ(strip->CurrentPage(), 0);  // a right click selects nothing

    log.clear();
    RECT header = HeaderRect(*strip, 1);
    LPARAM at = PointIn(header);
    // The order in which Windows delivers a double click: down, up, double click, up. The first
    // press therefore selects the page, and the double click itself is logged without a second
    // "pressed".
    SendMessageW(strip->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(strip->Window(), WM_LBUTTONUP, 0, at);
    SendMessageW(strip->Window(), WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, at);
    SendMessageW(strip->Window(), WM_LBUTTONUP, 0, at);
    // The event must hand on the client position and the key flags of the message as they came,
    // the Shift key included.
    std::string expected = "double " + std::to_string(LOWORD(at)) + "," + std::to_string(HIWORD(at)) + "," +
        std::to_string(MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed 1 while 0", "changed 1", expected}));
    // The class takes double clicks at all.
    EXPECT_TRUE(GetClassLongW(strip->Window(), GCL_STYLE) & CS_DBLCLKS);
}

// ---- Headers that do not all fit ------------------------------------------------------

// The strip's scroll arrows (an up-down control inside it), or null while none is shown.
HWND ScrollArrows(TabStrip& strip)
{
    HWND arrows = FindWindowExW(strip.Window(), nullptr, UPDOWN_CLASSW, nullptr);
    return arrows && IsWindowVisible(arrows) ? arrows : nullptr;
}

// Where headers can be seen: the strip's width, up to the arrows while they show.
int HeadersRight(TabStrip& strip)
{
    RECT client = {};
    GetClientRect(strip.Window(), &client);
    HWND arrows = ScrollArrows(strip);
    if (!arrows)
        return client.right;
    RECT r = {};
    GetWindowRect(arrows, &r);
    MapWindowPoints(nullptr, strip.Window(), (POINT*)&r, 2);
    return r.left;
}

// The first header in sight: the headers before it are scrolled out to the left, where
// the control gives them no rectangle.
int FirstShownHeader(TabStrip& strip)
{
    for (int i = 0; i < strip.TabCount(); ++i) {
        RECT r = HeaderRect(strip, i);
        if (r.right > r.left && r.left >= 0)
            return i;
    }
    return -1;
}

// A press and release of one of the arrows, as the mouse gives them to the control.
void ClickArrow(HWND arrows, bool right)
{
    RECT r = {};
    GetClientRect(arrows, &r);
    LPARAM at = MAKELPARAM(right ? r.right * 3 / 4 : r.right / 4, r.bottom / 2);
    SendMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(arrows, WM_LBUTTONUP, 0, at);
}

// The widths of the first page's header and of a new tab's, measured while in sight:
// the control gives headers scrolled out to the left no rectangle.
struct HeaderWidths {
    int first = 0;
    int tab = 0;
};

// Opens count tabs as the browser does, before the last page and each one selected.
HeaderWidths OpenTabs(TabStrip& strip, int count)
{
    strip.TabInsert("新建选项卡         ", 1, 0, 0, 0);
    RECT first = HeaderRect(strip, 0), tab = HeaderRect(strip, 1);
    for (int i = 2; i <= count; ++i) {
        strip.TabInsert("新建选项卡         ", i, 0, 0, 0);
        strip.SetCurrentPage(i);
    }
    return {int(first.right - first.left), int(tab.right - tab.left)};
}

// Scrolled headers leave no room unused: either nothing is scrolled out, or the header
// scrolled out last would not fit behind the last one.
void ExpectHeadersFillTheStrip(TabStrip& strip, HeaderWidths widths, const std::string& when)
{
    SCOPED_TRACE(when);
    int first = FirstShownHeader(strip);
    ASSERT_GE(first, 0);
    if (first == 0)
        return;
    RECT last = HeaderRect(strip, strip.TabCount() - 1);
    EXPECT_GE(last.left, 0);
    EXPECT_GT(last.right + (first == 1 ? widths.first : widths.tab), HeadersRight(strip))
        << "first shown " << first << " of " << strip.TabCount() << ", last header ends at " << last.right;
}

TEST_F(TabStripTest, ScrolledHeadersFillTheStripAfterScrollingAndClosing)
{
    int moved = 0;
    TabStrip::Events events;
    events.headersMoved = [&moved] { ++moved; };
    strip->SetEvents(events);
    HeaderWidths width = OpenTabs(*strip, 22);
    HWND arrows = ScrollArrows(*strip);
    ASSERT_TRUE(arrows);
    ExpectHeadersFillTheStrip(*strip, width, "after the opens");

    // The arrows scroll one header at a time, and no further than to the last header.
    int first = FirstShownHeader(*strip);
    ClickArrow(arrows, false);
    ClickArrow(arrows, false);
    EXPECT_EQ(FirstShownHeader(*strip), first - 2);
    EXPECT_EQ(moved, 2);
    for (int click = 0; click < 30; ++click)
        ClickArrow(arrows, true);
    RECT last = HeaderRect(*strip, strip->TabCount() - 1);
    EXPECT_GE(last.left, 0);
    EXPECT_LE(last.right, HeadersRight(*strip));
    ExpectHeadersFillTheStrip(*strip, width, "scrolled right to the end");

    // Closing the current tab again and again, as the close button does.
    for (int close = 0; close < 13; ++close) {
        int current = strip->CurrentPage();
        ASSERT_TRUE(strip->TabDelete(current));
        strip->SetCurrentPage(current - 1);
        ExpectHeadersFillTheStrip(*strip, width, "after close " + std::to_string(close + 1));
        EXPECT_GE(FirstShownHeader(*strip), 0);
        EXPECT_LE(FirstShownHeader(*strip), strip->CurrentPage());
    }
    // Closing from the left end as well, down to two pages, which fit.
    strip->SetCurrentPage(1);
    while (strip->TabCount() > 2) {
        ASSERT_TRUE(strip->TabDelete(1));
        ExpectHeadersFillTheStrip(*strip, width, std::to_string(strip->TabCount()) + " pages left");
    }
    EXPECT_EQ(FirstShownHeader(*strip), 0);
}

TEST_F(TabStripTest, AHeaderIsBroughtWhollyIntoSight)
{
    HeaderWidths width = OpenTabs(*strip, 12);
    int last = strip->TabCount() - 1;
    for (int index : {last, 0, last - 1, 5, last, 1}) {
        SCOPED_TRACE(index);
        strip->ShowHeader(index);
        RECT r = HeaderRect(*strip, index), area = strip->HeaderArea();
        EXPECT_GE(r.left, area.left);
        EXPECT_LE(r.right, area.right);
        EXPECT_EQ(area.right, HeadersRight(*strip));
        EXPECT_GE(r.bottom, 20);
        EXPECT_LE(r.bottom, area.bottom + 2);
        ExpectHeadersFillTheStrip(*strip, width, "shown");
    }
}

TEST_F(TabStripTest, BoundsAndDestroyWithTheParent)
{
    RECT bounds = strip->Bounds();
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.top, 14);
    // Bounds are edges: left 1 plus width 775.
    EXPECT_EQ(bounds.right, 776);
    strip->SetBounds(MakeRect(4, 5, 300, 200));
    bounds = strip->Bounds();
    EXPECT_EQ(bounds.left, 4);
    EXPECT_EQ(bounds.bottom, 205);

    TestWindow other;
    auto orphan = TabStrip::Create(other.Handle(), MakeRect(0, 0, 100, 50));
    ASSERT_TRUE(orphan);
    // A page with a tooltip is added first, so that the parent's destruction meets a strip that
    // has both a page and a tool.
    orphan->TabInsert("x", 0, 0, 0, 0);
    orphan->TabSetTooltip(0, "tip");
    DestroyWindow(other.Handle());
    // The strip's window went with its parent; the object answers as empty.
    EXPECT_EQ(orphan->TabCount(), 1);
    // The object keeps its page count of 1, but without a window it has no current page and
    // refuses new ones.
    EXPECT_EQ(orphan->CurrentPage(), -1);
    EXPECT_EQ(orphan->TabInsert("y", 0, 0, 0, 0), -1);
    // Nothing to compare afterwards; the call only has to return although the window is gone.
    orphan->SetCurrentPage(0);
}

// ---- Header image list and pictures --------------------------------------------------

// Only PNG and BMP files are made here.
ByteSet EncodeWithGdiplus(int width, int height, Gdiplus::PixelFormat format, const wchar_t* mime,
                          const std::function<UINT(int, int)>& pixel)
{
    const CLSID encoder = lstrcmpW(mime, L"image/bmp") == 0 ? test_support::BmpEncoder() : test_support::PngEncoder();
    return test_support::EncodePicture(width, height, pixel, encoder, format);
}

using test_support::MakeIcoFile;

// Makes a valid image-list stream without images. The bytes stand on their own, so the list is
// destroyed right after it is written out.
ByteSet EmptyHeaderList(int size = 16)
{
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 2, 4);
    ByteSet bytes = ImageListToBytes(list);
    ImageList_Destroy(list);
    return bytes;
}

// Draws image index of the list over a green background and reads the pixels back.
std::vector<UINT> DrawListImage(const ByteSet& bytes, int index, int size = 16)
{
    UniqueImageList list(ImageListFromBytes(bytes));
    std::vector<UINT> pixels;
    // The result is empty when the list cannot be read or the bitmap cannot be made, otherwise it
    // has size * size entries, row by row from the top.
    if (!list)
        return pixels;
    void* bits = nullptr;
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    UniqueGdiObject dib = CreateTopDownDib(size, size, &bits, dc.get());
    if (!dib)
        return pixels;
    // Declared last, so it is undone first: the bitmap leaves the DC before the bitmap and then
    // the DC are released.
    ScopedSelect select(dc.get(), dib.get());
    for (int i = 0; i < size * size; ++i)
        ((UINT*)bits)[i] = 0x0000FF00;
    ImageList_Draw(list.get(), index, dc.get(), 0, 0, ILD_NORMAL);
    // GDI may batch its drawing calls, so it is flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    pixels.assign((UINT*)bits, (UINT*)bits + size * size);
    // Drops the top byte, which carries no colour, so that pixels can be compared with the SEEN_
    // values.
    for (UINT& p : pixels)
        p &= 0x00FFFFFF;
    return pixels;
}

// Colours for making pictures, with alpha in the top byte: opaque apart from CLEAR, which is fully
// transparent.
const UINT RED = 0xFFFF0000, BLUE = 0xFF0000FF, MAGENTA = 0xFFFF00FF, CLEAR = 0x00000000;
// The colours as DrawListImage returns them, without the top byte. Green is its background and so
// means that nothing was drawn there.
const UINT SEEN_GREEN = 0x0000FF00, SEEN_RED = 0x00FF0000, SEEN_BLUE = 0x000000FF;

// True in the middle half of each direction: for size 16 that is 4 to 11, for size 48 it is 12 to
// 35. The proportion is the same at each size, so a scaled picture can be checked at the same
// points of the 16 x 16 result.
bool InCentre(int x, int y, int size)
{
    return x >= size / 4 && x < size * 3 / 4 && y >= size / 4 && y < size * 3 / 4;
}

TEST(ImageListTest, PicturesAreAddedScaledAndKeyed)
{
    struct Case {
        const char* name;
        ByteSet picture;
        UINT centre;
    };
    const Case cases[] = {
        {"PNG with alpha, 16 x 16",
         EncodeWithGdiplus(16, 16, PixelFormat32bppARGB, L"image/png",
                           [](int x, int y) { return InCentre(x, y, 16) ? RED : CLEAR; }),
         SEEN_RED},
        {"BMP without alpha, 32 x 32, keyed by pixel (0, 0)",
         EncodeWithGdiplus(32, 32, PixelFormat24bppRGB, L"image/bmp",
                           [](int x, int y) { return InCentre(x, y, 32) ? BLUE : MAGENTA; }),
         SEEN_BLUE},
        {"PNG without alpha, 48 x 48",
         EncodeWithGdiplus(48, 48, PixelFormat24bppRGB, L"image/png",
                           [](int x, int y) { return InCentre(x, y, 48) ? RED : MAGENTA; }),
         SEEN_RED},
        {"ICO, 32-bit with mask", MakeIcoFile([](int x, int y) { return InCentre(x, y, 16) ? BLUE : CLEAR; }),
         SEEN_BLUE},
    };
    // One list collects the pictures of all cases, so each must get the next index and the list
    // must hold four images at the end.
    ByteSet list = EmptyHeaderList();
    int expectedIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.picture.empty());
        int index = ImageListAddPicture(list, c.picture);
        ASSERT_EQ(index, expectedIndex++);
        std::vector<UINT> pixels = DrawListImage(list, index);
        // Stops here on a failed drawing, before the fixed positions below are read; 256 is 16 *
        // 16.
        ASSERT_EQ(pixels.size(), 256u);
        EXPECT_EQ(pixels[0], SEEN_GREEN);  // corner: transparent
        EXPECT_EQ(pixels[15 * 16 + 15], SEEN_GREEN);
        EXPECT_EQ(pixels[8 * 16 + 8], c.centre);  // centre: the picture
        // A second point of the picture, x 6 and y 5, near the edge of the 4 to 11 square, so a
        // picture that was shrunk or shifted does not pass by its middle alone.
        EXPECT_EQ(pixels[5 * 16 + 6], c.centre);
    }
    HIMAGELIST read = ImageListFromBytes(list);
    ASSERT_TRUE(read);
    EXPECT_EQ(ImageList_GetImageCount(read), 4);
    ImageList_Destroy(read);
}

TEST(ImageListTest, UnreadableInputChangesNothing)
{
    ByteSet list = EmptyHeaderList();
    ByteSet png = EncodeWithGdiplus(16, 16, PixelFormat32bppARGB, L"image/png", [](int, int) { return RED; });
    // Half of a real PNG begins like a valid file but ends too early, so a look at its first bytes
    // is not enough to refuse it.
    ByteSet truncated(png.begin(), png.begin() + png.size() / 2);
    struct Case {
        const char* name;
        ByteSet picture;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", ByteSet{'<', 'h', 't', 'm', 'l', '>'}},
        {"truncated PNG", truncated},
        {"zeros", ByteSet(300, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding works on the list in place, so a copy is needed to show that a refused picture
        // leaves every byte as it was.
        ByteSet before = list;
        EXPECT_EQ(ImageListAddPicture(list, c.picture), -1);
        EXPECT_EQ(list, before);
    }
    // A list that is not an image-list stream takes nothing either.
    struct ListCase {
        const char* name;
        ByteSet bytes;
    };
    ByteSet damaged = list;
    damaged[10] = 0xFF;  // image width 0xFF..: over any sane size
    damaged[11] = 0xFF;
    const ListCase lists[] = {{"empty", {}},
                              {"garbage", ByteSet(64, 0x5A)},
                              {"damaged header", damaged},
                              {"cut short", ByteSet(list.begin(), list.begin() + 20)}};
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.name);
        // A copy that the call may write to; c.bytes stays as the value to compare with. The
        // picture passed is a good one, so the refusal can only come from the list.
        ByteSet bytes = c.bytes;
        EXPECT_EQ(ImageListAddPicture(bytes, png), -1);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(ImageListFromBytes(c.bytes), nullptr);
    }
}

TEST_F(TabStripTest, HeaderImageListTravelsAsBytes)
{
    EXPECT_EQ(strip->HeaderImageCount(), 0);
    // Without images the list still has a header, so its bytes are not empty. They are a copy: the
    // pictures added below reach the strip only through SetHeaderImageList.
    ByteSet list = strip->HeaderImageList();
    ASSERT_FALSE(list.empty());
    ByteSet red = EncodeWithGdiplus(16, 16, PixelFormat32bppARGB, L"image/png",
                                    [](int x, int y) { return InCentre(x, y, 16) ? RED : CLEAR; });
    ByteSet blue = MakeIcoFile([](int x, int y) { return InCentre(x, y, 16) ? BLUE : CLEAR; });
    EXPECT_EQ(ImageListAddPicture(list, red), 0);
    EXPECT_EQ(ImageListAddPicture(list, blue), 1);
    EXPECT_TRUE(strip->SetHeaderImageList(list));
    EXPECT_EQ(strip->HeaderImageCount(), 2);
    // Read back, the list draws the same pictures.
    ByteSet again = strip->HeaderImageList();
    // Different colours at the two indexes show that the pictures kept their order on the way
    // through the strip.
    EXPECT_EQ(DrawListImage(again, 1)[8 * 16 + 8], SEEN_BLUE);
    EXPECT_EQ(DrawListImage(again, 0)[8 * 16 + 8], SEEN_RED);
    // Bytes that are not a list leave the strip's list as it was.
    EXPECT_FALSE(strip->SetHeaderImageList(ByteSet{1, 2, 3}));
    EXPECT_FALSE(strip->SetHeaderImageList(ByteSet()));
    EXPECT_EQ(strip->HeaderImageCount(), 2);
    // The header draws from the list.
    EXPECT_EQ((HIMAGELIST)SendMessageW(strip->Window(), TCM_GETIMAGELIST, 0, 0) != nullptr, true);
}

}  // namespace
