/*
 * Exposes music and sound effects to scripts as functions of the "Global" table. Each one unpacks
 * its arguments and passes them straight to the shared audio manager. The on/off switches are also
 * copied into the player's settings, so a switch has two holders that must be given the same
 * value. Fallbacks for omitted arguments are chosen here, before the manager is called.
 */
#include "script/audio_functions.h"

#include "core/audio/game_audio_manager.h"
#include "services/user_data.h"

namespace script {

namespace {

using eng::ScriptCall;

const char* const kGlobal = "CGlobalScriptFunction";

CGameAudioManager* audio() { return CGameAudioManager::SharedManager(); }

// Testing whether the argument was given, not whether it is zero, keeps an explicit 0 apart from
// an omitted value: SetBackgroundMusic with volume 0 stays at 0 and does not become 0.8.
float numberOr(ScriptCall& c, int pos, float fallback) { return c.given(pos) ? c.f32(pos) : fallback; }

int PreLoadBackgroundMusic(ScriptCall& c) {
    audio()->PreLoadBackgroundMusic(c.text(2));
    return 0;
}

int SetBackgroundMusic(ScriptCall& c) {
    audio()->SetBackgroundMusic(c.text(2), numberOr(c, 3, 0.8f));
    return 0;
}

int StopBackgroundMusic(ScriptCall& c) {
    // Without an argument the manager is called with 0.
    audio()->StopBackgroundMusic(numberOr(c, 2, 0.0f));
    return 0;
}

int UnLoadEffect(ScriptCall& c) {
    audio()->UnLoadEffect(c.text(2));
    return 0;
}

int UnLoadEffectWithKey(ScriptCall& c) {
    audio()->UnLoadEffectWithKey(c.text(2));
    return 0;
}

int PreLoadEffect(ScriptCall& c) {
    audio()->PreLoadEffect(c.text(2));
    return 0;
}

int PreLoadEffectWithKey(ScriptCall& c) {
    audio()->PreLoadEffectWithKey(c.text(2));
    return 0;
}

int PlayEffect(ScriptCall& c) {
    // The number falls back to 1 and the flag to false. The flag is read only if it was given.
    // PlayEffectWithKey uses the same fallbacks, so change both together.
    audio()->PlayEffect(c.text(2), c.given(3) ? c.i32(3) : 1, c.given(4) && c.boolean(4));
    return 0;
}

int PlayEffectWithKey(ScriptCall& c) {
    audio()->PlayEffectWithKey(c.text(2), c.given(3) ? c.i32(3) : 1, c.given(4) && c.boolean(4));
    return 0;
}

int StopEffectWithKey(ScriptCall& c) {
    audio()->StopEffectWithKey(c.text(2));
    return 0;
}

int IsBackgroundMusicEnable(ScriptCall& c) {
    c.pushBool(audio()->IsBackgroundMusicEnable());
    return 1;
}

// The music switch is stored at once; the effect switch only with the next
// save of the settings.
int SetBackgroundMusicEnable(ScriptCall& c) {
    // Read once, so the running audio and the stored setting receive the same value. The setting
    // must be changed before SaveUserData, or the save would write the old one.
    const bool on = c.boolean(2);
    audio()->SetBackgroundMusicEnable(on);
    CUserData* user = CUserData::shared();
    user->SetBackgroundMusicEnable(on);
    user->SaveUserData();
    return 0;
}

int SetBackgroundMusicVolume(ScriptCall& c) {
    audio()->SetBackgroundMusicVolume(c.f32(2));
    return 0;
}

int SetEffectsVolume(ScriptCall& c) {
    // Unlike the music volume, this call also saves the settings. That save covers the settings as
    // a whole, so an effect switch changed earlier through SetEffectEnable is stored along with
    // it.
    audio()->SetEffectsVolume(c.f32(2));
    CUserData::shared()->SaveUserData();
    return 0;
}

int IsEffectEnable(ScriptCall& c) {
    c.pushBool(audio()->IsEffectEnable());
    return 1;
}

int SetEffectEnable(ScriptCall& c) {
    const bool on = c.boolean(2);
    audio()->SetEffectEnable(on);
    // Changes the setting in memory without a save of its own.
    CUserData::shared()->SetEffectEnable(on);
    return 0;
}

}  // namespace

const std::vector<eng::ScriptFn>& audioFunctions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A "?" in a signature marks the argument after it as optional; those are the ones the
    // functions test with given.
    static const std::vector<eng::ScriptFn> fns = {
        {"Global", "PreLoadBackgroundMusic", kGlobal, "PreLoadBackgroundMusic", "Ts", PreLoadBackgroundMusic},
        {"Global", "SetBackgroundMusic", kGlobal, "SetBackgroundMusic", "Ts?n", SetBackgroundMusic},
        {"Global", "StopBackgroundMusic", kGlobal, "StopBackgroundMusic", "T?n", StopBackgroundMusic},
        {"Global", "UnLoadEffect", kGlobal, "UnLoadEffect", "Ts", UnLoadEffect},
        {"Global", "UnLoadEffectWithKey", kGlobal, "UnLoadEffectWithKey", "Ts", UnLoadEffectWithKey},
        {"Global", "PreLoadEffect", kGlobal, "PreLoadEffect", "Ts", PreLoadEffect},
        {"Global", "PreLoadEffectWithKey", kGlobal, "PreLoadEffectWithKey", "Ts", PreLoadEffectWithKey},
        {"Global", "PlayEffect", kGlobal, "PlayEffect", "Ts?n?b", PlayEffect},
        {"Global", "PlayEffectWithKey", kGlobal, "PlayEffectWithKey", "Ts?n?b", PlayEffectWithKey},
        {"Global", "StopEffectWithKey", kGlobal, "StopEffectWithKey", "Ts", StopEffectWithKey},
        {"Global", "IsBackgroundMusicEnable", kGlobal, "IsBackgroundMusicEnable", "T", IsBackgroundMusicEnable},
        {"Global", "SetBackgroundMusicEnable", kGlobal, "SetBackgroundMusicEnable", "Tb", SetBackgroundMusicEnable},
        {"Global", "SetBackgroundMusicVolume", kGlobal, "SetBackgroundMusicVolume", "Tn", SetBackgroundMusicVolume},
        {"Global", "SetEffectsVolume", kGlobal, "SetEffectsVolume", "Tn", SetEffectsVolume},
        {"Global", "IsEffectEnable", kGlobal, "IsEffectEnable", "T", IsEffectEnable},
        {"Global", "SetEffectEnable", kGlobal, "SetEffectEnable", "Tb", SetEffectEnable},
    };
    return fns;
}

}  // namespace script
