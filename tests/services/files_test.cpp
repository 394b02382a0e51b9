// Files beside the program: reads that fail are empty, writes replace whole files, and
// appends keep every byte that was there.
#include "platform/files.h"

#include "services/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

ByteSet Bytes(const std::string& text)
{
    return ByteSet(text.begin(), text.end());
}

// Writes a file through Win32 itself, so the test does not depend on the code it checks.
void PutFile(const Text& path, const ByteSet& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

bool Exists(const Text& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every byte value, zero bytes included.
ByteSet AllByteValues()
{
    ByteSet bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<unsigned char>(i));
    return bytes;
}

TEST(Files, ProgramDirectoryHasNoTrailingBackslash)
{
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    ASSERT_GT(length, 0u);
    Text directory = ProgramDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_NE(directory.back(), '\\');
    Text exe(module, length);
    EXPECT_EQ(exe.substr(0, directory.size() + 1), directory + "\\");
    EXPECT_EQ(exe.find('\\', directory.size() + 1), Text::npos);
}

TEST(Files, FailedReadsAreEmpty)
{
    TempFolder folder;
    PutFile(folder.File("empty.txt"), {});
    struct Case {
        const char* name;
        Text path;
    };
    const Case cases[] = {
        {"missing file", folder.File("missing.txt")},
        {"missing folder", folder.File("nowhere\\missing.txt")},
        {"a folder", folder.path()},
        {"empty path", ""},
        {"empty file", folder.File("empty.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReadFileBytes(c.path).empty());
    }
}

TEST(Files, WriteReplacesTheWholeFile)
{
    TempFolder folder;
    Text path = folder.File("data.bin");
    ASSERT_TRUE(WriteFileBytes(path, AllByteValues()));
    EXPECT_EQ(ReadFileBytes(path), AllByteValues());

    // A shorter write leaves nothing of the longer content, and no file of its own beside.
    ASSERT_TRUE(WriteFileBytes(path, Bytes("short")));
    EXPECT_EQ(ReadFileBytes(path), Bytes("short"));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.File("*").c_str(), &found);
    int files = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++files;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(files, 1);

    ASSERT_TRUE(WriteFileBytes(path, {}));
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(ReadFileBytes(path).empty());

    EXPECT_FALSE(WriteFileBytes(folder.File("nowhere\\data.bin"), Bytes("x")));
    EXPECT_FALSE(WriteFileBytes("", Bytes("x")));
}

TEST(Files, FailedWriteKeepsTheOldFile)
{
    TempFolder folder;
    Text path = folder.File("ss.txt");
    PutFile(path, Bytes("old content"));
    // Another program holds the file open without sharing it.
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFileBytes(path, Bytes("new")));
    EXPECT_FALSE(AppendFileBytes(path, Bytes("new")));
    CloseHandle(holder);
    EXPECT_EQ(ReadFileBytes(path), Bytes("old content"));
}

TEST(Files, AWriteThatCannotGoThroughItsTemporaryFileStillWritesTheFile)
{
    TempFolder folder;
    Text path = folder.File("blacklist.txt");
    PutFile(path, Bytes("old content"));
    // A folder where the temporary file would go: it cannot be made.
    ASSERT_TRUE(CreateDirectoryA((path + ".new~").c_str(), nullptr));
    EXPECT_TRUE(WriteFileBytes(path, Bytes("new")));
    EXPECT_EQ(ReadFileBytes(path), Bytes("new"));
}

// The build machine's name for a path, or empty.
std::string UnixPath(const Text& path)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* name = unixName ? unixName(wide) : nullptr;
    if (!name)
        return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

TEST(Files, AnAppendThatFailsPartWayLeavesTheFileExactlyAsItWas)
{
    // A file size limit on the child (32 KiB, the system's own refusal of the write past
    // it taken as an error rather than a signal): a 100,000-byte append writes up to the
    // limit and then fails, as on a disk that fills up.
    TempFolder folder;
    Text path = folder.File("blacklist.txt");
    ByteSet old = AllByteValues();
    PutFile(path, old);
    std::string child = UnixPath(ProgramDirectory() + "\\services_child.exe");
    if (child.empty() || GetFileAttributesA("Z:\\bin\\sh") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no Unix shell to set a file size limit";
    std::string line = "Z:\\bin\\sh -c \"ulimit -f 64; trap '' XFSZ; exec wine '" + child + "' append '" + path +
        "' 100000\"";
    STARTUPINFOA si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Wine does not wait for a Unix program: the child says when it is done.
    Text done = path + ".done";
    for (DWORD start = GetTickCount(); !Exists(done) && GetTickCount() - start < 60000;)
        Sleep(20);
    ASSERT_TRUE(Exists(done)) << "the child did not finish";
    EXPECT_EQ(ReadFileBytes(done), Bytes("0"));  // the append failed
    EXPECT_EQ(ReadFileBytes(path), old);
}

TEST(Files, AppendKeepsTheExistingBytes)
{
    TempFolder folder;
    struct Case {
        const char* name;
        bool exists;
        ByteSet old;
    };
    // UTF-16 text with its byte-order mark: zero bytes and all, nothing may change.
    ByteSet utf16 = {0xFF, 0xFE, 'h', 0, 't', 0, 0x2D, 0x4E, '\r', 0, '\n', 0};
    const Case cases[] = {
        {"missing file", false, {}},
        {"empty file", true, {}},
        {"text", true, Bytes("http://a.example/")},
        {"another encoding", true, utf16},
        {"every byte value", true, AllByteValues()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text path = folder.File("append" + std::to_string(n++) + ".txt");
        if (c.exists)
            PutFile(path, c.old);
        ASSERT_TRUE(AppendFileBytes(path, Bytes("www.b.example")));
        ByteSet expected = c.old;
        for (unsigned char b : Bytes("www.b.example"))
            expected.push_back(b);
        EXPECT_EQ(ReadFileBytes(path), expected);
        // The same address twice: both copies, nothing between them.
        ASSERT_TRUE(AppendFileBytes(path, Bytes("www.b.example")));
        for (unsigned char b : Bytes("www.b.example"))
            expected.push_back(b);
        EXPECT_EQ(ReadFileBytes(path), expected);
        ASSERT_TRUE(AppendFileBytes(path, {}));
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
    EXPECT_FALSE(AppendFileBytes(folder.File("nowhere\\ss.txt"), Bytes("x")));
}

TEST(Files, PathsWithDoubleByteNames)
{
    TempFolder folder;
    // 癨 is B0 5C: its trail byte is a backslash in code page 936.
    Text subfolder = folder.File("中文\xB0\x5C");
    ASSERT_TRUE(CreateDirectoryA(subfolder.c_str(), nullptr));
    Text path = subfolder + "\\黑名单.txt";
    ASSERT_TRUE(WriteFileBytes(path, Bytes("网址")));
    ASSERT_TRUE(AppendFileBytes(path, Bytes("abc")));
    EXPECT_EQ(ReadFileBytes(path), Bytes("网址abc"));
}

}  // namespace
