/*
 * Fills the About form's captions in the chosen language, checks for a newer version and sends the
 * current tab to the maker's site. The handlers keep no state of their own: they write unit
 * properties and read shared texts such as LatestVersionText. The update check rests on
 * IsNewerVersion, which takes one number at a time from both versions and stops at the first pair
 * that differs.
 */
#include "app/about_form.h"

#include "app/about_texts.h"
#include "app/navigation.h"
#include "app/program_globals.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/shell_open.h"

namespace {

void SetCaption(UnitRef unit, const char* text)
{
    WriteUnitProperty(unit, UnitProperty::Caption, text);
}

// The next dot-separated number of version from pos on, as its digits without leading
// zeros, so that numbers of any length compare without overflow.
Text NextVersionNumber(const Text& version, size_t& pos)
{
    size_t end = version.find('.', pos);
    if (end == Text::npos)
        end = version.size();
    // "007" gives "7" and "3beta" gives "3". "0" gives the empty text, just as a part without
    // digits does.
    Text digits;
    for (size_t i = pos; i < end && version[i] >= '0' && version[i] <= '9'; ++i)
        if (!digits.empty() || version[i] != '0')
            digits += version[i];
    // At the end pos stays at the text's size, so further calls keep returning the empty text,
    // which counts as 0.
    pos = end < version.size() ? end + 1 : end;
    return digits;
}

// -1, 0 or 1 as number a is smaller than, equal to or greater than number b.
int CompareNumbers(const Text& a, const Text& b)
{
    // Without leading zeros the longer number is the greater one: "10" beats "3", though it sorts
    // before it as text.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

bool IsNewerVersion(const Text& version, const Text& base)
{
    if (version.empty())
        return false;
    auto start = [](const Text& v) -> size_t { return !v.empty() && (v[0] == 'v' || v[0] == 'V') ? 1 : 0; };
    size_t a = start(version), b = start(base);
    // Runs until both texts are used up, so a shorter version is padded with zeros: "1.3.1"
    // against "1.3" ends with "1" against the empty text and is newer. Each call moves its own
    // position, so the order in which the two arguments are evaluated does not matter.
    while (a < version.size() || b < base.size()) {
        int order = CompareNumbers(NextVersionNumber(version, a), NextVersionNumber(base, b));
        if (order != 0)
            return order > 0;
    }
    return false;
}

void AboutForm_ChineseRadio_Clicked()
{
    SetCaption(AboutForm, "关于程序");
    SetCaption(AboutForm_CurrentVersionLabel, "现在版本");
    SetCaption(AboutForm_LatestVersionLabel, "官网版本");
    WriteUnitProperty(AboutForm_AboutTextEdit, UnitProperty::Content, ABOUT_TEXT_CHINESE);
    SetCaption(AboutForm_AboutTitleLabel, "关于程序");
    SetCaption(AboutForm_SafetyClaimLabel, "通过安全鉴定");
    SetCaption(AboutForm_CheckUpdateButton, "检查更新");
}

void AboutForm_EnglishRadio_Clicked()
{
    WriteUnitProperty(AboutForm_AboutTextEdit, UnitProperty::Content, ABOUT_TEXT_ENGLISH);
    SetCaption(AboutForm_AboutTitleLabel, "About the program");
    SetCaption(AboutForm_SafetyClaimLabel, "Have safety appraisal");
    SetCaption(AboutForm_CheckUpdateButton, "Check for updates");
    SetCaption(AboutForm_CurrentVersionLabel, "This version");
    SetCaption(AboutForm_LatestVersionLabel, "new version");
    SetCaption(AboutForm, "About the program");
}

void AboutForm_CheckUpdateButton_Clicked()
{
    WriteUnitProperty(AboutForm_LatestVersionEdit, UnitProperty::Content, "v" + LatestVersionText);
    // This one result decides both whether the page opens and which status text stays.
    bool newer = IsNewerVersion(LatestVersionText, APP_VERSION);
    if (newer)
        OpenUrlInShell(UPDATE_PAGE_ADDRESS);
    SetCaption(AboutForm_UpdateStatusLabel, UPDATE_UP_TO_DATE);
    if (newer) {
        SetCaption(AboutForm_UpdateStatusLabel, UPDATE_FOUND);
        SetCaption(AboutForm_CheckUpdateButton, UPDATE_NOW_CAPTION);
    }
}

void AboutForm_WebsiteLink_LeftButtonDown(int x, int y, int flags)
{
    // The current tab opens the maker's site; the link itself then opens its own
    // address with the shell, as links do.
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, MAKER_SITE_ADDRESS);
    // NavigateToAddress takes its address from the box, so the box has to be written first. On a
    // tab without a web view the box changes but nothing loads.
    NavigateToAddress();
}
