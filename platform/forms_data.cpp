#include "platform/forms_data.h"

#include "platform/wide_text.h"

#include <cstdlib>
#include <map>

#include "platform/event_numbers.h"

namespace {

// One word or quoted text of a line, with escapes already resolved. The flag is kept because the
// quotes are gone from text: it still tells "yes" in quotes from a bare yes, and a quoted token
// may be empty while a bare word has at least one character.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits one line into words and quoted texts. False on an unterminated text.
bool SplitLine(const std::string& line, std::vector<Token>& tokens)
{
    // The line caption "a\nb" gives two tokens: the bare word caption, and a quoted text of three
    // characters with a line feed in the middle.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank because the block is cut at line feeds alone: lines
        // ending in CR LF would otherwise carry it into their last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    switch (e) {
                    case 'r':
                        token.text += '\r';
                        break;
                    case 'n':
                        token.text += '\n';
                        break;
                    case 't':
                        token.text += '\t';
                        break;
                    default:
                        token.text += e;
                        break;
                    }
                    continue;
                }
                token.text += d;
            }
            if (!closed)
                return false;
        } else {
            // A bare word runs to the next blank, so a quote or # inside it is an ordinary
            // character. That lets colours such as #FF8000 stand as plain words.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// Accepts a decimal number, with a sign if wanted, that fills the whole text: "12" and "-3" pass,
// "12x" fails because strtol stops at the x, and a lone "-" fails because nothing was converted.
// On failure value keeps what it had.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    value = static_cast<int>(v);
    return true;
}

// Takes exactly # and six hex digits in the order red, green, blue. COLORREF stores red in the
// lowest byte, so the parts are picked out and put together again by RGB: "#FF8000" is read as
// 0xFF8000, split into 255, 128 and 0, and becomes 0x000080FF.
bool ParseColour(const std::string& text, COLORREF& colour)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0')
        return false;
    colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

// Matches the two lower-case words exactly; with anything else value is left alone and the caller
// reports the error.
bool ParseYesNo(const std::string& text, bool& value)
{
    if (text == "yes") {
        value = true;
        return true;
    }
    if (text == "no") {
        value = false;
        return true;
    }
    return false;
}

// The kinds a unit line may name, spelled exactly as in the form file. MenuItem is left out on
// purpose: such entries come from item and separator lines, which also record the menu they belong
// to.
const std::map<std::string, UnitKind>& Kinds()
{
    static const std::map<std::string, UnitKind> kinds = {
        {"EditBox", UnitKind::EditBox},
        {"Label", UnitKind::Label},
        {"TransLabel", UnitKind::TransLabel},
        {"PicBox", UnitKind::PicBox},
        {"PicBtn", UnitKind::PicBtn},
        {"GroupBox", UnitKind::GroupBox},
        {"Button", UnitKind::Button},
        {"CheckBox", UnitKind::CheckBox},
        {"RadioBox", UnitKind::RadioBox},
        {"HyperLinker", UnitKind::HyperLinker},
        {"Timer", UnitKind::Timer},
        {"DrawPanel", UnitKind::DrawPanel},
        {"HtmlViewer", UnitKind::HtmlViewer},
        {"PageControl", UnitKind::PageControl},
        {"Menu", UnitKind::Menu},
    };
    return kinds;
}

// Looks up the event of an on line that stands before the form's first unit. An unknown name
// leaves event untouched.
bool WindowEventNumber(const std::string& name, int& event)
{
    static const std::map<std::string, int> events = {
        {"created", WINDOW_EVENT_CREATED}, {"may-close", WINDOW_EVENT_MAY_CLOSE},
        {"moved", WINDOW_EVENT_MOVED},     {"resized", WINDOW_EVENT_RESIZED},
        {"idle", WINDOW_EVENT_IDLE},       {"first-activation", WINDOW_EVENT_FIRST_ACTIVATION},
    };
    auto it = events.find(name);
    if (it == events.end())
        return false;
    event = it->second;
    return true;
}

// The events a unit kind raises beside the mouse, focus and key events every unit has.
struct KindEvent {
    // A row holds for a single kind, so an event shared by several kinds needs a row for each of
    // them, as "clicked" has.
    UnitKind kind;
    const char* name;
    int event;
};

