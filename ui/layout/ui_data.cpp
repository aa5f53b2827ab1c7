/*
 * Turns the properties of UI layout nodes into text and back, driven by one table per node type. A
 * table row names an attribute, its encoding and its default; ResetValues() builds a record's
 * slots from the table, InputOwn() decodes a read value into its slot and OutputOwn() encodes the
 * slots in table order. Attributes common to all nodes, such as position and visibility, are plain
 * members handled by CUIBaseData before the table-driven ones. ResetValues() has to run before
 * values are read or set, because without slots the accessors find nothing. Converted text is
 * multibyte in memory and UTF-8 in the layout, while kept text is stored unchanged.
 */
#include "ui/layout/ui_data.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/resources/codec/method.h"

// Indexed by node type, so the order must follow the UI_NODE_* values. A missing name would leave
// a null pointer at the end, which the name lookup would pass to strcmp.
const char* const UINodeTypeName[UI_NODE_TYPE_COUNT] = {
    "UICustom",
    "UITexture",
    "UISpriteButton",
    "UIText",
    "UIList",
    "UISkeleton",
    "UIEffect",
    "UIActionBtn",
    "UINotePad",
    "UIFloatPad",
    "UISliderBar",
    "UIMapLayer",
    "UIUVAnimation",
    "UIHeatDisturbSprite",
    "UISceneDisturbSprite",
    "UIFlowBall",
    "UISpine",
    "UIBMFont",
};

