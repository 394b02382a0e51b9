// The web view's COM container with the real WebBrowser control, and its event sink
// driven through IDispatch::Invoke with the arguments the control passes.
#include <gtest/gtest.h>

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "browsing/test_window.h"
#include "platform/web_view.h"
#include "support/gui_counts.h"
#include "support/new_window_args.h"

using browsing_test::PumpMessages;
using browsing_test::TestWindow;

namespace {

// The WebBrowser control needs OLE initialised on the thread that creates it. GoogleTest calls
// SetUp once, before the first test and on the thread that runs the tests, so the fixtures can
// create views without any OLE set-up of their own.
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { OleInitialize(nullptr); }
};
// Initialising this pointer registers the environment during static initialisation, before the
// tests run. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// Takes a position and a size and returns edges, with right and bottom exclusive: MakeRect(10, 20,
// 400, 300) gives {10, 20, 410, 320}.
RECT MakeRect(int x, int y, int w, int h)
{
    return RECT{x, y, x + w, y + h};
}

// The counter is the address of an int passed through the LPARAM. Returning TRUE keeps the
// enumeration going; FALSE would stop it at the first window and make the totals wrong.
BOOL CALLBACK CountOne(HWND, LPARAM counter)
{
    ++*(int*)counter;
    return TRUE;
}

// EnumThreadWindows reports top-level windows without their children, so this callback counts the
// window itself and then enumerates below it. EnumChildWindows already descends to grandchildren,
// so CountOne is enough there and no window is counted twice.
BOOL CALLBACK CountWithChildren(HWND window, LPARAM counter)
{
    ++*(int*)counter;
    EnumChildWindows(window, CountOne, counter);
    return TRUE;
}

// Counts every descendant of the parent, not just its direct children, so a control window left
// behind deep inside a view's window would show up too.
int CountWindows(HWND parent)
{
    int count = 0;
    EnumChildWindows(parent, CountOne, (LPARAM)&count);
    return count;
}

// Limited to the calling thread, so windows of other threads and processes cannot disturb a
// before-and-after comparison.
int CountThreadWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWithChildren, (LPARAM)&count);
    return count;
}

