// The forms block parser: the stored block parses and agrees with the generated ids;
// damaged blocks are refused with a message, never half-read.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "forms/form_ids.h"
#include "platform/forms_data.h"
#include "platform/resources.h"

namespace {

// Copies the resource by its byte range, not as a C string, so a zero byte in it would reach the
// parser instead of cutting the text short.
std::string StoredBlock()
{
    ByteSet bytes;
    ReadDataResource("KESTOW_FORMS", bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Ties two things together that must change in step: the ids in the resource and the constants in
// form_ids.h. If they drift apart, a constant finds no unit or one with another role.
TEST(FormsData, StoredBlockAgreesWithTheGeneratedIds)
{
    std::vector<FormData> forms;
    std::string error;
    ASSERT_TRUE(ParseFormsBlock(StoredBlock(), forms, error)) << error;
    EXPECT_EQ(forms.size(), 7u);
    struct Case {
        UnitRef ref;
        const char* form;
        const char* role;
    };
    const Case cases[] = {
        {MainFrameForm, "MainFrameForm", ""},
        {MainFrameForm_BottomResizeGrip, "MainFrameForm", "BottomResizeGrip"},
        {BrowserForm_HiddenAddressEdit, "BrowserForm", "HiddenAddressEdit"},
        {BrowserForm_AddToBlacklistItem, "BrowserForm", "AddToBlacklistItem"},
        {BrowserForm_TabStrip, "BrowserForm", "TabStrip"},
        {BrowserForm_SeparatorLine, "BrowserForm", "SeparatorLine"},
        {AddressBarPopup_AddressEdit, "AddressBarPopup", "AddressEdit"},
        {StatusTextPopup_StatusLabel, "StatusTextPopup", "StatusLabel"},
        {PromptForm_QuestionLabel, "PromptForm", "QuestionLabel"},
        {AboutForm_AboutTextEdit, "AboutForm", "AboutTextEdit"},
        {SettingsForm_OptionsPanel, "SettingsForm", "OptionsPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        const FormData* form = nullptr;
        // The search goes by id, so the order of forms in the block does not matter here. A miss
        // leaves the pointer null, and the ASSERT below stops before it is followed.
        for (const FormData& f : forms)
            if (f.id == c.ref.formId)
                form = &f;
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->role, c.form);
        // Unit id 0 stands for the form itself, so there is no unit to look up; the MainFrameForm
        // row with its empty role ends here.
        if (c.ref.unitId == 0)
            continue;
        const UnitData* unit = form->Unit(c.ref.unitId);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->role, c.role);
    }
    // The build filled in the maker's site.
    const FormData& about = forms[0].role == "AboutForm" ? forms[0] : forms[5];
    const UnitData* link = about.UnitByRole("WebsiteLink");
    ASSERT_NE(link, nullptr);
    // A target that still holds an '@' counts as not filled in, and so does an empty one.
    EXPECT_EQ(link->target.find('@'), std::string::npos);
    EXPECT_FALSE(link->target.empty());
}

TEST(FormsData, DamagedBlocksAreRefused)
{
    struct Case {
        const char* label;
        std::string block;
    };
    // Two rows depend on exact bytes. The zero-byte block gives its length, 9 + 12 + 15 = 36,
    // because a plain C string would end after 32 bytes and test unterminated text instead. In the
    // UTF-8 row, C4 opens a two-byte sequence, but E3 is no continuation byte (80 to BF).
    const Case cases[] = {
        {"empty", ""},
        {"unit before form", "unit A Label\n"},
        {"unknown kind", "form F 1\n size 10 10\nunit A Slider\n"},
        {"unterminated text", "form F 1\n size 10 10\n caption \"abc\n"},
        {"no size", "form F 1\n caption \"x\"\n"},
        {"bad number", "form F 1\n size 10 ten\n"},
        {"unknown setting", "form F 1\n size 10 10\n wobble yes\n"},
        {"unknown event", "form F 1\n size 10 10\n on exploded F_Window_Exploded\n"},
        {"event of another kind", "form F 1\n size 10 10\nunit T Timer\n on clicked F_T_Clicked\n"},
        {"twice the same form id", "form F 1\n size 10 10\nform G 1\n size 10 10\n"},
        {"twice the same role", "form F 1\n size 10 10\nunit A Label\nunit A Label\n"},
        {"container that holds nothing", "form F 1\n size 10 10\nunit A Label\n in B\nunit B Label\n"},
        {"item outside a menu", "form F 1\n size 10 10\n item X \"x\"\n"},
        {"zero byte", std::string("form F 1\n size 10 10\n caption \"a\0b\"\n", 36)},
        {"not UTF-8", "form F 1\n size 10 10\n caption \"\xC4\xE3\"\n"},
        {"bad colour", "form F 1\n size 10 10\n back-colour #12345\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both results are fresh for each row, so a message left by one block cannot pass for the
        // next one's.
        std::vector<FormData> forms;
        std::string error;
        EXPECT_FALSE(ParseFormsBlock(c.block, forms, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(FormsData, TextsBecomeGbkAndSettingsTheirValues)
{
    // u8: the block is UTF-8 text, whatever the program's own literals are.
    const std::string block = u8"# a comment\n"
                              u8"form F 3\n"
                              u8"  size 100 50\n"
                              u8"  caption \"提示框\"\n"
                              u8"  back-colour #FE0000\n"
                              u8"unit M Menu\n"
                              u8"  item A \"关闭\"\n"
                              u8"  separator\n"
                              u8"  item B \"刷新\"\n"
                              u8"unit E EditBox\n"
                              u8"  at -3 4\n"
                              u8"  content \"a\\r\\nb \\\"q\\\"\"\n"
                              u8"  font \"宋体\" 13 bold\n"
                              u8"  on key-up F_E_KeyUp\n"
                              u8"unit P PageControl\n"
                              u8"  page caption \" \" tooltip \"新选项卡(Ctrl+T)\" image 1\n";
    std::vector<FormData> forms;
    std::string error;
    ASSERT_TRUE(ParseFormsBlock(block, forms, error)) << error;
    const FormData& f = forms.at(0);
    EXPECT_EQ(f.id, 3u);
    // Two GBK bytes for each of the three characters, spelled out so that this check does not hang
    // on how the compiler encodes literals. The family and tooltip checks below use plain literals
    // and hold only while those are GBK too.
    EXPECT_EQ(f.caption, "\xCC\xE1\xCA\xBE\xBF\xF2");
    // The block writes red first, while a COLORREF keeps red in its lowest byte: #FE0000 becomes
    // 0x0000FE.
    EXPECT_EQ(*f.backColour, RGB(254, 0, 0));
    // Units and items numbered in order; separators are no units.
    EXPECT_EQ(f.UnitByRole("M")->id, 1u);
    EXPECT_EQ(f.UnitByRole("A")->id, 2u);
    EXPECT_EQ(f.UnitByRole("B")->id, 3u);
    EXPECT_EQ(f.UnitByRole("B")->menu, 1u);
    const UnitData& e = *f.UnitByRole("E");
    // Menu items take ids from the same run as units: M 1, A 2, B 3, so E gets 4.
    EXPECT_EQ(e.id, 4u);
    EXPECT_EQ(e.x, -3);
    EXPECT_EQ(e.content, "a\r\nb \"q\"");
    EXPECT_EQ(e.font.family, "宋体");
    EXPECT_EQ(e.font.pixels, 13);
    EXPECT_TRUE(e.font.bold);
    ASSERT_EQ(e.bindings.size(), 1u);
    // The event word becomes a number, while the handler stays a name to be matched later.
    EXPECT_EQ(e.bindings[0].event, -10);
    EXPECT_EQ(e.bindings[0].handler, "F_E_KeyUp");
    const UnitData& p = *f.UnitByRole("P");
    ASSERT_EQ(p.pages.size(), 1u);
    // The single space survives: quoted text is not trimmed.
    EXPECT_EQ(p.pages[0].caption, " ");
    EXPECT_EQ(p.pages[0].tooltip, "新选项卡(Ctrl+T)");
    EXPECT_EQ(p.pages[0].image, 1);
}

}  // namespace
