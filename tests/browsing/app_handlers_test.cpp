// Navigation, tabs, titles, site icons and status text over the real forms: real tab
// and edit controls, real web views whose reports come through their sinks exactly as
// the control raises them, and a local HTTP server for the pages and icons.
#include <gtest/gtest.h>

#include "browsing/test_http_server.h"
#include "tests/support/encode_picture.h"

#include <algorithm>
#include <cwchar>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/navigation.h"
#include "app/page_info.h"
#include "app/program_globals.h"
#include "app/tabs.h"
#include "browsing/app_test_support.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/dib_section.h"
#include "platform/image_list.h"
#include "platform/page_control_unit.h"
#include "platform/web_view.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

using browsing_test::BinaryBody;
using browsing_test::RefusingPort;
using browsing_test::TestHttpServer;

namespace {

// Counts the new-tab page at the end as well, so there is one page more than there are open tabs:
// with two pages, tab 0 is the first view and page 1 is the new-tab page.
int PageCount()
{
    return TabCount(BrowserForm_TabStrip);
}
HWND StripWindow()
{
    return UnitWindowHandle(BrowserForm_TabStrip);
}
HWND EditWindow()
{
    return UnitWindowHandle(AddressBarPopup_AddressEdit);
}
Text WindowTitle()
{
    return ReadUnitText(BrowserForm, UnitProperty::Caption);
}
Text AddressOf(UnitRef view)
{
    return ReadUnitText(view, UnitProperty::Address);
}

// Returns the two ends of the selection as character positions. Equal ends mean a bare caret, so
// the difference is the length of the selection.
std::pair<DWORD, DWORD> EditSelection()
{
    DWORD start = 0, end = 0;
    SendMessageA(EditWindow(), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    return {start, end};
}

RECT HeaderRect(int index)
{
    // Zeroed first, so a header the control gives no rectangle for comes back empty. Callers treat
    // right <= left as out of sight.
    RECT r = {};
    SendMessageW(StripWindow(), TCM_GETITEMRECT, index, (LPARAM)&r);
    return r;
}

// The strip's scroll arrows (an up-down control inside it) while they show.
HWND StripArrows()
{
    // The search also finds a hidden up-down control, so its visibility decides whether the arrows
    // count.
    HWND arrows = FindWindowExW(StripWindow(), nullptr, UPDOWN_CLASSW, nullptr);
    return arrows && IsWindowVisible(arrows) ? arrows : nullptr;
}

// Where headers can be seen: up to the arrows while they show.
int HeadersRight()
{
    RECT client = {};
    GetClientRect(StripWindow(), &client);
    if (HWND arrows = StripArrows()) {
        RECT r = {};
        GetWindowRect(arrows, &r);
        // The arrows' rectangle is in screen pixels and the headers' are in the strip's client
        // pixels. Mapping both corners as two points makes them comparable.
        MapWindowPoints(nullptr, StripWindow(), (POINT*)&r, 2);
        return r.left;
    }
    return client.right;
}

// Wholly in sight; the control gives headers scrolled out to the left no rectangle.
bool HeaderInSight(int index)
{
    // The first test drops headers with an empty rectangle, the second those cut off on the left,
    // the third those reaching under the arrows or past the strip's right end.
    RECT r = HeaderRect(index);
    return r.right > r.left && r.left >= 0 && r.right <= HeadersRight();
}

// Gives the lowest index whose header has a rectangle starting inside the strip, or -1 when there
// is none. The right end is not looked at, so the header found may still be cut off there.
int FirstShownHeader()
{
    for (int i = 0; i < PageCount(); ++i) {
        RECT r = HeaderRect(i);
        if (r.right > r.left && r.left >= 0)
            return i;
    }
    return -1;
}

// A press and release of one of the strip's arrows, as the mouse gives them.
void ClickArrow(bool right)
{
    HWND arrows = StripArrows();
    ASSERT_TRUE(arrows);
    RECT r = {};
    GetClientRect(arrows, &r);
    // The two arrows lie side by side, so a quarter and three quarters of the width hit the middle
    // of each: in a control 32 pixels wide, x is 8 for left and 24 for right.
    LPARAM at = MAKELPARAM(right ? r.right * 3 / 4 : r.right / 4, r.bottom / 2);
    SendMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(arrows, WM_LBUTTONUP, 0, at);
}

bool CloseButtonShown()
{
    // Reads the button's own style bit. IsWindowVisible would also depend on the windows above it
    // and could report a shown button as hidden.
    return (GetWindowLongW(UnitWindowHandle(BrowserForm_TabCloseButton), GWL_STYLE) & WS_VISIBLE) != 0;
}

// The close button (16 pixels wide) sits 13 pixels in from the right end of the current
// header, pushed back from the strip's arrows when the header reaches under them, as long
// as that leaves it within 29 pixels of the header's end; otherwise it is hidden.
void ExpectCloseButtonOnCurrentHeader(const std::string& when)
{
    SCOPED_TRACE(when);
    int current = CurrentPage();
    RECT header = HeaderRect(current);
    // With the arrows at 280, a header ending at 290 gives min(277, 264) = 264, which is not below
    // 290 - 29 = 261, so the button shows there. A header ending at 294 also gives 264, but the
    // limit is then 265, so the button must be hidden.
    int left = std::min<int>(header.right - 13, HeadersRight() - 16);
    if (header.right <= header.left || header.left < 0 || left < header.right - 29) {
        EXPECT_FALSE(CloseButtonShown()) << "header " << current << " is out of sight";
        return;
    }
    EXPECT_TRUE(CloseButtonShown());
    // The expected place was worked out in the strip's client pixels, while the button's Left is
    // measured in the form. The strip's own Left is the difference between the two.
    int stripLeft = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::Left);
    EXPECT_EQ(ReadUnitNumber(BrowserForm_TabCloseButton, UnitProperty::Left), stripLeft + left);
    // It lies on the header, where a click reaches it.
    RECT button = {};
    GetWindowRect(UnitWindowHandle(BrowserForm_TabCloseButton), &button);
    MapWindowPoints(nullptr, StripWindow(), (POINT*)&button, 2);
    POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    EXPECT_TRUE(PtInRect(&header, centre));
}

// A header the user can click: inside the strip and clear of its scroll arrows.
bool HeaderVisible(int index)
{
    return HeaderInSight(index);
}

LPARAM Centre(const RECT& r)
{
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Presses a header as the user does; where it is scrolled out of sight, the handler is
// called and the page selected as the strip would after the press.
void PressHeader(int index)
{
    // Pressing the last page opens a tab rather than showing one. After ResetTabs there are two
    // pages, so PressHeader(1) opens tab 1, and a following PressHeader(2) opens tab 2. Many tests
    // below build their tabs this way.
    if (HeaderVisible(index)) {
        LPARAM at = Centre(HeaderRect(index));
        SendMessageW(StripWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(StripWindow(), WM_LBUTTONUP, 0, at);
    } else {
        BrowserForm_TabStrip_TabPressed(index);
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, index);
    }
}

void ClickCloseButton()
{
    // The point (8, 8) is the middle of the 16 pixel button. The messages are sent straight to its
    // window, so they arrive even while the button is hidden, as it can be on a scrolled strip.
    HWND button = UnitWindowHandle(BrowserForm_TabCloseButton);
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
}

void DoubleClickStrip()
{
    // The click is aimed at header 0, but what closes is the current tab, whichever header lies
    // under the pointer. The random test below relies on this when it closes a tab by double
    // click.
    LPARAM at = Centre(HeaderRect(0));
    SendMessageW(StripWindow(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(StripWindow(), WM_LBUTTONUP, 0, at);
}

// The topmost of the web views' windows among their siblings.
HWND TopmostView()
{
    // GW_CHILD starts at the top of the z-order and GW_HWNDNEXT goes down from there, so the first
    // window that belongs to a view is the topmost one. Siblings that are not views are passed
    // over.
    HWND parent = GetParent(UnitWindowHandle(BrowserForm_WebView));
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        for (UnitRef view : TabWebViews)
            if (UnitWindowHandle(view) == w)
                return w;
    return nullptr;
}

// Back to the two stored pages, the first one current, no proxy in the titles.
void ResetTabs()
{
    // The double-click handler closes the current page, and page 1 can be closed as long as the
    // new-tab page comes after it. Five pages therefore take three rounds. The loop ends only if
    // each call removes a page.
    while (PageCount() > 2) {
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 1);
        BrowserForm_TabStrip_DoubleClick(0, 0, 0);
    }
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 0);
    // A new-window request sets this interval to 555. Zero puts it back, so a timer from one test
    // does not run on into the next.
    WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
    ProxyAddress.clear();
    BrowserForm_TabStrip_TabPressed(0);
}

// Before each test the strip is brought back to two pages with the first one current. The first
// view is not navigated again, so a test that needs a certain address in it has to go there
// itself.
class BrowsingHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadBrowsingForms();
        ResetTabs();
    }
};

TEST_F(BrowsingHandlers, TheBrowserFormStartsWithItsFirstViewAndTheHomePage)
{
    // Created handler: the first tab's view, the colour key, the home page.
    ASSERT_EQ(TabWebViews.size(), 1u);
    EXPECT_EQ(TabWebViews[0], BrowserForm_WebView);
    EXPECT_EQ(PageCount(), 2);
    HWND form = UnitWindowHandle(BrowserForm);
    // The layered style, the colour key and the background colour belong together. A COLORREF
    // keeps red in its low byte, so 254 is RGB(254, 0, 0). With the form's ground painted in that
    // same colour, the ground is see-through; if one of the two values changed alone, it would
    // show.
    EXPECT_TRUE(GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(form, &key, nullptr, &flags));
    EXPECT_EQ(key, 254u);
    EXPECT_EQ(flags, (DWORD)LWA_COLORKEY);
    EXPECT_EQ(ReadUnitNumber(BrowserForm, UnitProperty::BackColour), 254);
    EXPECT_TRUE(IsZoomed(form));
    EXPECT_EQ(AddressOf(BrowserForm_WebView), HOME_PAGE_LITERAL);
    // First activation records the home page and navigates nothing.
    BrowserForm_Window_FirstActivated();
    EXPECT_EQ(HomePageAddress, HOME_PAGE_LITERAL);
}