// Calls the sink the way the control does: IDispatch::Invoke with DISPATCH_METHOD and
// the arguments last first.
HRESULT Raise(WebView& view, DISPID id, std::vector<VARIANTARG> args)
{
    // The sink pointer is borrowed and not released here. A view without a sink gives
    // E_NOINTERFACE, which makes the caller's expectation of S_OK or E_INVALIDARG fail instead of
    // crashing the test run.
    IDispatch* sink = view.EventSink();
    if (!sink)
        return E_NOINTERFACE;
    // The VARIANTARGs are plain structs and nothing clears them afterwards, so strings and
    // by-reference targets stay the caller's to free. An empty vector gives an argument count of
    // 0.
    DISPPARAMS params = {args.data(), nullptr, (UINT)args.size(), 0};
    return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

// Wraps the string without copying it. The caller keeps ownership, must keep the string alive
// through the call and frees it with SysFreeString.
VARIANTARG BstrArg(BSTR text)
{
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = text;
    return arg;
}

// Storage for what the new-window events pass by reference. The argument vectors hold pointers to
// cancel and newDispatch, so the object must outlive the call and stay where it is; afterwards the
// test reads the sink's answer from these fields.
struct NewWindowArgs {
    IDispatch* newDispatch = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    BSTR url = nullptr;
    BSTR context = nullptr;
    ~NewWindowArgs()
    {
        // SysFreeString accepts null, so an object that only built NewWindow2 arguments needs no
        // check.
        SysFreeString(url);
        SysFreeString(context);
    }

    std::vector<VARIANTARG> NewWindow2() { return NewWindow2Args(&cancel, &newDispatch); }
    std::vector<VARIANTARG> NewWindow3(const wchar_t* address)
    {
        // The strings are allocated on the first call and then kept for the destructor, so a
        // second call on the same object would reuse them and ignore its address.
        if (!url)
            url = SysAllocString(address);
        if (!context)
            context = SysAllocString(L"http://127.0.0.1/page.html");
        // The order is reversed, as IDispatch wants it: args[0] is the event's last parameter, the
        // URL, and args[4] its first, the dispatch pointer to fill in.
        std::vector<VARIANTARG> args(5);
        for (auto& a : args)
            VariantInit(&a);
        args[0] = BstrArg(url);
        args[1] = BstrArg(context);
        args[2].vt = VT_UI4;
        args[2].ulVal = 0x6;  // NWMF_USERINITED | NWMF_FIRST
        args[3].vt = VT_BYREF | VT_BOOL;
        args[3].pboolVal = &cancel;
        args[4].vt = VT_BYREF | VT_DISPATCH;
        args[4].ppdispVal = &newDispatch;
        return args;
    }
};

class WebViewTest : public ::testing::Test {
protected:
    // Each test gets a fresh parent. As a fixture member it outlives the views that a test body
    // holds in local variables, so those are destroyed while their parent window still exists.
    TestWindow parent;
};

TEST_F(WebViewTest, HostsTheControlInPlaceAndFollowsItsBounds)
{
    auto view = WebView::Create(parent.Handle(), MakeRect(10, 20, 400, 300), 77);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->Control());
    EXPECT_EQ(GetParent(view->Window()), parent.Handle());
    EXPECT_EQ(GetDlgCtrlID(view->Window()), 77);
    // In-place activation gives the control a window of its own inside ours.
    HWND control = GetWindow(view->Window(), GW_CHILD);
    ASSERT_TRUE(control);
    RECT client;
    // Client coordinates start at 0, 0, so right and bottom are the control's width and height,
    // 400 and 300; the view's offset of 10, 20 plays no part.
    GetClientRect(control, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);

    EXPECT_TRUE(view->Navigate("about:blank"));
    PumpMessages(300);

    view->SetBounds(MakeRect(5, 6, 200, 120));
    PumpMessages(50);
    RECT bounds = view->Bounds();
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, 6);
    EXPECT_EQ(bounds.right - bounds.left, 200);
    EXPECT_EQ(bounds.bottom - bounds.top, 120);
    // Uses the control handle fetched before the resize: the existing window must have followed
    // the new bounds, not been replaced.
    GetClientRect(control, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 120);

    view->SetVisible(false);
    EXPECT_FALSE(view->Visible());
    EXPECT_FALSE(IsWindowVisible(view->Window()));
    view->SetVisible(true);
    EXPECT_TRUE(view->Visible());

    view->SetSilent(true);
    EXPECT_TRUE(view->Silent());
    view->SetSilent(false);
    EXPECT_FALSE(view->Silent());

    // No history yet: the commands fail inside the control and change nothing here.
    view->RunCommand(WebView::COMMAND_BACK);
    view->RunCommand(WebView::COMMAND_FORWARD);
    view->RunCommand(WebView::COMMAND_REFRESH);
    view->RunCommand(3);
    PumpMessages(50);
    EXPECT_TRUE(IsWindow(view->Window()));
}

TEST_F(WebViewTest, IsFoundByItsWindowAndFocusGoesInside)
{
    auto view = WebView::Create(parent.Handle(), MakeRect(0, 0, 300, 200));
    ASSERT_TRUE(view);
    EXPECT_EQ(WebView::FromWindow(view->Window()), view.get());
    EXPECT_EQ(WebView::FromWindow(parent.Handle()), nullptr);
    SetForegroundWindow(parent.Handle());
    view->Focus();
    PumpMessages(50);
    // Focus may rest on the view's own window or on a descendant the control created; which one is
    // up to the control, so both count.
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == view->Window() || IsChild(view->Window(), focus));
    // The handle is saved because the view is gone after reset. The lookup by this dead handle
    // must then give null, not a pointer to the destroyed view.
    HWND window = view->Window();
    view.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(WebView::FromWindow(window), nullptr);
}

TEST_F(WebViewTest, CopyHasTheSettingsAndEventsButIsItsOwnControl)
{
    auto view = WebView::Create(parent.Handle(), MakeRect(3, 4, 320, 240), 5);
    ASSERT_TRUE(view);
    view->SetSilent(true);
    int titles = 0;
    WebView::Events events;
    // The counter is captured by reference, so the view and its copy, which gets the same
    // handlers, add to one total.
    events.titleChanged = [&] { ++titles; };
    view->SetEvents(events);
    view->Navigate("about:blank");

    auto copy = view->Copy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->Window(), view->Window());
    EXPECT_NE(copy->Control(), view->Control());
    EXPECT_EQ(GetParent(copy->Window()), parent.Handle());
    RECT a = view->Bounds(), b = copy->Bounds();
    EXPECT_TRUE(EqualRect(&a, &b));
    EXPECT_TRUE(copy->Silent());
    EXPECT_TRUE(copy->Title().empty());

    BSTR title = SysAllocString(L"copy");
    // The title is raised on the copy alone: the shared handler runs once, the copy takes the
    // text, and the original's title stays empty, which shows that the two keep separate state.
    EXPECT_EQ(Raise(*copy, DISPID_TITLECHANGE, {BstrArg(title)}), S_OK);
    SysFreeString(title);
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(copy->Title(), "copy");
    EXPECT_TRUE(view->Title().empty());
}

