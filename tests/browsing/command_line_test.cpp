// The browsing form's created handler with real command lines: the test starts a child
// program as a user would start the browser, and reads back its address box, proxy
// and the process's WinINet proxy option; a local server sees what the first tab asks.
// Every address here is on this machine, so nothing leaves it.
#include <gtest/gtest.h>

#include "browsing/test_http_server.h"

#include <wininet.h>

#include <map>
#include <string>

using browsing_test::TestHttpServer;

namespace {

std::string ChildPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder = folder.substr(0, folder.find_last_of("\\/") + 1);
    return folder + "browsing_command_line_child.exe";
}

// Runs the child with arguments and returns its "name=value" lines.
std::map<std::string, std::string> RunChild(const std::string& arguments)
{
    std::map<std::string, std::string> values;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return values;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string commandLine = "\"" + ChildPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
    BOOL started =
        CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return values;
    }
    std::string output;
    DWORD deadline = GetTickCount() + 30000;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
            break;  // the child is gone
        if (available) {
            char buffer[4096];
            DWORD read = 0;
            if (!ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) || read == 0)
                break;
            output.append(buffer, read);
        } else if (GetTickCount() > deadline) {
            TerminateProcess(process.hProcess, 1);
            break;
        } else {
            Sleep(20);
        }
    }
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        at = end + 1;
    }
    return values;
}

std::string OptionFor(const std::string& proxy)
{
    return "ftp= " + proxy + ";http= " + proxy + ";https= " + proxy + ";socks= " + proxy;
}

// A child told to wait for the site (KESTOW_TEST_SITE_EVENT) stays until this event is
// set, that is until the site has seen its request: a loaded machine can take seconds
// before the first tab's request leaves, and a child gone before then sends nothing.
const char SITE_EVENT_NAME[] = "Local\\KestowCommandLineTestSiteRequest";

TEST(CommandLineTest, AddressesProxiesAndTheHomePage)
{
    // Lives through every case however slow the machine; it still stops with the test.
    TestHttpServer site(
        {{"/", {200, "text/html", "<html><body>site</body></html>"}}, {"/a%20b", {200, "text/html", "<html></html>"}}},
        400, 600000);
    HANDLE siteRequest = CreateEventA(nullptr, TRUE, FALSE, SITE_EVENT_NAME);
    ASSERT_TRUE(siteRequest != nullptr);
    site.SignalEachRequest(siteRequest);
    std::string siteRoot = site.Url("/");
    const std::string proxy = "127.0.0.1:8080";
    struct Case {
        const char* what;
        std::string arguments;
        std::string box;
        std::string proxy;
        bool proxyApplied;
    };
    const Case cases[] = {
        {"no arguments", "", HOME_PAGE_LITERAL, "", false},
        {"an address", siteRoot, siteRoot, "", false},
        {"an address in capitals", "HTTP://127.0.0.1:9/", "HTTP://127.0.0.1:9/", "", false},
        {"a proxy alone", proxy, HOME_PAGE_LITERAL, proxy, true},
        {"a proxy and a bare host", proxy + " localhost", "http://localhost", proxy, true},
        {"a proxy, an address and more", proxy + " http://127.0.0.1:9/x third fourth", "http://127.0.0.1:9/x", proxy,
         true},
        {"an address and more", siteRoot + " extra", siteRoot, "", false},
        {"an empty first argument", "\"\" " + siteRoot, siteRoot, "", false},
        {"an address in quotes", "\"" + site.Url("/a b") + "\"", site.Url("/a b"), "", false},
        {"a very long address", "http://127.0.0.1:9/" + std::string(3000, 'a'),
         "http://127.0.0.1:9/" + std::string(3000, 'a'), "", false},
        {"an unclosed quote", "\"http://127.0.0.1:9/x", "http://127.0.0.1:9/x", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.arguments);
        bool opensSite = c.box == siteRoot;
        ResetEvent(siteRequest);
        SetEnvironmentVariableA("KESTOW_TEST_SITE_EVENT", opensSite ? SITE_EVENT_NAME : nullptr);
        std::map<std::string, std::string> out = RunChild(c.arguments);
        SetEnvironmentVariableA("KESTOW_TEST_SITE_EVENT", nullptr);
        if (opensSite) {
            EXPECT_EQ(out["site-requested"], "1");
        }
        ASSERT_TRUE(out.count("box")) << "the child printed nothing";
        EXPECT_EQ(out["box"], c.box);
        EXPECT_EQ(out["proxy"], c.proxy);
        EXPECT_EQ(out["views"], "1");
        EXPECT_EQ(out["zoomed"], "1");
        // The record handed to WinINet: access type 3, the option string, an empty
        // bypass list, 12 bytes; then the settings-changed notice.
        if (c.proxyApplied) {
            EXPECT_EQ(out["set-option"], "proxy|3|" + OptionFor(c.proxy) + "||12;;changed|0|null");
        } else {
            EXPECT_EQ(out["set-option"], "");
        }
        // Read back from WinINet. Windows answers with the process's proxy; Wine answers
        // from the registry whatever the process set, so there only "no proxy of ours".
        if (out["access"] == std::to_string(INTERNET_OPEN_TYPE_PROXY)) {
            EXPECT_TRUE(c.proxyApplied);
            EXPECT_EQ(out["option"], OptionFor(c.proxy));
        }
        // The first tab shows what the box holds (the view reports the address in
        // its own form, with the trailing "/" of a bare host).
        if (c.box == siteRoot || c.box == HOME_PAGE_LITERAL) {
            EXPECT_EQ(out["view"], c.box);
        }
    }
    // Every case with the site's root as its address was fetched by the first tab.
    int rootRequests = 0;
    for (const std::string& path : site.RequestedPaths())
        rootRequests += path == "/";
    EXPECT_GE(rootRequests, 3);
    site.SignalEachRequest(nullptr);
    CloseHandle(siteRequest);
}

}  // namespace
