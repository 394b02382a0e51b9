#include "platform/http_fetch.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <deque>
#include <map>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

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

namespace {

// What a worker's transfer shares with EndBackgroundFetches: the handles to close, which
// makes WinINet give up a connect, a send or a read that is waiting, and whether that
// has happened. Guarded by the mailbox's lock.
struct TransferState {
    std::vector<HINTERNET> open;  // outermost first
    bool cancelled = false;
};

std::mutex& TransferLock();

// Tells the canceller about a handle while the transfer uses it. A handle the canceller
// has closed is not closed a second time.
class HandleRegistration {
public:
    HandleRegistration(TransferState* state, UniqueInternetHandle& handle) : state_(state), handle_(handle)
    {
        if (!state_)
            return;
        std::lock_guard<std::mutex> guard(TransferLock());
        if (state_->cancelled)
            cancelledAtStart_ = true;
        else
            state_->open.push_back(handle_.get());
    }
    ~HandleRegistration()
    {
        if (!state_)
            return;
        std::lock_guard<std::mutex> guard(TransferLock());
        if (cancelledAtStart_)
            return;
        if (state_->cancelled) {
            handle_.release();
            return;
        }
        auto& open = state_->open;
        open.erase(std::remove(open.begin(), open.end(), handle_.get()), open.end());
    }
    // The transfer was ended before the handle could be handed over: it stops here.
    bool Cancelled() const { return cancelledAtStart_; }

private:
    TransferState* state_;
    UniqueInternetHandle& handle_;
    bool cancelledAtStart_ = false;
};

ByteSet Fetch(const Text& url, const FetchLimits& limits, const Text& proxy, TransferState* state)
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
    HandleRegistration sessionOpen(state, session);
    if (sessionOpen.Cancelled())
        return ByteSet();
    // Set on every level: some WinINet versions take the time-outs only from the
    // connection or the request handle, and without them a silent server would hold
    // the UI thread for as long as it likes.
    ApplyTimeouts(session.get(), limits);
    UniqueInternetHandle connection(
        InternetConnectA(session.get(), host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return ByteSet();
    HandleRegistration connectionOpen(state, connection);
    if (connectionOpen.Cancelled())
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
    HandleRegistration requestOpen(state, request);
    if (requestOpen.Cancelled())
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

}  // namespace

ByteSet FetchUrlBytes(const Text& url, const FetchLimits& limits, const Text& proxy)
{
    return Fetch(url, limits, proxy, nullptr);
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

struct Worker {
    HANDLE thread = nullptr;
    TransferState transfer;
    bool started = false;   // the thread runs its own code
    bool finished = false;  // the worker touches nothing of the mailbox any more
};

// Shared with the workers. Never freed: the process may end with a worker that could
// not be ended, and it must find the queue and its lock in place.
struct FetchMailbox {
    std::mutex lock;
    std::deque<FinishedFetch> finished;
    HWND window = nullptr;
    std::list<Worker> workers;
    bool ended = false;  // EndBackgroundFetches has run: nobody waits for an answer
};

FetchMailbox& Mailbox()
{
    static FetchMailbox* mailbox = new FetchMailbox;
    return *mailbox;
}

std::mutex& TransferLock()
{
    return Mailbox().lock;
}

// The callbacks, touched only by the asking thread.
std::map<unsigned, std::function<void(const ByteSet&)>>& Callbacks()
{
    static auto* callbacks = new std::map<unsigned, std::function<void(const ByteSet&)>>;
    return *callbacks;
}

void Answer(unsigned id, const ByteSet& body)
{
    auto found = Callbacks().find(id);
    if (found == Callbacks().end())
        return;
    std::function<void(const ByteSet&)> done = std::move(found->second);
    Callbacks().erase(found);
    if (done)
        done(body);
}

// Closes the threads of the workers that are done; the asking thread's only.
void ReapFinishedWorkers()
{
    std::vector<HANDLE> ended;
    {
        std::lock_guard<std::mutex> guard(Mailbox().lock);
        auto& workers = Mailbox().workers;
        for (auto it = workers.begin(); it != workers.end();) {
            if (!it->finished) {
                ++it;
                continue;
            }
            ended.push_back(it->thread);
            it = workers.erase(it);
        }
    }
    for (HANDLE thread : ended) {
        WaitForSingleObject(thread, INFINITE);  // it is on its way out: only its return is left
        CloseHandle(thread);
    }
}

void RunFinishedFetches()
{
    ReapFinishedWorkers();
    for (;;) {
        FinishedFetch fetch;
        {
            std::lock_guard<std::mutex> guard(Mailbox().lock);
            if (Mailbox().finished.empty())
                return;
            fetch = std::move(Mailbox().finished.front());
            Mailbox().finished.pop_front();
        }
        Answer(fetch.id, fetch.body);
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

// Answers that have no window to come through: a thread timer's procedure runs from the
// asking thread's loop like a posted message would.
std::map<UINT_PTR, unsigned>& TimerAnswers()
{
    static auto* answers = new std::map<UINT_PTR, unsigned>;
    return *answers;
}

void CALLBACK AnswerFromTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    CallBehindBarrier(
        [&] {
            KillTimer(nullptr, timer);
            auto found = TimerAnswers().find(timer);
            if (found == TimerAnswers().end())
                return;
            unsigned id = found->second;
            TimerAnswers().erase(found);
            Answer(id, ByteSet());
        },
        [] { return Text("AnswerFromTimer"); });
}

// A request that cannot be made still gets its one answer, empty, from the loop.
void AnswerFailedRequest(unsigned id, HWND window)
{
    if (window) {
        std::lock_guard<std::mutex> guard(Mailbox().lock);
        Mailbox().finished.push_back({id, ByteSet()});
        if (PostMessageW(window, WM_FETCH_DONE, 0, 0))
            return;
        Mailbox().finished.pop_back();
    }
    if (UINT_PTR timer = SetTimer(nullptr, 0, 0, &AnswerFromTimer)) {
        TimerAnswers()[timer] = id;
        return;
    }
    // The thread can be sent nothing at all: the answer cannot wait for the loop.
    Answer(id, ByteSet());
}

struct WorkerJob {
    unsigned id;
    Text url, proxy;
    FetchLimits limits;
    Worker* worker;
};

DWORD WINAPI RunWorker(void* parameter)
{
    std::unique_ptr<WorkerJob> job(static_cast<WorkerJob*>(parameter));
    {
        std::lock_guard<std::mutex> guard(Mailbox().lock);
        job->worker->started = true;
    }
    ByteSet body;
    try {
        body = Fetch(job->url, job->limits, job->proxy, &job->worker->transfer);
    } catch (...) {
        body.clear();  // out of memory half-way: a failed download like any other
    }
    FetchMailbox& mailbox = Mailbox();
    std::lock_guard<std::mutex> guard(mailbox.lock);
    job->worker->finished = true;
    if (mailbox.ended)
        return 0;
    mailbox.finished.push_back({job->id, std::move(body)});
    PostMessageW(mailbox.window, WM_FETCH_DONE, 0, 0);
    return 0;
}

}  // namespace

void FetchUrlBytesInBackground(const Text& url, const Text& proxy, std::function<void(const ByteSet&)> done,
                               const FetchLimits& limits)
{
    if (Mailbox().ended)
        return;  // the program is ending: nothing that an answer would touch may be left
    static unsigned nextId = 0;
    unsigned id = ++nextId;
    Callbacks()[id] = std::move(done);
    ReapFinishedWorkers();
    HWND window = FetchWindow();
    if (!window) {
        AnswerFailedRequest(id, nullptr);
        return;
    }
    std::unique_ptr<WorkerJob> job(new (std::nothrow) WorkerJob{id, url, proxy, limits, nullptr});
    Worker* worker = nullptr;
    {
        std::lock_guard<std::mutex> guard(Mailbox().lock);
        Mailbox().workers.emplace_back();
        worker = &Mailbox().workers.back();
    }
    HANDLE thread = nullptr;
    if (job) {
        job->worker = worker;
        // Suspended until the worker is on the list with its handle: EndBackgroundFetches
        // waits for every thread it finds there.
        thread = CreateThread(nullptr, 0, &RunWorker, job.get(), CREATE_SUSPENDED, nullptr);
    }
    if (!thread) {
        {
            std::lock_guard<std::mutex> guard(Mailbox().lock);
            Mailbox().workers.pop_back();
        }
        AnswerFailedRequest(id, window);
        return;
    }
    job.release();
    {
        std::lock_guard<std::mutex> guard(Mailbox().lock);
        worker->thread = thread;
    }
    ResumeThread(thread);
}

int BackgroundFetchesPending()
{
    return (int)Callbacks().size();
}

// True once every worker on the list runs its own code.
bool AllWorkersStarted()
{
    std::lock_guard<std::mutex> guard(Mailbox().lock);
    for (const Worker& worker : Mailbox().workers)
        if (!worker.started)
            return false;
    return true;
}

void EndBackgroundFetches(unsigned long waitMs)
{
    FetchMailbox& mailbox = Mailbox();
    std::vector<HANDLE> threads;
    {
        std::lock_guard<std::mutex> guard(mailbox.lock);
        mailbox.ended = true;
        mailbox.finished.clear();
        for (Worker& worker : mailbox.workers) {
            worker.transfer.cancelled = true;
            // Closing its handles, the request first, makes the connect, send or read
            // the worker waits in give up where WinINet allows it (Wine's does not: the
            // worker then ends with its own time-outs, answering nothing).
            auto& open = worker.transfer.open;
            for (auto handle = open.rbegin(); handle != open.rend(); ++handle)
                InternetCloseHandle(*handle);
            open.clear();
            if (worker.thread)
                threads.push_back(worker.thread);
        }
    }
    DWORD start = GetTickCount();
    for (HANDLE thread : threads) {
        DWORD spent = GetTickCount() - start;
        WaitForSingleObject(thread, spent < waitMs ? waitMs - spent : 0);
    }
    // A thread that the process end cuts off while it is still starting takes Wine down
    // with it: whatever is left has at least started. Only scheduling is waited for here.
    for (DWORD since = GetTickCount(); !AllWorkersStarted() && GetTickCount() - since < 5000;)
        Sleep(1);
    ReapFinishedWorkers();
    Callbacks().clear();
    for (auto& answer : TimerAnswers())
        KillTimer(nullptr, answer.first);
    TimerAnswers().clear();
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(mailbox.lock);
        window = mailbox.window;
        mailbox.window = nullptr;
    }
    if (window && IsWindow(window))
        DestroyWindow(window);
}
