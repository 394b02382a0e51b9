// Linked into every test program: its way out waits until every thread it started is
// under way. The test framework starts a thread of its own on a test's first trace, and
// when the process ends while such a thread is still starting, Wine takes the whole
// process down with a segmentation fault after every test has passed.
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>

namespace {

constexpr int MAX_NOTED_THREADS = 4096;
// How long the way out waits at most; a thread that never runs its attach (a system
// thread started without it) costs this once.
constexpr DWORD START_WAIT_MS = 5000;

DWORD notedThreads[MAX_NOTED_THREADS];
std::atomic<int> notedCount{0};

void Note(DWORD threadId)
{
    int slot = notedCount.fetch_add(1);
    if (slot < MAX_NOTED_THREADS)
        notedThreads[slot] = threadId;
}

bool Noted(DWORD threadId)
{
    int count = notedCount.load();
    for (int i = 0; i < count && i < MAX_NOTED_THREADS; ++i)
        if (notedThreads[i] == threadId)
            return true;
    return false;
}

// Calls visit for every thread of this process but the calling one; false when the
// threads cannot be listed.
template <typename Visit>
bool ForEachOtherThread(Visit visit)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId())
            visit(entry.th32ThreadID);
    CloseHandle(snapshot);
    return true;
}

bool AllThreadsUnderWay()
{
    bool all = true;
    if (!ForEachOtherThread([&](DWORD id) { all = all && Noted(id); }))
        return true;
    return all;
}

void WaitForStartingThreads()
{
    for (DWORD start = GetTickCount(); !AllThreadsUnderWay() && GetTickCount() - start < START_WAIT_MS;)
        Sleep(2);
}

// A thread's attach runs once the system has set the thread up, just before its own code.
void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Note(GetCurrentThreadId());
        ForEachOtherThread(Note);  // whatever the loader runs already
    } else if (reason == DLL_THREAD_ATTACH) {
        Note(GetCurrentThreadId());
    }
}

// Registered while the runtime starts, so that it runs after whatever the tests register.
const int registered = std::atexit(&WaitForStartingThreads);

}  // namespace

extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK kestowThreadStartGuard = OnThreadEvent;
