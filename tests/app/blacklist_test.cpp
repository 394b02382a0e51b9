// The blacklist over real files beside a copy of the test program and over the real
// forms: the list as loaded, the prompt's append, and the check that closes the tabs
// pages open.
#include <gtest/gtest.h>

#include "browsing/test_http_server.h"

#include <string>
#include <vector>

#include "app/blacklist.h"
#include "app/program_globals.h"
#include "app/tabs.h"
#include "app/program_copy.h"
#include "browsing/app_test_support.h"
#include "forms/form_ids.h"
#include "platform/files.h"
#include "platform/form_runtime.h"
#include "platform/page_control_unit.h"
#include "platform/text_ops.h"

using browsing_test::RefusingPort;
using browsing_test::TestHttpServer;

namespace {

Text ListFile()
{
    return ProgramDirectory() + "\\ss.txt";
}

// ASSERT_TRUE leaves only this helper: after a failed write the calling test goes on, with the
// failure recorded.
void WriteList(const std::string& bytes)
{
    // A read-only file would refuse the write, so the attribute is cleared first. When there is no
    // file the call fails, which does no harm.
    SetFileAttributesA(ListFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteFileBytes(ListFile(), ByteSet(bytes.begin(), bytes.end())));
}

// The raw bytes, with zero bytes kept, so that a test can compare files in any encoding exactly.
std::string ListBytes()
{
    ByteSet bytes = ReadFileBytes(ListFile());
    return std::string(bytes.begin(), bytes.end());
}

// Leaves no list file, whether or not there was one. DeleteFileA does not remove a folder of that
// name; the test that makes one takes it away itself.
void RemoveList()
{
    SetFileAttributesA(ListFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(ListFile().c_str());
}

// The check's timer, in milliseconds; 0 stands for a stopped timer throughout these tests.
int TimerInterval()
{
    return ReadUnitNumber(BrowserForm_BlacklistTimer, UnitProperty::Interval);
}

void Click(UnitRef button)
{
    SendMessageA(UnitWindowHandle(button), BM_CLICK, 0, 0);
    PumpFor(50);
}

// ---- The list as loaded --------------------------------------------------------------

TEST(BlacklistFile, LoadsWhatTheFileHoldsWithoutItsBlanks)
{
    // 16 MiB of filler with the address at the very end, so a load that stopped early would lose
    // just the part that is searched for below.
    std::string enormous(16 * 1024 * 1024, 'x');
    enormous += "http://far.example/";
    // Blanks go wherever they stand, the wide ideographic one included, while tabs and line breaks
    // stay. The binary case is 19 bytes long, 17 of address and 2 of other values; its length is
    // given because the text is cut at the zero byte that follows.
    struct Case {
        const char* label;
        bool present;
        std::string bytes;
        Text expected;
    } cases[] = {
        {"missing", false, "", ""},
        {"empty", true, "", ""},
        {"two lines with blanks", true, "  http://a.example/ \r\n\thttp://b.example/　\r\n",
         "http://a.example/\r\n\thttp://b.example/\r\n"},
        {"binary: up to the first zero byte", true, std::string("http://c.example/\x01\xff", 19) + '\0' + "http://d/",
         std::string("http://c.example/\x01\xff", 19)},
        {"enormous", true, enormous, enormous},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removed for each case, as the "missing" one needs no file and the others must not depend
        // on the one before.
        RemoveList();
        if (c.present)
            WriteList(c.bytes);
        LoadBlacklist();
        EXPECT_EQ(BlacklistText, c.expected);
        EXPECT_EQ(BlacklistMatchText, c.expected);
    }
    // It matches only what it holds.
    EXPECT_NE(FindText(BlacklistMatchText, "http://far.example/", 1, true), -1);
    // Both searches use the list the last case loaded, so the enormous case has to stay last.
    EXPECT_EQ(FindText(BlacklistMatchText, "http://near.example/", 1, true), -1);
    RemoveList();
}

TEST(BlacklistFile, AppendBytesPutALineBreakOnlyWhereTheOldContentHasNone)
{
    // The last byte is an int so that -1 can mean there is none. A byte of 0 is real content and
    // gets a line break before the address, as '/' does. No break follows the new address: the
    // next append supplies it.
    struct Case {
        const char* label;
        int lastByte;
        std::string expected;
    } cases[] = {
        {"no file or an empty one", -1, "http://e/"},   {"after a line feed", '\n', "http://e/"},
        {"after a carriage return", '\r', "http://e/"}, {"after an address", '/', "\r\nhttp://e/"},
        {"after a zero byte", 0, "\r\nhttp://e/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ByteSet bytes = BlacklistAppendBytes("http://e/", c.lastByte);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected);
    }
}

// ---- The prompt ----------------------------------------------------------------------

class BlacklistPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadBrowsingForms();
        RemoveList();
    }
    void TearDown() override
    {
        // The prompt is still open when a test ended early or its last write was refused.
        if (IsFormLoaded(PromptForm))
            UnloadForm(PromptForm);
        PumpFor(20);
        RemoveList();
    }
    // Opens the prompt on address, then lets the box move on before OK is pressed.
    void AddThroughPrompt(const Text& address)
    {
        SetAddressBox(address);
        ASSERT_TRUE(LoadForm(PromptForm));
        // If OK read the address box again, this address would land in the file and the
        // comparisons of the bytes would fail.
        SetAddressBox("http://typed-since.example/");
        Click(PromptForm_OkButton);
        PumpFor(50);
    }
};

TEST_F(BlacklistPrompt, AsksAboutTheShownAddressAndCancelAddsNothing)
{
    SetAddressBox("http://asked.example/");
    ASSERT_TRUE(LoadForm(PromptForm));
    EXPECT_EQ(ReadUnitText(PromptForm_QuestionLabel, UnitProperty::Caption),
              "是否将该网址http://asked.example/加入黑名单？");
    EXPECT_EQ(ReadUnitText(PromptForm, UnitProperty::Caption), "提示框");
    Click(PromptForm_CancelButton);
    PumpFor(50);
    EXPECT_FALSE(IsFormLoaded(PromptForm));
    // Cancel must not even leave an empty file behind.
    EXPECT_EQ(GetFileAttributesA(ListFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(BlacklistPrompt, OkAppendsTheAskedAddressAndKeepsEveryOldByte)
{
    // The length is given because the literal is full of zero bytes, and a conversion without it
    // would stop after the third byte. The text ends in a zero byte, not in a line feed, so a line
    // break is expected before the new address.
    std::string utf16 = std::string("\xff\xfeh\0t\0t\0p\0:\0/\0/\0u\0/\0", 20);
    struct Case {
        const char* label;
        bool present;
        std::string old;
        std::string expected;
    } cases[] = {
        {"no file yet", false, "", "http://bad.example/"},
        {"a file of zero bytes", true, "", "http://bad.example/"},
        {"an address and a line break", true, "http://old.example/\r\n", "http://old.example/\r\nhttp://bad.example/"},
        {"an address without a line break", true, "http://old.example/", "http://old.example/\r\nhttp://bad.example/"},
        {"another encoding", true, utf16, utf16 + "\r\nhttp://bad.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RemoveList();
        if (c.present)
            WriteList(c.old);
        AddThroughPrompt("http://bad.example/");
        EXPECT_FALSE(IsFormLoaded(PromptForm));
        // The old bytes are compared too, so a rewrite in another encoding or with its line ends
        // changed would fail here.
        EXPECT_EQ(ListBytes(), c.expected);
    }
    // The list in use is the one read at start: nothing added shows in it yet.
    EXPECT_EQ(FindText(BlacklistMatchText, "bad.example", 1, true), -1);
}

TEST_F(BlacklistPrompt, TwoPromptsOnOneAddressAddItTwiceOnLinesOfTheirOwn)
{
    AddThroughPrompt("http://twice.example/");
    AddThroughPrompt("http://twice.example/");
    // The first prompt finds no file and writes the bare address. The second finds '/' as the last
    // byte and puts a line break first; nothing looks for an address that is already there.
    EXPECT_EQ(ListBytes(), "http://twice.example/\r\nhttp://twice.example/");
    LoadBlacklist();
    // The two copies do not run together into an address that neither of them is.
    EXPECT_EQ(FindText(BlacklistMatchText, "example/http", 1, true), -1);
}

TEST_F(BlacklistPrompt, AFailedWriteKeepsThePromptOpenAndSaysSo)
{
    // Wine lets its root user write read-only files, so the file is made unwritable by
    // the other means Windows has: another program holding it without write sharing,
    // and a folder standing where the file should be.
    struct Case {
        const char* label;
        bool folder;
    } cases[] = {{"held open without write sharing", false}, {"a folder of that name", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RemoveList();
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.folder) {
            ASSERT_TRUE(CreateDirectoryA(ListFile().c_str(), nullptr));
        } else {
            WriteList("http://kept.example/");
            // Sharing for reading only: the prompt's attempt to open the file for writing fails
            // while this handle is open, yet ListBytes can still read it.
            holder = CreateFileA(ListFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        AddThroughPrompt("http://refused.example/");
        // An ASSERT, because the rest of the case presses OK in this same prompt again.
        ASSERT_TRUE(IsFormLoaded(PromptForm));
        EXPECT_EQ(ReadUnitText(PromptForm_QuestionLabel, UnitProperty::Caption), PROMPT_APPEND_FAILED);
        // Once the file can be written, OK adds the address the prompt asked about.
        if (c.folder) {
            // The folder has to go before OK can create a file of that name.
            RemoveDirectoryA(ListFile().c_str());
        } else {
            EXPECT_EQ(ListBytes(), "http://kept.example/");
            // Closed only after the content was compared, so the refused attempt is known to have
            // left the file as it was.
            CloseHandle(holder);
        }
        // The address box has held another address since before the first try. The expected bytes
        // show that the prompt keeps its own address through a failure as well.
        Click(PromptForm_OkButton);
        PumpFor(50);
        EXPECT_FALSE(IsFormLoaded(PromptForm));
        EXPECT_EQ(ListBytes(),
                  c.folder ? "http://refused.example/" : "http://kept.example/\r\nhttp://refused.example/");
    }
}

// ---- The check -----------------------------------------------------------------------

class BlacklistCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadBrowsingForms();
        CloseOpenedTabs();
    }
    void TearDown() override
    {
        // Tabs first, then the file, then the load: the list in use is a global, and loading with
        // no file there empties it for the tests that follow.
        CloseOpenedTabs();
        RemoveList();
        LoadBlacklist();
    }
    static void CloseOpenedTabs()
    {
        // The timer stops first, so that no tick of the check closes a tab while this loop does.
        WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
        // The strip counts one page more than there are web views, so 2 means that just the first
        // tab is left. Closing page 1 moves the later tabs down, and the loop takes the next one
        // from the same place.
        while (TabCount(BrowserForm_TabStrip) > 2) {
            WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 1);
            BrowserForm_TabStrip_DoubleClick(0, 0, 0);
        }
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 0);
        // The handler is called directly so that the form follows the change of page.
        BrowserForm_TabStrip_TabPressed(0);
    }
    // The file comes before the load, because the list in use changes only when it is loaded.
    static void UseList(const std::string& bytes)
    {
        WriteList(bytes);
        LoadBlacklist();
    }
    // A page asks for a new window on address; the new tab reports it as a page does.
    static UnitRef OpenFromPage(const Text& address)
    {
        Text copy = address;
        OpenInNewTab(copy);
        // A new tab's view is added at the end of the list.
        UnitRef view = TabWebViews.back();
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(NavigateAndWait(view, address));
        ReportTitle(view, L"page");
        return view;
    }
    // Looks for the view itself and not for its index, which shifts when a tab to its left closes.
    static bool IsOpen(UnitRef view)
    {
        for (UnitRef v : TabWebViews)
            if (v == view)
                return true;
        return false;
    }
    static bool TimerStopped() { return TimerInterval() == 0; }
};

TEST_F(BlacklistCheck, ClosesAListedTabWhateverTheCaseAndShowsTheOneToItsLeft)
{
    TestHttpServer server({{"/bad", {200, "text/html", "<html></html>"}}, {"/good", {200, "text/html", ""}}});
    Text bad = server.Url("/bad"), good = server.Url("/good");
    // The stored address is in capitals with blanks around it, while the page's own is as the
    // server gives it. A match therefore needs the blanks removed and the case ignored.
    Text upper = bad;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z')
            ch = (char)(ch - 'a' + 'A');
    UseList("  " + upper + " \r\n  http://other.example/  \r\n");

    UnitRef goodView = OpenFromPage(good);
    // Stopped after the good tab has opened, so the interval read below can only come from opening
    // the bad one.
    WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
    UnitRef badView = OpenFromPage(bad);
    ASSERT_EQ(TimerInterval(), BLACKLIST_CHECK_DELAY_MS);
    ASSERT_EQ(AddressBox(), bad);
    // The timer's own tick, 555 ms after the tab opened.
    PumpFor(2000, [] { return TabWebViews.size() == 2; });
    EXPECT_FALSE(IsOpen(badView));
    EXPECT_EQ(CurrentPage(), 1);
    // The closed tab was at index 2; its left neighbour at index 1 must be the same view as
    // before, not a new one.
    EXPECT_EQ(TabWebViews[1], goodView);
    // The tab shown in its place is not listed: the next tick empties the box and stops.
    EXPECT_EQ(AddressBox(), good);
    PumpFor(2000, TimerStopped);
    EXPECT_TRUE(TimerStopped());
    EXPECT_EQ(AddressBox(), "");
    EXPECT_TRUE(IsOpen(goodView));
}

TEST_F(BlacklistCheck, MatchesTheTabsOwnAddressAsPartOfTheList)
{
    TestHttpServer server({{"/a", {200, "text/html", ""}}, {"/ay", {200, "text/html", ""}}});
    Text page = server.Url("/a");
    UseList(page + "x\r\nzzz");
    struct Case {
        const char* label;
        Text address;
        bool closed;
    } cases[] = {
        {"part of a stored address", page, true},
        {"not in the list", server.Url("/ay"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UnitRef view = OpenFromPage(c.address);
        // Whatever the box shows: the tab's own address is checked.
        SetAddressBox(c.closed ? "http://elsewhere.example/" : page);
        CheckAddressAgainstBlacklist();
        EXPECT_EQ(IsOpen(view), !c.closed);
        EXPECT_TRUE(TimerStopped() != c.closed);
        CloseOpenedTabs();
    }
    // A new tab whose view reports no address yet is checked by the address it was
    // opened on.
    Text copy = page;
    OpenInNewTab(copy);
    UnitRef view = TabWebViews.back();
    SetAddressBox("");
    CheckAddressAgainstBlacklist();
    EXPECT_FALSE(IsOpen(view));
}

// What the user types into the address box while the checked tab is shown is not the
// tab's address: typing the first letters of a listed address closes nothing.
TEST_F(BlacklistCheck, TextTypedIntoTheBoxIsNeverMatched)
{
    TestHttpServer server({{"/fine", {200, "text/html", ""}}});
    RefusingPort refusing;
    Text nowhere = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/fine";
    UseList("http://listed.example/\r\n");
    struct Case {
        const char* label;
        Text address;
        bool reported;  // the view has reported its page already
    } cases[] = {
        {"a page that has loaded", server.Url("/fine"), true},
        {"a page that has not loaded", nowhere, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UnitRef view = c.reported ? OpenFromPage(c.address) : UnitRef{};
        if (!c.reported) {
            Text copy = c.address;
            OpenInNewTab(copy);
            view = TabWebViews.back();
        }
        ASSERT_EQ(CurrentPage(), 1);
        HWND edit = UnitWindowHandle(AddressBarPopup_AddressEdit);
        SetFocus(edit);
        SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)"");
        SendMessageA(edit, WM_CHAR, 'h', 1);
        ASSERT_EQ(AddressBox(), "h");
        // The timer's own ticks, 555 ms after the tab opened and on.
        PumpFor(1500, TimerStopped);
        EXPECT_TRUE(IsOpen(view));
        EXPECT_TRUE(TimerStopped());
        EXPECT_EQ(AddressBox(), "h");  // what the user typed stays
        CloseOpenedTabs();
    }
}

TEST_F(BlacklistCheck, ClosesTheTabThePageOpenedWhereverTheUserWent)
{
    TestHttpServer server({{"/listed", {200, "text/html", ""}}, {"/mine", {200, "text/html", ""}}});
    Text listed = server.Url("/listed"), mine = server.Url("/mine");
    UseList(listed + "\r\n" + mine + "\r\n");
    // The user's own tab 1 shows a listed address too, but no page opened it.
    UnitRef userView = OpenFromPage(mine);
    // Stopped so that no tick for the user's tab falls into the opening of the next one.
    WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
    UnitRef opened = OpenFromPage(listed);
    // Before the tick the user goes back to the first tab.
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, 0);
    BrowserForm_TabStrip_TabPressed(0);
    // Taken before the check, to show that closing a tab in the background leaves the box alone.
    Text firstAddress = AddressBox();
    CheckAddressAgainstBlacklist();
    EXPECT_FALSE(IsOpen(opened));
    EXPECT_TRUE(IsOpen(userView));
    EXPECT_EQ(CurrentPage(), 0);  // the shown tab stays shown
    EXPECT_EQ(AddressBox(), firstAddress);
    // Two web views are left, the first and the user's, and the strip counts one page more.
    EXPECT_EQ(TabCount(BrowserForm_TabStrip), 3);
}

TEST_F(BlacklistCheck, ClosesListedTabsDownToTheFirstWhichStays)
{
    TestHttpServer server({{"/x", {200, "text/html", ""}}});
    Text listed = server.Url("/x");
    UseList(listed);
    ASSERT_TRUE(NavigateAndWait(BrowserForm_WebView, listed));
    OpenFromPage(listed);
    WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
    OpenFromPage(listed);
    ASSERT_EQ(TabWebViews.size(), 3u);
    CheckAddressAgainstBlacklist();
    EXPECT_EQ(TabWebViews.size(), 2u);
    EXPECT_EQ(CurrentPage(), 1);
    CheckAddressAgainstBlacklist();
    EXPECT_EQ(TabWebViews.size(), 1u);
    EXPECT_EQ(CurrentPage(), 0);
    EXPECT_EQ(TimerInterval(), BLACKLIST_CHECK_DELAY_MS);
    // The first tab can never be closed: with it reached, nothing is left to decide.
    CheckAddressAgainstBlacklist();
    EXPECT_EQ(TabWebViews.size(), 1u);
    EXPECT_TRUE(TimerStopped());
    NavigateAndWait(BrowserForm_WebView, "about:blank");
}

// The tab the check closes may lie left or right of the one the user has gone to: the
// user's tab stays shown, with its view on top, its address in the box and the close
// button on its header.
TEST_F(BlacklistCheck, TheShownTabStaysShownWhicheverSideTheClosedTabLies)
{
    TestHttpServer server({{"/listed", {200, "text/html", ""}}, {"/mine", {200, "text/html", ""}}});
    Text listed = server.Url("/listed"), mine = server.Url("/mine");
    UseList(listed + "\r\n");
    struct Case {
        const char* label;
        bool mineFirst;  // the user's tab left of the listed one
    } cases[] = {{"the shown tab right of the closed one", false}, {"the shown tab left of it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UnitRef mineView{}, listedView{};
        if (c.mineFirst) {
            mineView = OpenFromPage(mine);
            WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
            listedView = OpenFromPage(listed);
        } else {
            listedView = OpenFromPage(listed);
            mineView = OpenFromPage(mine);
            StartBlacklistCheck(listedView, listed);
        }
        ASSERT_EQ(TabWebViews.size(), 3u);
        int minePage = c.mineFirst ? 1 : 2;
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, minePage);
        BrowserForm_TabStrip_TabPressed(minePage);
        CheckAddressAgainstBlacklist();
        ASSERT_EQ(TabWebViews.size(), 2u);
        EXPECT_FALSE(IsOpen(listedView));
        EXPECT_EQ(TabWebViews[1], mineView);
        EXPECT_EQ(CurrentPage(), 1);
        EXPECT_EQ(AddressBox(), mine);
        HWND top = GetWindow(UnitWindowHandle(BrowserForm_WebView), GW_HWNDFIRST);
        while (top && top != UnitWindowHandle(TabWebViews[0]) && top != UnitWindowHandle(TabWebViews[1]))
            top = GetWindow(top, GW_HWNDNEXT);
        EXPECT_EQ(top, UnitWindowHandle(mineView));
        RECT header = {};
        ASSERT_TRUE(TabHeaderRect(BrowserForm_TabStrip, 1, header));
        EXPECT_EQ(ReadUnitNumber(BrowserForm_TabCloseButton, UnitProperty::Left),
                  ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::Left) + header.right - 13);
        CloseOpenedTabs();
    }
}

TEST_F(BlacklistCheck, AnEmptyListStopsTheCheckAtItsFirstTick)
{
    RemoveList();
    // Loading after the removal matters: the list in use would otherwise still be the one loaded
    // before.
    LoadBlacklist();
    TestHttpServer server({{"/p", {200, "text/html", ""}}});
    UnitRef view = OpenFromPage(server.Url("/p"));
    CheckAddressAgainstBlacklist();
    EXPECT_TRUE(IsOpen(view));
    // An empty list ends the check, unlike an empty address, which keeps the timer running: there
    // is nothing a later tick could find.
    EXPECT_TRUE(TimerStopped());
    EXPECT_EQ(AddressBox(), "");
}

}  // namespace

// The tests write and delete ss.txt in the program's folder, so they are run through the helper
// that works in a copy of it; its result is the exit code.
int main(int argc, char** argv)
{
    return program_copy::RunTestsInFolderCopy(argc, argv);
}
