/*
 * Turns the process's command line into a list of arguments in one left-to-right scan.
 * GetCommandLineArgs fetches the line and passes it to SplitCommandLineArgs, which steps over the
 * program path, then collects each argument as wide text and converts it once complete. No state
 * is kept between calls.
 */
#include "platform/command_line.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

}  // namespace

std::vector<Text> SplitCommandLineArgs(const std::wstring& commandLine)
{
    std::vector<Text> args;
    size_t i = 0;
    const size_t n = commandLine.size();

    // The program path: quotes group, nothing escapes.
    if (i < n && commandLine[i] == L'"') {
        ++i;
        while (i < n && commandLine[i] != L'"')
            ++i;
        if (i < n)
            ++i;
    } else {
        while (i < n && !IsBlank(commandLine[i]))
            ++i;
    }

    for (;;) {
        while (i < n && IsBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        std::wstring arg;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(commandLine[i]))) {
            wchar_t c = commandLine[i];
            if (c == L'\\') {
                size_t backslashes = 0;
                while (i < n && commandLine[i] == L'\\') {
                    ++backslashes;
                    ++i;
                }
                // Three backslashes before a quote add 3 / 2 = 1 backslash, and the odd one makes
                // the quote literal. Two also add one, but the quote stays unread and toggles
                // quoted on the next pass.
                if (i < n && commandLine[i] == L'"') {
                    arg.append(backslashes / 2, L'\\');
                    if (backslashes % 2 == 1) {
                        arg.push_back(L'"');
                        ++i;
                    }
                    // An even count leaves the quote to the code below.
                } else {
                    arg.append(backslashes, L'\\');
                }
                continue;
            }
            if (c == L'"') {
                // The pair leaves quoted set, so "a""b" is one argument, a"b.
                if (quoted && i + 1 < n && commandLine[i + 1] == L'"') {
                    arg.push_back(L'"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(c);
            ++i;
        }
        // Added even when empty, so a bare "" still counts as an argument.
        args.push_back(WideToAnsi(arg));
    }
    return args;
}

std::vector<Text> GetCommandLineArgs()
{
    const wchar_t* commandLine = GetCommandLineW();
    return SplitCommandLineArgs(commandLine ? std::wstring(commandLine) : std::wstring());
}