namespace {

// In these lists a name's position is its enum value: "Center" is 1 as an anchor but 0 as a text
// dock. Inserting a name in the middle changes the meaning of the values after it.
const char* const kAnchorNames[] = {"LeftBottom", "Center"};
const char* const kDockNames[] = {"LeftTop", "LeftBottom", "RightTop", "RightBottom"};
const char* const kTextDockNames[] = {"Center", "LeftTop", "LeftBottom", "RightTop", "RightBottom",
                                      "Left",   "Right",   "Top",        "Bottom"};
const char* const kTextAlignNames[] = {"Left", "Center", "Right"};
const char* const kPushAlignNames[] = {"Up", "Center", "Down"};
const char* const kMenuItemDockNames[] = {"Center", "Left", "Right"};
const char* const kListTypeNames[] = {"InColumns", "InRows", "InMatrix", "InMultiColumns"};
const char* const kTextEditNames[] = {"SingleLine", "MultiLine"};

// Indexed by the UI_ENUM_* table number. Each entry holds the names, their count and the value
// given for an unknown name: a dock falls back to 1 (LeftBottom), a text alignment to 1 (Center)
// and a push alignment to 2 (Down). The counts are written by hand and must follow the lists
// above.
const UIEnumNames kEnums[UI_ENUM_TABLE_COUNT] = {
    {kAnchorNames, 2, 0},    {kDockNames, 4, 1},         {kTextDockNames, 9, 0}, {kTextAlignNames, 3, 1},
    {kPushAlignNames, 3, 2}, {kMenuItemDockNames, 3, 0}, {kListTypeNames, 4, 0}, {kTextEditNames, 2, 0},
};

// Indexed by attribute id. The spellings are the keys used for both reading and writing,
// "SelelctImage" and "JosnFile" included, so changing one makes stored layouts that use it lose
// that value.
const char* const kAttrNames[UIA_COUNT] = {
    "AnchorType",    "DockType",     "Visible",      "Enable",      "AbsolutePos",     "AbsoluteSize",
    "RelativePos",   "RelativeSize", "Image",        "FlipX",       "FlipY",           "NormalImage",
    "SelelctImage",  "DisableImage", "Text",         "Font",        "FontSize",        "ReadOnly",
    "TextDockType",  "TextColor",    "TextRim",      "TextShadow",  "ItemDist",        "MatrixItemDist",
    "ItemDockType",  "UIListType",   "UIFile",       "SideBarFile", "SideBarBaseFile", "SideBarWidth",
    "SkeletonFile",  "EffectFile",   "NoteOffset",   "PushUp",      "PushAlignment",   "TextAlignment",
    "FloatSpeed",    "CapImage",     "BtnImage",     "BtnWidth",    "BtnHeight",       "Progress",
    "TextEditType",  "MaskImage",    "ZOrder",       "SpeedU",      "SpeedV",          "SpeedX",
    "SpeedY",        "Intensity",    "Steps",        "Frequency",   "Angle",           "Delta",
    "Intence",       "Emboss",       "DisturbScale", "BaseImage",   "FlowImage",       "FifthImage",
    "BaseMaskImage", "JosnFile",     "AtlasFile",
};

// Compares the characters. A map keyed by const char* would otherwise order by address and miss an
// equal name held elsewhere.
struct StrLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using E = UIPropEnc;
// Stands in the enum column of rows whose encoding is not Enum.
constexpr int N = UI_ENUM_NONE;
// A macro and not a constant, so that it joins the neighbouring literals in the rim and shadow
// defaults.
#define WHITE "r=255, g=255, b=255"

// Files named by layouts were once stored as read; they are converted both
// ways now, so a non-ASCII name survives a save.
const UIPropSpec kTexture[] = {
    {UIA_Image, E::TextConverted, N, ""}, {UIA_FlipX, E::Bool, N, "False"}, {UIA_FlipY, E::Bool, N, "False"}};
// The columns are attribute, encoding, enum table and default. The default is written as it would
// stand in a layout, since ResetValues() decodes it like a value that was read.
const UIPropSpec kSpriteButton[] = {{UIA_NormalImage, E::TextConverted, N, ""},
                                    {UIA_SelelctImage, E::TextConverted, N, ""},
                                    {UIA_DisableImage, E::TextConverted, N, ""},
                                    {UIA_FlipX, E::Bool, N, "False"},
                                    {UIA_FlipY, E::Bool, N, "False"}};
// Row order is also writing order. The rim must stay before the shadow, because reading a rim
// overwrites the shadow's colour and width.
const UIPropSpec kText[] = {
    {UIA_Text, E::TextKept, N, ""},
    {UIA_Font, E::TextConverted, N, "Arial"},
    {UIA_FontSize, E::Float, N, "24.000000"},
    {UIA_ReadOnly, E::Bool, N, "True"},
    {UIA_TextDockType, E::Enum, UI_ENUM_TEXT_DOCK, "Center"},
    {UIA_TextEditType, E::Enum, UI_ENUM_TEXT_EDIT, "SingleLine"},
    {UIA_TextColor, E::Color, N, WHITE},
    {UIA_TextRim, E::Rim, N, WHITE ", width=0.000000"},
    {UIA_TextShadow, E::Shadow, N, WHITE ", width=0.000000, angle=-45.000000"},
};
// Defaults belong to the node type and not to the attribute: ItemDockType starts as Center here
// but as Left in a note pad.
const UIPropSpec kList[] = {
    {UIA_ItemDist, E::Float, N, "0.000000"},
    {UIA_MatrixItemDist, E::Float, N, "0.000000"},
    {UIA_ItemDockType, E::Enum, UI_ENUM_MENU_ITEM_DOCK, "Center"},
    {UIA_UIListType, E::Enum, UI_ENUM_LIST_TYPE, "InColumns"},
    {UIA_UIFile, E::TextConverted, N, ""},
    {UIA_SideBarFile, E::TextConverted, N, ""},
    {UIA_SideBarBaseFile, E::TextConverted, N, ""},
    {UIA_SideBarWidth, E::Float, N, "10.000000"},
};
const UIPropSpec kSkeleton[] = {{UIA_SkeletonFile, E::TextConverted, N, ""}};
const UIPropSpec kEffect[] = {{UIA_EffectFile, E::TextConverted, N, ""}};
const UIPropSpec kActionBtn[] = {{UIA_Image, E::TextConverted, N, ""}};
// PushUp has no row here; CUIData_NotePad::InputData() translates it into PushAlignment.
const UIPropSpec kNotePad[] = {
    {UIA_Font, E::TextConverted, N, "Arial"},
    {UIA_FontSize, E::Float, N, "30.000000"},
    {UIA_NoteOffset, E::Float, N, "0.000000"},
    {UIA_PushAlignment, E::Enum, UI_ENUM_PUSH_ALIGNMENT, "Down"},
    {UIA_TextAlignment, E::Enum, UI_ENUM_TEXT_ALIGNMENT, "Center"},
    {UIA_TextColor, E::Color, N, WHITE},
    {UIA_SideBarFile, E::TextConverted, N, ""},
    {UIA_SideBarBaseFile, E::TextConverted, N, ""},
    {UIA_SideBarWidth, E::Float, N, "10.000000"},
    {UIA_ItemDockType, E::Enum, UI_ENUM_MENU_ITEM_DOCK, "Left"},
    {UIA_NoteLineColor, E::Color, N, WHITE},
    {UIA_NoteLineWidth, E::Float, N, "0.000000"},
    {UIA_NoteShadowColor, E::Color, N, WHITE},
};
const UIPropSpec kFloatPad[] = {{UIA_Font, E::TextConverted, N, "Arial"},
                                {UIA_FontSize, E::Float, N, "30.000000"},
                                {UIA_NoteOffset, E::Float, N, "0.000000"},
                                {UIA_FloatSpeed, E::Float, N, "50.000000"}};
const UIPropSpec kSliderBar[] = {{UIA_CapImage, E::TextConverted, N, ""},
                                 {UIA_BtnImage, E::TextConverted, N, ""},
                                 {UIA_BtnWidth, E::Float, N, "50.000000"},
                                 {UIA_BtnHeight, E::Float, N, "50.000000"},
                                 {UIA_Progress, E::Float, N, "1.000000"}};
const UIPropSpec kUVAnimation[] = {{UIA_Image, E::TextConverted, N, ""},
                                   {UIA_MaskImage, E::TextConverted, N, ""},
                                   {UIA_SpeedU, E::Float, N, "0.000000"},
                                   {UIA_SpeedV, E::Float, N, "0.000000"}};
// Steps and Angle are whole numbers, so a stored "7.5" is read as 7; the other numbers here keep
// their fraction.
const UIPropSpec kHeatDisturb[] = {
    {UIA_Image, E::TextConverted, N, ""},     {UIA_FloatSpeed, E::Float, N, "0.200000"},
    {UIA_SpeedX, E::Float, N, "0.300000"},    {UIA_SpeedY, E::Float, N, "0.300000"},
    {UIA_Intensity, E::Float, N, "3.000000"}, {UIA_Steps, E::Int, N, "8"},
    {UIA_Frequency, E::Float, N, "4.000000"}, {UIA_Angle, E::Int, N, "7"},
    {UIA_Delta, E::Float, N, "20.000000"},    {UIA_Intence, E::Float, N, "400.000000"},
    {UIA_Emboss, E::Float, N, "0.300000"},
};
const UIPropSpec kSceneDisturb[] = {{UIA_Image, E::TextConverted, N, ""}, {UIA_DisturbScale, E::Float, N, "0.020000"}};
const UIPropSpec kFlowBall[] = {{UIA_BaseImage, E::TextConverted, N, ""},
                                {UIA_FlowImage, E::TextConverted, N, ""},
                                {UIA_FifthImage, E::TextConverted, N, ""},
                                {UIA_BaseMaskImage, E::TextConverted, N, ""},
                                {UIA_FlowBallFactor, E::Float, N, "1.000000"}};
const UIPropSpec kSpine[] = {{UIA_JosnFile, E::TextConverted, N, ""}, {UIA_AtlasFile, E::TextConverted, N, ""}};
// The bitmap-font name is a UTF-8 file name both ways.
const UIPropSpec kBMFont[] = {{UIA_Text, E::TextKept, N, ""},
                              {UIA_Font, E::TextKept, N, ""},
                              {UIA_FontSize, E::Float, N, "1.000000"},
                              {UIA_TextDockType, E::Enum, UI_ENUM_TEXT_DOCK, "Center"},
                              {UIA_TextColor, E::Color, N, WHITE}};
#undef WHITE

// The length is taken from the array itself, so adding a row to a list needs no change elsewhere.
// The result points into that array, which must therefore be static.
template <std::size_t K>
constexpr UIPropTable tableOf(const UIPropSpec (&s)[K]) {
    return {s, K};
}
// Indexed by node type, in the order of UINodeTypeName. Entries 0 (UICustom) and 11 (UIMapLayer)
// have no properties of their own.
const UIPropTable kTables[UI_NODE_TYPE_COUNT] = {
    {nullptr, 0},        tableOf(kTexture), tableOf(kSpriteButton), tableOf(kText),        tableOf(kList),
    tableOf(kSkeleton),  tableOf(kEffect),  tableOf(kActionBtn),    tableOf(kNotePad),     tableOf(kFloatPad),
    tableOf(kSliderBar), {nullptr, 0},      tableOf(kUVAnimation),  tableOf(kHeatDisturb), tableOf(kSceneDisturb),
    tableOf(kFlowBall),  tableOf(kSpine),   tableOf(kBMFont),
};

// The attribute lets the compiler check the arguments against the format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list a;
    va_start(a, fmt);
    // The first vsnprintf uses up its argument list, so the second needs a copy taken beforehand.
    va_list b;
    va_copy(b, a);
    // With no buffer and size 0 this only measures the text; a negative result, an error, leads to
    // an empty string.
    const int n = std::vsnprintf(nullptr, 0, fmt, a);
    va_end(a);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The extra byte is for the terminating zero, which lands on the string's own terminator.
    if (n > 0) std::vsnprintf(&out[0], out.size() + 1, fmt, b);
    va_end(b);
    return out;
}

