// Engine start-up: the default font and the font rules, text conversion, raw blocks,
// the window class and the caption sprite.
#include "tests/engine/engine_test_support.h"

#include <cstring>

#include "engine/text_conversion.h"

namespace {

// The starting values are ones that no font in these tests has, so a query that fills nothing in
// shows up as a mismatch.
struct FontFacts {
    float size = 0;
    int style = -1;
    Gdiplus::Unit unit = Gdiplus::UnitWorld;
    Text family;
};

FontFacts Describe(GpFont* font)
{
    FontFacts facts;
    GdipGetFontSize(font, &facts.size);
    GdipGetFontStyle(font, &facts.style);
    GdipGetFontUnit(font, &facts.unit);
    facts.family = GetFontFamilyName(font);
    return facts;
}

// Passes the name through GDI+ and back, because GDI+ may report a family under another language's
// name than the one it was asked for. Gives an empty text when the family does not exist.
Text FamilyOf(const Text& name)
{
    UniqueFontFamily family;
    const std::wstring wide = TextToWide(name);
    if (GdipCreateFontFamilyFromName(wide.c_str(), nullptr, family.put()) != Ok)
        return {};
    WCHAR buffer[LF_FACESIZE + 1] = {};
    GdipGetFamilyName(family.get(), buffer, 0);
    return WideToText(buffer);
}

// Sets one face of the non-client metrics for this process only, and puts it back.
class ScopedNonClientFace {
public:
    // The member pointer picks the face to change. 340 bytes is the structure up to the end of
    // lfMessageFont, without the padded border width that newer headers add. The face must be at
    // most 31 bytes long.
    ScopedNonClientFace(LOGFONTA NONCLIENTMETRICSA::*which, const char* face) : which_(which)
    {
        saved_.cbSize = 340;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &saved_, 0);
        NONCLIENTMETRICSA changed = saved_;
        // Clearing the whole array first supplies the terminating zero, since the copy below
        // brings none.
        std::memset((changed.*which_).lfFaceName, 0, LF_FACESIZE);
        std::memcpy((changed.*which_).lfFaceName, face, std::strlen(face));
        ok_ = SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, 340, &changed, 0) != FALSE;
    }
    // Also runs when a failed ASSERT leaves the test early. The complete metrics are put back, so
    // two of these objects must be nested or follow each other, never overlap in another order.
    ~ScopedNonClientFace() { SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, 340, &saved_, 0); }
    bool ok() const { return ok_; }

private:
    LOGFONTA NONCLIENTMETRICSA::*which_;
    NONCLIENTMETRICSA saved_{};
    bool ok_ = false;
};

}  // namespace

TEST(DefaultFont, IsTwelvePixelRegularSongTi)
{
    ASSERT_NE(DefaultFont, nullptr);
    const FontFacts facts = Describe(DefaultFont);
    EXPECT_FLOAT_EQ(facts.size, 12.0f);
    EXPECT_EQ(facts.style, 0);
    EXPECT_EQ(facts.unit, Gdiplus::UnitPixel);
    EXPECT_EQ(facts.family, FamilyOf("宋体"));
    // Without this check two empty names would compare equal above if the family were missing.
    EXPECT_FALSE(facts.family.empty());
}

TEST(FontRules, TahomaCaptionFaceBecomesSongTi)
{
    ScopedNonClientFace tahoma(&NONCLIENTMETRICSA::lfCaptionFont, "Tahoma");
    ASSERT_TRUE(tahoma.ok());
    // The call without an argument must apply the replacement as well, not just the one with an
    // explicit selector.
    EXPECT_EQ(GetSystemFontFamily(), "宋体");
    EXPECT_EQ(GetSystemFontFamily(2), "宋体");
}

TEST(FontRules, MenuAndMessageFacesAreReadWhole)
{
    const char* longFace = "Kestow Thirty One Byte Face Nam";  // 31 bytes, the longest a face can be
    ASSERT_EQ(std::strlen(longFace), 31u);
    {
        // The inner block ends the change before the next object saves the metrics; otherwise that
        // one would save and later restore the long menu face.
        ScopedNonClientFace menu(&NONCLIENTMETRICSA::lfMenuFont, longFace);
        ASSERT_TRUE(menu.ok());
        // Not installed, but GDI+ makes it from the default family, so the face is kept.
        EXPECT_EQ(GetSystemFontFamily(1), longFace);
    }
    {
        ScopedNonClientFace message(&NONCLIENTMETRICSA::lfMessageFont, "Kestow Message Face");
        ASSERT_TRUE(message.ok());
        EXPECT_EQ(GetSystemFontFamily(3), "Kestow Message Face");
    }
}

