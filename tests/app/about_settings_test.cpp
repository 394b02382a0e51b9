// The About form's language switches, update check and site link, and the settings
// form's colours, over the real forms loaded directly. The system's default browser is
// a recorder registered in the test prefix as the open command of http addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/about_form.h"
#include "app/about_texts.h"
#include "app/program_copy.h"
#include "app/program_globals.h"
#include "app/settings_form.h"
#include "browsing/app_test_support.h"
#include "forms/form_ids.h"
#include "platform/files.h"
#include "platform/form_runtime.h"
#include "platform/web_view.h"

namespace {

Text Caption(UnitRef unit)
{
    return ReadUnitText(unit, UnitProperty::Caption);
}

// BM_CLICK is sent, not posted, so the button's parent has its click notice before SendMessageA
// returns. The 30 ms of pumping then let posted messages and repaints through before a test reads
// the form.
void Click(UnitRef unit)
{
    SendMessageA(UnitWindowHandle(unit), BM_CLICK, 0, 0);
    PumpFor(30);
}

// ---- The default browser -------------------------------------------------------------

const char* const HTTP_OPEN_KEY = "Software\\Classes\\http\\shell\\open\\command";

// Registers the recorder as the open command of http addresses for the test's life and
// gives the old command back afterwards.
class ShellOpenRecorder {
public:
    ShellOpenRecorder()
    {
        log_ = ProgramDirectory() + "\\shell-opens.txt";
        // A log left by an earlier run would count as addresses opened in this one.
        DeleteFileA(log_.c_str());
        // Processes started from this one inherit the variable, so it has to be set before the
        // first address is opened.
        SetEnvironmentVariableA("KESTOW_SHELL_OPEN_LOG", log_.c_str());
        // Opens the key or makes it if it is missing. The handle stays open for the object's life,
        // since the destructor writes the old command back through it.
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, HTTP_OPEN_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                        nullptr);
        // Zero-filled, so that old_ becomes an empty string when the key has no command; hadOld_
        // tells that case from a command that is really empty.
        char old[1024] = {};
        DWORD size = sizeof(old), type = 0;
        hadOld_ = RegQueryValueExA(key_, nullptr, nullptr, &type, (BYTE*)old, &size) == ERROR_SUCCESS;
        old_ = old;
        // The quotes keep a path with blanks in one piece, and the shell puts the address in place
        // of %1.
        Text command = "\"" + program_copy::HostPath(KESTOW_RECORDER_PATH) + "\" %1";
        // The size of a REG_SZ value includes its closing zero, hence the + 1.
        RegSetValueExA(key_, nullptr, 0, REG_SZ, (const BYTE*)command.c_str(), (DWORD)command.size() + 1);
        // A protocol's own DDE conversation would come before the command.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\http\\shell\\open\\ddeexec\\Application");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\http\\shell\\open\\ddeexec\\Topic");
        // This key goes last because RegDeleteKeyA refuses a key that still has subkeys.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\http\\shell\\open\\ddeexec");
    }
    ~ShellOpenRecorder()
    {
        if (hadOld_)
            RegSetValueExA(key_, nullptr, 0, REG_SZ, (const BYTE*)old_.c_str(), (DWORD)old_.size() + 1);
        RegCloseKey(key_);
        DeleteFileA(log_.c_str());
    }
    void Clear() { DeleteFileA(log_.c_str()); }
    // Everything logged since the last Clear, one address to a line: a single opened address reads
    // as the address and "\n". With no log there, the tests count on an empty string.
    std::string Opened() const
    {
        ByteSet bytes = ReadFileBytes(log_);
        return std::string(bytes.begin(), bytes.end());
    }
    // Waits until count addresses have been opened (at most ms).
    std::string WaitFor(size_t count, DWORD ms = 8000) const
    {
        // Pumps between looks instead of sleeping, because the forms live in this thread and would
        // stand still. The unsigned difference stays right when the tick count wraps to zero.
        for (DWORD start = GetTickCount(); GetTickCount() - start < ms; PumpFor(50)) {
            std::string text = Opened();
            size_t lines = 0;
            // Counts line ends and not addresses, so a line the recorder has only half written
            // does not end the wait.
            for (char c : text)
                lines += c == '\n';
            if (lines >= count)
                return text;
        }
        // On a timeout the caller gets what there is. A test that expects no address therefore
        // waits the whole time and compares with an empty string.
        return Opened();
    }

private:
    Text log_;
    HKEY key_ = nullptr;
    bool hadOld_ = false;
    Text old_;
};

