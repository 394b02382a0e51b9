// The program's start: the order in which it comes up, the single-instance guard against
// a real first instance, and the exit routine on the ways out.
//
// Cases that end their process run in a child: this test program started again with
// "--child <mode>", running the real program entry with the application's own handlers,
// and reporting on standard output.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/layout.h"
#include "app/no_instance_running.h"
#include "app/program.h"
#include "app/program_globals.h"
#include "engine/caption_button.h"
#include "engine/engine_startup.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"

namespace {

// ---- Child side ----------------------------------------------------------------------

void Report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

const char* childMode = "";
int exitRoutineRuns = 0;
bool glued = false;

void CountingExitRoutine()
{
    ++exitRoutineRuns;
    DestroyGlobals();
    Report("exit routine run %d, globals freed %d, registry empty %d\n", exitRoutineRuns, Globals == nullptr,
           WindowRegistry.empty());
}

int CreatedToolbarButtons()
{
    int created = 0;
    for (int element = 1; element <= TOOLBAR_BUTTON_COUNT; ++element)
        created += ToolbarButton(element).IsCreated() ? 1 : 0;
    return created;
}

// Where the browser form lies against the main frame, and its size.
void ReportPlacement(const char* when)
{
    RECT frame{}, browser{};
    GetWindowRect(UnitWindowHandle(MainFrameForm), &frame);
    GetWindowRect(UnitWindowHandle(BrowserForm), &browser);
    Report("%s: browser at +%ld +%ld %ld x %ld\n", when, browser.left - frame.left, browser.top - frame.top,
           browser.right - browser.left, browser.bottom - browser.top);
}

// A click on the close caption button, as the mouse gives it.
void ClickCloseCaptionButton()
{
    for (auto& button : SkinnedWindow(1).captionButtons) {
        if (button->Kind() != CAPTION_CLOSE)
            continue;
        RectF r = button->Rect();
        LPARAM at = MAKELPARAM(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
        HWND frame = UnitWindowHandle(MainFrameForm);
        SendMessageA(frame, WM_MOUSEMOVE, 0, at);
        SendMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(frame, WM_LBUTTONUP, 0, at);
    }
    Report("close button clicked and the program still runs\n");
}

void CALLBACK CloseMainFrame(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (std::strcmp(childMode, "end-program") == 0)
        EndProgram(0);
    if (std::strcmp(childMode, "close-button") == 0)
        ClickCloseCaptionButton();
    PostMessageA(UnitWindowHandle(MainFrameForm), WM_CLOSE, 0, 0);
}

int RunChild(const char* mode)
{
    childMode = mode;
    RegisterProgramHandlers();
    // Observe the created handler from the outside: what exists when it starts, and what
    // it has loaded when it returns. ProgramEntry has registered its exit routine by then;
    // ours wraps it to count its runs.
    RegisterEventHandler("MainFrameForm_Window_Created", [](const EventArgs&) -> EventResult {
        SetExitRoutine(&CountingExitRoutine);
        WNDCLASSEXA engineClass{sizeof(engineClass)};
        Report("created: globals %d, default font %d, caption sprite %d, class %d\n", Globals != nullptr,
               DefaultFont != nullptr, CaptionSprite.Handle() != nullptr,
               GetClassInfoExA(GetModuleHandleA(nullptr), ENGINE_WINDOW_CLASS, &engineClass) != FALSE);
        MainFrameForm_Window_Created();
        // Only the direct call of the moved handler (step 5) can have placed the browser
        // form by now: the bound moved event comes after this handler.
        ReportPlacement("placed");
        Report("skinned %d, visible %d, toolbar %d, go x %d\n", SkinnedWindow(1).IsSkinned(),
               IsWindowVisible(UnitWindowHandle(MainFrameForm)) != FALSE, CreatedToolbarButtons(),
               static_cast<int>(ToolbarButton(GO_BUTTON).Rect().x));
        Report("loaded: address bar %d, status %d, browser %d, prompt %d, about %d, settings %d\n",
               IsFormLoaded(AddressBarPopup), IsFormLoaded(StatusTextPopup), IsFormLoaded(BrowserForm),
               IsFormLoaded(PromptForm), IsFormLoaded(AboutForm), IsFormLoaded(SettingsForm));
        Report("mark %d\n",
               reinterpret_cast<LONG_PTR>(GetPropA(UnitWindowHandle(MainFrameForm), SINGLE_INSTANCE_NAME)));
        SetTimer(nullptr, 0, 300, &CloseMainFrame);
        return std::nullopt;
    });
    RegisterEventHandler("MainFrameForm_Window_Moved", [](const EventArgs&) -> EventResult {
        MainFrameForm_Window_Moved();
        Report("moved: go x %d\n", static_cast<int>(ToolbarButton(GO_BUTTON).Rect().x));
        return std::nullopt;
    });
    // The glue's size writes resize the browser form: when it takes the frame's width the
    // skin and the toolbar must not exist yet (step 5 comes before step 6).
    RegisterEventHandler("BrowserForm_Window_Resized", [](const EventArgs&) -> EventResult {
        BrowserForm_Window_Resized();
        if (ReadUnitNumber(BrowserForm, UnitProperty::Width) == 783 && !glued) {
            glued = true;
            Report("glued: skinned %d, toolbar %d\n", SkinnedWindow(1).IsSkinned(), CreatedToolbarButtons());
        }
        return std::nullopt;
    });
    return RunProgram(&ProgramEntry);
}

// ---- Parent side ---------------------------------------------------------------------

struct ChildResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

std::string ThisProgram()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// Wine runs Unix paths through its Z: drive.
std::string KestowExe()
{
    std::string path = KESTOW_EXE_PATH;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

// Starts commandLine; with output, collects its standard output until it ends.
bool StartProcess(const std::string& commandLine, PROCESS_INFORMATION& pi, HANDLE* outputRead)
{
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    STARTUPINFOA si{sizeof(si)};
    if (outputRead) {
        if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
            return false;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = writeEnd;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    std::string line = commandLine;
    BOOL ok =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, outputRead != nullptr, 0, nullptr, nullptr, &si, &pi);
    if (writeEnd)
        CloseHandle(writeEnd);
    if (outputRead)
        *outputRead = readEnd;
    return ok != FALSE;
}

// Collects the child's output until it ends; a child that outlives timeoutMs is ended.
// The pipe is polled, not read to its end: a process the child started could hold it open.
ChildResult RunAndCollect(const std::string& commandLine, DWORD timeoutMs = 60000)
{
    ChildResult result;
    PROCESS_INFORMATION pi{};
    HANDLE out = nullptr;
    if (!StartProcess(commandLine, pi, &out))
        return result;
    auto drain = [&] {
        DWORD available = 0;
        while (PeekNamedPipe(out, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(out, buffer, sizeof(buffer) < available ? sizeof(buffer) : available, &got, nullptr) ||
                got == 0)
                break;
            // Standard output is in text mode: lines end in CR LF.
            for (DWORD i = 0; i < got; ++i)
                if (buffer[i] != '\r')
                    result.output += buffer[i];
        }
    };
    DWORD start = GetTickCount();
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
        drain();
        if (GetTickCount() - start > timeoutMs) {
            EndProcessAndWait(pi.hProcess, 99);
            break;
        }
    }
    drain();
    CloseHandle(out);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

// A child that must be the first instance: started once no other instance runs.
ChildResult RunChildMode(const char* mode, bool firstInstance = true)
{
    if (firstInstance && !WaitUntilNoInstanceRuns()) {
        ChildResult stale;
        stale.output = "another instance still runs";
        return stale;
    }
    return RunAndCollect("\"" + ThisProgram() + "\" --child " + mode);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The first instance's main frame: the top-level window carrying the mark.
HWND FindMarkedWindow()
{
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (reinterpret_cast<LONG_PTR>(GetPropA(h, SINGLE_INSTANCE_NAME)) == 1)
            return h;
    return nullptr;
}

HWND WaitForMarkedWindow(DWORD timeoutMs)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(50))
        if (HWND h = FindMarkedWindow())
            return h;
    return nullptr;
}

// A running first instance of the real program, ended with the test.
class FirstInstance {
public:
    FirstInstance()
    {
        if (WaitUntilNoInstanceRuns() && StartProcess("\"" + KestowExe() + "\"", pi_, nullptr))
            mainFrame_ = WaitForMarkedWindow(30000);
    }
    ~FirstInstance()
    {
        if (pi_.hProcess) {
            if (mainFrame_)
                PostMessageA(mainFrame_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(pi_.hProcess, 10000) == WAIT_TIMEOUT)
                EndProcessAndWait(pi_.hProcess);
            CloseHandle(pi_.hThread);
            CloseHandle(pi_.hProcess);
        }
    }
    HWND MainFrame() const { return mainFrame_; }
    bool Running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

private:
    PROCESS_INFORMATION pi_{};
    HWND mainFrame_ = nullptr;
};

TEST(StartOrder, GlobalsAndEngineComeFirstThenTheOwnedFormsThenTheMove)
{
    ChildResult child = RunChildMode("close");
    SCOPED_TRACE(child.output);
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_TRUE(Contains(child.output, "created: globals 1, default font 1, caption sprite 1, class 1\n"));
    EXPECT_TRUE(Contains(child.output, "loaded: address bar 1, status 1, browser 1, prompt 0, about 0, settings 0\n"));
    EXPECT_TRUE(Contains(child.output, "mark 1\n"));
    // The moved event follows the created handler.
    size_t loaded = child.output.find("loaded:");
    size_t moved = child.output.find("moved:");
    EXPECT_NE(moved, std::string::npos);
    EXPECT_GT(moved, loaded);
}

TEST(StartOrder, TheCreatedHandlerPlacesTheFormsThenSkinsTheFrameAndTheMovedEventPlacesTheButtons)
{
    ChildResult child = RunChildMode("close");
    SCOPED_TRACE(child.output);
    EXPECT_EQ(child.exitCode, 0u);
    // Step 5, the direct call: the browser form lies at (x + 3, y + 80), 783 x 486, before
    // the bound moved event; the frame was neither skinned nor had a toolbar then.
    EXPECT_TRUE(Contains(child.output, "glued: skinned 0, toolbar 0\n"));
    EXPECT_TRUE(Contains(child.output, "placed: browser at +3 +80 783 x 486\n"));
    // Step 6: skinned, shown, nine buttons; Go at the frame's width - 100 as created, and
    // the moves of step 5 left it alone.
    EXPECT_TRUE(Contains(child.output, "skinned 1, visible 1, toolbar 9, go x 684\n"));
    // The moved event after the handler places Go against the address bar.
    EXPECT_TRUE(Contains(child.output, "moved: go x 665\n"));
    size_t glued = child.output.find("glued:");
    size_t placed = child.output.find("placed:");
    size_t moved = child.output.find("moved:");
    EXPECT_LT(glued, placed);
    EXPECT_LT(placed, moved);
}

TEST(ExitRoutine, RunsOnceWhenTheLastWindowClosesAndOnceThroughEndProgram)
{
    for (const char* mode : {"close", "end-program"}) {
        SCOPED_TRACE(mode);
        ChildResult child = RunChildMode(mode);
        SCOPED_TRACE(child.output);
        EXPECT_EQ(child.exitCode, 0u);
        EXPECT_TRUE(Contains(child.output, "exit routine run 1, globals freed 1, registry empty 1\n"));
        EXPECT_FALSE(Contains(child.output, "exit routine run 2"));
    }
}

TEST(ExitRoutine, TheCloseCaptionButtonEndsTheProgramWithZeroAndLeavesNothingBehind)
{
    ChildResult child = RunChildMode("close-button");
    SCOPED_TRACE(child.output);
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_TRUE(Contains(child.output, "exit routine run 1, globals freed 1, registry empty 1\n"));
    EXPECT_FALSE(Contains(child.output, "still runs"));
    EXPECT_EQ(FindMarkedWindow(), nullptr);
}

struct ProcessWindows {
    DWORD processId = 0;
    std::vector<HWND> visible;
};

BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM lParam)
{
    auto* windows = reinterpret_cast<ProcessWindows*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == windows->processId && IsWindowVisible(hwnd))
        windows->visible.push_back(hwnd);
    return TRUE;
}

