// The in-memory layout of a window: its design size and one record per
// widget, linked by record tags into a tree.
//
// Every widget kind has a record class. The properties a kind reads and
// writes are data: one table per kind lists, in output order, the attribute
// id, the value encoding, the enumeration name table (for enumerations) and
// the default as it is written in a layout file. Records keep their own
// values in the order of that table; the common properties (name, anchoring,
// docking, visibility, position, size, z-order) are members of the base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/object.h"
#include "engine/base/ref_map.h"

// ---- widget kinds ---------------------------------------------------------

enum UINodeType : int {
    UI_NODE_CUSTOM = 0,
    UI_NODE_TEXTURE = 1,
    UI_NODE_SPRITE_BUTTON = 2,
    UI_NODE_TEXT = 3,
    UI_NODE_LIST = 4,
    UI_NODE_SKELETON = 5,
    UI_NODE_EFFECT = 6,
    UI_NODE_ACTION_BTN = 7,
    UI_NODE_NOTE_PAD = 8,
    UI_NODE_FLOAT_PAD = 9,
    UI_NODE_SLIDER_BAR = 10,
    UI_NODE_MAP_LAYER = 11,
    UI_NODE_UV_ANIMATION = 12,
    UI_NODE_HEAT_DISTURB_SPRITE = 13,
    UI_NODE_SCENE_DISTURB_SPRITE = 14,
    UI_NODE_FLOW_BALL = 15,
    UI_NODE_SPINE = 16,
    UI_NODE_BMFONT = 17,
    UI_NODE_TYPE_COUNT = 18,
};
extern const char* const UINodeTypeName[UI_NODE_TYPE_COUNT];

// ---- enumerations of property values --------------------------------------

enum UIAnchorType : int { UI_ANCHOR_LEFT_BOTTOM = 0, UI_ANCHOR_CENTER = 1 };
enum UIDockType : int {
    UI_DOCK_LEFT_TOP = 0,
    UI_DOCK_LEFT_BOTTOM = 1,
    UI_DOCK_RIGHT_TOP = 2,
    UI_DOCK_RIGHT_BOTTOM = 3
};
enum TextDockType : int {
    TEXT_DOCK_CENTER = 0,
    TEXT_DOCK_LEFT_TOP,
    TEXT_DOCK_LEFT_BOTTOM,
    TEXT_DOCK_RIGHT_TOP,
    TEXT_DOCK_RIGHT_BOTTOM,
    TEXT_DOCK_LEFT,
    TEXT_DOCK_RIGHT,
    TEXT_DOCK_TOP,
    TEXT_DOCK_BOTTOM
};
enum TextAlignment : int { TEXT_ALIGN_LEFT = 0, TEXT_ALIGN_CENTER = 1, TEXT_ALIGN_RIGHT = 2 };
enum PushAlignment : int { PUSH_ALIGN_UP = 0, PUSH_ALIGN_CENTER = 1, PUSH_ALIGN_DOWN = 2 };
enum MenuItemDockType : int { MENU_ITEM_DOCK_CENTER = 0, MENU_ITEM_DOCK_LEFT = 1, MENU_ITEM_DOCK_RIGHT = 2 };
enum EnumUIListType : int { UI_LIST_IN_COLUMNS = 0, UI_LIST_IN_ROWS, UI_LIST_IN_MATRIX, UI_LIST_IN_MULTI_COLUMNS };
enum EnumUITextEditType : int { UI_TEXT_EDIT_SINGLE_LINE = 0, UI_TEXT_EDIT_MULTI_LINE = 1 };

// The name tables (the index is the value).
enum UIEnumTable : int {
    UI_ENUM_ANCHOR = 0,
    UI_ENUM_DOCK,
    UI_ENUM_TEXT_DOCK,
    UI_ENUM_TEXT_ALIGNMENT,
    UI_ENUM_PUSH_ALIGNMENT,
    UI_ENUM_MENU_ITEM_DOCK,
    UI_ENUM_LIST_TYPE,
    UI_ENUM_TEXT_EDIT,
    UI_ENUM_TABLE_COUNT,
    UI_ENUM_NONE = -1
};
struct UIEnumNames {
    const char* const* names;
    int count;
    int unknown;  // what a name outside the table reads as
};
const UIEnumNames& GetUIEnumNames(int table);
// The value of `name` in `table` (exact, case-sensitive); the table's
// unknown value for any other name or null.
int GetUIEnumByName(int table, const char* name);
// The name of `value`, or null outside the table.
const char* GetUIEnumName(int table, int value);

