// Every way a form can be asked to close, for each of the seven forms of the real program
// (copied into a folder of its own and run as a child): Esc, Alt+F4 as key messages, the
// system menu's Close (what Alt+F4, the system menu and the window manager's close box
// send) and a close message from outside. The address box and the status line refuse and
// go on working, the three dialogs unload and load again, and closing the main frame or
// the browser form ends the program with exit code 0; no case ends in a fatal error.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_copy.h"

namespace {

enum class Form { MainFrame, Browser, AddressBar, StatusText, Prompt, About, Settings };
enum class Way { Esc, AltF4Keys, SystemMenuClose, CloseMessage };
enum class Outcome {
    Stays,    // still loaded and shown, the program runs on
    Unloads,  // the window is gone, the program runs on
    Ends,     // the program ends with exit code 0
};

const char* FormName(Form form)
{
    switch (form) {
    case Form::MainFrame:
        return "MainFrameForm";
    case Form::Browser:
        return "BrowserForm";
    case Form::AddressBar:
        return "AddressBarPopup";
    case Form::StatusText:
        return "StatusTextPopup";
    case Form::Prompt:
        return "PromptForm";
    case Form::About:
        return "AboutForm";
    case Form::Settings:
        return "SettingsForm";
    }
    return "?";
}

const char* WayName(Way way)
{
    switch (way) {
    case Way::Esc:
        return "Esc";
    case Way::AltF4Keys:
        return "Alt+F4";
    case Way::SystemMenuClose:
        return "the system menu's Close";
    case Way::CloseMessage:
        return "a close message";
    }
    return "?";
}

bool WaitFor(DWORD ms, const std::function<bool()>& done)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(20))
        if (done())
            return true;
    return done();
}

// The top-level windows of the program, told apart by what the forms are: the browser
// form is the only form with a maximise box, the main frame owns it, the address box is
// the owned form with an edit box, the status line the other owned one, and the three
// dialogs have no owner and their stored sizes.
struct ProgramWindows {
    HWND main = nullptr, browser = nullptr, address = nullptr, status = nullptr;
    HWND prompt = nullptr, about = nullptr, settings = nullptr;
    HWND addressEdit = nullptr, hiddenEdit = nullptr;
};

struct Search {
    DWORD processId;
    std::vector<HWND> forms;
};