const KindEvent KIND_EVENTS[] = {
    {UnitKind::Button, "clicked", UNIT_EVENT_CLICKED},
    {UnitKind::CheckBox, "clicked", UNIT_EVENT_CLICKED},
    {UnitKind::RadioBox, "clicked", UNIT_EVENT_CLICKED},
    {UnitKind::PicBtn, "clicked", UNIT_EVENT_CLICKED},
    {UnitKind::MenuItem, "clicked", UNIT_EVENT_CLICKED},
    {UnitKind::Timer, "tick", UNIT_EVENT_TIMER_TICK},
    {UnitKind::PageControl, "current-changed", TAB_EVENT_CURRENT_CHANGED},
    {UnitKind::PageControl, "headers-moved", TAB_EVENT_HEADERS_MOVED},
    {UnitKind::PageControl, "header-pressed", TAB_EVENT_HEADER_PRESSED},
    {UnitKind::PageControl, "header-right-released", TAB_EVENT_HEADER_RIGHT_RELEASED},
    {UnitKind::HtmlViewer, "status-text-changed", WEB_EVENT_STATUS_TEXT_CHANGED},
    {UnitKind::HtmlViewer, "title-changed", WEB_EVENT_TITLE_CHANGED},
    {UnitKind::HtmlViewer, "new-window", WEB_EVENT_NEW_WINDOW},
};

// The common names are tried first and hold for whatever kind is asked about; the table is then
// searched for a row matching both kind and name. So "clicked" is found for a PicBtn but not for a
// Label, and "left-up" for both.
bool UnitEventNumber(UnitKind kind, const std::string& name, int& event)
{
    static const std::map<std::string, int> common = {
        {"left-down", UNIT_EVENT_LEFT_DOWN},
        {"left-up", UNIT_EVENT_LEFT_UP},
        {"double-click", UNIT_EVENT_DOUBLE_CLICK},
        {"focus-lost", UNIT_EVENT_FOCUS_LOST},
        {"key-up", UNIT_EVENT_KEY_UP},
    };
    auto it = common.find(name);
    if (it != common.end()) {
        event = it->second;
        return true;
    }
    for (const KindEvent& entry : KIND_EVENTS) {
        if (entry.kind == kind && name == entry.name) {
            event = entry.event;
            return true;
        }
    }
    return false;
}

class Parser {
public:
    Parser(std::vector<FormData>& forms, std::string& error) : forms(forms), error(error) {}