int GetUIAnchorTypeByName(const char* name);
int GetUIDockTypeByName(const char* name);
int GetTextDockTypeByName(const char* name);
int GetTextAlignmentByName(const char* name);
int GetPushAlignmentByName(const char* name);
int GetMenuItemDockTypeByName(const char* name);
int GetUIListTypeByName(const char* name);
int GetUITextEditTypeByName(const char* name);
// -1 for any other name or null.
int GetUINodeTypeByName(const char* name);

// ---- attribute ids ---------------------------------------------------------

enum UINodeAttrType : int {
    UIA_AnchorType = 0,
    UIA_DockType,
    UIA_Visible,
    UIA_Enable,
    UIA_AbsolutePos,
    UIA_AbsoluteSize,
    UIA_RelativePos,
    UIA_RelativeSize,
    UIA_Image,
    UIA_FlipX,
    UIA_FlipY,
    UIA_NormalImage,
    UIA_SelelctImage,
    UIA_DisableImage,
    UIA_Text,
    UIA_Font,
    UIA_FontSize,
    UIA_ReadOnly,
    UIA_TextDockType,
    UIA_TextColor,
    UIA_TextRim,
    UIA_TextShadow,
    UIA_ItemDist,
    UIA_MatrixItemDist,
    UIA_ItemDockType,
    UIA_UIListType,
    UIA_UIFile,
    UIA_SideBarFile,
    UIA_SideBarBaseFile,
    UIA_SideBarWidth,
    UIA_SkeletonFile,
    UIA_EffectFile,
    UIA_NoteOffset,
    UIA_PushUp,
    UIA_PushAlignment,
    UIA_TextAlignment,
    UIA_FloatSpeed,
    UIA_CapImage,
    UIA_BtnImage,
    UIA_BtnWidth,
    UIA_BtnHeight,
    UIA_Progress,
    UIA_TextEditType,
    UIA_MaskImage,
    UIA_ZOrder,
    UIA_SpeedU,
    UIA_SpeedV,
    UIA_SpeedX,
    UIA_SpeedY,
    UIA_Intensity,
    UIA_Steps,
    UIA_Frequency,
    UIA_Angle,
    UIA_Delta,
    UIA_Intence,
    UIA_Emboss,
    UIA_DisturbScale,
    UIA_BaseImage,
    UIA_FlowImage,
    UIA_FifthImage,
    UIA_BaseMaskImage,
    UIA_JosnFile,
    UIA_AtlasFile,
    UIA_COUNT,
    // Record values that no property reads or writes.
    UIA_NoteLineColor = -1,
    UIA_NoteLineWidth = -2,
    UIA_NoteShadowColor = -3,
    UIA_FlowBallFactor = -4,
};
// -1 for an unknown name or null.
int GetUINodeAttrTypeByName(const char* name);
// Null outside 0 to 62.
const char* GetUINodeAttrNameByType(int id);

// ---- values -----------------------------------------------------------------

struct UIColor3 {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const UIColor3& o) const { return r == o.r && g == o.g && b == o.b; }
};

enum class UIPropEnc {
    Int,            // "%d", leading number
    Float,          // "%f"
    Bool,           // "True" / "False"
    Enum,           // the name of the value
    Point,          // "x:%f y:%f"
    Size,           // "w:%f h:%f"
    Color,          // "r=%d, g=%d, b=%d"
    Rim,            // ... ", width=%f"
    Shadow,         // ... ", width=%f, angle=%f"
    TextKept,       // UTF-8 both ways
    TextConverted,  // UTF-8 in the file, the multibyte encoding in memory
};

struct UIPropValue {
    int i = 0;           // Int, Bool, Enum
    float x = 0, y = 0;  // Float (x), Point, Size
    UIColor3 color;      // Color, Rim, Shadow
    float width = 0;     // Rim, Shadow
    float angle = 0;     // Shadow
    std::string text;    // texts
};