// The number after `key` in `text`; false when the key is missing.
bool numberAfter(const std::string& text, const char* key, double& out) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return false;
    // Parsing stops at the first character that does not belong to the number: "h:" in "w:10.5
    // h:20" gives 20. A key with no number behind it gives 0 and still counts as found.
    out = std::strtod(text.c_str() + at + std::strlen(key), nullptr);
    return true;
}

std::uint8_t byteOf(double v) {
    // The fraction is cut off before clamping: 127.9 becomes 127, 300 becomes 255 and -4 becomes
    // 0.
    const long n = static_cast<long>(v);
    return static_cast<std::uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
}

}  // namespace

const UIEnumNames& GetUIEnumNames(int table) {
    // Returned for a table number out of range. With a count of 0 each lookup fails, and the
    // fallback value is 0. It is static because a reference to it is handed out.
    static const UIEnumNames none{nullptr, 0, 0};
    return table >= 0 && table < UI_ENUM_TABLE_COUNT ? kEnums[table] : none;
}

int GetUIEnumByName(int table, const char* name) {
    const UIEnumNames& t = GetUIEnumNames(table);
    // The match is exact, including case. Null takes the same way out as an unknown name: "Middle"
    // or null in the dock table gives 1.
    if (name)
        for (int i = 0; i < t.count; ++i)
            if (std::strcmp(t.names[i], name) == 0) return i;
    return t.unknown;
}