    // Handles one line; the lines must come in the order of the block. Structural keywords are
    // tried first, and whatever is left over is taken as a setting of the current unit or form.
    bool Line(int number, const std::string& line)
    {
        // Stored before anything can fail, since Fail puts it into the message.
        lineNumber = number;
        std::vector<Token> t;
        if (!SplitLine(line, t))
            return Fail("unterminated text");
        // Blank lines and comment lines are skipped. The test for quoted comes before text[0] is
        // read because a quoted token can be empty, a bare word cannot.
        if (t.empty() || (!t[0].quoted && t[0].text[0] == '#'))
            return true;
        if (t[0].quoted)
            return Fail("a line starts with a keyword");
        const std::string& key = t[0].text;

        if (key == "form") {
            if (t.size() != 3)
                return Fail("form <Role> <id>");
            FormData form;
            form.role = t[1].text;
            int id = 0;
            if (!ParseInt(t[2].text, id) || id <= 0)
                return Fail("bad form id");
            form.id = static_cast<uint32_t>(id);
            // Both id and role must be unique among all forms read so far; sharing either one is
            // refused.
            for (const FormData& other : forms)
                if (other.id == form.id || other.role == form.role)
                    return Fail("form defined twice");
            forms.push_back(std::move(form));
            // With no current unit, the lines that follow apply to the form itself until its first
            // unit line. Unit ids start at 1 again, so they are unique within a form but not
            // across forms.
            unit = nullptr;
            nextUnitId = 1;
            return true;
        }
        if (forms.empty())
            return Fail("the first line must be a form line");
        FormData& form = forms.back();

        if (key == "unit") {
            if (t.size() != 3)
                return Fail("unit <Role> <Kind>");
            auto kind = Kinds().find(t[2].text);
            if (kind == Kinds().end())
                return Fail("unknown unit kind");
            UnitData data;
            // Units and menu items draw from the same counter while separators take no number: a
            // menu, an item, a separator, an item and a button get 1, 2, 0, 3 and 4. Inserting a
            // line in a form file therefore shifts the ids after it.
            data.id = nextUnitId++;
            data.role = t[1].text;
            data.kind = kind->second;
            if (form.UnitByRole(data.role))
                return Fail("unit defined twice");
            form.units.push_back(std::move(data));
            // This points into the vector and is good until the next push_back on it, so code that
            // adds an entry must set it again.
            unit = &form.units.back();
            // A Menu unit opens the way for item and separator lines; a unit of another kind
            // closes it. Zero can stand for "no menu" because ids begin at 1.
            menuId = unit->kind == UnitKind::Menu ? unit->id : 0;
            return true;
        }
        if (key == "item" || key == "separator") {
            // Checked before the entry is built, as it needs the id of the menu it hangs under.
            if (!menuId)
                return Fail("a menu item outside a menu");
            UnitData item;
            item.kind = UnitKind::MenuItem;
            item.menu = menuId;
            if (key == "item") {
                if (t.size() != 3 || !t[2].quoted)
                    return Fail("item <Role> \"<caption>\"");
                item.id = nextUnitId++;
                item.role = t[1].text;
                item.caption = Utf8ToGbk(t[2].text);
                if (form.UnitByRole(item.role))
                    return Fail("unit defined twice");
            } else {
                item.separator = true;  // not a unit: no id, no role
            }
            // The menu, not the new entry, is the current unit afterwards, so a setting line below
            // an item still changes the menu. It is looked up by id because the id survives a move
            // of the vector and the pointer does not.
            uint32_t keep = menuId;
            form.units.push_back(std::move(item));
            // The vector may have moved: find the menu again for its later lines.
            unit = const_cast<UnitData*>(form.Unit(keep));
            return true;
        }
        if (key == "on") {
            if (t.size() != 3)
                return Fail("on <event> <Handler>");
            EventBinding binding;
            binding.handler = t[2].text;
            // The same line binds to the unit or to the window, depending on whether a unit has
            // been opened in this form. The two have separate event names: "moved" is known for
            // the window only. Repeated on lines add bindings rather than replace earlier ones.
            if (unit) {
                if (!UnitEventNumber(unit->kind, t[1].text, binding.event))
                    return Fail("unknown event for this unit");
                unit->bindings.push_back(binding);
            } else {
                if (!WindowEventNumber(t[1].text, binding.event))
                    return Fail("unknown window event");
                form.bindings.push_back(binding);
            }
            return true;
        }
        // Words such as size, caption and border exist for both, so a form's own settings must
        // stand before its first unit line; further down they would change a unit.
        return unit ? UnitSetting(*unit, t) : FormSetting(form, t);
    }

    // To be called once, after the last line. A unit may name a container that is declared further
    // down, so this cannot be checked line by line. No single line is to blame here, so the
    // messages name the form and unit instead.
    bool Finish()
    {
        for (FormData& form : forms) {
            // Sizes start at 0, so a form without a size line is caught here as well as one with a
            // zero or negative size.
            if (form.width <= 0 || form.height <= 0) {
                error = form.role + ": no size";
                return false;
            }
            for (UnitData& u : form.units) {
                if (u.container.empty())
                    continue;
                const UnitData* holder = form.UnitByRole(u.container);
                // The holder is searched in the same form only, and must be one of the two kinds
                // that can hold units; a GroupBox, for example, is refused.
                if (!holder || (holder->kind != UnitKind::DrawPanel && holder->kind != UnitKind::PageControl)) {
                    error = form.role + "." + u.role + ": its container is no DrawPanel or PageControl";
                    return false;
                }
            }
        }
        if (forms.empty()) {
            error = "no forms";
            return false;
        }
        return true;
    }

private:
    bool Fail(const std::string& what)
    {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    }

