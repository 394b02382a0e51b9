// The idle work over the real forms, the registry and the browser cache of the test
// prefix: the registration written in one idle period and again after it was deleted,
// and the cache clean-up that keeps cookies and everything outside the cache folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "app/idle_work.h"
#include "app/program.h"
#include "app/program_copy.h"
#include "browsing/app_test_support.h"
#include "forms/form_ids.h"
#include "platform/cache_cleanup.h"
#include "platform/files.h"
#include "platform/form_runtime.h"

namespace {

// ---- Idle periods through the runtime's own message loop ------------------------------

int idleRuns = 0;
int idleRunsWanted = 0;

// Timer callback that ends RunMessageLoop when no idle event has done so in time. RunOneIdlePeriod
// then finds idleRuns still 0 and returns false.
void CALLBACK EndLoop(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(0);
}

// Runs the message loop until the main frame's idle event has run once more (at most
// ms), with the real handler inside a counting wrapper.
bool RunOneIdlePeriod(DWORD ms = 3000)
{
    idleRuns = 0;
    idleRunsWanted = 1;
    // Takes the place of the handler registered under this name, and calls the real one first, so
    // its work is finished before the loop is told to quit.
    RegisterEventHandler("MainFrameForm_Window_Idle", [](const EventArgs& args) -> EventResult {
        MainFrameForm_Window_Idle(args[0]);
        // The equality posts the quit once: should the idle event run again before the loop ends,
        // idleRuns is 2 against a wanted 1 and nothing more is posted.
        if (++idleRuns == idleRunsWanted)
            PostQuitMessage(0);
        return std::nullopt;
    });
    // A message, so that an idle period follows it, and a way out should none follow.
    PostMessageA(UnitWindowHandle(MainFrameForm), WM_NULL, 0, 0);
    // Without a window the timer gets a new id, which is the return value and the one KillTimer
    // needs. Its callback is run by the message loop itself.
    UINT_PTR guard = SetTimer(nullptr, 0, ms, &EndLoop);
    RunMessageLoop();
    KillTimer(nullptr, guard);
    MSG msg;
    // Handler and guard timer may both have asked to quit. A WM_QUIT left in the queue would end
    // the next call's loop before its idle period.
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    return idleRuns >= 1;
}

// Can be called by each test that needs the frame: the main frame is set up only when it is not
// loaded yet, so later tests in the same process reuse it.
void LoadFormsWithMainFrame()
{
    LoadBrowsingForms();
    if (!IsFormLoaded(MainFrameForm)) {
        // The main frame as a form with its idle event; its start-up (skin, toolbar,
        // layout) is not this test's, but the globals its handlers use are there.
        CreateGlobals();
        StartRoutine();
        // Has to be registered before LoadForm, so that the empty handler is the one in place when
        // the form is created.
        RegisterEventHandler("MainFrameForm_Window_Created", [](const EventArgs&) -> EventResult { return {}; });
        LoadForm(MainFrameForm);
        PumpFor(50);
    }
}

// ---- Registry ------------------------------------------------------------------------

const char* const CLIENT_KEY = "SOFTWARE\\Clients\\StartMenuInternet\\Kestow.exe";

// Failures come back as texts in brackets, so a failed comparison shows whether the key, the value
// or the type was wrong. A null name reads the key's default value.
Text ReadValue(const char* key, const char* name)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "(no key)";
    char data[2048] = {};
    // One byte less than the buffer: registry strings may be stored without a terminator, and the
    // zeroed last byte then still ends the text.
    DWORD size = sizeof(data) - 1, type = 0;
    LONG status = RegQueryValueExA(k, name, nullptr, &type, (BYTE*)data, &size);
    RegCloseKey(k);
    if (status != ERROR_SUCCESS)
        return "(no value)";
    return type == REG_SZ ? Text(data) : "(not REG_SZ)";
}

// Removes the program's own key with everything below it, then the default value of the parent
// key. Other subkeys of the parent stay. A key that is already gone is no error, so it can be
// called on a fresh registry.
void DeleteRegistration()
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, CLIENT_KEY);
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, START_MENU_INTERNET_KEY, 0, KEY_WRITE, &k) == ERROR_SUCCESS) {
        RegDeleteValueA(k, nullptr);
        RegCloseKey(k);
    }
}

// The idle handler runs inside this test process, so without a configured path the command
// expected is the test program's own file, not an installed one.
Text ExpectedOpenCommand()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    Text configured = OPEN_COMMAND_PATH;
    return "\"" + (configured.empty() ? Text(path) : configured) + "\"";
}

void ExpectRegistration()
{
    EXPECT_EQ(ReadValue(START_MENU_INTERNET_KEY, nullptr), "Kestow.exe");
    EXPECT_EQ(ReadValue(CLIENT_KEY, "LocalizedString"), "22");
    EXPECT_EQ(ReadValue((Text(CLIENT_KEY) + "\\shell\\open\\command").c_str(), nullptr), ExpectedOpenCommand());
}