const char* GetUIEnumName(int table, int value) {
    const UIEnumNames& t = GetUIEnumNames(table);
    // Null for a value outside the list; callers that build a string from the result must replace
    // it first.
    return value >= 0 && value < t.count ? t.names[value] : nullptr;
}

// These wrappers fix the table, and with it the fallback: an unknown anchor gives 0, an unknown
// dock 1.
int GetUIAnchorTypeByName(const char* n) { return GetUIEnumByName(UI_ENUM_ANCHOR, n); }
int GetUIDockTypeByName(const char* n) { return GetUIEnumByName(UI_ENUM_DOCK, n); }
int GetTextDockTypeByName(const char* n) { return GetUIEnumByName(UI_ENUM_TEXT_DOCK, n); }
int GetTextAlignmentByName(const char* n) { return GetUIEnumByName(UI_ENUM_TEXT_ALIGNMENT, n); }
// An unknown or null name gives 2, which is Down.
int GetPushAlignmentByName(const char* n) { return GetUIEnumByName(UI_ENUM_PUSH_ALIGNMENT, n); }
int GetMenuItemDockTypeByName(const char* n) { return GetUIEnumByName(UI_ENUM_MENU_ITEM_DOCK, n); }
int GetUIListTypeByName(const char* n) { return GetUIEnumByName(UI_ENUM_LIST_TYPE, n); }
int GetUITextEditTypeByName(const char* n) { return GetUIEnumByName(UI_ENUM_TEXT_EDIT, n); }

int GetUINodeTypeByName(const char* name) {
    // Built once, at the first call. The keys point at string literals, which live as long as the
    // program, so the map copies no text.
    static const std::map<const char*, int, StrLess> byName = [] {
        std::map<const char*, int, StrLess> m;
        for (int i = 0; i < UI_NODE_TYPE_COUNT; ++i) m.emplace(UINodeTypeName[i], i);
        return m;
    }();
    // A null must not reach find(), where strcmp would read it.
    if (!name) return -1;
    auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
}

int GetUINodeAttrTypeByName(const char* name) {
    // Same scheme as for node types, over the attribute names. The result is the UIA_* id, or -1
    // if the name is null or unknown.
    static const std::map<const char*, int, StrLess> byName = [] {
        std::map<const char*, int, StrLess> m;
        for (int i = 0; i < UIA_COUNT; ++i) m.emplace(kAttrNames[i], i);
        return m;
    }();
    if (!name) return -1;
    auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
}

// Null for ids without a name, negative ones included; CUIDataOutput::PushText() relies on this to
// drop such values.
const char* GetUINodeAttrNameByType(int id) { return id >= 0 && id < UIA_COUNT ? kAttrNames[id] : nullptr; }

UIPropTable GetUIPropTable(int type) {
    // A type out of range gets an empty table, so loops over it simply do nothing.
    return type >= 0 && type < UI_NODE_TYPE_COUNT ? kTables[type] : UIPropTable{nullptr, 0};
}