TEST_F(WebViewTest, CreateAndDestroyLeaveNoWindowsObjectsOrHandles)
{
    // The first view loads the control's libraries and their own lasting objects.
    {
        auto warm = WebView::Create(parent.Handle(), MakeRect(0, 0, 300, 200));
        ASSERT_TRUE(warm);
        warm->Navigate("about:blank");
        PumpMessages(200);
    }
    PumpMessages(100);
    // The baselines are taken after the warm-up view is destroyed and its leftover messages are
    // pumped, so late clean-up is not mistaken for a change made by the loop.
    DWORD userBefore = UserObjectCount();
    DWORD gdiBefore = GdiObjectCount();
    int windowsBefore = CountThreadWindows();
    int childrenBefore = CountWindows(parent.Handle());
    // One object leaked per cycle would add 200, far beyond the slack of 5 allowed for GDI objects
    // below. Each view dies at the end of its pass, soon after its navigation was started.
    for (int cycle = 0; cycle < 200; ++cycle) {
        auto view = WebView::Create(parent.Handle(), MakeRect(0, 0, 300, 200));
        ASSERT_TRUE(view) << "cycle " << cycle;
        view->Navigate("about:blank");
        view->SetBounds(MakeRect(1, 1, 250, 150));
        PumpMessages(0);
    }
    PumpMessages(200);
    EXPECT_EQ(CountWindows(parent.Handle()), childrenBefore);
    EXPECT_EQ(CountThreadWindows(), windowsBefore);
    EXPECT_EQ(UserObjectCount(), userBefore);
    // A few objects that the system's controls create once and keep may appear; a view
    // that leaked would leave hundreds.
    EXPECT_LE(GdiObjectCount(), gdiBefore + 5);
    EXPECT_EQ(WebViewHostObjectCount(), 0);
}

TEST_F(WebViewTest, DestroyingTheParentFirstTearsTheControlDown)
{
    {
        TestWindow owner;
        auto view = WebView::Create(owner.Handle(), MakeRect(0, 0, 200, 100));
        ASSERT_TRUE(view);
        // DestroyWindow destroys child windows before it returns, so the host object count must be
        // 0 at once, with no messages pumped and the view object still alive.
        DestroyWindow(owner.Handle());
        EXPECT_EQ(WebViewHostObjectCount(), 0);
        // The object outlives its window: every operation is now a harmless no-op.
        EXPECT_FALSE(view->Navigate("about:blank"));
        EXPECT_TRUE(view->Address().empty());
        view->SetBounds(MakeRect(0, 0, 10, 10));
        view->Focus();
    }
    // Checked again after the view's destructor has run on a window that was already gone.
    EXPECT_EQ(WebViewHostObjectCount(), 0);
}

// ---- The event sink, with the arguments the control builds -------------------------

class WebViewSinkTest : public WebViewTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use view without
    // checking it. The handlers query the view from inside the event, which records what it
    // reports at that moment.
    void SetUp() override
    {
        view = WebView::Create(parent.Handle(), MakeRect(0, 0, 300, 200));
        ASSERT_TRUE(view);
        WebView::Events events;
        events.titleChanged = [this] { titles.push_back(view->Title()); };
        events.statusTextChanged = [this] { statuses.push_back(view->StatusText()); };
        // Returning true lets the window open; returning false makes the sink set Cancel to
        // VARIANT_TRUE.
        events.newWindowRequested = [this] {
            ++newWindows;
            return allowNewWindow;
        };
        view->SetEvents(events);
    }
    // Members of the derived fixture are destroyed before those of its base, so the view goes
    // before its parent window.
    std::unique_ptr<WebView> view;
    std::vector<std::string> titles, statuses;
    int newWindows = 0;
    bool allowNewWindow = false;
};