// A configured path wins over the program's own path, and one that already carries quotes does not
// get a second pair.
TEST(OpenCommand, IsOneQuotedPathWhateverBlanksItHolds)
{
    struct Case {
        const char* configured;
        const char* program;
        const char* expected;
    } cases[] = {
        {"", "C:\\Program Files\\Kestow\\Kestow.exe", "\"C:\\Program Files\\Kestow\\Kestow.exe\""},
        {"", "C:\\Kestow.exe", "\"C:\\Kestow.exe\""},
        {"D:\\Other Place\\Kestow.exe", "C:\\Kestow.exe", "\"D:\\Other Place\\Kestow.exe\""},
        {"\"D:\\Quoted\\Kestow.exe\"", "C:\\Kestow.exe", "\"D:\\Quoted\\Kestow.exe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(OpenCommandFor(c.configured, c.program), c.expected);
    }
}

TEST(Registration, IsWrittenInOneIdlePeriodAndAgainAfterItWasDeletedOrChanged)
{
    LoadFormsWithMainFrame();
    // Clears what an earlier run or test wrote, so the values found afterwards must come from this
    // idle period.
    DeleteRegistration();
    ASSERT_TRUE(RunOneIdlePeriod());
    ExpectRegistration();

    // Deleted while the program runs: back after the next idle period.
    DeleteRegistration();
    // Makes sure the deletion took effect; otherwise the old values would satisfy the next check
    // without anything being written.
    ASSERT_EQ(ReadValue(CLIENT_KEY, "LocalizedString"), "(no key)");
    ASSERT_TRUE(RunOneIdlePeriod());
    ExpectRegistration();

    // Changed by someone else: put right.
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, CLIENT_KEY, 0, KEY_WRITE, &k), ERROR_SUCCESS);
    // The size counts the terminator: five letters of "other" and one null make 6.
    RegSetValueExA(k, "LocalizedString", 0, REG_SZ, (const BYTE*)"other", 6);
    RegCloseKey(k);
    ASSERT_TRUE(RunOneIdlePeriod());
    ExpectRegistration();
}

TEST(Registration, UnchangedValuesAreNotWrittenAgain)
{
    LoadFormsWithMainFrame();
    ASSERT_TRUE(RunOneIdlePeriod());
    ExpectRegistration();
    // Reads the key's last write time as one 64-bit number, the high half shifted up by 32 bits. A
    // key that cannot be opened gives 0.
    auto lastWrite = [] {
        HKEY k;
        FILETIME t = {};
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CLIENT_KEY, 0, KEY_READ, &k) == ERROR_SUCCESS) {
            RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &t);
            RegCloseKey(k);
        }
        return ((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime;
    };
    ULONGLONG before = lastWrite();
    // With the key missing both readings would be 0 and compare equal, so the test would pass
    // without having measured anything.
    ASSERT_NE(before, 0u);
    // Puts some distance between the first write and the coming idle periods, so that a rewrite
    // would show as a later time.
    Sleep(50);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(RunOneIdlePeriod());
    EXPECT_EQ(lastWrite(), before);
}

// ---- Cache ---------------------------------------------------------------------------

std::wstring Wide(const Text& text)
{
    // Turns each char into one wchar_t without any code page conversion, which holds for plain
    // ASCII paths.
    return std::wstring(text.begin(), text.end());
}

// True for folders as well as files, since both have attributes.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Shares its name with the Windows function, hence the :: on the inner call. An existing file is
// replaced, and the text's terminator is not written.
void WriteFile(const std::wstring& path, const char* text)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, text, (DWORD)strlen(text), &written, nullptr);
    CloseHandle(h);
}

// A URL cache entry with a file of its own, as a download leaves it.
Text AddCacheEntry(const char* url)
{
    // CreateUrlCacheEntryA only hands out a file name; the file has to be written before the
    // commit ties it to the URL. The name is returned so a test can check that the file goes
    // together with the entry, and an empty result means failure.
    char file[MAX_PATH] = {};
    if (!CreateUrlCacheEntryA(url, 0, "htm", file, 0))
        return Text();
    WriteFile(Wide(file), "<html></html>");
    FILETIME none = {};
    if (!CommitUrlCacheEntryA(url, file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr))
        return Text();
    return file;
}

