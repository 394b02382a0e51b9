// The test bench itself: the code page and the fonts every other test relies on.
#include <windows.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TestBench, AnsiCodePageIs936)
{
    EXPECT_EQ(GetACP(), 936u);
}

TEST(TestBench, LiteralsAreGbkBytes)
{
    // "宋体" in GBK is CB CE CC E5.
    const char* text = "宋体";
    ASSERT_EQ(std::strlen(text), 4u);
    EXPECT_EQ(std::string(text), std::string("\xCB\xCE\xCC\xE5"));
}

TEST(TestBench, CjkFamiliesResolve)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    for (const wchar_t* name : {L"\x5B8B\x4F53", L"\x65B0\x5B8B\x4F53", L"\x5FAE\x8F6F\x96C5\x9ED1"}) {
        Gdiplus::GpFontFamily* family = nullptr;
        EXPECT_EQ(Gdiplus::DllExports::GdipCreateFontFamilyFromName(name, nullptr, &family), Gdiplus::Ok);
        if (family)
            Gdiplus::DllExports::GdipDeleteFontFamily(family);
    }
}

#if defined(KESTOW_TABS_BENCH_PATH) && defined(KESTOW_EXE_PATH)
namespace {

// The manifest a program carries as its resource 1 of type 24, as bytes; empty without.
std::string EmbeddedManifest(const char* path)
{
    std::string windowsPath = path;
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    if (windowsPath[0] == '\\')
        windowsPath = "Z:" + windowsPath;
    HMODULE module = LoadLibraryExA(windowsPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return std::string();
    std::string bytes;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        HGLOBAL data = LoadResource(module, found);
        const char* start = static_cast<const char*>(LockResource(data));
        if (start)
            bytes.assign(start, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return bytes;
}

}  // namespace

// The tabs bench measures the tab strip a user gets only with the program's own manifest:
// without it the system hands it another version of the common controls.
TEST(TestBench, TabsBenchCarriesTheProgramsManifest)
{
    const std::string program = EmbeddedManifest(KESTOW_EXE_PATH);
    ASSERT_NE(program.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_EQ(EmbeddedManifest(KESTOW_TABS_BENCH_PATH), program);
}
#endif