    // For text shown or used by the program: the quotes are required, an empty text is allowed,
    // and the result is converted to code page 936.
    bool Text1(const std::vector<Token>& t, Text& out)
    {
        if (t.size() != 2 || !t[1].quoted)
            return Fail(t[0].text + " \"<text>\"");
        out = Utf8ToGbk(t[1].text);
        return true;
    }

    // For bare names. Unlike Text1 it refuses quotes and does no conversion, so the bytes stay as
    // they are in the block.
    bool Word1(const std::vector<Token>& t, std::string& out)
    {
        if (t.size() != 2 || t[1].quoted)
            return Fail(t[0].text + " <value>");
        out = t[1].text;
        return true;
    }

    // Parses into a local first, so the optional stays empty unless a valid colour was given;
    // empty means that no colour was chosen.
    bool Colour1(const std::vector<Token>& t, std::optional<COLORREF>& out)
    {
        COLORREF colour = 0;
        if (t.size() != 2 || !ParseColour(t[1].text, colour))
            return Fail(t[0].text + " #RRGGBB");
        out = colour;
        return true;
    }

    // The first number may already be stored when the second one fails. That does no harm as the
    // failure ends the parse and the forms are then not to be used.
    bool Ints(const std::vector<Token>& t, int& a, int& b)
    {
        if (t.size() != 3 || !ParseInt(t[1].text, a) || !ParseInt(t[2].text, b))
            return Fail(t[0].text + " <a> <b>");
        return true;
    }

    bool YesNo1(const std::vector<Token>& t, bool& out)
    {
        if (t.size() != 2 || !ParseYesNo(t[1].text, out))
            return Fail(t[0].text + " yes|no");
        return true;
    }

    // The word alone switches the setting on. There is no way to write it as off: leaving the line
    // out keeps the default.
    bool Flag(const std::vector<Token>& t, bool& out)
    {
        if (t.size() != 1)
            return Fail(t[0].text + " takes no value");
        out = true;
        return true;
    }

    bool FormSetting(FormData& form, const std::vector<Token>& t)
    {
        const std::string& key = t[0].text;
        if (key == "size")
            return Ints(t, form.width, form.height);
        if (key == "caption")
            return Text1(t, form.caption);
        if (key == "class-name")
            return Text1(t, form.className);
        if (key == "icon")
            return Word1(t, form.icon);
        if (key == "background")
            return Word1(t, form.background);
        if (key == "esc-closes")
            return YesNo1(t, form.escCloses);
        if (key == "closable")
            return YesNo1(t, form.closable);
        if (key == "min-max-boxes")
            return YesNo1(t, form.minMaxBoxes);
        if (key == "drag-anywhere")
            return YesNo1(t, form.dragAnywhere);
        if (key == "title-always-active")
            return YesNo1(t, form.titleAlwaysActive);
        if (key == "back-colour") {
            if (t.size() == 2 && t[1].text == "default") {
                form.backColour.reset();
                return true;
            }
            return Colour1(t, form.backColour);
        }
        if (key == "border") {
            std::string v;
            if (!Word1(t, v))
                return false;
            if (v == "none")
                form.border = FormBorder::None;
            else if (v == "fixed-single")
                form.border = FormBorder::FixedSingle;
            else if (v == "sizable")
                form.border = FormBorder::Sizable;
            else
                return Fail("border none|fixed-single|sizable");
            return true;
        }
        return Fail("unknown form setting " + key);
    }