TEST(AddressTest, AnAddressWithoutAColonGetsTheScheme)
{
    struct Case {
        Text typed;
        Text navigated;
    };
    const Case cases[] = {
        {"a.com", "http://a.com"},
        {"", ""},
        {"about:blank", "about:blank"},
        {"localhost:8080", "http://localhost:8080"},
        {"127.0.0.1:8000/x", "http://127.0.0.1:8000/x"},
        {"host:81", "http://host:81"},
        {"host:81?q=1", "http://host:81?q=1"},
        {"a.com/x:y", "http://a.com/x:y"},
        {"http://127.0.0.1/", "http://127.0.0.1/"},
        {"HTTP://127.0.0.1/", "HTTP://127.0.0.1/"},
        {"Https://a.com:8443/", "Https://a.com:8443/"},
        {"ftp://127.0.0.1/f.txt", "ftp://127.0.0.1/f.txt"},
        {"mailto:a@b.example", "mailto:a@b.example"},
        {"view-source:http://a.com/", "view-source:http://a.com/"},
        {"新闻.example/a?b=c", "http://新闻.example/a?b=c"},
        {"C:\\x", "C:\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormaliseAddress(c.typed), c.navigated);
    }
}

TEST(AddressTest, BlanksAroundAnAddressAreNotPartOfIt)
{
    struct Case {
        Text typed;
        Text navigated;
    };
    const Case cases[] = {
        {"   http://127.0.0.1:8765/a.html", "http://127.0.0.1:8765/a.html"},
        {"http://127.0.0.1:8765/a.html   ", "http://127.0.0.1:8765/a.html"},
        {"  a.com  ", "http://a.com"},
        {"\xA1\xA1" "about:blank" "\xA1\xA1", "about:blank"},  // full-width blanks
        {" a.com/x y ", "http://a.com/x y"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormaliseAddress(c.typed), c.navigated);
    }
}

TEST(AddressTest, ACommandLineAddressBeginsWithHttpInAnyCase)
{
    struct Case {
        Text argument;
        bool address;
    };
    // The letter case of the prefix does not matter. "htt" and the empty text are shorter than the
    // prefix, and the host:port pairs do not begin with it, so they are not addresses.
    const Case cases[] = {
        {"http://a.com/", true},       {"HTTP://a.com/", true}, {"Https://a.com/", true},
        {"127.0.0.1:8080", false},     {"htt", false},          {"", false},
        {"proxy.example:3128", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(IsCommandLineAddress(c.argument), c.address);
    }
}

TEST(AddressTest, TheProxyOptionStringIsExact)
{
    // The whole string is compared, including the blank after each equals sign and the lack of one
    // after each semicolon.
    EXPECT_EQ(ProxyOptionString("127.0.0.1:8080"),
              "ftp= 127.0.0.1:8080;http= 127.0.0.1:8080;https= 127.0.0.1:8080;socks= 127.0.0.1:8080");
}

TEST_F(BrowsingHandlers, TheBoxIsNormalisedBeforeTheCurrentViewNavigates)
{
    // With the new-tab page current nothing is navigated, so no address here leaves the
    // machine; the box still shows what Go would open.
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, PageCount() - 1);
    const Text typed[] = {"a.com", "", "about:blank", "localhost:8080", "HTTP://a.com/"};
    for (const Text& text : typed) {
        SCOPED_TRACE(text);
        SetAddressBox(text);
        NavigateToAddress();
        // The expected text comes from NormaliseAddress itself, whose results are fixed by the
        // tests above. What is checked here is that Go writes that result back into the box.
        EXPECT_EQ(AddressBox(), NormaliseAddress(text));
    }
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 0);

    // On the first tab a bare host is navigated with the scheme in front.
    SetAddressBox("localhost");
    NavigateToAddress();
    EXPECT_EQ(AddressBox(), "http://localhost");
    // A search backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The control may add to the address, such as a slash at the end, and the test still
    // passes.
    EXPECT_TRUE(PumpFor(3000, [] { return AddressOf(BrowserForm_WebView).rfind("http://localhost", 0) == 0; }))
        << AddressOf(BrowserForm_WebView);
}

TEST_F(BrowsingHandlers, GoNavigatesTheCurrentViewAndReloadsAnUnchangedAddress)
{
    TestHttpServer server({{"/", {200, "text/html", "<html><body>root</body></html>"}}});
    Text address = server.Url("/");
    SetAddressBox(address);
    NavigateToAddress();
    // The lambdas given to PumpFor capture nothing, so what they compare with has to be a static.
    // It is assigned in a statement of its own, because an initialiser would run only the first
    // time.
    static Text expected;
    expected = address;
    EXPECT_TRUE(PumpFor(3000, [] { return AddressOf(BrowserForm_WebView) == expected; }));
    static TestHttpServer* watched;
    // The static points at a server on this function's stack, so it is good only until the test
    // returns. Each test that uses such a pointer sets it again before pumping.
    watched = &server;
    EXPECT_TRUE(PumpFor(5000, [] { return watched->RequestCount() >= 1; }));
    int before = server.RequestCount();
    // The address in the box has not changed, so the view's address cannot show whether anything
    // happened. The second request at the server does.
    NavigateToAddress();  // Go again, same address
    EXPECT_TRUE(PumpFor(5000, [] { return watched->RequestCount() >= 2; }));
    EXPECT_GT(server.RequestCount(), before);
    // Anything else asked of this server, an icon for instance, would also turn up here and fail
    // the test.
    for (const std::string& path : server.RequestedPaths())
        EXPECT_EQ(path, "/");
}