TEST(StartOrder, NoFormShowsBeforeTheMainFrameNorAnywhereElseThanItsPlace)
{
    // Watched from outside, as a user sees it: until the main frame is on the screen no
    // window of the program is, and every form that shows lies where the glue puts it.
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(WaitUntilNoInstanceRuns());
    ASSERT_TRUE(StartProcess("\"" + KestowExe() + "\"", pi, nullptr));
    HWND frame = nullptr;
    int earlyWindows = 0, misplaced = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000 && !frame; Sleep(1)) {
        ProcessWindows windows{pi.dwProcessId, {}};
        EnumWindows(&CollectVisible, reinterpret_cast<LPARAM>(&windows));
        for (HWND h : windows.visible) {
            if (reinterpret_cast<LONG_PTR>(GetPropA(h, SINGLE_INSTANCE_NAME)) == 1) {
                frame = h;
                break;
            }
        }
        if (!frame) {
            earlyWindows += static_cast<int>(windows.visible.size());
            continue;
        }
        RECT f{};
        GetWindowRect(frame, &f);
        for (HWND h : windows.visible) {
            RECT r{};
            GetWindowRect(h, &r);
            bool glued = h == frame || (r.left == f.left + 3 && r.top == f.top + 80) ||
                (r.left == f.left + 250 && r.top == f.top + 30) || (r.left == f.left + 1 && r.top == f.bottom - 20);
            misplaced += glued ? 0 : 1;
        }
    }
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(earlyWindows, 0);
    EXPECT_EQ(misplaced, 0);
    if (frame)
        PostMessageA(frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_TIMEOUT)
        EndProcessAndWait(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(SingleInstance, ASecondInstanceWhileTheMutexIsHeldLoadsNothingAndEndsWithZero)
{
    // The first instance has made its mutex but not yet marked its window: the second
    // finds nobody to bring forward and still ends quietly.
    ASSERT_TRUE(WaitUntilNoInstanceRuns());
    HANDLE mutex = CreateMutexA(nullptr, TRUE, SINGLE_INSTANCE_NAME);
    ASSERT_NE(mutex, nullptr);
    ChildResult child = RunChildMode("close", false);
    SCOPED_TRACE(child.output);
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_TRUE(Contains(child.output, "created:"));
    EXPECT_FALSE(Contains(child.output, "loaded:"));
    EXPECT_FALSE(Contains(child.output, "moved"));
    EXPECT_TRUE(Contains(child.output, "exit routine run 1, globals freed 1"));
    CloseHandle(mutex);
}

TEST(SingleInstance, ASecondInstanceRestoresAndActivatesTheFirstPastADecoy)
{
    FirstInstance first;
    ASSERT_NE(first.MainFrame(), nullptr);

    // A window above it that carries the mark with another value is not the first instance.
    HWND decoy = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "decoy", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(decoy, nullptr);
    SetPropA(decoy, SINGLE_INSTANCE_NAME, reinterpret_cast<HANDLE>(2));

    struct Case {
        const char* name;
        bool minimise;
    } cases[] = {{"shown", false}, {"minimised", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.minimise) {
            ShowWindow(first.MainFrame(), SW_MINIMIZE);
            for (int i = 0; i < 40 && !IsIconic(first.MainFrame()); ++i)
                Sleep(50);
            ASSERT_TRUE(IsIconic(first.MainFrame()));
        }
        SetForegroundWindow(decoy);
        ChildResult second = RunAndCollect("\"" + KestowExe() + "\"", 30000);
        EXPECT_EQ(second.exitCode, 0u);
        for (int i = 0; i < 40 && (IsIconic(first.MainFrame()) || GetForegroundWindow() != first.MainFrame()); ++i)
            Sleep(50);
        EXPECT_FALSE(IsIconic(first.MainFrame()));
        EXPECT_EQ(GetForegroundWindow(), first.MainFrame());
        EXPECT_TRUE(first.Running());
    }
    // Exactly one marked main frame: the second instance left nothing behind.
    int marked = 0;
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (reinterpret_cast<LONG_PTR>(GetPropA(h, SINGLE_INSTANCE_NAME)) == 1)
            ++marked;
    EXPECT_EQ(marked, 1);
    DestroyWindow(decoy);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