    // Settings are not matched against the unit's kind: an interval on a Label is stored without
    // complaint. Most lines overwrite an earlier one with the same word, while header-image and
    // page lines add to a list, in file order.
    bool UnitSetting(UnitData& u, const std::vector<Token>& t)
    {
        const std::string& key = t[0].text;
        if (key == "name")
            return Text1(t, u.name);
        if (key == "at")
            return Ints(t, u.x, u.y);
        if (key == "size")
            return Ints(t, u.width, u.height);
        if (key == "in")
            return Word1(t, u.container);
        if (key == "hidden")
            return Flag(t, u.hidden);
        if (key == "disabled")
            return Flag(t, u.disabled);
        if (key == "tab-stop")
            return Flag(t, u.tabStop);
        if (key == "caption")
            return Text1(t, u.caption);
        if (key == "content")
            return Text1(t, u.content);
        if (key == "target")
            return Text1(t, u.target);
        if (key == "start-address")
            return Text1(t, u.startAddress);
        if (key == "text-colour")
            return Colour1(t, u.textColour);
        if (key == "back-colour")
            return Colour1(t, u.backColour);
        if (key == "transparent-colour")
            return Colour1(t, u.transparentColour);
        if (key == "word-wrap")
            return Flag(t, u.wordWrap);
        if (key == "v-centre")
            return Flag(t, u.vCentre);
        if (key == "multi-line")
            return Flag(t, u.multiLine);
        if (key == "v-scroll")
            return Flag(t, u.vScroll);
        if (key == "read-only")
            return Flag(t, u.readOnly);
        if (key == "flat")
            return Flag(t, u.flat);
        if (key == "checked")
            return Flag(t, u.checked);
        if (key == "popup-only")
            return Flag(t, u.popupOnly);
        if (key == "picture")
            return Word1(t, u.picture);
        if (key == "offline")
            return YesNo1(t, u.offline);
        if (key == "silent")
            return YesNo1(t, u.silent);
        // Both are single numbers where zero is allowed and a negative value is not, so they share
        // the check and differ in the field they fill.
        if (key == "interval" || key == "text-size") {
            int& target = key == "interval" ? u.interval : u.textSize;
            if (t.size() != 2 || !ParseInt(t[1].text, target) || target < 0)
                return Fail(key + " <number>");
            return true;
        }
        if (key == "header-image-size")
            return Ints(t, u.headerImageWidth, u.headerImageHeight);
        if (key == "header-image") {
            std::string picture;
            if (!Word1(t, picture))
                return false;
            u.headerImages.push_back(picture);
            return true;
        }
        // Three tokens, or four if the last one is bold: font "Some Face" 12 bold has four, giving
        // 12 pixels and bold.
        if (key == "font") {
            if (t.size() < 3 || t.size() > 4 || !t[1].quoted || !ParseInt(t[2].text, u.font.pixels) ||
                u.font.pixels <= 0 || (t.size() == 4 && t[3].text != "bold"))
                return Fail("font \"<family>\" <pixels> [bold]");
            u.font.family = Utf8ToGbk(t[1].text);
            // The count is enough, since a fourth token other than bold was refused above. A later
            // font line without it turns bold off again.
            u.font.bold = t.size() == 4;
            return true;
        }
        if (key == "align") {
            std::string v;
            if (!Word1(t, v))
                return false;
            if (v == "left")
                u.align = TextAlign::Left;
            else if (v == "centre")
                u.align = TextAlign::Centre;
            else if (v == "right")
                u.align = TextAlign::Right;
            else
                return Fail("align left|centre|right");
            return true;
        }
        if (key == "cursor") {
            std::string v;
            if (!Word1(t, v))
                return false;
            // There is no word for None, which is simply what a unit without a cursor line keeps.
            if (v == "size-we")
                u.cursor = UnitCursor::SizeWE;
            else if (v == "size-ns")
                u.cursor = UnitCursor::SizeNS;
            else if (v == "hand")
                u.cursor = UnitCursor::Hand;
            else
                return Fail("cursor size-we|size-ns|hand");
            return true;
        }
        if (key == "border") {
            std::string v;
            if (!Word1(t, v))
                return false;
            if (v == "default")
                u.border = EditBorder::Default;
            else if (v == "single")
                u.border = EditBorder::Single;
            else if (v == "none")
                u.border = EditBorder::None;
            else
                return Fail("border default|single|none");
            return true;
        }
        // All three colours must be given together; a unit without this line keeps the defaults
        // set in UnitData.
        if (key == "link-colours") {
            if (t.size() != 4 || !ParseColour(t[1].text, u.linkNormal) || !ParseColour(t[2].text, u.linkVisited) ||
                !ParseColour(t[3].text, u.linkHover))
                return Fail("link-colours <normal> <visited> <hover>");
            return true;
        }
        if (key == "page") {
            PageData page;
            bool hasCaption = false;
            // Walks over pairs of word and value, in whatever order they come. The condition
            // amounts to i < t.size(), so a last word without a value still enters the loop and is
            // refused by the check below. With page caption "A" image 2 there are 5 tokens: i is
            // 1, then 3, then 5 and stops. Without the 2 there are 4, and at i = 3 the value is
            // missing.
            for (size_t i = 1; i + 1 < t.size() + 1; i += 2) {
                if (i + 1 >= t.size())
                    return Fail("page caption \"<text>\" [tooltip \"<text>\"] [image <n>]");
                const std::string& k = t[i].text;
                // The image branch further down has an empty body because ParseInt has already
                // stored the number in its condition; a value that is no number falls through to
                // the error.
                if (k == "caption" && t[i + 1].quoted) {
                    page.caption = Utf8ToGbk(t[i + 1].text);
                    hasCaption = true;
                } else if (k == "tooltip" && t[i + 1].quoted) {
                    page.tooltip = Utf8ToGbk(t[i + 1].text);
                } else if (k == "image" && ParseInt(t[i + 1].text, page.image)) {
                } else {
                    return Fail("page caption \"<text>\" [tooltip \"<text>\"] [image <n>]");
                }
            }
            // A flag rather than a test for empty text, so caption "" is accepted while a page
            // line with no caption at all is not.
            if (!hasCaption)
                return Fail("a page needs a caption");
            u.pages.push_back(page);
            return true;
        }
        return Fail("unknown unit setting " + key);
    }

