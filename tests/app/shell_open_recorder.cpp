// Stands in for the system's default browser in the tests: registered as the open
// command of http addresses, it appends the address it was given to the file named by
// KESTOW_SHELL_OPEN_LOG, one line per start.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    char log[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("KESTOW_SHELL_OPEN_LOG", log, MAX_PATH))
        return 1;
    FILE* file = std::fopen(log, "ab");
    if (!file)
        return 1;
    std::fprintf(file, "%s\n", commandLine);
    std::fclose(file);
    return 0;
}