bool HasCacheEntry(const char* url)
{
    DWORD size = 0;
    if (GetUrlCacheEntryInfoA(url, nullptr, &size))
        return true;
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

Text CookieOf(const char* url)
{
    char data[1024] = {};
    DWORD size = sizeof(data);
    return InternetGetCookieA(url, nullptr, data, &size) ? Text(data) : Text();
}

TEST(CacheFolder, OnlyAnAbsoluteFolderBelowARootMayBeEmptied)
{
    struct Case {
        const wchar_t* folder;
        bool clearable;
    } cases[] = {
        {L"C:\\users\\u\\AppData\\Local\\Microsoft\\Windows\\INetCache", true},
        {L"\\\\server\\share\\cache", true},
        {L"", false},
        {L"INetCache", false},
        {L"..\\INetCache", false},
        {L"C:", false},
        {L"C:\\", false},
        {L"C:INetCache", false},
        {L"C:\\users\\..\\Windows", false},
        {L"C:\\users\\.\\cache", false},
        {L"\\\\server\\share", false},
        {L"\\\\server\\share\\", false},
        {L"\\\\?\\C:\\cache", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder, c.folder + wcslen(c.folder)));
        EXPECT_EQ(IsClearableCacheFolder(c.folder), c.clearable);
    }
    EXPECT_FALSE(DeleteFilesInsideFolder(L""));
    EXPECT_FALSE(DeleteFilesInsideFolder(L"relative"));
    EXPECT_FALSE(ClearSystemData(2));
}

// The path as the build machine names it, or empty.
std::string UnixPath(const std::wstring& path)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because only Wine's kernel32 exports it. Elsewhere the pointer is
    // null, UnixPath returns an empty string, and no links are made.
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name)
        return std::string();
    std::string result = name;
    // The name was allocated on the process heap and belongs to the caller, so it is copied into
    // result before it is freed.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs one of the build machine's own programs, which Wine starts as they are.
bool RunUnixProgram(std::string line)
{
    // The line is taken by value because CreateProcessA may write into it. True means only that
    // the program was started: its exit code is not read, so callers must check the effect
    // themselves.
    STARTUPINFOA si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Makes a Unix symbolic link named name inside folder.
bool MakeUnixLink(const std::wstring& target, const std::wstring& folder, const char* name)
{
    std::string t = UnixPath(target), f = UnixPath(folder);
    if (t.empty() || f.empty())
        return false;
    // Z: is the drive Wine maps to the Unix root, so this runs /bin/ln, while the arguments are
    // Unix paths already.
    RunUnixProgram("Z:\\bin\\ln -s \"" + t + "\" \"" + f + "/" + name + "\"");
    // Wine does not wait for a Unix program to finish: wait for the link itself.
    std::wstring link = folder + L"\\" + std::wstring(name, name + strlen(name));
    for (DWORD start = GetTickCount(); !Exists(link) && GetTickCount() - start < 3000;)
        Sleep(20);
    return Exists(link);
}

// Removes the link and not what it points to; with -f a missing link is no error, so TearDown can
// call it after tests that made none.
void RemoveUnixLink(const std::wstring& folder, const char* name)
{
    std::string f = UnixPath(folder);
    if (!f.empty())
        RunUnixProgram("Z:\\bin\\rm -f \"" + f + "/" + name + "\"");
}

class CacheCleanUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = InternetCacheFolder();
        // With an empty folder the tests would build paths such as \stray.tmp, at the root of the
        // current drive.
        ASSERT_FALSE(folder.empty());
        outside = Wide(program_copy::ProgramFolder()) + L"\\outside";
        CreateDirectoryW(outside.c_str(), nullptr);
    }
    void TearDown() override
    {
        RemoveUnixLink(folder, "folder-link");
        RemoveUnixLink(folder, "file-link");
        // An expiry date in the past deletes the cookie, which would otherwise outlast this
        // process because the test stores it with a date in 2039.
        InternetSetCookieA("http://127.0.0.1/", "kept", "gone; expires=Thu, 01-Jan-1970 00:00:00 GMT");
    }
    std::wstring folder;
    std::wstring outside;
};