    // The caller's list; its last element is the form being read.
    std::vector<FormData>& forms;
    std::string& error;
    // Points into the units of the last form, or is null while the form's own settings are being
    // read.
    UnitData* unit = nullptr;
    uint32_t nextUnitId = 1;
    // Copied into each item and separator as the link to its menu.
    uint32_t menuId = 0;
    int lineNumber = 0;
};

}  // namespace

// Separators have id 0 and are passed over, so asking for 0 finds nothing. The result points into
// units and is lost when that vector grows.
const UnitData* FormData::Unit(uint32_t unitId) const
{
    for (const UnitData& u : units)
        if (u.id == unitId && !u.separator)
            return &u;
    return nullptr;
}

// Separators have an empty role and must not match. The parser also uses this to refuse a second
// unit of the same role, so there is at most one match in a parsed form.
const UnitData* FormData::UnitByRole(const std::string& role) const
{
    for (const UnitData& u : units)
        if (!u.separator && u.role == role)
            return &u;
    return nullptr;
}

// Goes by way of wide text: the bytes are read as UTF-8 first and then written out in code page
// 936, whatever code page the system itself uses.
Text Utf8ToGbk(const std::string& utf8)
{
    return WideToAnsi(AnsiToWide(utf8, CP_UTF8), 936);
}

bool ParseFormsBlock(const std::string& block, std::vector<FormData>& forms, std::string& error)
{
    // Forms left from an earlier call would otherwise trip the check for forms defined twice.
    forms.clear();
    // A zero byte or invalid UTF-8 means the block is damaged, not a text to guess at.
    if (block.find('\0') != std::string::npos ||
        (!block.empty() &&
         MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, block.data(), static_cast<int>(block.size()), nullptr, 0) ==
             0)) {
        // An empty block is let past this test, because MultiByteToWideChar returns 0 for a length
        // of 0 too. It goes through the loop as one blank line, and Finish then reports that there
        // are no forms.
        error = "the forms block is not UTF-8 text";
        return false;
    }
    Parser parser(forms, error);
    size_t start = 0;
    int number = 1;
    // With <= the piece after a final line feed is still read, as a blank line. For a block of 2
    // bytes ending in a line feed, start goes 0, 2, 3 and the loop ends. Line numbers count
    // through the whole block and do not start again at each form.
    while (start <= block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string::npos)
            end = block.size();
        // The first bad line ends the parse, so error names the earliest one and Finish is not
        // reached.
        if (!parser.Line(number, block.substr(start, end - start)))
            return false;
        start = end + 1;
        ++number;
    }
    return parser.Finish();
}
