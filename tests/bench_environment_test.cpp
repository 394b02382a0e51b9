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