// Gives each test a freshly loaded About form over the browsing forms. Those stay loaded
// afterwards, so a test that changes them has to put them back itself.
class AboutForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadBrowsingForms();
        // A form that is already loaded would keep the texts and the result line of its earlier
        // use.
        if (IsFormLoaded(AboutForm))
            UnloadForm(AboutForm);
        ASSERT_TRUE(LoadForm(AboutForm));
        PumpFor(30);
    }
    void TearDown() override
    {
        // This is a global and outlives the form: a version one test sets would otherwise decide
        // the update check of the next.
        LatestVersionText.clear();
        UnloadForm(AboutForm);
        PumpFor(30);
    }
};

// One language's texts as ExpectTexts compares them. The title serves twice, for the form's own
// caption and for the label inside it.
struct Texts {
    const char* title;
    const char* current;
    const char* latest;
    const char* safety;
    const char* button;
    const char* about;
};
const Texts CHINESE = {"关于程序", "现在版本", "官网版本", "通过安全鉴定", "检查更新", ABOUT_TEXT_CHINESE};
const Texts ENGLISH = {"About the program",     "This version",      "new version",
                       "Have safety appraisal", "Check for updates", ABOUT_TEXT_ENGLISH};

// Uses EXPECT and not ASSERT, so one run reports all the texts that are wrong. The long text is in
// an edit box and is read as Content; the others are captions.
void ExpectTexts(const Texts& t)
{
    EXPECT_EQ(Caption(AboutForm), t.title);
    EXPECT_EQ(Caption(AboutForm_AboutTitleLabel), t.title);
    EXPECT_EQ(Caption(AboutForm_CurrentVersionLabel), t.current);
    EXPECT_EQ(Caption(AboutForm_LatestVersionLabel), t.latest);
    EXPECT_EQ(Caption(AboutForm_SafetyClaimLabel), t.safety);
    EXPECT_EQ(Caption(AboutForm_CheckUpdateButton), t.button);
    EXPECT_EQ(ReadUnitText(AboutForm_AboutTextEdit, UnitProperty::Content), t.about);
}

TEST(AboutTexts, DescribeThisBrowserInOneParagraphOfItemsInEachLanguage)
{
    for (const char* text : {ABOUT_TEXT_CHINESE, ABOUT_TEXT_ENGLISH}) {
        std::string t = text;
        SCOPED_TRACE(t);
        EXPECT_EQ(t.find_first_of("\r\n"), std::string::npos);
        // A backward search from position 0 can match only at position 0, so this asks that the
        // text begins with the bullet.
        EXPECT_EQ(t.rfind("·", 0), 0u);
        // The first and the last bullet are at different places, which means at least two items.
        EXPECT_NE(t.find("·"), t.rfind("·"));
    }
    EXPECT_NE(std::string(ABOUT_TEXT_ENGLISH).find("1.3"), std::string::npos);
    EXPECT_NE(std::string(ABOUT_TEXT_ENGLISH).find("blacklist"), std::string::npos);
    EXPECT_NE(std::string(ABOUT_TEXT_CHINESE).find("黑名单"), std::string::npos);
}

