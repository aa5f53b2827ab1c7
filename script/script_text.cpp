/*
 * Converts texts between the scripts' GBK and UTF-8, inward for arguments and outward for results,
 * with a missing argument reported separately from an empty one.
 */
#include "script/script_text.h"

#include "core/resources/codec/method.h"

namespace script {

bool utf8FromScript(const eng::ScriptCall& call, int pos, std::string& out) {
    out.clear();
    const char* text = call.text(pos);
    if (!text) return false;
    eng::CMethod::mbcs_to_utf8(text, out);
    return true;
}

void pushAsScriptText(eng::ScriptCall& call, const std::string& utf8) {
    std::string gbk;
    eng::CMethod::utf8_to_mbcs(utf8, gbk);
    call.pushText(gbk);
}

}  // namespace script
