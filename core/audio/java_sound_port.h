// The engine's sound additions over the Java bridge: the keyed effect stop
// goes to the engine's Java activity, the three-argument effect play to the
// Java sound player. Where the bridge has no such method (the desktop), the
// audio engine's backend takes the call.
#pragma once

#include "engine/audio/audio_engine.h"
#include "platform/jni/java_bridge.h"

class CJavaSoundPort : public eng::JavaSoundPort {
public:
    static constexpr const char* kActivityClass = plat::kEngineActivityClass;
    static constexpr const char* kSoundPlayerClass = plat::kSoundPlayerClass;

    bool stopEffectWithKey(const std::string& key) override;
    bool playEffect(const std::string& path, bool loop, int& id) override;

    // Installs one port on the shared audio engine for the process.
    static void install();
};