std::string UIToMultibyte(const std::string& utf8) {
    // Empty text needs no conversion and skips the converter.
    if (utf8.empty()) return utf8;
    std::string out;
    eng::CMethod::utf8_to_mbcs(utf8, out);
    return out;
}

// The way back from UIToMultibyte(), used when converted text is written to a layout.
std::string UIToUtf8(const std::string& multibyte) {
    if (multibyte.empty()) return multibyte;
    std::string out;
    eng::CMethod::mbcs_to_utf8(multibyte, out);
    return out;
}

// ---- values ------------------------------------------------------------------

std::string UIEncodeValue(const UIPropSpec& s, const UIPropValue& v) {
    // Int, Bool and Enum share the member i, and Float uses x. Point and Size both use x and y,
    // which for a size are width and height. UIDecodeValue() must keep to the same members and
    // text forms.
    switch (s.enc) {
        case E::Int: return format("%d", v.i);
        // Six decimals are written, so 0.2 becomes "0.200000" and anything below half a millionth
        // is stored as zero.
        case E::Float: return format("%f", static_cast<double>(v.x));
        case E::Bool: return v.i ? "True" : "False";
        case E::Enum: {
            const char* n = GetUIEnumName(s.enumTable, v.i);
            // A value outside its table is written as empty text, which reads back as the table's
            // fallback.
            return n ? n : "";
        }
        case E::Point: return format("x:%f y:%f", static_cast<double>(v.x), static_cast<double>(v.y));
        case E::Size: return format("w:%f h:%f", static_cast<double>(v.x), static_cast<double>(v.y));
        // This is the form of the colour defaults in the tables: white is "r=255, g=255, b=255".
        case E::Color: return format("r=%d, g=%d, b=%d", v.color.r, v.color.g, v.color.b);
        case E::Rim:
            return format("r=%d, g=%d, b=%d, width=%f", v.color.r, v.color.g, v.color.b, static_cast<double>(v.width));
        case E::Shadow:
            return format("r=%d, g=%d, b=%d, width=%f, angle=%f", v.color.r, v.color.g, v.color.b,
                          static_cast<double>(v.width), static_cast<double>(v.angle));
        case E::TextKept: return v.text;
        // Only this encoding changes character set; TextKept above passes its bytes through.
        case E::TextConverted: return UIToUtf8(v.text);
    }
    return "";
}

void UIDecodeValue(const UIPropSpec& s, const std::string& text, UIPropValue& v) {
    double d = 0;
    switch (s.enc) {
        // Text that does not start with a number gives 0, and "8.5" gives 8.
        case E::Int: v.i = static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); break;
        case E::Float: v.x = static_cast<float>(std::strtod(text.c_str(), nullptr)); break;
        // Exactly "True" is true; "true" and "1" are read as false.
        case E::Bool: v.i = text == "True" ? 1 : 0; break;
        case E::Enum: v.i = GetUIEnumByName(s.enumTable, text.c_str()); break;
        case E::Point:
        case E::Size:
            // Each part is looked up by its key, so the order does not matter, and a missing part
            // becomes 0: "y:5" alone gives the point (0, 5).
            v.x = numberAfter(text, s.enc == E::Point ? "x:" : "w:", d) ? static_cast<float>(d) : 0.0f;
            v.y = numberAfter(text, s.enc == E::Point ? "y:" : "h:", d) ? static_cast<float>(d) : 0.0f;
            break;
        case E::Color:
        case E::Rim:
        case E::Shadow:
            // A missing colour part becomes 0 and one out of range is clamped.
            v.color.r = numberAfter(text, "r=", d) ? byteOf(d) : 0;
            v.color.g = numberAfter(text, "g=", d) ? byteOf(d) : 0;
            v.color.b = numberAfter(text, "b=", d) ? byteOf(d) : 0;
            // Unlike the colour parts, a missing width or angle keeps the value the slot already
            // had, for example the default.
            if (s.enc != E::Color && numberAfter(text, "width=", d)) v.width = static_cast<float>(d);
            if (s.enc == E::Shadow && numberAfter(text, "angle=", d)) v.angle = static_cast<float>(d);
            break;
        case E::TextKept: v.text = text; break;
        case E::TextConverted: v.text = UIToMultibyte(text); break;
    }
}

// ---- input and output ----------------------------------------------------------

CUIDataInput::CUIDataInput(int id, const std::string& value) : m_value(value) {
    // An id without a name leaves m_name empty, while the value is still stored.
    if (const char* n = GetUINodeAttrNameByType(id)) m_name = n;
}