TEST_F(AboutForms, TheSwitchesWriteEveryTextInTheirLanguageAndLeaveTheResultLine)
{
    // With no latest version known the check ends in "up to date". That fills the result line
    // before the switches, so the later lines can show that neither language rewrites it.
    LatestVersionText.clear();
    Click(AboutForm_CheckUpdateButton);
    ASSERT_EQ(Caption(AboutForm_UpdateStatusLabel), UPDATE_UP_TO_DATE);
    Click(AboutForm_EnglishRadio);
    EXPECT_EQ(ReadUnitNumber(AboutForm_EnglishRadio, UnitProperty::Checked), 1);
    ExpectTexts(ENGLISH);
    EXPECT_EQ(Caption(AboutForm_UpdateStatusLabel), UPDATE_UP_TO_DATE);
    Click(AboutForm_ChineseRadio);
    // Only the Chinese button was clicked, so this shows that the two exclude each other.
    EXPECT_EQ(ReadUnitNumber(AboutForm_EnglishRadio, UnitProperty::Checked), 0);
    ExpectTexts(CHINESE);
    EXPECT_EQ(Caption(AboutForm_UpdateStatusLabel), UPDATE_UP_TO_DATE);
    // The box holds "v" and the latest version, which is empty here.
    EXPECT_EQ(ReadUnitText(AboutForm_LatestVersionEdit, UnitProperty::Content), "v");
    // The stored version box is the form's own and no switch touches it.
    EXPECT_EQ(ReadUnitText(AboutForm_CurrentVersionEdit, UnitProperty::Content), "v1.2");
}

TEST(VersionComparison, ComparesByTheNumbersOfEachPart)
{
    // Parts are compared as numbers, from the left. 1.10 is newer than 1.3 because 10 > 3, though
    // as text it would sort first; 1.03 equals 1.3; an absent part counts as 0, so 1.3.0 is no
    // newer. A leading v is skipped, and a part of twenty nines, too large for 64 bits, must still
    // come out as greater.
    struct Case {
        const char* version;
        bool newer;
    } cases[] = {
        {"", false},
        {"1.2", false},
        {"1.3", false},
        {"1.3.0", false},
        {"1.4", true},
        {"1.10", true},
        {"2", true},
        {"v1.4", true},
        {"1.03", false},
        {"1.3.1", true},
        {"0.9", false},
        {"1", false},
        {"99999999999999999999.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(IsNewerVersion(c.version, APP_VERSION), c.newer);
    }
}

TEST_F(AboutForms, TheUpdateCheckOpensTheDownloadPageOnlyForANewerVersion)
{
    ShellOpenRecorder browser;
    struct Case {
        const char* latest;
        bool newer;
    } cases[] = {{"", false}, {"1.2", false}, {"1.3", false}, {"1.4", true}, {"1.10", true}, {"2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest);
        // A found update changes the button's caption, so without a reload the case after 1.4
        // would start from the changed form.
        UnloadForm(AboutForm);
        ASSERT_TRUE(LoadForm(AboutForm));
        // Drops the address the case before may have opened, which would satisfy this case's wait
        // at once.
        browser.Clear();
        // Set after the form is loaded and before the click: the check has to read the global when
        // the button is pressed.
        LatestVersionText = c.latest;
        Click(AboutForm_CheckUpdateButton);
        EXPECT_EQ(ReadUnitText(AboutForm_LatestVersionEdit, UnitProperty::Content), std::string("v") + c.latest);
        EXPECT_EQ(Caption(AboutForm_UpdateStatusLabel), c.newer ? UPDATE_FOUND : UPDATE_UP_TO_DATE);
        EXPECT_EQ(Caption(AboutForm_CheckUpdateButton), c.newer ? UPDATE_NOW_CAPTION : "检查更新");
        // A newer version returns as soon as one address is logged. That nothing is opened can
        // only be shown by waiting, and 600 ms keeps the four such cases short.
        if (c.newer)
            EXPECT_EQ(browser.WaitFor(1), std::string(UPDATE_PAGE_ADDRESS) + "\n");
        else
            EXPECT_EQ(browser.WaitFor(1, 600), "");
    }
}

TEST_F(AboutForms, TheSiteLinkOpensTheMakersSiteInTheCurrentTabAndTheLinkInTheShell)
{
    ShellOpenRecorder browser;
    HWND link = UnitWindowHandle(AboutForm_WebsiteLink);
    // The link gets a press and a release at one point of its client area instead of BM_CLICK.
    // Both are sent, so the address box can be checked straight afterwards without pumping.
    SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content), MAKER_SITE_ADDRESS);
    int current = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
    // Checked before the index is used, since the strip's page number and the list of views are
    // kept apart.
    ASSERT_LT(current, (int)TabWebViews.size());
    WebView* view = ViewOf(TabWebViews[current]);
    ASSERT_NE(view, nullptr);
    // The condition looks the current view up on each call and allows for there being none, so it
    // holds no pointer across the pumping.
    PumpFor(3000, [] {
        WebView* v = ViewOf(TabWebViews[ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage)]);
        return v && v->Address() == MAKER_SITE_ADDRESS;
    });
    EXPECT_EQ(view->Address(), MAKER_SITE_ADDRESS);
    EXPECT_EQ(browser.WaitFor(1), std::string(MAKER_SITE_ADDRESS) + "\n");
    // The browsing forms outlive this test, so the current tab is taken off the site again.
    NavigateAndWait(TabWebViews[current], "about:blank");
}