// One row of a kind's property table.
struct UIPropSpec {
    int attr;  // attribute id; negative: a value no property touches
    UIPropEnc enc;
    int enumTable;    // UI_ENUM_NONE unless enc is Enum
    const char* def;  // the default, encoded as in a file
};
struct UIPropTable {
    const UIPropSpec* specs;
    std::size_t count;
};
// The own properties of a kind, in output order; empty outside 0 to 17.
UIPropTable GetUIPropTable(int type);

// Text encodings used by records (UTF-8 <-> the multibyte encoding).
std::string UIToMultibyte(const std::string& utf8);
std::string UIToUtf8(const std::string& multibyte);

// ---- one property on its way in or out -------------------------------------

class CUIDataInput {
public:
    CUIDataInput(const std::string& name, const std::string& value) : m_name(name), m_value(value) {}
    CUIDataInput(int id, const std::string& value);

    int GetNameType() const { return GetUINodeAttrTypeByName(m_name.c_str()); }
    static const char* GetNameByType(int id) { return GetUINodeAttrNameByType(id); }
    const std::string& GetName() const { return m_name; }

    int GetValue_Int() const;
    float GetValue_Float() const;
    bool GetValue_Bool() const { return m_value == "True"; }
    const std::string& GetValue_StringUtf8() const { return m_value; }
    std::string GetValue_String() const { return UIToMultibyte(m_value); }
    const std::string& GetValue() const { return m_value; }

private:
    std::string m_name;
    std::string m_value;
};

class CUIDataOutput {
public:
    std::size_t GetDataNum() const { return m_names.size(); }
    // Null outside 0 to count-1.
    const char* GetName(std::size_t i) const { return i < m_names.size() ? m_names[i].c_str() : nullptr; }
    const char* GetValue(std::size_t i) const { return i < m_values.size() ? m_values[i].c_str() : nullptr; }
    static const char* GetNameByType(int id) { return GetUINodeAttrNameByType(id); }

    void PushValue_Int(int id, int value);
    void PushValue_Float(int id, float value);
    void PushValue_Bool(int id, bool value);
    void PushValue_String(int id, const std::string& text);
    void PushValue_StringUtf8(int id, const std::string& multibyte);
    // Appends a value text as it is.
    void PushText(int id, const std::string& text);

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_values;
};

// Encodes and decodes one value by its encoding.
std::string UIEncodeValue(const UIPropSpec& spec, const UIPropValue& v);
// Reads `text` into `v` (colour texts leave a missing width or angle as it was).
void UIDecodeValue(const UIPropSpec& spec, const std::string& text, UIPropValue& v);

// ---- records ----------------------------------------------------------------

class CUIBaseData : public eng::Object {
public:
    CUIBaseData() = default;

    virtual int GetType() const { return -1; }
    // The type name of GetType; "" outside 0 to 17.
    const char* GetTypeName() const;
    virtual void OutputData(CUIDataOutput& out) const;
    virtual void InputData(const CUIDataInput& in);

    int tag = 0;
    int orderInFile = 0;
    std::string name;
    int anchorType = UI_ANCHOR_LEFT_BOTTOM;
    int dockType = UI_DOCK_LEFT_BOTTOM;
    bool visible = true;
    bool enable = true;
    eng::Rect rect;
    std::vector<int> childTags;
    int zOrder = 0;

    // The kind's own values, by attribute id (null when the kind has none).
    const UIPropValue* Value(int attr) const;
    UIPropValue* Value(int attr);
    int GetInt(int attr) const;
    float GetFloat(int attr) const;
    bool GetBool(int attr) const { return GetInt(attr) != 0; }
    const std::string& GetString(int attr) const;
    UIColor3 GetColor(int attr) const;
    // Setters for widgets exporting what they show; an attribute the kind
    // does not have is ignored.
    void SetInt(int attr, int v);
    void SetFloat(int attr, float v);
    void SetBool(int attr, bool v) { SetInt(attr, v ? 1 : 0); }
    void SetString(int attr, const std::string& v);
    void SetColor(int attr, UIColor3 c);