// Parsed by the same rules as in UIDecodeValue(): no leading number gives 0.
int CUIDataInput::GetValue_Int() const { return static_cast<int>(std::strtol(m_value.c_str(), nullptr, 10)); }
float CUIDataInput::GetValue_Float() const { return static_cast<float>(std::strtod(m_value.c_str(), nullptr)); }

void CUIDataOutput::PushText(int id, const std::string& text) {
    const char* n = GetUINodeAttrNameByType(id);
    // Leaving before either list grows keeps m_names and m_values the same length, so that equal
    // positions belong together.
    if (!n) return;
    m_names.emplace_back(n);
    m_values.push_back(text);
}
void CUIDataOutput::PushValue_Int(int id, int value) { PushText(id, format("%d", value)); }
void CUIDataOutput::PushValue_Float(int id, float value) { PushText(id, format("%f", static_cast<double>(value))); }
// Must write the same words that UIDecodeValue() compares with.
void CUIDataOutput::PushValue_Bool(int id, bool value) { PushText(id, value ? "True" : "False"); }
void CUIDataOutput::PushValue_String(int id, const std::string& text) { PushText(id, text); }
// Takes multibyte text and converts it; PushValue_String() above expects text that is already in
// the layout's encoding.
void CUIDataOutput::PushValue_StringUtf8(int id, const std::string& mb) { PushText(id, UIToUtf8(mb)); }

// ---- records ---------------------------------------------------------------------

const char* CUIBaseData::GetTypeName() const {
    const int t = GetType();
    // A type out of range gives an empty string, not null.
    return t >= 0 && t < UI_NODE_TYPE_COUNT ? UINodeTypeName[t] : "";
}

void CUIBaseData::InputData(const CUIDataInput& in) {
    const std::string& v = in.GetValue_StringUtf8();
    // Scratch value for the position and size, which are stored in rect and not in a slot.
    UIPropValue pv;
    switch (in.GetNameType()) {
        case UIA_AnchorType: anchorType = GetUIAnchorTypeByName(v.c_str()); break;
        case UIA_DockType: dockType = GetUIDockTypeByName(v.c_str()); break;
        case UIA_Visible: visible = in.GetValue_Bool(); break;
        case UIA_Enable: enable = in.GetValue_Bool(); break;
        case UIA_AbsolutePos:
            // The common attributes have no table row, so a spec is made on the spot. For a point,
            // decoding looks at nothing but the encoding.
            UIDecodeValue({UIA_AbsolutePos, E::Point, N, ""}, v, pv);
            rect.origin = eng::Point(pv.x, pv.y);
            break;
        case UIA_AbsoluteSize:
            UIDecodeValue({UIA_AbsoluteSize, E::Size, N, ""}, v, pv);
            rect.size = eng::Size(pv.x, pv.y);
            break;
        case UIA_ZOrder: zOrder = in.GetValue_Int(); break;
        // Other attributes are left to the derived record, which passes the same input to
        // InputOwn().
        default: break;
    }
}

void CUIBaseData::OutputData(CUIDataOutput& out) const {
    // The name is null when the value is out of range, and a std::string must not be built from
    // null, hence the test.
    out.PushText(UIA_AnchorType,
                 GetUIEnumName(UI_ENUM_ANCHOR, anchorType) ? GetUIEnumName(UI_ENUM_ANCHOR, anchorType) : "");
    out.PushText(UIA_DockType, GetUIEnumName(UI_ENUM_DOCK, dockType) ? GetUIEnumName(UI_ENUM_DOCK, dockType) : "");
    out.PushValue_Bool(UIA_Visible, visible);
    out.PushValue_Bool(UIA_Enable, enable);
    // One scratch value serves both the position and the size, because encoding them reads nothing
    // but x and y.
    UIPropValue p;
    p.x = rect.origin.x;
    p.y = rect.origin.y;
    out.PushText(UIA_AbsolutePos, UIEncodeValue({UIA_AbsolutePos, E::Point, N, ""}, p));
    p.x = rect.size.width;
    p.y = rect.size.height;
    out.PushText(UIA_AbsoluteSize, UIEncodeValue({UIA_AbsoluteSize, E::Size, N, ""}, p));
    out.PushValue_Int(UIA_ZOrder, zOrder);
}

void CUIBaseData::ResetValues(int type) {
    m_table = GetUIPropTable(type);
    // The slots run parallel to the table rows: m_values[i] belongs to m_table.specs[i]. Earlier
    // values are lost, and pointers obtained from Value() are no longer valid.
    m_values.assign(m_table.count, UIPropValue());
    for (std::size_t i = 0; i < m_table.count; ++i) UIDecodeValue(m_table.specs[i], m_table.specs[i].def, m_values[i]);
}