TEST_F(WebViewSinkTest, TitleAndStatusTextArriveInTheProgramsCodePage)
{
    struct Case {
        const wchar_t* text;
        std::string expected;
    };
    const Case cases[] = {
        {L"Example Domain", "Example Domain"},
        {L"\x65B0\x95FB\x4E2D\x5FC3 - News", "新闻中心 - News"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        BSTR text = SysAllocString(c.text);
        // Cleared for each case, so the size checks below prove that one event calls its handler
        // exactly once.
        titles.clear();
        statuses.clear();
        EXPECT_EQ(Raise(*view, DISPID_TITLECHANGE, {BstrArg(text)}), S_OK);
        EXPECT_EQ(Raise(*view, DISPID_STATUSTEXTCHANGE, {BstrArg(text)}), S_OK);
        // Freed before the view is queried again, so Title and StatusText must come from the
        // view's own converted copy and not from the event's string.
        SysFreeString(text);
        ASSERT_EQ(titles.size(), 1u);
        ASSERT_EQ(statuses.size(), 1u);
        // Inside the event the view already reports the new text.
        EXPECT_EQ(titles[0], c.expected);
        EXPECT_EQ(statuses[0], c.expected);
        EXPECT_EQ(view->Title(), c.expected);
        EXPECT_EQ(view->StatusText(), c.expected);
    }
}

TEST_F(WebViewSinkTest, NewWindowAnswersSetCancel)
{
    struct Case {
        bool useNewWindow3;
        bool allow;
        VARIANT_BOOL expectedCancel;
    };
    const Case cases[] = {
        {false, false, VARIANT_TRUE},
        {false, true, VARIANT_FALSE},
        {true, false, VARIANT_TRUE},
        {true, true, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "NewWindow" << (c.useNewWindow3 ? 3 : 2) << " allow " << c.allow);
        // A status text in between ends any pairing of the two events.
        BSTR status = SysAllocString(L"http://127.0.0.1/next.html");
        Raise(*view, DISPID_STATUSTEXTCHANGE, {BstrArg(status)});
        SysFreeString(status);
        Sleep(0);
        allowNewWindow = c.allow;
        newWindows = 0;
        // Cancel starts as VARIANT_FALSE. In the case {true, false, VARIANT_TRUE} the handler
        // answers false to NewWindow3 and the sink must write VARIANT_TRUE through the pointer; in
        // the allowed cases the value has to end as VARIANT_FALSE.
        NewWindowArgs args;
        std::vector<VARIANTARG> params =
            c.useNewWindow3 ? args.NewWindow3(L"http://127.0.0.1/popup.html") : args.NewWindow2();
        EXPECT_EQ(Raise(*view, c.useNewWindow3 ? DISPID_NEWWINDOW3 : DISPID_NEWWINDOW2, params), S_OK);
        EXPECT_EQ(newWindows, 1);
        EXPECT_EQ(args.cancel, c.expectedCancel);
        // Even for an allowed window the view supplies no browser object of its own.
        EXPECT_EQ(args.newDispatch, nullptr);
    }
}

TEST_F(WebViewSinkTest, NewWindow3AfterNewWindow2IsTheSameRequest)
{
    allowNewWindow = true;
    NewWindowArgs first;
    EXPECT_EQ(Raise(*view, DISPID_NEWWINDOW2, first.NewWindow2()), S_OK);
    NewWindowArgs second;
    EXPECT_EQ(Raise(*view, DISPID_NEWWINDOW3, second.NewWindow3(L"http://127.0.0.1/a.html")), S_OK);
    // Two events but one question: NewWindow2 raised the count to 1, and the NewWindow3 right
    // after it must reuse that answer without asking again. The pairing is then used up, so the
    // third event brings the count to 2.
    EXPECT_EQ(newWindows, 1);
    EXPECT_EQ(second.cancel, VARIANT_FALSE);
    // The next request is new again.
    NewWindowArgs third;
    EXPECT_EQ(Raise(*view, DISPID_NEWWINDOW3, third.NewWindow3(L"http://127.0.0.1/b.html")), S_OK);
    EXPECT_EQ(newWindows, 2);
}

TEST_F(WebViewSinkTest, WithoutAHandlerTheWindowIsAllowed)
{
    // Replaces the handlers from SetUp with empty ones, so the sink has to cope with a missing
    // handler and leave Cancel as it was.
    view->SetEvents(WebView::Events());
    NewWindowArgs args;
    EXPECT_EQ(Raise(*view, DISPID_NEWWINDOW2, args.NewWindow2()), S_OK);
    EXPECT_EQ(args.cancel, VARIANT_FALSE);
}

TEST_F(WebViewSinkTest, MalformedArgumentsRaiseNothing)
{
    VARIANTARG number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 5;
    // A missing argument and one of the wrong type are both refused with E_INVALIDARG, before any
    // handler runs or any text changes hands.
    EXPECT_EQ(Raise(*view, DISPID_TITLECHANGE, {}), E_INVALIDARG);
    EXPECT_EQ(Raise(*view, DISPID_TITLECHANGE, {number}), E_INVALIDARG);
    EXPECT_EQ(Raise(*view, DISPID_STATUSTEXTCHANGE, {number}), E_INVALIDARG);
    NewWindowArgs args;
    std::vector<VARIANTARG> params = args.NewWindow2();
    params[0] = number;  // Cancel not by reference
    EXPECT_EQ(Raise(*view, DISPID_NEWWINDOW2, params), E_INVALIDARG);
    EXPECT_EQ(Raise(*view, DISPID_NEWWINDOW3, args.NewWindow2()), E_INVALIDARG);  // too few
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(newWindows, 0);
    // Events the view does not handle are accepted and ignored.
    EXPECT_EQ(Raise(*view, DISPID_DOCUMENTCOMPLETE, {}), S_OK);
}

TEST_F(WebViewSinkTest, AHandlerMayDestroyTheViewThatRaisedTheEvent)
{
    WebView::Events events;
    events.newWindowRequested = [this] {
        // The view is destroyed while its sink is still inside Invoke, and the handler then still
        // returns an answer. The sink must therefore deliver Cancel without touching the view
        // again.
        view.reset();
        return false;
    };
    view->SetEvents(events);
    // The sink is called directly, not through Raise, because the test needs the pointer after the
    // view is gone. The extra reference keeps it valid until the Release below.
    IDispatch* sink = view->EventSink();
    sink->AddRef();  // the control holds its sink during a call, as we do here
    NewWindowArgs args;
    std::vector<VARIANTARG> params = args.NewWindow2();
    DISPPARAMS dp = {params.data(), nullptr, (UINT)params.size(), 0};
    EXPECT_EQ(sink->Invoke(DISPID_NEWWINDOW2, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    EXPECT_FALSE(view);
    EXPECT_EQ(args.cancel, VARIANT_TRUE);
    // A late call into a detached sink does nothing.
    BSTR title = SysAllocString(L"late");
    VARIANTARG arg = BstrArg(title);
    DISPPARAMS late = {&arg, nullptr, 1, 0};
    // With no view left behind it, the sink still answers S_OK.
    EXPECT_EQ(sink->Invoke(DISPID_TITLECHANGE, IID_NULL, 0, DISPATCH_METHOD, &late, nullptr, nullptr, nullptr), S_OK);
    SysFreeString(title);
    // Gives back the reference taken above before the host objects are counted.
    sink->Release();
    EXPECT_EQ(WebViewHostObjectCount(), 0);
}

TEST_F(WebViewSinkTest, KeysReachTheControlOnlyFromItsOwnWindows)
{
    MSG outside = {parent.Handle(), WM_KEYDOWN, VK_TAB, 0};
    EXPECT_FALSE(view->PreTranslateMessage(&outside));
    EXPECT_FALSE(WebViewPreTranslateMessage(&outside));
    // The window is the view's own this time, but a mouse message is not a key, so it must be left
    // to normal dispatch. A null message is refused as well.
    MSG mouse = {view->Window(), WM_LBUTTONDOWN, 0, 0};
    EXPECT_FALSE(view->PreTranslateMessage(&mouse));
    EXPECT_FALSE(view->PreTranslateMessage(nullptr));
    // A key in the view goes to the control's TranslateAccelerator; whether it takes it
    // is the control's choice, and nothing breaks either way.
    MSG inside = {view->Window(), WM_KEYDOWN, VK_F5, 0};
    view->PreTranslateMessage(&inside);
    WebViewPreTranslateMessage(&inside);
}

}  // namespace
