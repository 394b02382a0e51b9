#include "platform/http_fetch.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/exception_barrier.h"
#include "platform/handles.h"
#include "platform/text_ops.h"
#include "platform/wide_text.h"
#include "platform/window_class.h"

namespace {

bool HasWebScheme(const Text& url)
{
    auto startsWith = [&](const char* prefix) {
        return url.size() > strlen(prefix) && StartsWithIgnoringCase(url, prefix);
    };
    return startsWith("http://") || startsWith("https://");
}

void SetTimeout(HINTERNET handle, DWORD option, DWORD ms)
{
    InternetSetOptionA(handle, option, &ms, sizeof(ms));
}

void ApplyTimeouts(HINTERNET handle, const FetchLimits& limits)
{
    SetTimeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, limits.connectTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, limits.receiveTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_SEND_TIMEOUT, limits.receiveTimeoutMs);
    DWORD retries = 0;  // one attempt: a dead server must not cost several time-outs
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof(retries));
}

}  // namespace

ByteSet FetchUrlBytes(const Text& url, const FetchLimits& limits, const Text& proxy)
{
    if (!HasWebScheme(url) || url.find_first_of("\r\n") != Text::npos)
        return ByteSet();
    char host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
    char path[INTERNET_MAX_URL_LENGTH + 1] = {};
    char extra[INTERNET_MAX_URL_LENGTH + 1] = {};
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof(path);
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof(extra);
    if (!InternetCrackUrlA(url.c_str(), (DWORD)url.size(), 0, &parts) || host[0] == '\0')
        return ByteSet();
    bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!secure && parts.nScheme != INTERNET_SCHEME_HTTP)
        return ByteSet();
    Text object = Text(path[0] ? path : "/") + extra;

    // The proxy goes on the session itself: the process-wide proxy option is not what
    // every WinINet reads for a session of its own, and an icon fetched past the user's
    // proxy would tell the site the user's own address.
    if (proxy.find_first_of("\r\n") != Text::npos)
        return ByteSet();
    UniqueInternetHandle session(
        proxy.empty()
            ? InternetOpenA("Mozilla/4.0 (compatible; Kestow)", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)
            : InternetOpenA("Mozilla/4.0 (compatible; Kestow)", INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), "", 0));
    if (!session)
        return ByteSet();
    // Set on every level: some WinINet versions take the time-outs only from the
    // connection or the request handle, and without them a silent server would hold
    // the UI thread for as long as it likes.
    ApplyTimeouts(session.get(), limits);
    UniqueInternetHandle connection(
        InternetConnectA(session.get(), host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return ByteSet();
    ApplyTimeouts(connection.get(), limits);

    DWORD start = GetTickCount();
    DWORD flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
        INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH;
    if (secure)
        flags |= INTERNET_FLAG_SECURE;
    const char* accept[] = {"*/*", nullptr};
    UniqueInternetHandle request(
        HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr, accept, flags, 0));
    if (!request)
        return ByteSet();
    ApplyTimeouts(request.get(), limits);
    if (!HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0))
        return ByteSet();

    DWORD status = 0, size = sizeof(status);
    if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status < 200 || status > 299)
        return ByteSet();
    DWORD length = 0;
    size = sizeof(length);
    if (HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr) &&
        length > limits.maxBytes)
        return ByteSet();

    ByteSet body;
    unsigned char buffer[16 * 1024];
    for (;;) {
        if (GetTickCount() - start > limits.totalTimeoutMs)
            return ByteSet();
        // Only what has arrived: a read for a full buffer waits until the buffer is full,
        // and a server that sends a byte now and then would never let the total
        // time-out be looked at again.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request.get(), &available, 0, 0))
            return ByteSet();
        if (available == 0)
            break;
        DWORD read = 0;
        if (!InternetReadFile(request.get(), buffer, std::min<DWORD>(available, sizeof(buffer)), &read))
            return ByteSet();
        if (read == 0)
            break;
        if (body.size() + read > limits.maxBytes)
            return ByteSet();
        body.insert(body.end(), buffer, buffer + read);
    }
    return body;
}

namespace {

// A message-only window on the asking thread: workers post to it, and the asking
// thread's own message loop runs the callbacks.
const UINT WM_FETCH_DONE = WM_APP + 0x46;
const wchar_t FETCH_WINDOW_CLASS[] = L"KestowBackgroundFetch";

struct FinishedFetch {
    unsigned id;
    ByteSet body;
};

// Shared with the workers. Never freed: a worker may still be finishing a transfer
// while the process ends, and must find the queue and its lock in place.
struct FetchMailbox {
    std::mutex lock;
    std::deque<FinishedFetch> finished;
    HWND window = nullptr;
};

FetchMailbox& Mailbox()
{
    static FetchMailbox* mailbox = new FetchMailbox;
    return *mailbox;
}

// The callbacks, touched only by the asking thread.
std::map<unsigned, std::function<void(const ByteSet&)>>& Callbacks()
{
    static auto* callbacks = new std::map<unsigned, std::function<void(const ByteSet&)>>;
    return *callbacks;
}

void RunFinishedFetches()
{
    for (;;) {
        FinishedFetch fetch;
        {
            std::lock_guard<std::mutex> guard(Mailbox().lock);
            if (Mailbox().finished.empty())
                return;
            fetch = std::move(Mailbox().finished.front());
            Mailbox().finished.pop_front();
        }
        auto found = Callbacks().find(fetch.id);
        if (found == Callbacks().end())
            continue;
        std::function<void(const ByteSet&)> done = std::move(found->second);
        Callbacks().erase(found);
        if (done)
            done(fetch.body);
    }
}

LRESULT CALLBACK FetchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("FetchWindowProc", message, [&]() -> LRESULT {
        if (message == WM_FETCH_DONE) {
            RunFinishedFetches();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

HWND FetchWindow()
{
    FetchMailbox& mailbox = Mailbox();
    if (mailbox.window && IsWindow(mailbox.window))
        return mailbox.window;
    WindowClassSpec spec;
    spec.name = WideToAnsi(FETCH_WINDOW_CLASS);
    spec.procedure = FetchWindowProc;
    spec.wide = true;
    EnsureWindowClass(spec);
    HWND window = CreateWindowExW(0, FETCH_WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    std::lock_guard<std::mutex> guard(mailbox.lock);
    mailbox.window = window;
    return window;
}

}  // namespace

void FetchUrlBytesInBackground(const Text& url, const Text& proxy, std::function<void(const ByteSet&)> done,
                               const FetchLimits& limits)
{
    static unsigned nextId = 0;
    HWND window = FetchWindow();
    if (!window)
        return;
    unsigned id = ++nextId;
    Callbacks()[id] = std::move(done);
    auto transfer = [id, url, proxy, limits] {
        ByteSet body = FetchUrlBytes(url, limits, proxy);
        FetchMailbox& mailbox = Mailbox();
        std::lock_guard<std::mutex> guard(mailbox.lock);
        mailbox.finished.push_back({id, std::move(body)});
        PostMessageW(mailbox.window, WM_FETCH_DONE, 0, 0);
    };
    try {
        std::thread(transfer).detach();
    } catch (...) {
        // No thread to be had: the fetch fails like any other, through the loop.
        std::lock_guard<std::mutex> guard(Mailbox().lock);
        Mailbox().finished.push_back({id, ByteSet()});
        PostMessageW(window, WM_FETCH_DONE, 0, 0);
    }
}

int BackgroundFetchesPending()
{
    return (int)Callbacks().size();
}