void CUIBaseData::InputOwn(int type, const CUIDataInput& in) {
    const UIPropTable t = GetUIPropTable(type);
    const int id = in.GetNameType();
    // An unknown attribute has a negative id, which must not be compared with the rows, since a
    // row may itself carry a negative id.
    if (id < 0) return;
    for (std::size_t i = 0; i < t.count; ++i)
        if (t.specs[i].attr == id) {
            // The row comes from the given type's table but the slot from the table set by
            // ResetValues(). If the two differ, an attribute without a slot is ignored.
            if (UIPropValue* v = Value(id)) UIDecodeValue(t.specs[i], in.GetValue_StringUtf8(), *v);
            return;
        }
}

void CUIBaseData::OutputOwn(int type, CUIDataOutput& out) const {
    const UIPropTable t = GetUIPropTable(type);
    for (std::size_t i = 0; i < t.count; ++i) {
        const UIPropSpec& s = t.specs[i];
        // A row with a negative id has a slot in memory but no name in a layout, so it is not
        // written.
        if (s.attr < 0) continue;
        if (const UIPropValue* v = Value(s.attr)) out.PushText(s.attr, UIEncodeValue(s, *v));
    }
}

const UIPropValue* CUIBaseData::Value(int attr) const {
    // The second bound covers a record whose slots have not been built yet. A slot's address holds
    // until ResetValues() runs again.
    for (std::size_t i = 0; i < m_table.count && i < m_values.size(); ++i)
        if (m_table.specs[i].attr == attr) return &m_values[i];
    return nullptr;
}

UIPropValue* CUIBaseData::Value(int attr) {
    // Reuses the const search. Casting the const away is allowed because this overload is called
    // on a non-const record.
    return const_cast<UIPropValue*>(static_cast<const CUIBaseData*>(this)->Value(attr));
}

int CUIBaseData::GetInt(int attr) const {
    // A missing attribute gives 0, which callers cannot tell from a stored 0. Bool and Enum
    // properties are read here too, since they share the member i.
    const UIPropValue* v = Value(attr);
    return v ? v->i : 0;
}
float CUIBaseData::GetFloat(int attr) const {
    const UIPropValue* v = Value(attr);
    return v ? v->x : 0.0f;
}
const std::string& CUIBaseData::GetString(int attr) const {
    // A static string, because the method returns a reference that must outlive the call.
    static const std::string empty;
    const UIPropValue* v = Value(attr);
    return v ? v->text : empty;
}
UIColor3 CUIBaseData::GetColor(int attr) const {
    const UIPropValue* v = Value(attr);
    return v ? v->color : UIColor3();
}
void CUIBaseData::SetInt(int attr, int x) {
    // Setting an attribute the node type does not have does nothing; the other setters behave the
    // same.
    if (UIPropValue* v = Value(attr)) v->i = x;
}
void CUIBaseData::SetFloat(int attr, float x) {
    if (UIPropValue* v = Value(attr)) v->x = x;
}
void CUIBaseData::SetString(int attr, const std::string& s) {
    // Stored as given, so for a TextConverted attribute the caller must pass multibyte text:
    // writing will convert it to UTF-8.
    if (UIPropValue* v = Value(attr)) v->text = s;
}
void CUIBaseData::SetColor(int attr, UIColor3 c) {
    // The width and angle of a rim or shadow keep their values.
    if (UIPropValue* v = Value(attr)) v->color = c;
}

// Defines the reading and writing pair for records without special cases. The base handles the
// common attributes first, so these also come first in the output. Kind should be the type given
// to ResetValues(), or the own attributes may find no slots.
#define UI_DATA_PLAIN(Class, Kind, InBase)             \
    void Class::InputData(const CUIDataInput& in) {    \
        InBase::InputData(in);                         \
        InputOwn(Kind, in);                            \
    }                                                  \
    void Class::OutputData(CUIDataOutput& out) const { \
        InBase::OutputData(out);                       \
        OutputOwn(Kind, out);                          \
    }