TEST_F(BrowsingHandlers, GoAndEnterNavigateOnlyTheCurrentTabsView)
{
    TestHttpServer server(
        {{"/go", {200, "text/html", "<html>go</html>"}}, {"/enter", {200, "text/html", "<html>enter</html>"}}});
    PressHeader(1);
    ASSERT_TRUE(NavigateAndWait(TabWebViews[1], "about:blank"));
    PressHeader(2);
    ASSERT_TRUE(NavigateAndWait(TabWebViews[2], "about:blank"));
    // All three views now stand on the same known address, so a navigation that reaches the wrong
    // view shows as a change from about:blank.
    ASSERT_TRUE(NavigateAndWait(TabWebViews[0], "about:blank"));
    PressHeader(1);
    ASSERT_EQ(CurrentPage(), 1);
    struct Case {
        const char* what;
        std::string path;
        void (*go)();
    };
    const Case cases[] = {
        {"Go", "/go", [] { NavigateToAddress(); }},
        {"Enter in the address box", "/enter",
         [] {
             HWND edit = EditWindow();
             SetFocus(edit);
             // The last argument is the key's message data: repeat count 1 in the low word and the
             // scan code 0x1C of Enter above it. On the release, the two top bits say that the key
             // was down and is now going up.
             SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
             SendMessageA(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static Text expected;
        // Assigned anew for each case. The lambda below reads the static, so a value left from the
        // case before would let the wait end at once or never.
        expected = server.Url(c.path);
        SetAddressBox(expected);
        c.go();
        EXPECT_TRUE(PumpFor(3000, [] { return AddressOf(TabWebViews[1]) == expected; })) << AddressOf(TabWebViews[1]);
        // Gives a stray navigation in the other two views time to show before they are read.
        PumpFor(200);
        EXPECT_EQ(AddressOf(TabWebViews[0]), "about:blank");
        EXPECT_EQ(AddressOf(TabWebViews[2]), "about:blank");
    }
}

TEST_F(BrowsingHandlers, AnAddressTypedWithBlanksAroundItLoads)
{
    TestHttpServer server({{"/a.html", {200, "text/html", "<html>a</html>"}}});
    PressHeader(1);
    ASSERT_TRUE(NavigateAndWait(TabWebViews[1], "about:blank"));
    static TestHttpServer* watched;
    watched = &server;
    struct Case {
        const char* what;
        Text typed;
    };
    const Case cases[] = {
        {"blanks in front", "   " + server.Url("/a.html")},
        {"blanks on both sides, without the scheme", "  " + server.Url("/a.html").substr(7) + "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int before = server.RequestCount();
        static int wanted;
        // The server's count runs on through both cases, so the target is one more than it was
        // before this one. A fixed number would already be met in the second case.
        wanted = before + 1;
        HWND edit = EditWindow();
        SetFocus(edit);
        SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)"");
        for (char ch : c.typed)
            SendMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)ch, 1);
        // Typing changes nothing: the blanks are still in the box here. They go when Enter
        // navigates, as the check after the key messages shows.
        ASSERT_EQ(AddressBox(), c.typed);
        SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        SendMessageA(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
        EXPECT_EQ(AddressBox(), server.Url("/a.html"));
        EXPECT_TRUE(PumpFor(5000, [] { return watched->RequestCount() >= wanted; })) << "no request reached the server";
        for (const std::string& path : server.RequestedPaths())
            EXPECT_EQ(path, "/a.html");
        // Leaves the tab on another page, so that the next case, which leads to the same address,
        // starts with a real navigation.
        ASSERT_TRUE(NavigateAndWait(TabWebViews[1], "about:blank"));
    }
}

// The x of the edit's character index (its length: just past the last character) in the
// address popup's client pixels, where the popup clips the box.
int EditCharacterXInPopup(int index)
{
    // The position comes packed into two words. The casts to short keep the sign: a character
    // scrolled out to the left has a negative x, which would otherwise read as a large positive
    // one.
    LRESULT at = SendMessageA(EditWindow(), EM_POSFROMCHAR, index, 0);
    POINT p = {(short)LOWORD(at), (short)HIWORD(at)};
    MapWindowPoints(EditWindow(), GetParent(EditWindow()), &p, 1);
    return p.x;
}

TEST_F(BrowsingHandlers, TheAddressBoxShowsANewAddressFromItsFirstCharacter)
{
    const Text longAddress = "http://127.0.0.1:8765/" + Text(200, 'a') + ".html";
    const Text shortAddress = "http://127.0.0.1:8765/b.html";
    HWND edit = EditWindow();
    // As the layout puts them over a frame of the stored size: a box 392 pixels wide in a
    // popup 384 wide, which clips the box's right end.
    int popupWidth = ReadUnitNumber(AddressBarPopup, UnitProperty::Width);
    // Both widths are kept, because the form stays loaded and the test writes sizes of its own.
    // They are put back at the end for the tests that follow.
    int editWidth = ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::Width);
    WriteUnitProperty(AddressBarPopup, UnitProperty::Width, 384);
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Width, 392);
    RECT popup = {};
    GetClientRect(GetParent(edit), &popup);
    // The client area is as wide as the popup's Width only if the popup has no border. The limits
    // further down are measured against this edge.
    ASSERT_EQ(popup.right, 384);
    struct Case {
        const char* what;
        void (*toEnd)();
    };
    const Case cases[] = {
        {"the caret taken to the end", [] {
             SetFocus(EditWindow());
             SendMessageA(EditWindow(), WM_KEYDOWN, VK_END, 0x014F0001);
             SendMessageA(EditWindow(), WM_KEYUP, VK_END, 0xC14F0001);
         }},
        {"the whole text selected", [] {
             WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength,
                               (int)AddressBox().size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAddressBox(longAddress);
        c.toEnd();
        // For a single-line edit this message gives the index of the first visible character, not
        // a line. Above zero means that the text is scrolled to the left.
        ASSERT_GT(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the long address scrolled";
        // Its end and the caret there are inside what the popup shows of the box.
        HDC dc = GetDC(edit);
        // The edit's own font has to be selected for the measurement, since a fresh device context
        // starts with the system font. The old font goes back in before the context is released.
        HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(edit, WM_GETFONT, 0, 0));
        SIZE last = {};
        GetTextExtentPoint32A(dc, "l", 1, &last);
        SelectObject(dc, old);
        ReleaseDC(edit, dc);
        // The message gives the left edge of a character, so the width of the last letter, the "l"
        // of ".html", is added to get the end of the text. With a popup 384 wide, that end must
        // lie between 192 and 383.
        int end = EditCharacterXInPopup((int)longAddress.size() - 1) + last.cx;
        EXPECT_GT(end, popup.right / 2);
        EXPECT_LT(end, popup.right - 1);
        SetAddressBox(shortAddress);
        // Setting the short address has to undo the scrolling left by the long one. Otherwise the
        // box would keep its offset and hide the beginning of the new address.
        EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        // Its first character at the box's left, its last well inside.
        EXPECT_LE(EditCharacterXInPopup(0), 4);
        EXPECT_LT(EditCharacterXInPopup((int)shortAddress.size() - 1), popup.right / 2);
    }
    WriteUnitProperty(AddressBarPopup, UnitProperty::Width, popupWidth);
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Width, editWidth);
}

TEST_F(BrowsingHandlers, AnEmptyAddressBoxNavigatesNothing)
{
    PressHeader(1);
    ASSERT_TRUE(NavigateAndWait(TabWebViews[1], "about:blank"));
    SetAddressBox("");
    NavigateToAddress();
    // Enter is tried as well as Go, here with the key's release alone.
    SendMessageA(EditWindow(), WM_KEYUP, VK_RETURN, 0xC01C0001);
    PumpFor(300);
    EXPECT_EQ(AddressBox(), "");
    EXPECT_EQ(AddressOf(TabWebViews[1]), "about:blank");
}

TEST_F(BrowsingHandlers, AnAddressTheControlRejectsLeavesTheTabWorking)
{
    PressHeader(1);
    ASSERT_EQ(PageCount(), 3);
    // These texts fail in different ways: a scheme nobody handles, a host bracket left open, a
    // scheme without a name, and one that is far too long.
    const Text rejected[] = {"nosuchscheme:page", "http://[::1", "://", Text(4000, 'x') + ":"};
    for (const Text& address : rejected) {
        SCOPED_TRACE(address.substr(0, 40));
        SetAddressBox(address);
        NavigateToAddress();
        PumpFor(200);
        EXPECT_EQ(PageCount(), 3);
        EXPECT_TRUE(IsWindow(UnitWindowHandle(TabWebViews[1])));
        // The real check: after each rejected address the view still takes a navigation and
        // finishes it. It also puts the tab back on a known page for the next text.
        EXPECT_TRUE(NavigateAndWait(TabWebViews[1], "about:blank"));
    }
}

TEST_F(BrowsingHandlers, TheNewTabPageHasNoViewToNavigate)
{
    NavigateAndWait(BrowserForm_WebView, "about:blank");
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, PageCount() - 1);
    SetAddressBox("localhost:9");
    // The current page is 1 and TabWebViews holds one view, at index 0. Navigation has to notice
    // that the new-tab page has no entry and neither read past the end nor fall back on the first
    // view.
    NavigateToAddress();
    EXPECT_EQ(AddressOf(BrowserForm_WebView), "about:blank");
    EXPECT_EQ(PageCount(), 2);
    EXPECT_EQ(TabWebViews.size(), 1u);
}

TEST_F(BrowsingHandlers, TheFirstClickAfterLeavingTheBoxSelectsEverything)
{
    SetAddressBox("http://127.0.0.1/some/page.html");
    HWND edit = EditWindow();
    SetFocus(edit);
    // Losing the focus is what sets SelectAllOnNextClick, so the box must have had it first. Any
    // window that takes the focus would do.
    SetFocus(UnitWindowHandle(BrowserForm_WebView));  // the box loses the focus
    EXPECT_TRUE(SelectAllOnNextClick);
    struct Step {
        const char* what;
        bool drag;
        bool expectAll;
        bool flagAfter;
    };
    // The order of the steps matters, because the flag carries over from one to the next. The drag
    // leaves it set, the first plain click uses it up, and the third click shows that it is gone.
    const Step steps[] = {
        {"a drag that ends with a selection keeps the flag", true, false, true},
        {"the first plain click selects the whole address", false, true, false},
        {"the next click places the caret", false, false, false},
    };
    int length = (int)AddressBox().size();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SetFocus(edit);
        SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 8));
        if (s.drag)
            SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 8));
        SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(s.drag ? 90 : 30, 8));
        auto selection = EditSelection();
        if (s.expectAll) {
            EXPECT_EQ(selection.first, 0u);
            EXPECT_EQ(selection.second, (DWORD)length);
        } else {
            // Neither a bare caret, which has length 0, nor the part marked by the drag may cover
            // the whole address.
            EXPECT_NE(selection.second - selection.first, (DWORD)length);
        }
        if (s.drag) {
            EXPECT_GT(selection.second, selection.first);
        }
        EXPECT_EQ(SelectAllOnNextClick, s.flagAfter);
    }
}

// ---- Tabs ----------------------------------------------------------------------------

struct TabModel {
    std::vector<UnitRef> views;  // expected TabWebViews, page order
    std::vector<Text> titles;    // the title each page's view last reported
};

// Compares the strip, the views and the box with the test's own record of what should be open. The
// ASSERT checks leave this function only, so the caller has to ask HasFatalFailure to stop as
// well.
void ExpectInvariant(const TabModel& model, const std::string& step)
{
    SCOPED_TRACE(step);
    int count = PageCount();
    // The new-tab page has no view, hence one less than the pages. The caption loop below relies
    // on this when it uses page numbers as indexes into the model.
    ASSERT_EQ((int)TabWebViews.size(), count - 1);
    ASSERT_EQ(TabWebViews, model.views);
    std::set<HWND> windows;
    for (UnitRef view : TabWebViews) {
        HWND w = UnitWindowHandle(view);
        EXPECT_TRUE(IsWindow(w));
        windows.insert(w);
    }
    // A set drops duplicates, so equal sizes prove that no two tabs share a window.
    EXPECT_EQ(windows.size(), TabWebViews.size());
    int current = CurrentPage();
    ASSERT_GE(current, 0);
    ASSERT_LT(current, count - 1);  // the new-tab page is never left current
    EXPECT_EQ(TopmostView(), UnitWindowHandle(TabWebViews[current]));
    ExpectCloseButtonOnCurrentHeader("the close button");
    EXPECT_EQ(AddressBox(), AddressOf(TabWebViews[current]));
    // Runs over the tabs and leaves out the last page, the new-tab page, which has a fixed caption
    // of one blank and its own tooltip.
    for (int i = 0; i + 1 < count; ++i)
        EXPECT_EQ(TabCaption(BrowserForm_TabStrip, i), TabCaptionFor(model.titles[i]));
    EXPECT_EQ(TabCaption(BrowserForm_TabStrip, count - 1), " ");
    EXPECT_EQ(TabTooltip(BrowserForm_TabStrip, count - 1), "新选项卡(Ctrl+T)");
}