TEST_F(CacheCleanUp, RemovesCacheEntriesAndFilesButKeepsCookiesAndAllOutside)
{
    const char* url = "http://127.0.0.1/cached-page.htm";
    Text entryFile = AddCacheEntry(url);
    ASSERT_FALSE(entryFile.empty());
    ASSERT_TRUE(HasCacheEntry(url));
    // The expiry date makes it a persistent cookie, kept in storage and not just in this process's
    // session, so it is something a clean-up could remove.
    ASSERT_TRUE(InternetSetCookieA("http://127.0.0.1/", "kept", "yes; expires=Sat, 01-Jan-2039 00:00:00 GMT"));
    std::wstring stray = folder + L"\\stray.tmp";
    WriteFile(stray, "stray");
    std::wstring outsideFile = outside + L"\\behind-a-link.txt";
    WriteFile(outsideFile, "keep me");
    std::wstring besideFile = outside + L"\\beside.txt";
    WriteFile(besideFile, "keep me too");
    // One link leads to a folder and one to a file, both out of the cache folder: a deletion that
    // followed them would reach the files in outside.
    bool links = MakeUnixLink(outside, folder, "folder-link") && MakeUnixLink(besideFile, folder, "file-link");

    ClearSystemData(SYSTEM_DATA_BROWSER_CACHE);

    EXPECT_FALSE(HasCacheEntry(url));
    EXPECT_FALSE(Exists(Wide(entryFile)));
    EXPECT_FALSE(Exists(stray));
    EXPECT_NE(CookieOf("http://127.0.0.1/").find("kept=yes"), std::string::npos);
    EXPECT_TRUE(Exists(outsideFile));
    EXPECT_TRUE(Exists(besideFile));
    // Comes after the checks that need no links, so those still count where links cannot be made.
    if (!links)
        GTEST_SKIP() << "no Unix links can be made here";
    // The links themselves must survive too: the first path can be reached only through
    // folder-link.
    EXPECT_TRUE(Exists(folder + L"\\folder-link\\behind-a-link.txt"));
    EXPECT_TRUE(Exists(folder + L"\\file-link"));
}

TEST_F(CacheCleanUp, AFolderWhoseNameOnlyStartsWithTheCacheFoldersIsOutsideIt)
{
    // cache\to-x leads to cache2\x: "cache2" begins with "cache" but is not inside it.
    std::wstring base = outside + L"\\prefix";
    std::wstring cache = base + L"\\cache", sibling = base + L"\\cache2";
    CreateDirectoryW(base.c_str(), nullptr);
    CreateDirectoryW(cache.c_str(), nullptr);
    CreateDirectoryW(sibling.c_str(), nullptr);
    WriteFile(sibling + L"\\x", "keep me");
    WriteFile(cache + L"\\own.tmp", "delete me");
    if (!MakeUnixLink(sibling + L"\\x", cache, "to-x"))
        GTEST_SKIP() << "no Unix links can be made here";

    DeleteFilesInsideFolder(cache);

    EXPECT_FALSE(Exists(cache + L"\\own.tmp"));
    EXPECT_TRUE(Exists(cache + L"\\to-x"));  // not touched: it lies outside
    EXPECT_TRUE(Exists(sibling + L"\\x"));
    RemoveUnixLink(cache, "to-x");
}

TEST_F(CacheCleanUp, AnEntryInUseLeavesTheOtherEntriesAndTheFolderCleanedAndGoesNextTime)
{
    const char* inUse = "http://127.0.0.1/in-use-page.htm";
    const char* other = "http://127.0.0.1/other-page.htm";
    ASSERT_FALSE(AddCacheEntry(inUse).empty());
    Text otherFile = AddCacheEntry(other);
    ASSERT_FALSE(otherFile.empty());
    std::wstring stray = folder + L"\\beside-in-use.tmp";
    WriteFile(stray, "stray");
    ASSERT_TRUE(Exists(stray));
    // Retrieved, the entry is in use: WinINet refuses to delete it until it is unlocked.
    std::vector<unsigned char> info(4096);
    DWORD size = (DWORD)info.size();
    ASSERT_TRUE(RetrieveUrlCacheEntryFileA(inUse, reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(info.data()), &size, 0));

    EXPECT_FALSE(ClearSystemData(SYSTEM_DATA_BROWSER_CACHE));  // not all could go
    EXPECT_TRUE(HasCacheEntry(inUse));
    EXPECT_FALSE(HasCacheEntry(other));
    EXPECT_FALSE(Exists(Wide(otherFile)));
    EXPECT_FALSE(Exists(stray));

    UnlockUrlCacheEntryFileA(inUse, 0);
    EXPECT_TRUE(ClearSystemData(SYSTEM_DATA_BROWSER_CACHE));
    EXPECT_FALSE(HasCacheEntry(inUse));
}

TEST_F(CacheCleanUp, RunsInTheBrowserFormsIdlePeriodOnceTheCacheHasChanged)
{
    LoadFormsWithMainFrame();
    // Whatever is in the cache now goes in the first idle period.
    ASSERT_TRUE(RunOneIdlePeriod());
    const char* url = "http://127.0.0.1/idle-page.htm";
    Text entryFile = AddCacheEntry(url);
    ASSERT_FALSE(entryFile.empty());
    std::wstring stray = folder + L"\\idle-stray.tmp";
    WriteFile(stray, "stray");
    ASSERT_TRUE(RunOneIdlePeriod());
    EXPECT_FALSE(HasCacheEntry(url));
    EXPECT_FALSE(Exists(Wide(entryFile)));
    EXPECT_FALSE(Exists(stray));
}

}  // namespace

int main(int argc, char** argv)
{
    return program_copy::RunTestsInFolderCopy(argc, argv);
}