    // Takes the kind's own values of a record of the same kind.
    void CopyValuesFrom(const CUIBaseData& other) {
        if (other.GetType() == GetType()) m_values = other.m_values;
    }

protected:
    // Gives the record the defaults of `type`'s table.
    void ResetValues(int type);
    // Reads (writes) the properties of `type`'s table.
    void InputOwn(int type, const CUIDataInput& in);
    void OutputOwn(int type, CUIDataOutput& out) const;

    std::vector<UIPropValue> m_values;  // parallel to the kind's table
    UIPropTable m_table{nullptr, 0};
};

#define UI_DATA_RECORD(Class, Kind, Base)                   \
    class Class : public Base {                             \
    public:                                                 \
        Class() { ResetValues(Kind); }                      \
        int GetType() const override { return Kind; }       \
        void OutputData(CUIDataOutput& out) const override; \
        void InputData(const CUIDataInput& in) override;    \
    };

UI_DATA_RECORD(CUIData_Custom, UI_NODE_CUSTOM, CUIBaseData)
UI_DATA_RECORD(CUIData_Texture, UI_NODE_TEXTURE, CUIBaseData)
UI_DATA_RECORD(CUIData_SpriteButton, UI_NODE_SPRITE_BUTTON, CUIBaseData)
UI_DATA_RECORD(CUIData_Text, UI_NODE_TEXT, CUIBaseData)
// A list is a texture record whose texture fields are neither read nor
// written: its input and output go to the base record directly.
UI_DATA_RECORD(CUIData_List, UI_NODE_LIST, CUIData_Texture)
UI_DATA_RECORD(CUIData_Skeleton, UI_NODE_SKELETON, CUIBaseData)
UI_DATA_RECORD(CUIData_Effect, UI_NODE_EFFECT, CUIBaseData)
UI_DATA_RECORD(CUIData_ActionBtn, UI_NODE_ACTION_BTN, CUIBaseData)
UI_DATA_RECORD(CUIData_NotePad, UI_NODE_NOTE_PAD, CUIBaseData)
UI_DATA_RECORD(CUIData_FloatPad, UI_NODE_FLOAT_PAD, CUIBaseData)
UI_DATA_RECORD(CUIData_SliderBar, UI_NODE_SLIDER_BAR, CUIBaseData)
UI_DATA_RECORD(CUIData_MapLayer, UI_NODE_MAP_LAYER, CUIBaseData)
UI_DATA_RECORD(CUIData_UVAnimation, UI_NODE_UV_ANIMATION, CUIBaseData)
UI_DATA_RECORD(CUIData_HeatDisturbSprite, UI_NODE_HEAT_DISTURB_SPRITE, CUIBaseData)
UI_DATA_RECORD(CUIData_SceneDisturbSprite, UI_NODE_SCENE_DISTURB_SPRITE, CUIBaseData)
UI_DATA_RECORD(CUIData_FlowBall, UI_NODE_FLOW_BALL, CUIBaseData)
UI_DATA_RECORD(CUIData_Spine, UI_NODE_SPINE, CUIBaseData)
UI_DATA_RECORD(CUIData_BMFont, UI_NODE_BMFONT, CUIBaseData)
#undef UI_DATA_RECORD

// ---- one layout ---------------------------------------------------------------

class CUIInterfaceData : public eng::Object {
public:
    std::string name;
    eng::Size size;
    std::vector<int> rootTags;

    // Parent -1: the record becomes a root. The caller links it into its
    // parent's childTags.
    void AddUIData(CUIBaseData* record, int parentTag);
    CUIBaseData* GetUIDataByTag(int tag) const { return m_records.get(tag); }
    void RemoveUIDataByTag(int tag) { m_records.remove(tag); }
    std::size_t GetUIDataNum() const { return m_records.count(); }
    const eng::RefMap<int, CUIBaseData>& Records() const { return m_records; }

    // Set when the file this layout was read from could not be read or
    // parsed (the layout is then empty or partly filled).
    bool readFailed = false;

private:
    eng::RefMap<int, CUIBaseData> m_records;
};