TEST_F(BrowsingHandlers, RandomOpenNewWindowShowAndCloseKeepTheTabsInStep)
{
    TabModel model;
    model.views = {BrowserForm_WebView};
    ReportTitle(BrowserForm_WebView, L"first");
    model.titles = {"first"};
    ExpectInvariant(model, "start");

    // The seed is fixed and the generator's output is defined by the standard, so each run takes
    // the same steps and a failing step number can be reached again.
    std::mt19937 random(20261219);
    int opened = 0;
    for (int step = 0; step < 70; ++step) {
        int count = PageCount();
        int action = (int)(random() % 4);
        // From 13 pages on, both opening actions are turned into a close. The strip so never grows
        // beyond 13 pages, and closes get their share of the steps.
        if (count > 12 && action < 2)
            action = 3;
        std::string label = "step " + std::to_string(step);
        if (action == 0) {
            label += ": press the new-tab page";
            // The new tab takes the index that the new-tab page had. With 3 pages, pressing page 2
            // gives 4 pages: the new tab is at 2 and the new-tab page has moved to 3.
            int at = count - 1;
            PressHeader(at);
            ASSERT_EQ(PageCount(), count + 1) << label;
            EXPECT_EQ(CurrentPage(), at);
            EXPECT_EQ(AddressOf(TabWebViews[at]), HOME_PAGE_LITERAL);
            EXPECT_EQ(TabImage(BrowserForm_TabStrip, at), 0);
            EXPECT_TRUE(HeaderInSight(at + 1)) << "the new-tab page";
            // The model takes the view from the program, since the test cannot know the new
            // reference beforehand. From then on the order must match at each step.
            model.views.insert(model.views.begin() + at, TabWebViews[at]);
            model.titles.insert(model.titles.begin() + at, "");
            // Until its first title it carries the new-tab caption.
            EXPECT_EQ(TabCaption(BrowserForm_TabStrip, at), NEW_TAB_CAPTION);
            std::wstring title = L"tab " + std::to_wstring(++opened);
            ReportTitle(TabWebViews[at], title);
            model.titles[at] = Text(title.begin(), title.end());
        } else if (action == 1) {
            label += ": a page asks for a new window";
            int from = CurrentPage();
            std::string address = "about:blank";
            // This kind of request carries no address. The status text reported just before it is
            // where the new tab's address comes from.
            ReportStatusText(TabWebViews[from], std::wstring(address.begin(), address.end()));
            // Opening a tab for a page must not move the keyboard focus, so the window that has it
            // is noted here and compared after the request.
            HWND focus = GetFocus();
            EXPECT_TRUE(RequestNewWindow(TabWebViews[from])) << label;  // the separate window is cancelled
            ASSERT_EQ(PageCount(), count + 1) << label;
            int at = count - 1;
            EXPECT_EQ(CurrentPage(), at);
            EXPECT_EQ(GetFocus(), focus);
            EXPECT_TRUE(HeaderInSight(at + 1)) << "the new-tab page";
            EXPECT_EQ(ReadUnitNumber(BrowserForm_BlacklistTimer, UnitProperty::Interval), 555);
            // Stops the timer again, so it does not fire while the test goes on, and so that the
            // next request has to set the interval itself to pass the check above.
            WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
            model.views.insert(model.views.begin() + at, TabWebViews[at]);
            std::wstring title = L"window " + std::to_wstring(++opened);
            ReportTitle(TabWebViews[at], title);
            model.titles.insert(model.titles.begin() + at, Text(title.begin(), title.end()));
        } else if (action == 2) {
            // The remainder by count - 1 picks one of the open tabs and never the new-tab page,
            // which would open a tab instead of showing one.
            int target = (int)(random() % (count - 1));
            label += ": show tab " + std::to_string(target);
            PressHeader(target);
            EXPECT_EQ(CurrentPage(), target);
        } else {
            int current = CurrentPage();
            // The first tab stays open for good. For index 0 both ways of closing are still tried,
            // and the number of pages must not change.
            bool closable = current > 0;
            label += closable ? ": close tab " + std::to_string(current) : ": close the first tab";
            if (random() % 2)
                ClickCloseButton();
            else
                DoubleClickStrip();
            if (closable) {
                ASSERT_EQ(PageCount(), count - 1) << label;
                EXPECT_EQ(CurrentPage(), current - 1);
                // The view and its title leave the model at the same index. If only one were
                // erased, the captions of all later tabs would be compared with the wrong titles.
                model.views.erase(model.views.begin() + current);
                model.titles.erase(model.titles.begin() + current);
            } else {
                EXPECT_EQ(PageCount(), count);
            }
        }
        ExpectInvariant(model, label);
        // A failed ASSERT in ExpectInvariant returned from that function alone. Without this check
        // the remaining steps would run on a model that no longer fits the strip.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(BrowsingHandlers, TheFirstTabAndTheNewTabPageCannotBeClosed)
{
    PressHeader(1);  // opens a tab
    ASSERT_EQ(PageCount(), 3);
    struct Case {
        const char* what;
        int current;
        void (*close)();
    };
    // With three pages, index 2 is the new-tab page. Its two cases call the handlers directly
    // instead of going through the mouse.
    const Case cases[] = {
        {"double click on the first tab", 0, [] { DoubleClickStrip(); }},
        {"close button on the first tab", 0, [] { ClickCloseButton(); }},
        {"double click with the new-tab page current", 2, [] { BrowserForm_TabStrip_DoubleClick(0, 0, 0); }},
        {"close button with the new-tab page current", 2, [] { BrowserForm_TabCloseButton_Clicked(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is set as a property, because a press on the new-tab page's header would open a
        // tab first.
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, c.current);
        std::vector<UnitRef> views = TabWebViews;
        c.close();
        EXPECT_EQ(PageCount(), 3);
        EXPECT_EQ(TabWebViews, views);
        EXPECT_EQ(CurrentPage(), c.current);
    }
}

TEST_F(BrowsingHandlers, ClosingATabShowsTheOneBeforeIt)
{
    // Tabs 0, 1, 2 and the new-tab page; closing 2 shows 1.
    PressHeader(1);
    NavigateAndWait(TabWebViews[1], "about:blank");
    PressHeader(2);
    ASSERT_EQ(PageCount(), 4);
    UnitRef second = TabWebViews[1];
    // Text the user typed but did not send. Closing the tab has to replace it with the address of
    // the tab that is shown next.
    SetAddressBox("something typed");
    ClickCloseButton();
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(TabWebViews.size(), 2u);
    EXPECT_EQ(CurrentPage(), 1);
    EXPECT_EQ(TopmostView(), UnitWindowHandle(second));
    EXPECT_EQ(AddressBox(), "about:blank");
}

// Headers that do not all fit: the arrows scroll them, and the close button goes with
// the current header or hides; closing tab after tab leaves the strip full of headers.
TEST_F(BrowsingHandlers, TheCloseButtonStaysOnItsHeaderThroughScrollingAndCloses)
{
    PressHeader(1);
    // Two widths are measured because the first header need not be as wide as the others. Both are
    // needed below to tell what would have fitted back into the strip.
    RECT first = HeaderRect(0), tab = HeaderRect(1);
    int firstWidth = first.right - first.left, tabWidth = tab.right - tab.left;
    while (PageCount() < 36) {
        int pseudo = PageCount() - 1;
        // Each opened tab must leave the new-tab page in sight. Otherwise PressHeader would take
        // its direct path and the strip's own mouse handling would not be tested.
        ASSERT_TRUE(HeaderInSight(pseudo)) << "the new-tab page, with " << PageCount() << " pages";
        PressHeader(pseudo);
        ASSERT_EQ(CurrentPage(), pseudo);
        ExpectCloseButtonOnCurrentHeader("opened tab " + std::to_string(pseudo));
    }
    ASSERT_TRUE(StripArrows());

    // Scrolled back with the arrows, the current (last) tab leaves the strip on the right.
    bool hidden = false;
    for (int click = 0; click < 8; ++click) {
        ClickArrow(false);
        ExpectCloseButtonOnCurrentHeader("left arrow, click " + std::to_string(click + 1));
        // Remembers whether the button was hidden after any of the eight clicks. Without that the
        // helper's checks could all pass with the header never having left the strip.
        hidden = hidden || !CloseButtonShown();
    }
    EXPECT_TRUE(hidden);
    // Scrolled on to the end, it comes back with its header.
    for (int click = 0; click < 40; ++click)
        ClickArrow(true);
    ExpectCloseButtonOnCurrentHeader("scrolled to the end");
    EXPECT_TRUE(CloseButtonShown());
    EXPECT_TRUE(HeaderInSight(PageCount() - 1));

    // Another tab shown, and scrolled out to the left: its button hides as well.
    PressHeader(PageCount() - 3);
    for (int click = 0; click < 40; ++click)
        ClickArrow(true);
    ExpectCloseButtonOnCurrentHeader("a shown tab scrolled out to the left");
    PressHeader(PageCount() - 2);

    // Starts on the last tab of 36 pages. Each close shows the tab before, which is again the last
    // one, so the next click has a target. Thirteen closes leave 36 - 13 = 23 pages.
    for (int close = 1; close <= 13; ++close) {
        std::string when = "close " + std::to_string(close);
        int count = PageCount(), current = CurrentPage();
        ASSERT_TRUE(CloseButtonShown()) << when;
        ClickCloseButton();
        ASSERT_EQ(PageCount(), count - 1) << when;
        EXPECT_EQ(CurrentPage(), current - 1) << when;
        ExpectCloseButtonOnCurrentHeader(when);
        // The strip is full of headers: the one scrolled out last would not fit behind
        // the last header.
        int shown = FirstShownHeader();
        // If header 0 is shown, nothing is scrolled out and there is nothing to check. Otherwise
        // the header just before the first shown one is the next that could come back: header 0
        // with its own width when shown is 1, an ordinary tab in all other cases. Added behind the
        // last header, it must reach past the visible end.
        ASSERT_GE(shown, 0) << when;
        if (shown > 0)
            EXPECT_GT(HeaderRect(PageCount() - 1).right + (shown == 1 ? firstWidth : tabWidth), HeadersRight())
                << when << ": headers from " << shown;
    }
    EXPECT_EQ(PageCount(), 23);
}

// The tab control refuses inserts, as it does when it cannot grow its list of items.
WNDPROC stripProcedure;
LRESULT CALLBACK RefuseTabInserts(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Minus one is the answer the tab control itself gives for a failed insert. Both the wide and
    // the ANSI form of the message are caught, so it does not matter which one the program sends.
    if (message == TCM_INSERTITEMW || message == TCM_INSERTITEMA)
        return -1;
    // All other messages go on to the procedure that was replaced. It is kept in a global, because
    // a window procedure is given no context of its own.
    return CallWindowProcW(stripProcedure, window, message, wParam, lParam);
}

int ViewWindowCount()
{
    // Counts sibling windows of the first view's class, whether or not a tab knows them. A view
    // that was made for a refused tab and then left behind would show here but not in TabWebViews.
    HWND parent = GetParent(UnitWindowHandle(BrowserForm_WebView));
    wchar_t viewClass[64] = {};
    GetClassNameW(UnitWindowHandle(BrowserForm_WebView), viewClass, 64);
    int count = 0;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        count += lstrcmpW(name, viewClass) == 0;
    }
    return count;
}

TEST_F(BrowsingHandlers, ARefusedTabInsertLeavesEveryTabWithItsOwnView)
{
    TestHttpServer server({{"/zero", {200, "text/html", ""}}, {"/one", {200, "text/html", ""}}});
    PressHeader(1);
    // The two tabs get different addresses, so that views swapped or shifted by the refused
    // inserts show up in the address box later on.
    ASSERT_TRUE(NavigateAndWait(TabWebViews[0], server.Url("/zero")));
    ASSERT_TRUE(NavigateAndWait(TabWebViews[1], server.Url("/one")));
    int views = ViewWindowCount();

    // The strip refuses inserts for exactly the two attempts that follow, one by the new-tab page
    // and one by a new-window request. The old procedure goes back before anything is checked, so
    // the next tab can open normally.
    stripProcedure = (WNDPROC)SetWindowLongPtrW(StripWindow(), GWLP_WNDPROC, (LONG_PTR)RefuseTabInserts);
    PressHeader(2);  // the new-tab page
    ReportStatusText(TabWebViews[0], L"about:blank");
    EXPECT_TRUE(RequestNewWindow(TabWebViews[0]));
    SetWindowLongPtrW(StripWindow(), GWLP_WNDPROC, (LONG_PTR)stripProcedure);
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(TabWebViews.size(), 2u);
    EXPECT_EQ(ViewWindowCount(), views);

    // The next tab opens with a view of its own, and every tab shows its own page.
    PressHeader(2);
    ASSERT_EQ(PageCount(), 4);
    ASSERT_EQ(TabWebViews.size(), 3u);
    EXPECT_EQ(ViewWindowCount(), views + 1);
    EXPECT_EQ(AddressOf(TabWebViews[2]), HOME_PAGE_LITERAL);
    const Text expected[] = {server.Url("/zero"), server.Url("/one"), HOME_PAGE_LITERAL};
    // Goes through all three tabs after the refusals. If the list of views had slipped against the
    // pages, a tab would bring up its neighbour's address or window.
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        PressHeader(page);
        EXPECT_EQ(AddressBox(), expected[page]);
        EXPECT_EQ(TopmostView(), UnitWindowHandle(TabWebViews[page]));
    }
}

// What window paints of itself (WM_PRINTCLIENT), as 0xRRGGBB pixels row by row.
std::vector<UINT> PrintedPixels(HWND window, int& width, int& height)
{
    RECT client = {};
    GetClientRect(window, &client);
    width = client.right;
    height = client.bottom;
    void* bits = nullptr;
    // The context, the bitmap and the selection are made in this order and therefore destroyed in
    // the reverse one, so the selection ends before the bitmap and the context go.
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    UniqueGdiObject dib = CreateTopDownDib(width, height, &bits, dc.get());
    if (!dib)
        return {};
    ScopedSelect select(dc.get(), dib.get());
    for (int i = 0; i < width * height; ++i)
        ((UINT*)bits)[i] = 0x00123456;
    SendMessageW(window, WM_ERASEBKGND, (WPARAM)dc.get(), 0);
    SendMessageW(window, WM_PRINTCLIENT, (WPARAM)dc.get(), PRF_CLIENT);
    // GDI may hold drawing back in a batch. Since the pixels are read straight from memory, the
    // batch has to be carried out first.
    GdiFlush();
    std::vector<UINT> pixels((UINT*)bits, (UINT*)bits + width * height);
    // GDI does not keep anything dependable in the fourth byte of such a pixel, so it is cleared
    // before colours are compared.
    for (UINT& p : pixels)
        p &= 0x00FFFFFF;
    return pixels;
}

TEST_F(BrowsingHandlers, TheCloseButtonsTransparentPixelsShowTheHeaderUnderIt)
{
    PressHeader(1);
    ASSERT_TRUE(CloseButtonShown());
    HWND button = UnitWindowHandle(BrowserForm_TabCloseButton);
    int w = 0, h = 0, stripWidth = 0, stripHeight = 0;
    std::vector<UINT> drawn = PrintedPixels(button, w, h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);
    // The header as the strip paints it, under the button's place.
    ShowWindow(button, SW_HIDE);
    // Printed while the button is hidden, so that what it should let through is taken from the
    // strip alone. The button is then shown again without being activated, and its place is read.
    std::vector<UINT> strip = PrintedPixels(StripWindow(), stripWidth, stripHeight);
    ShowWindow(button, SW_SHOWNA);
    RECT place = {};
    GetWindowRect(button, &place);
    MapWindowPoints(nullptr, StripWindow(), (POINT*)&place, 2);
    // Turns a pixel of the button into an index in the strip's picture: rows are stripWidth pixels
    // long, and place is the button's corner in the strip's client pixels.
    auto under = [&](int x, int y) { return strip[(place.top + y) * stripWidth + place.left + x]; };
    const UINT key = 0xFE0000;  // the browser form's colour key, RGB(254, 0, 0), as 0xRRGGBB
    // The picture's white (its transparent colour) in its first and last three rows and
    // columns; the cross in its grey at (4, 4).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!(y < 3 || y > 12 || x < 3 || x > 12))
                continue;
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            ASSERT_EQ(drawn[y * 16 + x], under(x, y));
            ASSERT_NE(drawn[y * 16 + x], key);
        }
    EXPECT_NE(under(0, 0), key);  // a header is there, not the form's see-through ground
    EXPECT_EQ(drawn[4 * 16 + 4], 0x686E78u);
}

// The colour on screen at the centre of the views' rectangle, read through the form.
COLORREF ViewCentrePixel()
{
    // The views share one rectangle, as the next test checks. The first view's centre is therefore
    // also the centre of whichever view lies on top, and the parent's device context gives what is
    // seen there.
    HWND view = UnitWindowHandle(BrowserForm_WebView);
    RECT r;
    GetClientRect(view, &r);
    POINT at = {r.right / 2, r.bottom / 2};
    MapWindowPoints(view, GetParent(view), &at, 1);
    HDC dc = GetDC(GetParent(view));
    COLORREF colour = GetPixel(dc, at.x, at.y);
    ReleaseDC(GetParent(view), dc);
    return colour;
}

TEST_F(BrowsingHandlers, EveryTabsViewIsShownOnTheFirstViewsRectangleAndLoadsUnderTheCurrentOne)
{
    TestHttpServer server({{"/under", {200, "text/html", "<html>under</html>"}}});
    PressHeader(1);
    PressHeader(2);
    ReportStatusText(TabWebViews[2], L"about:blank");
    // This fourth view comes from a page's request, while the two before it were opened by the
    // new-tab page. Both ways must end with the same rectangle.
    ASSERT_TRUE(RequestNewWindow(TabWebViews[2]));
    ASSERT_EQ(PageCount(), 5);
    RECT first = {};
    GetWindowRect(UnitWindowHandle(BrowserForm_WebView), &first);
    for (size_t i = 0; i < TabWebViews.size(); ++i) {
        SCOPED_TRACE("view " + std::to_string(i));
        HWND w = UnitWindowHandle(TabWebViews[i]);
        RECT r = {};
        GetWindowRect(w, &r);
        // Covered views stay visible as windows, and the z-order alone decides which one is seen.
        // Hiding them would break this check.
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_TRUE(EqualRect(&r, &first));
    }
    EXPECT_EQ(TopmostView(), UnitWindowHandle(TabWebViews[3]));

    // Tab 1's view lies under the current one and still loads what it is sent to.
    static Text expected;
    expected = server.Url("/under");
    // Writing the address navigates the view directly, without the address box, so tab 1 loads
    // while tab 3 stays the current one.
    WriteUnitProperty(TabWebViews[1], UnitProperty::Address, expected);
    EXPECT_TRUE(PumpFor(3000, [] { return AddressOf(TabWebViews[1]) == expected; })) << AddressOf(TabWebViews[1]);
    static TestHttpServer* watched;
    watched = &server;
    EXPECT_TRUE(PumpFor(5000, [] { return watched->RequestCount() >= 1; }));
    EXPECT_EQ(CurrentPage(), 3);
    EXPECT_EQ(TopmostView(), UnitWindowHandle(TabWebViews[3]));
}

TEST_F(BrowsingHandlers, TheViewThatStaysAfterACloseIsOnTopAndPainted)
{
    // The closing view is marked on screen; once it is gone its rectangle shows the view
    // that stays, painted again, whether that view lay right under it or further down.
    struct Case {
        const char* what;
        int shownBefore;  // a tab shown before the last one, so its view lies right under it; -1 for none
    };
    const Case cases[] = {
        {"the view that stays lies right under the closing one", -1},
        {"another view lies between them", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTabs();
        PressHeader(1);
        PressHeader(2);
        PressHeader(3);
        ASSERT_EQ(PageCount(), 5);
        // Showing tab 1 and then tab 3 again leaves the views in the order 3, 1, 2, 0 from the
        // top. Closing 3 has to bring up 2 past view 1; taking whatever view lies underneath would
        // be wrong here.
        if (c.shownBefore >= 0) {
            PressHeader(c.shownBefore);
            PressHeader(3);
        }
        PumpFor(300);
        // New tabs start on the home page, so the colour read now is also the one that the view
        // staying behind has to show.
        COLORREF blank = ViewCentrePixel();
        // The control's own windows fill the view: the mark goes on the innermost one.
        HWND closing = UnitWindowHandle(TabWebViews[3]);
        // Follows the first child down until a window has none. A mark painted on an outer window
        // would be covered by the control's inner ones.
        for (HWND inner; (inner = GetWindow(closing, GW_CHILD)) != nullptr;)
            closing = inner;
        HDC dc = GetDC(closing);
        RECT all;
        GetClientRect(closing, &all);
        HBRUSH mark = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &all, mark);
        DeleteObject(mark);
        ReleaseDC(closing, dc);
        GdiFlush();
        // Proves that the mark can be seen. Without it the last check would also pass if the
        // painting had never reached the screen.
        ASSERT_EQ(ViewCentrePixel(), RGB(255, 0, 255));

        ClickCloseButton();
        PumpFor(500);
        EXPECT_EQ(CurrentPage(), 2);
        EXPECT_EQ(TopmostView(), UnitWindowHandle(TabWebViews[2]));
        EXPECT_TRUE(IsWindowVisible(UnitWindowHandle(TabWebViews[2])));
        EXPECT_EQ(ViewCentrePixel(), blank);
    }
}

TEST_F(BrowsingHandlers, NewWindowsOpenTabsOnlyForWebAddresses)
{
    struct Case {
        const wchar_t* status;
        bool opens;
    };
    // The schemes and about:blank are matched in any letter case, but about:blank has to be the
    // whole text. "about:blanket" and "about:blank/../.." merely begin with it and open nothing.
    const Case cases[] = {
        {L"http://127.0.0.1/a.html", true},
        {L"HTTPS://127.0.0.1/b.html", true},
        {L"ftp://127.0.0.1/c.txt", true},
        {L"about:blank", true},
        {L"file:///C:/windows/win.ini", false},
        {L"C:\\windows\\system32\\calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"about:config", false},
        {L"about:blanket", false},
        {L"about:blank/../../C:/windows/win.ini", false},
        {L"ABOUT:BLANK", true},
        {L"", false},
    };
    for (const Case& c : cases) {
        std::wstring status = c.status;
        SCOPED_TRACE(Text(status.begin(), status.end()));
        int count = PageCount();
        ReportStatusText(BrowserForm_WebView, c.status);
        // The request is cancelled in both outcomes. A refused address must not lead to a tab, nor
        // to a separate window made by the control.
        EXPECT_TRUE(RequestNewWindow(BrowserForm_WebView));  // never a separate window
        EXPECT_EQ(PageCount(), count + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(AddressOf(TabWebViews.back()), AddressBox());
        }
        ResetTabs();
    }
}

TEST_F(BrowsingHandlers, ANewWindowOpensTheAddressTheControlNames)
{
    TestHttpServer server({{"/target", {200, "text/html", "<html>target</html>"}},
                           {"/hovered", {200, "text/html", "<html>hovered</html>"}}});
    std::string target = server.Url("/target"), hovered = server.Url("/hovered");
    std::wstring wideTarget(target.begin(), target.end()), wideHovered(hovered.begin(), hovered.end());
    struct Case {
        const char* what;
        std::wstring url;  // NewWindow3's bstrUrl
        bool opens;
    };
    const Case cases[] = {
        {"a script opens another address than the hovered link", wideTarget, true},
        {"a script address is refused even after a web link was hovered", L"javascript:alert(1)", false},
        {"a local file is refused", L"file:///C:/windows/win.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = PageCount();
        // The hovered link is reported first in all cases, so a program that went by the status
        // text would open the wrong page, or open one where the real address has to be refused.
        ReportStatusText(BrowserForm_WebView, wideHovered);
        EXPECT_TRUE(RequestNewWindow3(BrowserForm_WebView, c.url, L"about:blank"));
        ASSERT_EQ(PageCount(), count + (c.opens ? 1 : 0));
        if (c.opens) {
            static UnitRef opened;
            static Text expected;
            opened = TabWebViews.back();
            expected = target;
            EXPECT_TRUE(PumpFor(3000, [] { return AddressOf(opened) == expected; })) << AddressOf(opened);
        }
        ResetTabs();
    }
    PumpFor(300);
    // Looks at the whole test from the server's side: whatever was opened above, the hovered
    // address was never asked for.
    for (const std::string& path : server.RequestedPaths())
        EXPECT_NE(path, "/hovered");

    // A control that raises NewWindow2 and then NewWindow3 for one window opens one tab.
    int count = PageCount();
    ReportStatusText(BrowserForm_WebView, L"about:blank");
    EXPECT_TRUE(RequestNewWindow(BrowserForm_WebView));
    // The second request for the same window is cancelled like the first, but must not add a page.
    EXPECT_TRUE(RequestNewWindow3(BrowserForm_WebView, L"about:blank"));
    EXPECT_EQ(PageCount(), count + 1);
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer set without a window gets an id of its own, passed in here, and goes on firing until
    // it is killed. Left alone, it would also close menus opened later.
    KillTimer(nullptr, id);
    EndMenu();
}

TEST_F(BrowsingHandlers, ARightReleaseOnAHeaderOpensTheMenuAndChangesNothing)
{
    PressHeader(1);
    ASSERT_EQ(PageCount(), 3);
    std::vector<UnitRef> views = TabWebViews;
    int current = CurrentPage();
    // The menu is modal; a timer closes it from inside its loop.
    SetTimer(nullptr, 0, 300, CloseMenu);
    LPARAM at = Centre(HeaderRect(0));
    SendMessageW(StripWindow(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    SendMessageW(StripWindow(), WM_RBUTTONUP, 0, at);
    // Longer than the timer's 300 ms, so the timer has fired and removed itself by the end of the
    // test even if no menu had opened.
    PumpFor(400);
    EXPECT_EQ(TabWebViews, views);
    EXPECT_EQ(CurrentPage(), current);
}

// ---- Titles, captions, status text and site icons ------------------------------------

TEST(TabCaptionTest, CaptionsAreNineteenBytesOrCutWithDots)
{
    struct Case {
        Text title;
        Text caption;
    };
    // A character of two bytes is never split. In "abcdefghijklmnopqr新闻" the letters fill 18 bytes
    // and 新 would take bytes 19 and 20, so the cut falls at 18. The last title has 24 bytes; nine
    // of its characters make 18 bytes, and a tenth would go past 19.
    const Case cases[] = {
        {"", Text(19, ' ')},
        {"abc", "abc" + Text(16, ' ')},
        {"abcdefghijklmnopqrs", "abcdefghijklmnopqrs"},         // 19 bytes
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrs..."},     // 20 bytes
        {"abcdefghijklmnopqr新闻", "abcdefghijklmnopqr..."},    // 新 across byte 19
        {"abcdefghijklmnopq新闻", "abcdefghijklmnopq新..."},    // 新 ends at 19
        {"abcdefghijklmnopq新", "abcdefghijklmnopq新"},         // exactly 19
        {"新闻中心国际新闻频道首页", "新闻中心国际新闻频..."},  // 18 bytes of whole characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(TabCaptionFor(c.title), c.caption);
    }
    struct Padding {
        int length;
        size_t blanks;
    };
    // The padding is 19 less the length, and nothing from 19 on. A difference used without that
    // limit would be -181 for length 200.
    const Padding paddings[] = {{0, 19}, {3, 16}, {18, 1}, {19, 0}, {20, 0}, {200, 0}};
    for (const Padding& p : paddings) {
        SCOPED_TRACE(p.length);
        EXPECT_EQ(TabCaptionPadding(p.length), Text(p.blanks, ' '));
    }
}

TEST(WindowTitleTest, TheProxyStandsBetweenTitleAndName)
{
    // An empty proxy drops out together with its separator. An empty title does not: the separator
    // stays at the front.
    EXPECT_EQ(BrowserWindowTitle("T", ""), "T - Corvel浏览器");
    EXPECT_EQ(BrowserWindowTitle("T", "127.0.0.1:8080"), "T - 127.0.0.1:8080 - Corvel浏览器");
    EXPECT_EQ(BrowserWindowTitle("", ""), " - Corvel浏览器");
}

TEST_F(BrowsingHandlers, ATitleChangeUpdatesItsTabAndOnlyTheCurrentTabsWindowAndBox)
{
    PressHeader(1);
    ASSERT_TRUE(NavigateAndWait(TabWebViews[1], "about:blank"));
    UnitRef background = TabWebViews[0], current = TabWebViews[1];
    ASSERT_EQ(CurrentPage(), 1);

    struct Case {
        const char* what;
        Text proxy;
        std::wstring title;
        Text expectedWindow;
    };
    const Case cases[] = {
        {"without a proxy", "", L"Example", "Example - Corvel浏览器"},
        {"with a proxy", "127.0.0.1:8080", L"\x65B0\x95FB", "新闻 - 127.0.0.1:8080 - Corvel浏览器"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the title is reported, because the window title is put together at that
        // moment. The second case leaves the proxy set, and ResetTabs clears it before the next
        // test.
        ProxyAddress = c.proxy;
        SetAddressBox("typed");
        ReportTitle(current, c.title);
        EXPECT_EQ(WindowTitle(), c.expectedWindow);
        EXPECT_EQ(AddressBox(), "about:blank");
        // Read back from the view, so that the caption and the tooltip are compared with the text
        // the view really holds in the program's code page.
        Text title = ReadUnitText(current, UnitProperty::Title);
        EXPECT_EQ(TabCaption(BrowserForm_TabStrip, 1), TabCaptionFor(title));
        EXPECT_EQ(TabTooltip(BrowserForm_TabStrip, 1), title + "\r\nabout:blank");
        // The home page's address is selected in the box for the next address.
        auto selection = EditSelection();
        EXPECT_EQ(selection.first, 0u);
        EXPECT_EQ(selection.second, (DWORD)AddressBox().size());
    }

    // A view behind the current one: its tab changes, the window title and box do not.
    Text windowBefore = WindowTitle();
    // The placeholder shows whether the box was written. A title from a view in the background
    // must leave it alone, while the same event from the current view replaced it above.
    SetAddressBox("typed");
    ReportTitle(background, L"Behind the current tab, long enough to cut");
    EXPECT_EQ(WindowTitle(), windowBefore);
    EXPECT_EQ(AddressBox(), "typed");
    // "Behind the current " is 19 bytes with its last blank, so the cut falls right after that
    // blank and the dots follow.
    EXPECT_EQ(TabCaption(BrowserForm_TabStrip, 0), "Behind the current ...");
    EXPECT_EQ(TabTooltip(BrowserForm_TabStrip, 0),
              "Behind the current tab, long enough to cut\r\n" + AddressOf(background));
}

TEST_F(BrowsingHandlers, StatusTextsOfAnyViewReachTheStatusLine)
{
    PressHeader(1);
    ReportStatusText(TabWebViews[1], L"http://127.0.0.1/link.html");
    EXPECT_EQ(ReadUnitText(StatusTextPopup_StatusLabel, UnitProperty::Caption), "http://127.0.0.1/link.html");
    // Unlike titles, status texts are not held back when they come from a view behind the current
    // one.
    ReportStatusText(TabWebViews[0], L"\x5B8C\x6210");  // a view behind the current one
    EXPECT_EQ(ReadUnitText(StatusTextPopup_StatusLabel, UnitProperty::Caption), "完成");
}

ByteSet IcoFile()
{
    // One 16 x 16 32-bit image: a blue square on a transparent ground.
    return test_support::MakeIcoFile(
        [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xFF0000FFu : 0u; });
}

// A PNG made by GDI+ from a 16 x 16 ARGB bitmap: red square, transparent ground.
ByteSet PngFile();

TEST_F(BrowsingHandlers, SiteIconsComeFromTheSiteRootOrTheTabShowsTheLogo)
{
    // Both temporaries live until the end of the whole initialisation, so the pointer from the
    // first is still good while the string copies the bytes.
    std::string ico(reinterpret_cast<const char*>(IcoFile().data()), IcoFile().size());
    ByteSet pngBytes = PngFile();
    std::string png(pngBytes.begin(), pngBytes.end());
    TestHttpServer::Route stall;
    stall.mode = TestHttpServer::Mode::StallHead;
    TestHttpServer::Route endless;
    endless.mode = TestHttpServer::Mode::Endless;
    // One server per site, each answering its root and its icon.
    auto site = [](TestHttpServer::Route icon) {
        return std::map<std::string, TestHttpServer::Route>{{"/", {200, "text/html", "<html><body>site</body></html>"}},
                                                            {"/favicon.ico", icon}};
    };
    TestHttpServer icoSite(site({200, "image/x-icon", ico}));
    TestHttpServer pngSite(site({200, "image/png", png}));
    TestHttpServer errorSite(site({404, "text/html", "<html><body>Not Found</body></html>"}));
    TestHttpServer softErrorSite(site({200, "text/html", "<!DOCTYPE html><html><body>Sorry</body></html>"}));
    TestHttpServer emptySite(site({200, "image/x-icon", ""}));
    TestHttpServer shoutingSite(site({200, "text/html", "<!DOCTYPE HTML><HTML><BODY>Sorry</BODY></HTML>"}));
    TestHttpServer garbageSite(site({200, "image/x-icon", BinaryBody(300)}));
    TestHttpServer stallingSite(site(stall));
    TestHttpServer endlessSite(site(endless));
    RefusingPort refused;

    PressHeader(1);
    UnitRef view = TabWebViews[1];
    struct Case {
        const char* what;
        std::string address;
        bool newImage;
    };
    const Case cases[] = {
        {"an ICO", icoSite.Url("/"), true},
        {"a PNG", pngSite.Url("/"), true},
        {"an HTML error page", errorSite.Url("/"), false},
        {"an HTML answer with status 200", softErrorSite.Url("/"), false},
        {"an empty body", emptySite.Url("/"), false},
        {"an HTML answer in capitals", shoutingSite.Url("/"), false},
        {"a file no decoder reads (never image -1)", garbageSite.Url("/"), false},
        {"a refused connection", "http://127.0.0.1:" + std::to_string(refused.Port()) + "/", false},
        {"a server that stalls", stallingSite.Url("/"), false},
        {"an endless body", endlessSite.Url("/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(NavigateAndWait(view, c.address));
        // The strip gives its image list as bytes. A list built from them is a copy that belongs
        // to the test, so it is destroyed as soon as it has been counted.
        ByteSet before = ReadUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList).Bytes();
        HIMAGELIST list = ImageListFromBytes(before);
        int countBefore = ImageList_GetImageCount(list);
        ImageList_Destroy(list);
        DWORD start = GetTickCount();
        ReportTitle(view, L"site");
        EXPECT_LT(GetTickCount() - start, 1000u);  // the download does not hold the UI thread
        // The servers that stall or never stop sending do not end the download themselves. It has
        // to give up within these 15 seconds, or it would stay pending.
        EXPECT_TRUE(PumpFor(15000, [] { return !SiteIconDownloadsPending(); }));
        list = ImageListFromBytes(ReadUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList).Bytes());
        int countAfter = ImageList_GetImageCount(list);
        ImageList_Destroy(list);
        if (c.newImage) {
            // A new icon goes to the end of the list, so its index equals the old count: with
            // countBefore at 2, the tab must show image 2 and the list must hold 3.
            EXPECT_EQ(countAfter, countBefore + 1);
            EXPECT_EQ(TabImage(BrowserForm_TabStrip, 1), countBefore);
        } else {
            EXPECT_EQ(countAfter, countBefore);
            EXPECT_EQ(TabImage(BrowserForm_TabStrip, 1), 0);  // the logo
        }
    }
    EXPECT_GE(icoSite.RequestCount(), 2);  // the page and its icon
    EXPECT_EQ(icoSite.RequestedPaths().back(), "/favicon.ico");

    // An address that is not a site root asks for no icon at all.
    TestHttpServer pageSite(
        {{"/page.html", {200, "text/html", "<html></html>"}}, {"/favicon.ico", {200, "image/x-icon", ico}}});
    ASSERT_TRUE(NavigateAndWait(view, pageSite.Url("/page.html")));
    PumpFor(500);
    ReportTitle(view, L"page");
    // The result of this wait is not checked. What counts is the server's list of requests, which
    // must not contain the icon.
    PumpFor(300, [] { return !SiteIconDownloadsPending(); });
    for (const std::string& path : pageSite.RequestedPaths())
        EXPECT_NE(path, "/favicon.ico");
    EXPECT_EQ(TabImage(BrowserForm_TabStrip, 1), 0);
}

// A 16 x 16 ICO of one colour, so that every site can have an icon of its own.
ByteSet SolidIcoFile(DWORD argb)
{
    ByteSet file = IcoFile();
    const size_t pixels = 6 + 16 + 40;  // the ICO header, its entry, the bitmap header
    for (size_t i = 0; i < 16 * 16; ++i)
        for (int b = 0; b < 4; ++b)
            file[pixels + i * 4 + b] = (BYTE)(argb >> (8 * b));
    for (size_t i = pixels + 16 * 16 * 4; i < file.size(); ++i)
        file[i] = 0;  // nothing masked out
    return file;
}

int HeaderImageCount()
{
    HIMAGELIST list = ImageListFromBytes(ReadUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList).Bytes());
    int count = ImageList_GetImageCount(list);
    ImageList_Destroy(list);
    return count;
}

TEST_F(BrowsingHandlers, ThousandTitleChangesOverTwentySitesAddEachIconOnce)
{
    const int SITES = 20, ROUNDS = 2, TITLES = 25;  // 1,000 title changes in all
    std::map<std::string, TestHttpServer::Route> routes;
    for (int s = 0; s < SITES; ++s) {
        // Each step adds to the three colour bytes without a carry. The last site gets 0x102030 +
        // 19 * 0x0B0907 = 0xE1CBB5, so the 20 colours differ and the alpha byte stays 0xFF. Equal
        // colours would look like one icon and upset the counts below.
        ByteSet icon = SolidIcoFile(0xFF000000 | (DWORD)(0x102030 + s * 0x0B0907));
        // The slash at the end matters: an address ending in one asks for the favicon.ico beside
        // it, as a site's root does, so one server can stand for 20 sites.
        std::string prefix = "/site" + std::to_string(s) + "/";
        routes[prefix] = {200, "text/html", "<html>site</html>"};
        routes[prefix + "favicon.ico"] = {200, "image/x-icon", std::string(icon.begin(), icon.end())};
    }
    TestHttpServer server(routes, 4000, 120000);
    PressHeader(1);
    UnitRef view = TabWebViews[1];
    int fixedImages = HeaderImageCount();
    std::vector<int> imageOfSite(SITES, -1);
    for (int round = 0; round < ROUNDS; ++round) {
        for (int s = 0; s < SITES; ++s) {
            SCOPED_TRACE("round " + std::to_string(round) + ", site " + std::to_string(s));
            ASSERT_TRUE(NavigateAndWait(view, server.Url("/site" + std::to_string(s) + "/")));
            // The 25 titles come one after the other without pumping in between, so many of them
            // may arrive while the first download is still on its way.
            for (int t = 0; t < TITLES; ++t)
                ReportTitle(view, L"title " + std::to_wstring(t));
            ASSERT_TRUE(PumpFor(15000, [] { return !SiteIconDownloadsPending(); }));
            int image = TabImage(BrowserForm_TabStrip, 1);
            // An index below fixedImages would be one of the pictures that were in the list
            // before, such as the logo at 0, meaning that the icon was not used.
            EXPECT_GE(image, fixedImages);
            if (round == 0) {
                EXPECT_EQ(std::count(imageOfSite.begin(), imageOfSite.end(), image), 0);  // a new icon
                imageOfSite[s] = image;
            } else {
                EXPECT_EQ(image, imageOfSite[s]);  // the same icon again: its first index
            }
        }
    }
    // An upper limit is enough here, since the first round has already shown that the sites have
    // different images. Adding an icon for each title change or each visit would go past it.
    EXPECT_LE(HeaderImageCount(), fixedImages + SITES);
}

TEST_F(BrowsingHandlers, AnIconGoesToTheTabThatAskedAndOnlyWhileItIsOpen)
{
    ByteSet icon = SolidIcoFile(0xFF3366CC);
    TestHttpServer::Route slowIcon = {200, "image/x-icon", std::string(icon.begin(), icon.end())};
    // The delay leaves time to switch tabs, or to close the one that asked, before the answer
    // comes.
    slowIcon.delayMs = 600;
    TestHttpServer slow({{"/", {200, "text/html", "<html>slow</html>"}}, {"/favicon.ico", slowIcon}}, 40, 60000);
    struct Case {
        const char* what;
        bool closeFirst;
    };
    const Case cases[] = {{"another tab is current when the icon comes", false},
                          {"the tab is closed before the icon comes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PressHeader(1);
        UnitRef asking = TabWebViews[1];
        ASSERT_TRUE(NavigateAndWait(asking, slow.Url("/")));
        ReportTitle(asking, L"slow");
        PressHeader(2);  // a new tab is current while the icon is on its way
        ASSERT_EQ(CurrentPage(), 2);
        if (c.closeFirst) {
            // Closes the tab that asked by making it current and calling the handler. The tab
            // opened after it moves from index 2 to 1, exactly where an icon stored by page number
            // would land by mistake.
            WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 1);
            BrowserForm_TabStrip_DoubleClick(0, 0, 0);
            ASSERT_EQ(TabWebViews.size(), 2u);
        }
        int images = HeaderImageCount();
        EXPECT_TRUE(PumpFor(10000, [] { return !SiteIconDownloadsPending(); }));
        if (c.closeFirst) {
            EXPECT_EQ(TabImage(BrowserForm_TabStrip, 1), 0);  // the tab now at 1 asked nothing
            EXPECT_EQ(HeaderImageCount(), images);
        } else {
            EXPECT_GT(TabImage(BrowserForm_TabStrip, 1), 1);
            EXPECT_EQ(TabImage(BrowserForm_TabStrip, 2), 0);
        }
        // The next case starts with PressHeader(1), which opens a new tab only if page 1 is the
        // new-tab page again.
        ResetTabs();
    }
}

// Refuses, through the system's own creation hook, the background fetch's message window.
LRESULT CALLBACK RefuseFetchWindow(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        // A class can be named by an atom instead of a string. Such a value is no pointer and must
        // not reach wcscmp, so it is sorted out first. The nonzero result then makes the creation
        // of the window fail.
        const wchar_t* className = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
        if (!IS_INTRESOURCE(className) && wcscmp(className, L"KestowBackgroundFetch") == 0)
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(BrowsingHandlers, AnIconDownloadThatCannotBeSetUpLeavesTheTabAskingAgain)
{
    ByteSet icon = SolidIcoFile(0xFF3366CC);
    TestHttpServer::Route iconRoute = {200, "image/x-icon", std::string(icon.begin(), icon.end())};
    TestHttpServer site({{"/", {200, "text/html", "<html>site</html>"}}, {"/favicon.ico", iconRoute}});
    PressHeader(1);
    UnitRef view = TabWebViews[1];
    ASSERT_TRUE(NavigateAndWait(view, site.Url("/")));
    // The download's message window cannot be made for the first title change.
    if (HWND earlier = FindWindowExW(HWND_MESSAGE, nullptr, L"KestowBackgroundFetch", nullptr))
        DestroyWindow(earlier);
    // The hook sees windows being created, not ones that already exist, which is why an earlier
    // message window was destroyed first. It is limited to this thread and removed right after the
    // first title change.
    HHOOK hook = SetWindowsHookExW(WH_CBT, &RefuseFetchWindow, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    ReportTitle(view, L"first");
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(PumpFor(5000, [] { return !SiteIconDownloadsPending(); })) << "the tab stays downloading";
    EXPECT_EQ(TabImage(BrowserForm_TabStrip, 1), 0);
    // The next title change downloads the icon.
    ReportTitle(view, L"second");
    EXPECT_TRUE(PumpFor(10000, [] { return !SiteIconDownloadsPending(); }));
    EXPECT_GT(TabImage(BrowserForm_TabStrip, 1), 1);
    EXPECT_EQ(site.RequestedPaths().back(), "/favicon.ico");
}

// Kept outside the test, because the timer's procedure and a lambda without captures both need to
// reach it.
bool answered;
void CALLBACK MarkAnswered(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    answered = true;
}

TEST_F(BrowsingHandlers, AStalledIconServerLeavesTheWindowAnswering)
{
    TestHttpServer::Route stall;
    stall.mode = TestHttpServer::Mode::StallHead;
    TestHttpServer stalling({{"/", {200, "text/html", "<html>stall</html>"}}, {"/favicon.ico", stall}}, 40, 60000);
    PressHeader(1);
    ASSERT_TRUE(NavigateAndWait(TabWebViews[1], stalling.Url("/")));
    // Has to be cleared before the timer is set, or a value left over would end the wait at once.
    answered = false;
    HWND window = UnitWindowHandle(BrowserForm);
    ReportTitle(TabWebViews[1], L"stalling");
    // A message posted to the browsing form's thread is dispatched while the server
    // holds the icon request open.
    UINT_PTR timer = SetTimer(nullptr, 0, 1, MarkAnswered);
    ASSERT_NE(timer, 0u);
    DWORD start = GetTickCount();
    EXPECT_TRUE(PumpFor(2000, [] { return answered; }));
    EXPECT_LT(GetTickCount() - start, 1000u);
    // Gives the check above its meaning: the download is still open, so the message was handled
    // during it and not after it.
    EXPECT_TRUE(SiteIconDownloadsPending());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(PumpFor(15000, [] { return !SiteIconDownloadsPending(); }));
    EXPECT_EQ(TabImage(BrowserForm_TabStrip, 1), 0);
}

TEST_F(BrowsingHandlers, IconsGoThroughTheUsersProxy)
{
    TestHttpServer site({{"/", {200, "text/html", "<html>site</html>"}}}, 40, 60000);
    ByteSet icon = SolidIcoFile(0xFF22AA44);
    std::string iconAddress = site.Url("/favicon.ico");
    // A client that goes through an HTTP proxy puts the whole address in its request line instead
    // of the path. The route is therefore the full icon address, and the proxy answers the request
    // itself.
    TestHttpServer proxy({{iconAddress, {200, "image/x-icon", std::string(icon.begin(), icon.end())}}}, 40, 60000);
    PressHeader(1);
    ASSERT_TRUE(NavigateAndWait(TabWebViews[1], site.Url("/")));
    // Set after the page has loaded, so of the two requests only the one for the icon depends on
    // it. It is read when the title is reported and cleared once the download has ended.
    ProxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    ReportTitle(TabWebViews[1], L"through the proxy");
    EXPECT_TRUE(PumpFor(10000, [] { return !SiteIconDownloadsPending(); }));
    ProxyAddress.clear();
    std::vector<std::string> seen = proxy.RequestedPaths();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), iconAddress), 1);
    for (const std::string& path : site.RequestedPaths())
        EXPECT_NE(path, "/favicon.ico");  // nothing went straight to the site
    EXPECT_GT(TabImage(BrowserForm_TabStrip, 1), 1);
}

ByteSet PngFile()
{
    // Coordinates 4 to 11 in both directions make a square of 8 x 8 pixels. The value 0 elsewhere
    // has alpha 0, which makes the ground transparent rather than black.
    return test_support::EncodePicture(
        16, 16, [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xFFFF0000u : 0u; });
}
}  // namespace