// Reddish pixels (the red text, smoothed) of the About form's client area between x0 and
// x1 of its rows y0 to y1, as they are on the screen.
int RedOnScreen(int x0, int x1, int y0, int y1)
{
    HWND form = UnitWindowHandle(AboutForm);
    // The pixels come from the screen, where a window lying over the form would be read in its
    // place. The zeros for place and size are ignored because of the two flags.
    SetWindowPos(form, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(100);
    HDC screen = GetDC(nullptr);
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            POINT at = {x, y};
            ClientToScreen(form, &at);
            COLORREF c = GetPixel(screen, at.x, at.y);
            // Red must be above 200 and lead the stronger of green and blue by more than 80. Pure
            // red (255, 0, 0) counts and so does a smoothed edge (255, 128, 128), which leads by
            // 127; white leads by 0 and does not.
            count += GetRValue(c) > 200 && GetRValue(c) - std::max(GetGValue(c), GetBValue(c)) > 80;
        }
    ReleaseDC(nullptr, screen);
    return count;
}

TEST_F(AboutForms, TheResultLineShowsWholeUnderTheSeeThroughClaimBesideIt)
{
    // The result line (red, at 200, 280) starts under the safety claim's label (32 to 208,
    // 272 to 296), which lies above it and is see-through: its first glyph shows also in
    // the eight columns they share.
    EXPECT_EQ(RedOnScreen(200, 208, 280, 296), 0);
    Click(AboutForm_CheckUpdateButton);
    ASSERT_EQ(Caption(AboutForm_UpdateStatusLabel), UPDATE_UP_TO_DATE);
    // The shared strip is 8 x 16 = 128 pixels and holds part of one glyph, so a few red ones are
    // enough; the rest of the line must show more than 100.
    EXPECT_GT(RedOnScreen(200, 208, 280, 296), 5);
    EXPECT_GT(RedOnScreen(208, 360, 280, 296), 100);
    // An English claim drawn over it later keeps it there.
    Click(AboutForm_EnglishRadio);
    EXPECT_GT(RedOnScreen(200, 208, 280, 296), 5);
}

TEST_F(AboutForms, TheSiteLinksCaptionFitsItsStoredWidth)
{
    // The maker's name and site address in the link's own font, within its 312 pixels.
    HWND link = UnitWindowHandle(AboutForm_WebsiteLink);
    HDC dc = GetDC(link);
    // A fresh device context has the system font selected. The link's own font must go in before
    // measuring, or the width would belong to another font.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(link, WM_GETFONT, 0, 0)));
    Text caption = Caption(AboutForm_WebsiteLink);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // The old font goes back before the context is released, so the link's font is not left
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(link, dc);
    EXPECT_NE(caption.find(MAKER_SITE_ADDRESS), Text::npos);
    EXPECT_LE(extent.cx, 312);
}

