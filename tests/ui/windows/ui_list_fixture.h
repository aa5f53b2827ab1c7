// A list widget in a window on the recording backend, with item layouts
// written into the scratch folder and every script text recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/render/draw_log.h"
#include "tests/ui/windows/ui_buttons_fixture.h"
#include "ui/interface/ui_interface.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_menu.h"

namespace uitest {

class ListWindow : public WidgetWindow {
public:
    // An item layout of one root widget of w x h (a sprite button when
    // `button`, else a touch area).
    std::string item(float w, float h, bool button = true) {
        const std::string name = "Item" + std::to_string(static_cast<int>(w)) + "x" +
                                 std::to_string(static_cast<int>(h)) + (button ? "b" : "c");
        const std::string size =
            "w:" + std::to_string(static_cast<int>(w)) + " h:" + std::to_string(static_cast<int>(h));
        const std::string props =
            "<Property Name=\"AbsolutePos\" Value=\"x:0 y:0\"/><Property Name=\"AbsoluteSize\" Value=\"" + size +
            "\"/>";
        stage().write(name + ".uii",
                      layoutXml(node(button ? "UISpriteButton" : "UICustom", "root", props), size.c_str()));
        return name + ".uii";
    }
    // A list of `type` over (x, y, w, h) of the window.
    CUIList* list(int type, const eng::Rect& rect, float dist = 0, int dock = 1) {
        struct Fill {
            static int& type() {
                static int t = 0;
                return t;
            }
            static float& dist() {
                static float d = 0;
                return d;
            }
            static int& dock() {
                static int k = 0;
                return k;
            }
        };
        Fill::type() = type;
        Fill::dist() = dist;
        Fill::dock() = dock;
        auto* l = widget<CUIList>(UI_NODE_LIST, rect, false, [](CUIBaseData* r) {
            r->SetInt(UIA_UIListType, Fill::type());
            r->SetFloat(UIA_ItemDist, Fill::dist());
            r->SetInt(UIA_ItemDockType, Fill::dock());
        });
        return l;
    }
    void frame(double dt = 1.0 / 60) { pump().step(dt); }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

}  // namespace uitest