BOOL CALLBACK CollectForm(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char windowClass[64] = {};
    GetClassNameA(hwnd, windowClass, sizeof(windowClass));
    if (pid == search->processId && Text(windowClass) == "KestowForm")
        search->forms.push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK FindEdit(HWND hwnd, LPARAM lParam)
{
    char windowClass[32] = {};
    GetClassNameA(hwnd, windowClass, sizeof(windowClass));
    if (_stricmp(windowClass, "Edit") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
}

HWND EditIn(HWND window)
{
    HWND edit = nullptr;
    EnumChildWindows(window, &FindEdit, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

ProgramWindows FindProgramWindows(DWORD processId)
{
    Search search{processId, {}};
    EnumWindows(&CollectForm, reinterpret_cast<LPARAM>(&search));
    ProgramWindows w;
    for (HWND form : search.forms)
        if (GetWindowLongA(form, GWL_STYLE) & WS_MAXIMIZEBOX)
            w.browser = form;
    if (w.browser) {
        w.main = GetWindow(w.browser, GW_OWNER);
        w.hiddenEdit = EditIn(w.browser);
    }
    for (HWND form : search.forms) {
        RECT r{};
        GetWindowRect(form, &r);
        int width = r.right - r.left, height = r.bottom - r.top;
        HWND owner = GetWindow(form, GW_OWNER);
        if (form == w.browser)
            continue;
        if (owner && owner == w.main) {
            HWND edit = EditIn(form);
            (edit ? w.address : w.status) = form;
            if (edit)
                w.addressEdit = edit;
        } else if (!owner && width == 372 && height == 147) {
            w.prompt = form;
        } else if (!owner && width == 495 && height == 332) {
            w.about = form;
        } else if (!owner && width == 370 && height == 314) {
            w.settings = form;
        }
    }
    return w;
}

HWND WindowOf(const ProgramWindows& w, Form form)
{
    switch (form) {
    case Form::MainFrame:
        return w.main;
    case Form::Browser:
        return w.browser;
    case Form::AddressBar:
        return w.address;
    case Form::StatusText:
        return w.status;
    case Form::Prompt:
        return w.prompt;
    case Form::About:
        return w.about;
    case Form::Settings:
        return w.settings;
    }
    return nullptr;
}

// The real program, run from its copy; its fatal error goes to a file instead of a box.
class Program {
public:
    explicit Program(const program_copy::ProgramFolderCopy& copy)
    {
        errPath_ = copy.folder + "\\stderr.txt";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        err_ = CreateFileA(errPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
        SetEnvironmentVariableA("KESTOW_FATAL_TO_STDERR", "1");
        STARTUPINFOA si{sizeof(si)};
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = err_;
        Text line = "\"" + copy.program + "\"";
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, copy.folder.c_str(), &si, &pi_))
            pi_ = {};
    }
    ~Program()
    {
        if (pi_.hProcess) {
            if (Running()) {
                TerminateProcess(pi_.hProcess, 99);
                WaitForSingleObject(pi_.hProcess, 5000);
            }
            CloseHandle(pi_.hThread);
            CloseHandle(pi_.hProcess);
        }
        if (err_ != INVALID_HANDLE_VALUE)
            CloseHandle(err_);
    }
    bool Running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
    bool WaitForEnd(DWORD ms) const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0; }
    DWORD ExitCode() const
    {
        DWORD code = 0xFFFFFFFF;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }
    Text ErrorOutput() const
    {
        HANDLE file = CreateFileA(errPath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        Text text(4096, '\0');
        DWORD read = 0;
        if (file == INVALID_HANDLE_VALUE || !ReadFile(file, &text[0], (DWORD)text.size(), &read, nullptr))
            read = 0;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        text.resize(read);
        return text;
    }
    ProgramWindows Windows() const { return FindProgramWindows(pi_.dwProcessId); }
    DWORD ThreadId() const { return pi_.dwThreadId; }

    // Waits until every message posted to the program's UI thread before this call has
    // been handled: markers posted behind them to the never-shown edit box of the browser
    // form come back in order. Two rounds, so that what a handled message posted in turn
    // (the system command that Alt+F4 posts) has been handled as well.
    bool Settle()
    {
        for (int round = 0; round < 2; ++round) {
            HWND marker = Windows().hiddenEdit;
            if (!marker)
                return false;
            WPARAM limit = 0x20000 + (++markers_);
            PostMessageA(marker, EM_SETLIMITTEXT, limit, 0);
            DWORD_PTR seen = 0;
            bool back = WaitFor(15000, [&] {
                return !Running() ||
                    (SendMessageTimeoutA(marker, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 5000, &seen) && seen == limit);
            });
            if (!back || !Running())
                return false;
        }
        return true;
    }

private:
    PROCESS_INFORMATION pi_{};
    HANDLE err_ = INVALID_HANDLE_VALUE;
    Text errPath_;
    int markers_ = 0;
};

// A left click posted to the main frame at (x, y) of its client area (the whole window),
// with the pointer there as well, as the mouse leaves it.
void ClickFrame(HWND frame, int x, int y)
{
    RECT r{};
    GetWindowRect(frame, &r);
    SetCursorPos(r.left + x, r.top + y);
    LPARAM at = MAKELPARAM(x, y);
    PostMessageA(frame, WM_MOUSEMOVE, 0, at);
    PostMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(frame, WM_LBUTTONUP, 0, at);
}

// Where the forms open from, on the frame's stored 784 x 566: the blacklist and About
// toolbar buttons and the settings caption button.
POINT OpenerOf(Form form)
{
    switch (form) {
    case Form::Prompt:
        return {649, 38};
    case Form::About:
        return {734, 40};
    case Form::Settings:
        return {583, 15};
    default:
        return {-1, -1};
    }
}

// The key messages a user's key press gives the window with the focus (inside form).
void PostKeys(Program& program, HWND form, Way way)
{
    GUITHREADINFO info{sizeof(info)};
    HWND target = form;
    if (GetGUIThreadInfo(program.ThreadId(), &info) && info.hwndFocus && GetAncestor(info.hwndFocus, GA_ROOT) == form)
        target = info.hwndFocus;
    if (way == Way::Esc) {
        PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    } else {
        // Alt held (context bit 29), F4's scan code 0x3E.
        PostMessageA(target, WM_SYSKEYDOWN, VK_MENU, 0x20380001);
        PostMessageA(target, WM_SYSKEYDOWN, VK_F4, 0x203E0001);
        PostMessageA(target, WM_SYSKEYUP, VK_F4, 0xE03E0001);
        PostMessageA(target, WM_KEYUP, VK_MENU, 0xC0380001);
    }
}

struct Case {
    Form form;
    Way way;
    Outcome outcome;
};

const Outcome S = Outcome::Stays, U = Outcome::Unloads, E = Outcome::Ends;

// The program survives all cases that do not end it, one after the other, in one run.
const Case CASES[] = {
    {Form::AddressBar, Way::Esc, S},
    {Form::AddressBar, Way::AltF4Keys, S},
    {Form::AddressBar, Way::SystemMenuClose, S},
    {Form::AddressBar, Way::CloseMessage, S},
    {Form::StatusText, Way::Esc, S},
    {Form::StatusText, Way::AltF4Keys, S},
    {Form::StatusText, Way::SystemMenuClose, S},
    {Form::StatusText, Way::CloseMessage, S},
    {Form::MainFrame, Way::Esc, S},
    {Form::Prompt, Way::Esc, U},
    {Form::Prompt, Way::AltF4Keys, U},
    {Form::Prompt, Way::SystemMenuClose, U},
    {Form::Prompt, Way::CloseMessage, U},
    {Form::About, Way::Esc, U},
    {Form::About, Way::AltF4Keys, U},
    {Form::About, Way::SystemMenuClose, U},
    {Form::About, Way::CloseMessage, U},
    {Form::Settings, Way::Esc, U},
    {Form::Settings, Way::AltF4Keys, U},
    {Form::Settings, Way::SystemMenuClose, U},
    {Form::Settings, Way::CloseMessage, U},
    {Form::MainFrame, Way::AltF4Keys, E},
    {Form::MainFrame, Way::SystemMenuClose, E},
    {Form::MainFrame, Way::CloseMessage, E},
    {Form::Browser, Way::Esc, E},
    {Form::Browser, Way::AltF4Keys, E},
    {Form::Browser, Way::SystemMenuClose, E},
    {Form::Browser, Way::CloseMessage, E},
};

// Waits for the program's windows to be up: the browser form, then the owned popups, which
// appear once the frame has faded in, and the message loop running.
bool WaitUntilUp(Program& program)
{
    bool up = WaitFor(30000, [&] {
        ProgramWindows w = program.Windows();
        return !program.Running() ||
            (w.browser && w.address && w.status && IsWindowVisible(w.address) && IsWindowVisible(w.status));
    });
    return up && program.Running() && program.Settle();
}

// Opens the dialog from its button; the click is repeated until it opens, since the
// buttons appear only at the end of the frame's start.
HWND OpenDialog(Program& program, Form form)
{
    HWND window = nullptr;
    POINT at = OpenerOf(form);
    WaitFor(20000, [&] {
        ClickFrame(program.Windows().main, at.x, at.y);
        return WaitFor(1000,
                       [&] {
                           window = WindowOf(program.Windows(), form);
                           return !program.Running() || (window && IsWindowVisible(window));
                       }) ||
            !program.Running();
    });
    return window && IsWindowVisible(window) ? window : nullptr;
}

// What other forms' handlers do with the address box at any moment: Go and Enter read it
// and write the view's address.
void UseAddressBox(Program& program)
{
    ProgramWindows w = program.Windows();
    ClickFrame(w.main, 685, 37);  // Go
    if (w.addressEdit) {
        PostMessageA(w.addressEdit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageA(w.addressEdit, WM_KEYUP, VK_RETURN, 0xC01C0001);
    }
}

TEST(FormClose, EachFormDoesWhatItsSettingsSayWhicheverWayTheCloseComes)
{
    program_copy::ProgramFolderCopy copy =
        program_copy::CopyProgramFolder(KESTOW_EXE_PATH, "kestow-close-", "Kestow.exe");
    std::unique_ptr<Program> program;
    for (const Case& c : CASES) {
        SCOPED_TRACE(Text(FormName(c.form)) + ", " + WayName(c.way));
        if (!program || !program->Running()) {
            program.reset();
            program = std::make_unique<Program>(copy);
            ASSERT_TRUE(WaitUntilUp(*program)) << program->ErrorOutput();
        }
        HWND form = nullptr;
        if (c.form == Form::Prompt || c.form == Form::About || c.form == Form::Settings)
            form = OpenDialog(*program, c.form);
        else
            form = WindowOf(program->Windows(), c.form);
        ASSERT_NE(form, nullptr) << program->ErrorOutput();

        if (c.way == Way::Esc || c.way == Way::AltF4Keys)
            PostKeys(*program, form, c.way);
        else if (c.way == Way::SystemMenuClose)
            PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            PostMessageA(form, WM_CLOSE, 0, 0);

        if (c.outcome == Outcome::Ends) {
            bool ended = program->WaitForEnd(20000);
            EXPECT_TRUE(ended);
            if (ended)
                EXPECT_EQ(program->ExitCode(), 0u) << program->ErrorOutput();
            program.reset();
            continue;
        }
        if (c.outcome == Outcome::Unloads)
            EXPECT_TRUE(WaitFor(15000, [&] { return !IsWindow(form) || !program->Running(); }));
        // A program that ended or hangs is started anew for the next case.
        if (!program->Settle()) {
            ADD_FAILURE() << "the program ended: " << program->ErrorOutput();
            program.reset();
            continue;
        }
        if (c.outcome == Outcome::Stays) {
            EXPECT_TRUE(IsWindow(form));
            EXPECT_TRUE(IsWindowVisible(form));
        } else {
            EXPECT_FALSE(IsWindow(form));
        }
        UseAddressBox(*program);
        if (!program->Settle()) {
            ADD_FAILURE() << "the program ended on Go and Enter: " << program->ErrorOutput();
            program.reset();
        }
    }
    program.reset();
    program_copy::RemoveFolder(copy.folder);
}

}  // namespace