// ---- Settings ------------------------------------------------------------------------

enum class Ink { Red, Black };

// Pixels of the box's caption (right of its check square) drawn in ink, read back from
// the window: clearly red ones, or dark ones with no red cast.
int CaptionPixels(UnitRef box, Ink ink)
{
    HWND hwnd = UnitWindowHandle(box);
    // RDW_UPDATENOW paints before the call returns, so the pixels show the present state and not
    // the one before a click.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpFor(30);
    RECT r;
    GetClientRect(hwnd, &r);
    HDC dc = GetDC(hwnd);
    int count = 0;
    // Columns 0 to 17 hold the check square, whose dark lines would count as black ink.
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 18; x < r.right; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            int red = GetRValue(c), green = GetGValue(c), blue = GetBValue(c);
            // The two inks leave a gap between them: (255, 0, 0) is red and (0, 0, 0) is black,
            // while a smoothed (255, 128, 128) or a dark (120, 0, 0) is neither. A caption in one
            // colour can therefore give exactly 0 for the other.
            if (ink == Ink::Red)
                count += red > 160 && green < 90 && blue < 90;
            else
                count += red < 90 && green < 90 && blue < 90;
        }
    ReleaseDC(hwnd, dc);
    return count;
}

TEST(SettingsForms, ColourEachBoxByItsStateOnOpenToggleAndReopen)
{
    LoadBrowsingForms();
    const UnitRef boxes[] = {SettingsForm_FastBrowsingCheck, SettingsForm_DualEngineCheck, SettingsForm_AdFilterCheck};
    const bool stored[] = {true, true, false};
    auto expectStored = [&] {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ReadUnitNumber(boxes[i], UnitProperty::Checked), stored[i] ? 1 : 0);
            // A COLORREF has red in its lowest byte, so 255 is pure red, for a checked box, and 0
            // is black.
            EXPECT_EQ(ReadUnitNumber(boxes[i], UnitProperty::TextColour), stored[i] ? 255 : 0);
            // The caption is drawn in that colour, and not in the other.
            EXPECT_GT(CaptionPixels(boxes[i], stored[i] ? Ink::Red : Ink::Black), 3);
            EXPECT_EQ(CaptionPixels(boxes[i], stored[i] ? Ink::Black : Ink::Red), 0);
        }
    };
    ASSERT_TRUE(LoadForm(SettingsForm));
    PumpFor(50);
    expectStored();

    Click(SettingsForm_FastBrowsingCheck);
    EXPECT_EQ(ReadUnitNumber(SettingsForm_FastBrowsingCheck, UnitProperty::Checked), 0);
    EXPECT_EQ(ReadUnitNumber(SettingsForm_FastBrowsingCheck, UnitProperty::TextColour), 0);
    EXPECT_EQ(CaptionPixels(SettingsForm_FastBrowsingCheck, Ink::Red), 0);
    EXPECT_GT(CaptionPixels(SettingsForm_FastBrowsingCheck, Ink::Black), 3);
    Click(SettingsForm_AdFilterCheck);
    EXPECT_EQ(ReadUnitNumber(SettingsForm_AdFilterCheck, UnitProperty::TextColour), 255);
    Click(SettingsForm_FastBrowsingCheck);
    EXPECT_EQ(ReadUnitNumber(SettingsForm_FastBrowsingCheck, UnitProperty::TextColour), 255);
    EXPECT_GT(CaptionPixels(SettingsForm_FastBrowsingCheck, Ink::Red), 3);

    // At this point the ad filter box is still checked from the click above. The stored states
    // expected after the reload, with that box off, show that a toggle alone does not outlive the
    // form.
    UnloadForm(SettingsForm);
    PumpFor(30);
    ASSERT_TRUE(LoadForm(SettingsForm));
    PumpFor(50);
    expectStored();
    UnloadForm(SettingsForm);
    PumpFor(30);
}

}  // namespace

int main(int argc, char** argv)
{
    return program_copy::RunTestsInFolderCopy(argc, argv);
}