TEST(FontRules, MissingFamilyFallsBackToDefaultFamilyInTheRequestedSizeAndStyle)
{
    // The missing family changes only the family: size, style and pixel unit stay as requested.
    // UniqueFont releases the font at the end of the test.
    UniqueFont font(CreateFontByName("Kestow No Such Family", 20.0f, Gdiplus::FontStyleBold));
    ASSERT_TRUE(font);
    const FontFacts facts = Describe(font.get());
    EXPECT_FLOAT_EQ(facts.size, 20.0f);
    EXPECT_EQ(facts.style, int(Gdiplus::FontStyleBold));
    EXPECT_EQ(facts.unit, Gdiplus::UnitPixel);
    EXPECT_EQ(facts.family, GetFontFamilyName(DefaultFont));

    UniqueFont named(CreateFontByName("宋体", 16.0f, Gdiplus::FontStyleItalic));
    ASSERT_TRUE(named);
    EXPECT_FLOAT_EQ(Describe(named.get()).size, 16.0f);
    EXPECT_EQ(GetFontFamilyName(nullptr), "");
}

TEST(TextConversion, EmptyAndGbkTexts)
{
    // An empty text still becomes one zero character, that is two bytes, and converts back to an
    // empty text.
    EXPECT_EQ(TextToUtf16(""), (ByteSet{0, 0}));
    EXPECT_EQ(Utf16ToText(ByteSet{0, 0}), "");

    struct Case {
        const char* text;
        std::wstring wide;
    };
    const Case cases[] = {
        {"宋体", L"\x5B8B\x4F53"},
        {"新选项卡(Ctrl+T)", L"\x65B0\x9009\x9879\x5361(Ctrl+T)"},
        {"http://127.0.0.1/", L"http://127.0.0.1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ByteSet utf16 = TextToUtf16(c.text);
        // The result includes the terminating character: two characters give (2 + 1) * 2 = 6
        // bytes. The comparison below covers that terminator too.
        ASSERT_EQ(utf16.size(), (c.wide.size() + 1) * 2);
        EXPECT_EQ(std::memcmp(utf16.data(), c.wide.c_str(), utf16.size()), 0);
        EXPECT_EQ(Utf16ToText(utf16), c.text);
    }
    // Bytes without a terminating zero character are not read past their end.
    EXPECT_EQ(Utf16ToText(ByteSet{'A', 0, 'B', 0}), "");
    EXPECT_EQ(Utf16ToText(ByteSet{}), "");
}

TEST(RawBlock, IsZeroFilledAndWritable)
{
    auto* block = static_cast<int*>(AllocRawBlock(340));
    ASSERT_NE(block, nullptr);
    // 340 bytes are 85 ints of four bytes, so this checks the block to its very end.
    for (int i = 0; i < 85; ++i)
        ASSERT_EQ(block[i], 0);
    WriteIntAt(block + 3, -12345);
    EXPECT_EQ(block[3], -12345);
    FreeRawBlock(block);
    // A size of zero gives no block, so there is nothing to free here.
    EXPECT_EQ(AllocRawBlock(0), nullptr);
}

TEST(EngineStart, RegistersTheClassAndLoadsTheCaptionSprite)
{
    WNDCLASSEXA wc{};
    // GetClassInfoExA needs the size filled in before the call.
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "Qx_Vellum", &wc));
    EXPECT_EQ(wc.style, UINT(CS_DBLCLKS));
    EXPECT_EQ(wc.lpfnWndProc, &DefaultWindowProc);
    EXPECT_FALSE(RegisterWindowClass(DefaultWindowProc));  // once only

    EXPECT_EQ(CaptionSprite.Width(), 729);
    EXPECT_EQ(CaptionSprite.Height(), 20);
    EXPECT_EQ(ElementTimerInterval, 80);
    // GetVersion carries the major version in the lowest byte of its low word.
    EXPECT_EQ(OsMajorVersion, int(LOBYTE(LOWORD(GetVersion()))));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    // GoogleTest owns the registered environment, sets it up before the first test and tears it
    // down after the last.
    return RUN_ALL_TESTS();
}
