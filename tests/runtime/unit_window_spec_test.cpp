// The control window each unit kind and setting makes: class, styles, extended styles
// and text, as a table over the pure function, without a window.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/unit_window_spec.h"

namespace {

// Each row of a table changes a fresh UnitData through a callback, passes it with a picture kind
// to UnitWindowSpecFor and states the window expected back. The loop gives every unit the same
// caption and a different content before the callback runs, so the text column also shows which of
// the two a kind displays, if either. Rows expecting no window stop after the class check. The
// others compare class, style, extended style and text in full. CHILD is the style that visible
// control windows share, 0x54000000.
const DWORD CHILD = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;

// Rows are filled by position, so a new or moved field means changing every row to match.
struct Case {
    const char* label;
    // Runs on a unit that already has its texts. Whatever it leaves alone keeps the UnitData
    // default, so a row that sets just the kind also pins those defaults.
    std::function<void(UnitData&)> set;
    UnitPicture picture;
    const char* className;  // null: no control window
    // Compared as a whole value, so an extra bit fails the row just as a missing one does.
    DWORD style;
    DWORD exStyle;
    const char* text;
};

TEST(UnitWindowSpec, EveryKindAndSettingMakesItsWindow)
{
    const Case cases[] = {
        // Kinds without a control window of their own.
        {"timer", [](UnitData& d) { d.kind = UnitKind::Timer; }, UnitPicture::None, nullptr, 0, 0, ""},
        {"menu", [](UnitData& d) { d.kind = UnitKind::Menu; }, UnitPicture::None, nullptr, 0, 0, ""},
        {"menu item", [](UnitData& d) { d.kind = UnitKind::MenuItem; }, UnitPicture::None, nullptr, 0, 0, ""},
        {"web view", [](UnitData& d) { d.kind = UnitKind::HtmlViewer; }, UnitPicture::None, nullptr, 0, 0, ""},
        {"tab strip", [](UnitData& d) { d.kind = UnitKind::PageControl; }, UnitPicture::None, nullptr, 0, 0, ""},
        // Common flags.
        {"hidden, disabled, tab stop",
         [](UnitData& d) {
             d.kind = UnitKind::Button;
             // Hiding takes WS_VISIBLE away, so this row cannot start from CHILD. With
             // BS_PUSHBUTTON being 0, the expected value is 0x4C010000.
             d.hidden = d.disabled = d.tabStop = true;
         },
         UnitPicture::None, "BUTTON", WS_CHILD | WS_CLIPSIBLINGS | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 0,
         "caption"},
        // Edit boxes: content as text, lines, scroll bar, read-only, the three borders.
        {"edit, single line, default border", [](UnitData& d) { d.kind = UnitKind::EditBox; }, UnitPicture::None,
         "EDIT", CHILD | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, "content"},
        {"edit, multi-line, scroll bar, read-only",
         [](UnitData& d) {
             d.kind = UnitKind::EditBox;
             // Multi-line drops ES_AUTOHSCROLL, which lets the edit control wrap its lines, and
             // adds ES_WANTRETURN so that Enter makes a new line even in a dialog.
             d.multiLine = d.vScroll = d.readOnly = true;
         },
         UnitPicture::None, "EDIT", CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | ES_READONLY,
         WS_EX_CLIENTEDGE, "content"},
        {"edit, single-line frame",
         [](UnitData& d) {
             d.kind = UnitKind::EditBox;
             // The frame moves from the extended style to the style: WS_BORDER comes in and
             // WS_EX_CLIENTEDGE goes.
             d.border = EditBorder::Single;
         },
         UnitPicture::None, "EDIT", CHILD | ES_AUTOHSCROLL | WS_BORDER, 0, "content"},
        {"edit, no border",
         [](UnitData& d) {
             d.kind = UnitKind::EditBox;
             d.border = EditBorder::None;
         },
         UnitPicture::None, "EDIT", CHILD | ES_AUTOHSCROLL, 0, "content"},
        // Labels: alignment, wrapping, vertical centring.
        {"label, left, no wrap", [](UnitData& d) { d.kind = UnitKind::Label; }, UnitPicture::None, "STATIC",
         CHILD | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, "caption"},
        {"label, left, wraps",
         [](UnitData& d) {
             d.kind = UnitKind::Label;
             // SS_LEFT (0) and SS_LEFTNOWORDWRAP (0xC) are values of one type field, not separate
             // flags, so wrapping swaps one for the other.
             d.wordWrap = true;
         },
         UnitPicture::None, "STATIC", CHILD | SS_LEFT | SS_NOPREFIX, 0, "caption"},
        {"label, right, centred vertically",
         [](UnitData& d) {
             d.kind = UnitKind::Label;
             d.align = TextAlign::Right;
             d.vCentre = true;
         },
         UnitPicture::None, "STATIC", CHILD | SS_RIGHT | SS_NOPREFIX | SS_CENTERIMAGE, 0, "caption"},
        {"label, centre",
         [](UnitData& d) {
             d.kind = UnitKind::Label;
             // Word wrap is off here too, yet plain SS_CENTER is expected: the no-wrap type exists
             // for left alignment only.
             d.align = TextAlign::Centre;
         },
         UnitPicture::None, "STATIC", CHILD | SS_CENTER | SS_NOPREFIX, 0, "caption"},
        // Owner-drawn texts.
        {"see-through label", [](UnitData& d) { d.kind = UnitKind::TransLabel; }, UnitPicture::None, "STATIC",
         CHILD | SS_OWNERDRAW | SS_NOTIFY, 0, "caption"},
        {"hyperlink", [](UnitData& d) { d.kind = UnitKind::HyperLinker; }, UnitPicture::None, "STATIC",
         CHILD | SS_OWNERDRAW | SS_NOTIFY, 0, "caption"},
        // Pictures: no text; a picture box shows what its picture decoded to.
        {"picture box, nothing decoded", [](UnitData& d) { d.kind = UnitKind::PicBox; }, UnitPicture::None, "STATIC",
         CHILD | SS_NOTIFY | SS_CENTERIMAGE | SS_REALSIZECONTROL, 0, ""},
        {"picture box, icon", [](UnitData& d) { d.kind = UnitKind::PicBox; }, UnitPicture::Icon, "STATIC",
         CHILD | SS_NOTIFY | SS_CENTERIMAGE | SS_REALSIZECONTROL | SS_ICON, 0, ""},
        {"picture box, bitmap", [](UnitData& d) { d.kind = UnitKind::PicBox; }, UnitPicture::Bitmap, "STATIC",
         CHILD | SS_NOTIFY | SS_CENTERIMAGE | SS_REALSIZECONTROL | SS_BITMAP, 0, ""},
        {"picture button, its bitmap is drawn, not a style", [](UnitData& d) { d.kind = UnitKind::PicBtn; },
         UnitPicture::Bitmap, "BUTTON", CHILD | BS_OWNERDRAW, 0, ""},
        // Buttons.
        {"group box", [](UnitData& d) { d.kind = UnitKind::GroupBox; }, UnitPicture::None, "BUTTON",
         CHILD | BS_GROUPBOX, 0, "caption"},
        {"push button", [](UnitData& d) { d.kind = UnitKind::Button; }, UnitPicture::None, "BUTTON",
         CHILD | BS_PUSHBUTTON, 0, "caption"},
        {"check box", [](UnitData& d) { d.kind = UnitKind::CheckBox; }, UnitPicture::None, "BUTTON",
         CHILD | BS_AUTOCHECKBOX, 0, "caption"},
        {"check box, flat",
         [](UnitData& d) {
             d.kind = UnitKind::CheckBox;
             // BS_FLAT is a flag beside the button type, so both stay readable: 0x8000 with
             // BS_AUTOCHECKBOX (3) gives 0x8003 in the low word.
             d.flat = true;
         },
         UnitPicture::None, "BUTTON", CHILD | BS_AUTOCHECKBOX | BS_FLAT, 0, "caption"},
        {"radio box, flat",
         [](UnitData& d) {
             d.kind = UnitKind::RadioBox;
             d.flat = true;
         },
         UnitPicture::None, "BUTTON", CHILD | BS_AUTORADIOBUTTON | BS_FLAT, 0, "caption"},
        // The runtime's panel: a container with no text.
        {"draw panel", [](UnitData& d) { d.kind = UnitKind::DrawPanel; }, UnitPicture::None, "KestowDrawPanel",
         CHILD | WS_CLIPCHILDREN, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each row, so no setting leaks into the next one.
        UnitData data;
        data.caption = "caption";
        data.content = "content";
        c.set(data);
        const UnitWindowSpec spec = UnitWindowSpecFor(data, c.picture);
        // With no window expected, the row's remaining columns are placeholders and are not
        // compared.
        if (!c.className) {
            EXPECT_EQ(spec.className, nullptr);
            continue;
        }
        // A null class here ends the whole test, so later rows do not run, whereas the EXPECT
        // checks below let the loop go on.
        ASSERT_NE(spec.className, nullptr);
        // Compares the characters, since equal class names may sit at different addresses.
        EXPECT_STREQ(spec.className, c.className);
        EXPECT_EQ(spec.style, c.style) << std::hex << spec.style << " != " << c.style;
        EXPECT_EQ(spec.exStyle, c.exStyle);
        EXPECT_EQ(spec.text, c.text);
    }
}

}  // namespace
