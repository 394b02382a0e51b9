// Splitting a command line the way Windows programs do, from its wide form, so that
// GBK characters whose trail byte is "\" survive.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsLikeWindowsPrograms)
{
    struct Case {
        const wchar_t* line;
        std::vector<Text> expected;
    };
    const Case cases[] = {
        {L"", {}},
        {L"   ", {}},
        {L"Kestow.exe", {}},
        {L"Kestow.exe   \t ", {}},
        {L"\"C:\\Program Files\\Kestow\\Kestow.exe\"", {}},
        {L"\"C:\\Program Files\\Kestow\\Kestow.exe\" http://a.example/", {"http://a.example/"}},
        {L"\"C:\\Program Files\\Kestow\\Kestow.exe\"http://a.example/", {"http://a.example/"}},
        {L"Kestow.exe 127.0.0.1:8080 www.example.com extra", {"127.0.0.1:8080", "www.example.com", "extra"}},
        {L"Kestow.exe\ta\t\tb", {"a", "b"}},
        {L"Kestow.exe \"a b\" c", {"a b", "c"}},
        {L"Kestow.exe x\"a b\"y", {"xa by"}},
        {L"Kestow.exe \"\"", {""}},
        {L"Kestow.exe \"\" b", {"", "b"}},
        // An unclosed quote runs to the end of the line, blanks included.
        {L"Kestow.exe \"http://a.example/ b  ", {"http://a.example/ b  "}},
        {L"Kestow.exe a \"", {"a", ""}},
        // A program path with an unclosed quote swallows the whole line.
        {L"\"C:\\Kestow.exe http://a.example/", {}},
        // Backslashes: literal, except before a quote.
        {L"Kestow.exe C:\\dir\\ b", {"C:\\dir\\", "b"}},
        {L"Kestow.exe a\\\"b", {"a\"b"}},
        {L"Kestow.exe \"a\\\\\" b", {"a\\", "b"}},
        {L"Kestow.exe a\\\\\\\"b", {"a\\\"b"}},
        {L"Kestow.exe \"a\"\"b\"", {"a\"b"}},
        // The program path knows no escapes.
        {L"\"C:\\dir\\\" a", {"a"}},
        // GBK arguments: 中文, and 癨 (B0 5C) before a quote: its trail byte is a backslash
        // in code page 936 but must not escape the quote.
        {L"Kestow.exe \u4E2D\u6587", {"中文"}},
        {L"Kestow.exe \"\u7668\" next", {"\xB0\x5C", "next"}},
        // A character code page 936 cannot hold.
        {L"Kestow.exe \u0E01", {"?"}},
    };
    for (const Case& c : cases) {
        std::wstring line = c.line;
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        EXPECT_EQ(SplitCommandLineArgs(line), c.expected);
    }
}

}  // namespace