// For the custom node and the map layer the own step does nothing, as their tables are empty.
UI_DATA_PLAIN(CUIData_Custom, UI_NODE_CUSTOM, CUIBaseData)
UI_DATA_PLAIN(CUIData_Texture, UI_NODE_TEXTURE, CUIBaseData)
UI_DATA_PLAIN(CUIData_SpriteButton, UI_NODE_SPRITE_BUTTON, CUIBaseData)
UI_DATA_PLAIN(CUIData_List, UI_NODE_LIST, CUIBaseData)
UI_DATA_PLAIN(CUIData_Skeleton, UI_NODE_SKELETON, CUIBaseData)
UI_DATA_PLAIN(CUIData_Effect, UI_NODE_EFFECT, CUIBaseData)
UI_DATA_PLAIN(CUIData_ActionBtn, UI_NODE_ACTION_BTN, CUIBaseData)
UI_DATA_PLAIN(CUIData_FloatPad, UI_NODE_FLOAT_PAD, CUIBaseData)
UI_DATA_PLAIN(CUIData_SliderBar, UI_NODE_SLIDER_BAR, CUIBaseData)
UI_DATA_PLAIN(CUIData_MapLayer, UI_NODE_MAP_LAYER, CUIBaseData)
UI_DATA_PLAIN(CUIData_UVAnimation, UI_NODE_UV_ANIMATION, CUIBaseData)
UI_DATA_PLAIN(CUIData_HeatDisturbSprite, UI_NODE_HEAT_DISTURB_SPRITE, CUIBaseData)
UI_DATA_PLAIN(CUIData_SceneDisturbSprite, UI_NODE_SCENE_DISTURB_SPRITE, CUIBaseData)
UI_DATA_PLAIN(CUIData_FlowBall, UI_NODE_FLOW_BALL, CUIBaseData)
UI_DATA_PLAIN(CUIData_Spine, UI_NODE_SPINE, CUIBaseData)
UI_DATA_PLAIN(CUIData_BMFont, UI_NODE_BMFONT, CUIBaseData)
#undef UI_DATA_PLAIN

// Reading a rim also gives the shadow the rim's colour and width (stored
// layouts rely on it); a shadow read later sets them again. The shadow is
// written only when it is wider than 1.
void CUIData_Text::InputData(const CUIDataInput& in) {
    CUIBaseData::InputData(in);
    // The rim has to be decoded into its slot first, because the code below copies from there.
    InputOwn(UI_NODE_TEXT, in);
    if (in.GetNameType() == UIA_TextRim) {
        const UIPropValue* rim = Value(UIA_TextRim);
        UIPropValue* shadow = Value(UIA_TextShadow);
        if (rim && shadow) {
            // The angle is left alone. A rim "r=10, g=20, b=30, width=2" gives a shadow of that
            // colour and width 2, still at the default -45 degrees.
            shadow->color = rim->color;
            shadow->width = rim->width;
        }
    }
}

void CUIData_Text::OutputData(CUIDataOutput& out) const {
    CUIBaseData::OutputData(out);
    const UIPropTable t = GetUIPropTable(UI_NODE_TEXT);
    // Does the work of OutputOwn() with one more condition. Table order puts the rim before the
    // shadow, so a written shadow is read back last and keeps its own values.
    for (std::size_t i = 0; i < t.count; ++i) {
        const UIPropSpec& s = t.specs[i];
        const UIPropValue* v = Value(s.attr);
        if (!v) continue;
        // The small margin keeps a width that is 1 apart from rounding from counting as wider: 1.0
        // is skipped and 1.5 is written.
        if (s.attr == UIA_TextShadow && !(v->width > 1.0f + 0.00001f)) continue;
        out.PushText(s.attr, UIEncodeValue(s, *v));
    }
}

// "PushUp" is the older spelling of the push alignment: true is Up, false
// Down. It is never written.
void CUIData_NotePad::InputData(const CUIDataInput& in) {
    CUIBaseData::InputData(in);
    InputOwn(UI_NODE_NOTE_PAD, in);
    // InputOwn() finds no row for this attribute, so it is translated here. If a layout holds both
    // spellings, the one read later wins.
    if (in.GetNameType() == UIA_PushUp) SetInt(UIA_PushAlignment, in.GetValue_Bool() ? PUSH_ALIGN_UP : PUSH_ALIGN_DOWN);
}

void CUIData_NotePad::OutputData(CUIDataOutput& out) const {
    CUIBaseData::OutputData(out);
    // Writes PushAlignment from its slot, so a value read through PushUp is saved in the newer
    // form.
    OutputOwn(UI_NODE_NOTE_PAD, out);
}

// ---- layout ------------------------------------------------------------------------

void CUIInterfaceData::AddUIData(CUIBaseData* record, int parentTag) {
    if (!record) return;
    // A parent tag of -1 marks a root. Roots are listed by tag in the order they are added, so the
    // record's tag must be set before this call.
    if (parentTag == -1) rootTags.push_back(record->tag);
    // Roots and children alike are filed under their own tag; the parent's tag is not stored here.
    m_records.set(record->tag, record);
}
