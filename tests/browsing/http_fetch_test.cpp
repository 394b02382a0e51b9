// The site-icon download against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "browsing/test_http_server.h"

#include <tlhelp32.h>
#include <wininet.h>

#include <cwchar>

#include "platform/http_fetch.h"

using browsing_test::BinaryBody;
using browsing_test::RefusingPort;
using browsing_test::TestHttpServer;
using Mode = TestHttpServer::Mode;

namespace {

// Built from the iterator range rather than a C string, so zero bytes inside a picture are kept
// and a comparison covers the whole length.
std::string AsString(const ByteSet& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The extra text goes in as raw header lines, so the caller ends each with its own CR LF, as the
// /moved.ico route does.
TestHttpServer::Route Answer(int status, std::string type, std::string body, std::string extra = "")
{
    TestHttpServer::Route route;
    route.status = status;
    route.contentType = std::move(type);
    route.body = std::move(body);
    route.extraHeaders = std::move(extra);
    return route;
}

// Status, content type and extra headers stay at the Route's defaults; just the mode and the body
// differ from a plain route.
TestHttpServer::Route Special(Mode mode, std::string body = "")
{
    TestHttpServer::Route route;
    route.mode = mode;
    route.body = std::move(body);
    return route;
}

TEST(HttpFetchTest, AnswersAndFailures)
{
    // The same bytes serve three routes: as a good answer, under status 500, and as the target of
    // the redirect. The 500 case thus shows that the status decides, not the body.
    const std::string icon = BinaryBody(1150);
    const std::string page = "<!DOCTYPE html><html><body>soft error</body></html>";
    TestHttpServer server({
        {"/favicon.ico", Answer(200, "image/x-icon", icon)},
        {"/soft.ico", Answer(200, "text/html", page)},
        {"/error.ico", Answer(404, "text/html", "<html><body>Not Found</body></html>")},
        {"/denied.ico", Answer(500, "image/x-icon", icon)},
        {"/empty.ico", Answer(200, "image/x-icon", "")},
        {"/moved.ico", Answer(302, "text/html", "", "Location: /favicon.ico\r\n")},
        {"/limit.bin", Answer(200, "application/octet-stream", BinaryBody(1000))},
        {"/over.bin", Answer(200, "application/octet-stream", BinaryBody(1001))},
        {"/big.bin", Answer(200, "application/octet-stream", BinaryBody(3 * 1024 * 1024))},
        {"/unannounced.bin", Special(Mode::NoLength, BinaryBody(1000))},
        {"/unannounced-over.bin", Special(Mode::NoLength, BinaryBody(1001))},
        {"/unannounced-big.bin", Special(Mode::NoLength, BinaryBody(3 * 1024 * 1024))},
    });
    ASSERT_NE(server.Port(), 0);
    FetchLimits small;
    small.maxBytes = 1000;

    // An empty expected string stands for failure. FetchUrlBytes gives its result by the bytes
    // alone, so a 200 with an empty body and a 404 look the same to the caller.
    struct Case {
        const char* path;
        FetchLimits limits;
        std::string expected;
    };
    const Case cases[] = {
        {"/favicon.ico", FetchLimits(), icon},
        {"/soft.ico", FetchLimits(), page},  // a 200 is a 200; the caller judges it
        {"/error.ico", FetchLimits(), ""},   // error statuses are failures
        {"/denied.ico", FetchLimits(), ""},
        {"/empty.ico", FetchLimits(), ""},
        {"/moved.ico", FetchLimits(), icon},      // redirects are followed
        {"/limit.bin", small, BinaryBody(1000)},  // exactly the cap
        {"/over.bin", small, ""},                 // one byte over
        {"/big.bin", FetchLimits(), ""},          // over the default 1 MiB
        // Without a Content-Length the cap is kept while the body arrives.
        {"/unannounced.bin", small, BinaryBody(1000)},
        {"/unannounced-over.bin", small, ""},
        {"/unannounced-big.bin", FetchLimits(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The redirect case can match just by following Location: /moved.ico has an empty body of
        // its own, while the 1150 icon bytes come from /favicon.ico.
        EXPECT_EQ(AsString(FetchUrlBytes(server.Url(c.path), c.limits)), c.expected);
    }
}

TEST(HttpFetchTest, SlowAndEndlessServersAreCutOff)
{
    TestHttpServer server({
        {"/stall-head.ico", Special(Mode::StallHead)},
        {"/stall-body.ico", Special(Mode::StallBody, BinaryBody(100))},
        {"/endless.ico", Special(Mode::Endless)},
    });
    // The receive time-out is for servers that fall silent, the total for those that keep sending.
    // The stall cases must end in under 3000 ms, so running on to the 3000 ms total would fail
    // them; the endless case gets 4000 ms, one second beyond that total.
    FetchLimits quick;
    quick.receiveTimeoutMs = 800;
    quick.totalTimeoutMs = 3000;
    struct Case {
        const char* path;
        DWORD withinMs;
    };
    const Case cases[] = {
        {"/stall-head.ico", 3000},
        {"/stall-body.ico", 3000},
        {"/endless.ico", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DWORD start = GetTickCount();
        EXPECT_TRUE(FetchUrlBytes(server.Url(c.path), quick).empty());
        // The unsigned difference stays right when the tick count wraps to zero: from 0xFFFFFF00
        // to 0x00000100 it gives 0x200, which is 512 ms.
        EXPECT_LT(GetTickCount() - start, c.withinMs);
    }
}

TEST(HttpFetchTest, ATricklingServerIsCutOffByTheTotalTimeOut)
{
    // A byte every 200 ms never lets a wait for data time out; 60 bytes take 12 s.
    TestHttpServer server({{"/trickle.ico", Special(Mode::Trickle, BinaryBody(60))}});
    // The receive time-out is set above the total on purpose. With 200 ms between bytes it has no
    // part in the result, and an end before 4000 ms has to come from the 1500 ms total.
    FetchLimits limits;
    limits.receiveTimeoutMs = 4000;
    limits.totalTimeoutMs = 1500;
    DWORD start = GetTickCount();
    EXPECT_TRUE(FetchUrlBytes(server.Url("/trickle.ico"), limits).empty());
    EXPECT_LT(GetTickCount() - start, 4000u);
}

TEST(HttpFetchTest, TheDefaultTimeOutEndsAStalledRequest)
{
    TestHttpServer server({{"/favicon.ico", Special(Mode::StallHead)}});
    DWORD start = GetTickCount();
    EXPECT_TRUE(FetchUrlBytes(server.Url("/favicon.ico")).empty());
    DWORD elapsed = GetTickCount() - start;
    // The bound is read from a fresh FetchLimits, so it follows the default if that changes; the
    // 3000 ms on top leave room for a slow machine.
    EXPECT_LT(elapsed, FetchLimits().receiveTimeoutMs + 3000);
}

TEST(HttpFetchTest, ARefusedConnectionFailsAtOnce)
{
    RefusingPort refusing;
    DWORD start = GetTickCount();
    EXPECT_TRUE(FetchUrlBytes("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/favicon.ico").empty());
    EXPECT_LT(GetTickCount() - start, 3000u);
}

TEST(HttpFetchTest, OnlyWebAddressesAreFetched)
{
    TestHttpServer server({{"/favicon.ico", Answer(200, "image/x-icon", BinaryBody(100))}});
    // Host, port and path belong to a route that does answer. An address below that was fetched by
    // mistake would therefore show in the server's request count.
    std::string hostAndPath = "127.0.0.1:" + std::to_string(server.Port()) + "/favicon.ico";
    // The bare host and path has no scheme at all, and the last entry holds a line break, which
    // would end the request line early and begin a header line.
    const std::string addresses[] = {
        "ftp://" + hostAndPath,
        "file:///C:/windows/win.ini",
        "about:blank",
        hostAndPath,
        "",
        "http://",
        "javascript:alert(1)",
        "http://" + hostAndPath + "\r\nX-Injected: 1",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(FetchUrlBytes(address).empty());
    }
    // Checked before the valid fetch below, which raises the count to 1.
    EXPECT_EQ(server.RequestCount(), 0);
    // Scheme letters in any case are still web addresses.
    EXPECT_EQ(FetchUrlBytes("HTTP://" + hostAndPath).size(), 100u);
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST(HttpFetchTest, ConnectsDirectlyWhateverTheProcessProxy)
{
    // The server must outlast the proxy change: the 64 bytes can arrive just by a direct
    // connection, since the proxy named for the whole process refuses.
    TestHttpServer server({{"/favicon.ico", Answer(200, "image/x-icon", BinaryBody(64))}});
    RefusingPort deadProxy;
    std::string proxy = "127.0.0.1:" + std::to_string(deadProxy.Port());
    std::string option = "ftp= " + proxy + ";http= " + proxy + ";https= " + proxy + ";socks= " + proxy;
    // Has the layout of WinINet's INTERNET_PROXY_INFO with narrow strings, as InternetSetOptionA
    // reads it. The option string must stay alive while the record points into it.
    struct {
        DWORD type;
        const char* proxy;
        const char* bypass;
    } record = {INTERNET_OPEN_TYPE_PROXY, option.c_str(), ""};
    ASSERT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_PROXY, &record, sizeof(record)));
    InternetSetOptionA(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
    EXPECT_EQ(FetchUrlBytes(server.Url("/favicon.ico")).size(), 64u);
    // The option was set with a null handle and so holds for the process. Direct access is put
    // back here, or the tests that run later would keep the dead proxy.
    record = {INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr};
    InternetSetOptionA(nullptr, INTERNET_OPTION_PROXY, &record, sizeof(record));
}

TEST(HttpFetchTest, AGivenProxyCarriesTheRequest)
{
    // The site itself refuses connections: only through the proxy is there an answer.
    RefusingPort site;
    std::string address = "http://127.0.0.1:" + std::to_string(site.Port()) + "/favicon.ico";
    // The route's key is the full address, not a path, because that is what a client writes in the
    // request line when it talks to a proxy.
    TestHttpServer proxy({{address, Answer(200, "image/x-icon", BinaryBody(48))}});
    std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_EQ(AsString(FetchUrlBytes(address, FetchLimits(), proxyAddress)), BinaryBody(48));
    // Must stop the test on failure, as the next line takes the first element of the list.
    ASSERT_EQ(proxy.RequestCount(), 1);
    EXPECT_EQ(proxy.RequestedPaths()[0], address);  // a proxy request names the whole address
    // Without one, the same address goes straight to the site.
    EXPECT_TRUE(FetchUrlBytes(address).empty());
    EXPECT_EQ(proxy.RequestCount(), 1);
    // A proxy text that would split the request is refused.
    EXPECT_TRUE(FetchUrlBytes(address, FetchLimits(), proxyAddress + "\r\nX: 1").empty());
}

// Filled in one assignment by the callback. The callback runs on the thread that waits for it, so
// the plain fields need no lock. The body is copied, since the callback gets just a reference.
struct BackgroundResult {
    bool done = false;
    ByteSet body;
    DWORD threadId = 0;
};

TEST(HttpFetchTest, ABackgroundFetchAnswersOnTheAskingThreadWhileTheServerStalls)
{
    TestHttpServer server(
        {{"/slow.ico", Answer(200, "image/x-icon", BinaryBody(32))}, {"/stall.ico", Special(Mode::StallHead)}});
    FetchLimits limits;
    // Long enough that the posted message, allowed 1000 ms, is answered while the transfer still
    // stalls, and short enough to end well within the 8000 ms wait further down.
    limits.receiveTimeoutMs = 1500;
    // Both are captured by reference, so they have to live until their callbacks have run.
    BackgroundResult stalled, answered;
    FetchUrlBytesInBackground(
        server.Url("/stall.ico"), "",
        [&](const ByteSet& body) {
            stalled = {true, body, GetCurrentThreadId()};
        },
        limits);
    EXPECT_FALSE(stalled.done);  // never inside the call
    EXPECT_EQ(BackgroundFetchesPending(), 1);
    // The thread is free meanwhile: a posted message is answered at once.
    DWORD posted = GetTickCount();
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
    DWORD answeredAfter = 0;
    // Spins without a Sleep so that no pause is added to the measured time. The time is taken
    // after each sweep of the queue, and the loop gives up past 3000 ms.
    for (bool seen = false; !seen;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message posted to the thread has no window. The test on hwnd keeps a window's own
            // message with the same number from being taken for it.
            if (msg.message == WM_APP + 7 && !msg.hwnd)
                seen = true;
            DispatchMessageW(&msg);
        }
        answeredAfter = GetTickCount() - posted;
        if (answeredAfter > 3000)
            break;
    }
    EXPECT_LT(answeredAfter, 1000u);
    EXPECT_FALSE(stalled.done);
    DWORD start = GetTickCount();
    // Messages are dispatched while waiting because the answer has to run on this thread; a plain
    // Sleep would keep it from arriving.
    while ((!stalled.done) && GetTickCount() - start < 8000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    }
    ASSERT_TRUE(stalled.done);
    EXPECT_TRUE(stalled.body.empty());
    EXPECT_EQ(stalled.threadId, GetCurrentThreadId());

    // No limits are given here, so the defaults apply; this is the ordinary, successful
    // counterpart to the stalled request above.
    FetchUrlBytesInBackground(server.Url("/slow.ico"), "", [&](const ByteSet& body) {
        answered = {true, body, GetCurrentThreadId()};
    });
    start = GetTickCount();
    while (!answered.done && GetTickCount() - start < 8000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    }
    ASSERT_TRUE(answered.done);
    EXPECT_EQ(AsString(answered.body), BinaryBody(32));
    EXPECT_EQ(answered.threadId, GetCurrentThreadId());
    EXPECT_EQ(BackgroundFetchesPending(), 0);
}

TEST(HttpFetchTest, TheServerStopsByItself)
{
    TestHttpServer server({{"/a", Answer(200, "text/plain", "a")}}, 2, 1500);
    EXPECT_EQ(AsString(FetchUrlBytes(server.Url("/a"))), "a");
    EXPECT_EQ(AsString(FetchUrlBytes(server.Url("/a"))), "a");
    // Two requests were its bound: the third finds no one.
    FetchLimits quick;
    // The short time-outs keep the expected failure quick, whether the connection is not made or
    // is made and stays silent.
    quick.connectTimeoutMs = 1000;
    quick.receiveTimeoutMs = 1000;
    EXPECT_TRUE(FetchUrlBytes(server.Url("/a"), quick).empty());
}

// Pumps this thread's messages until done() holds or ms have passed.
template <typename Done>
bool PumpUntil(Done done, DWORD ms)
{
    // The condition is tested before the first sweep, so one that already holds returns at once. A
    // condition that stays false turns this into a plain wait with messages running, as the 100 ms
    // waits below use it.
    for (DWORD start = GetTickCount(); !done(); Sleep(5)) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        // The condition is asked once more on expiry, since a message dispatched in this last
        // sweep may have met it.
        if (GetTickCount() - start > ms)
            return done();
    }
    return true;
}

// Refuses, through the system's own creation hook, every window of the background
// fetch's class made on this thread while it is installed.
int refusedWindows = 0;
LRESULT CALLBACK RefuseFetchWindow(int code, WPARAM wParam, LPARAM lParam)
{
    // Windows calls a CBT hook with this code before CreateWindowEx returns, and lParam then
    // points to the creation data, class name included.
    if (code == HCBT_CREATEWND) {
        const wchar_t* className = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
        // A class may be given as an atom packed into the pointer. Such a value is no string, and
        // comparing it would read from an invalid address.
        if (!IS_INTRESOURCE(className) && std::wcscmp(className, L"KestowBackgroundFetch") == 0) {
            ++refusedWindows;
            // A nonzero return makes Windows drop the new window, and CreateWindowEx returns null
            // to its caller.
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(HttpFetchTest, ARequestWhoseMessageWindowCannotBeMadeStillGetsItsOneAnswer)
{
    TestHttpServer server({{"/favicon.ico", Answer(200, "image/x-icon", BinaryBody(32))}});
    // A window left by an earlier request would be used again: the set-up is made anew.
    if (HWND earlier = FindWindowExW(HWND_MESSAGE, nullptr, L"KestowBackgroundFetch", nullptr))
        DestroyWindow(earlier);
    // Bound to this thread's id, the hook sees windows made here and leaves those of other threads
    // alone.
    HHOOK hook = SetWindowsHookExW(WH_CBT, &RefuseFetchWindow, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    refusedWindows = 0;
    int answers = 0;
    // Starts with one byte in it, so finding it empty later proves that the callback wrote an
    // empty answer.
    ByteSet body = {1};
    FetchUrlBytesInBackground(server.Url("/favicon.ico"), "", [&](const ByteSet& b) {
        ++answers;
        body = b;
    });
    // Removed before any messages are pumped, so the second request can make its window.
    UnhookWindowsHookEx(hook);
    // Without this check the test could pass although no window had been refused.
    EXPECT_GE(refusedWindows, 1);
    EXPECT_EQ(answers, 0);  // not inside the call
    ASSERT_TRUE(PumpUntil([&] { return answers > 0; }, 5000)) << "no answer came";
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(BackgroundFetchesPending(), 0);
    // The failed request ended before any connection: the download is not tried when its answer
    // has no window to come to.
    EXPECT_EQ(server.RequestCount(), 0);

    // The next request sets itself up again and downloads; each has had one answer.
    ByteSet second;
    int secondAnswers = 0;
    FetchUrlBytesInBackground(server.Url("/favicon.ico"), "", [&](const ByteSet& b) {
        ++secondAnswers;
        second = b;
    });
    ASSERT_TRUE(PumpUntil([&] { return secondAnswers > 0; }, 10000));
    EXPECT_EQ(AsString(second), BinaryBody(32));
    PumpUntil([] { return false; }, 100);  // room for an answer too many
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(secondAnswers, 1);
}

int ThreadsOfThisProcess()
{
    // A thread snapshot covers the whole system whatever process id is passed, which is why the
    // loop compares each entry's owner.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

// Last in this program: once ended, background fetches stay ended for the process.
TEST(HttpFetchTest, EndingTheFetchesLeavesNoAnswerToRunAndNoWindow)
{
    TestHttpServer server({{"/stall.ico", Special(Mode::StallHead)}}, 4, 30000);
    // Auto-reset and unset at first, so the wait below returns for a request that has really
    // reached the server.
    HANDLE requested = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    server.SignalEachRequest(requested);
    FetchLimits limits;
    // All three are kept at 3000 ms so that the abandoned transfer ends by itself well inside the
    // 15000 ms wait for its thread.
    limits.connectTimeoutMs = 3000;
    limits.receiveTimeoutMs = 3000;
    limits.totalTimeoutMs = 3000;
    // Counted after the server is up and before the fetch, so a later return to this number means
    // that the fetch's thread has gone.
    const int threadsBefore = ThreadsOfThisProcess();
    bool answered = false;
    FetchUrlBytesInBackground(
        server.Url("/stall.ico"), "", [&](const ByteSet&) { answered = true; }, limits);
    // The worker waits for an answer that the server never sends.
    ASSERT_EQ(WaitForSingleObject(requested, 10000), WAIT_OBJECT_0);

    DWORD start = GetTickCount();
    // The 500 ms are shorter than the transfer's 3000 ms, so the call has to return while the
    // worker is still waiting for the server.
    EndBackgroundFetches(500);
    EXPECT_LT(GetTickCount() - start, 3000u);  // the bound, and the start of any worker
    EXPECT_EQ(BackgroundFetchesPending(), 0);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"KestowBackgroundFetch", nullptr), nullptr);

    // Neither the transfer that ends by its own time-out nor a new request answers.
    FetchUrlBytesInBackground(server.Url("/stall.ico"), "", [&](const ByteSet&) { answered = true; });
    // The worker must be gone before the flag is judged; the further 100 ms then let through an
    // answer it may have left in the queue.
    EXPECT_TRUE(PumpUntil([&] { return ThreadsOfThisProcess() == threadsBefore; }, 15000));
    PumpUntil([] { return false; }, 100);
    // Both callbacks set the same flag, so this covers the abandoned request and the one made
    // after the end.
    EXPECT_FALSE(answered);
    // The one request is the stalled one from the start; the later call did not reach the server.
    EXPECT_EQ(server.RequestCount(), 1);
    CloseHandle(requested);
}

}  // namespace
