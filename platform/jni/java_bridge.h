// The bridge to the Java side: static method calls by class, method name and
// JNI signature.
//
// The game names Java methods exactly as the Java side declares them; the
// bridge decides how they are answered. On the device that is JNI (only the
// Android adapter speaks JNI); on the desktop a table of handlers answers
// (DesktopJava); tests use RecordingJava. A method the bridge cannot find is
// not called: `hasStatic` says false and the calls return 0, "" or nothing.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace plat {

// The engine's own Java classes, which the game's calls reach: its activity
// (folder listing, keyed effect stop) and its sound player. The names are the
// Android build's; the desktop bridge answers by the same names.
inline constexpr const char* kEngineActivityClass = "org/gamecore/lib/GameActivity";
inline constexpr const char* kSoundPlayerClass = "org/gamecore/lib/GameSound";

using JavaArg = std::variant<int, bool, std::string>;
using JavaArgs = std::vector<JavaArg>;

class JavaBridge {
public:
    virtual ~JavaBridge();

    // The process-wide bridge; a DesktopJava until another is installed.
    static JavaBridge& shared();
    // Installs `bridge` (owned); null restores a fresh DesktopJava. Returns
    // the previous one.
    static std::unique_ptr<JavaBridge> install(std::unique_ptr<JavaBridge> bridge);

    // The Java virtual machine handed over when the library was loaded (an
    // opaque pointer outside the Android adapter).
    static void setJavaVM(void* vm);
    static void* javaVM();

    virtual bool hasStatic(const std::string& cls, const std::string& method, const std::string& sig) = 0;
    virtual void callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                                const JavaArgs& args) = 0;
    virtual int callStaticInt(const std::string& cls, const std::string& method, const std::string& sig,
                              const JavaArgs& args) = 0;
    virtual std::string callStaticString(const std::string& cls, const std::string& method, const std::string& sig,
                                         const JavaArgs& args) = 0;
    virtual std::vector<std::string> callStaticStringArray(const std::string& cls, const std::string& method,
                                                           const std::string& sig, const JavaArgs& args) = 0;
};

// The answer of one Java method, for the table-driven bridges.
struct JavaAnswer {
    int intValue = 0;
    std::string text;
    std::vector<std::string> texts;
};

}  // namespace plat
