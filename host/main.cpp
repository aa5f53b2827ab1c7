// The desktop host: runs the game library headless, the way the device does.
//
// It loads the library through the same entries the Java side uses (the
// library-load entry, then the renderer initialisation with the surface
// size), steps frames with a fixed step until a frame or time limit, the
// stage's own end, or Ctrl-C, then ends through the director (teardown at the
// next frame) and destroys the application object (the shutdown purges).
// With --window the frames are drawn in a desktop window instead, paced to
// the wall clock, and the window's mouse, keys and events are the device's
// touches, keys and lifecycle (engine/window/desktop_window.h).
// Exit codes: 0 done, 1 with --battle-driver when its run did not reach its
// end or when a scripted player's step failed (host/touch_script.h), 2 usage or start-up error (a window that cannot open too), 3 with
// --fail-on-box after the frame that raised a "Lua Error" or "Assert error"
// box.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/game_application.h"
#include "core/audio/game_audio_manager.h"
#include "core/events/game_event_system.h"
#include "core/states/game_state_manager.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "host/battle_run.h"
#include "host/driver.h"
#include "host/sdk_stand_in.h"
#include "engine/render/gl_backend.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"
#include "engine/window/desktop_window.h"
#include "host/input_tools.h"
#include "host/touch_script.h"
#include "net/network_manager.h"
#include "platform/device/analytics.h"
#include "platform/device/device.h"
#include "platform/jni/desktop/desktop_java.h"
#include "platform/jni/native_entries.h"
#include "ui/ui_window_manager.h"

namespace {

// A window's display that goes away ends the process from inside the display
// library (its one line says why, exit 1): the temporary writable folder this
// run made goes with it.
std::string g_madeWritable;
bool g_windowRunning = false;
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
void removeMadeWritable() {
    if (g_windowRunning && !g_madeWritable.empty())
        ::nftw(g_madeWritable.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

volatile std::sig_atomic_t g_interrupted = 0;
BattleRun g_battleRun;  // --battle-driver; the event observer reaches it here
void onInterrupt(int) { g_interrupted = 1; }
volatile std::sig_atomic_t g_resume = 0;
void onResume(int) { g_resume = 1; }

struct Options {
    std::string data;
    std::string writable;
    long frames = -1;
    double seconds = -1;
    double dt = 0;  // 0: the director's frame interval (1/38 s after launch)
    int width = 1136;
    int height = 640;
    float scale = 1.0f;
    std::string lang = "en";
    std::string deviceId = "desktop";
    std::string ip = "127.0.0.1";
    std::string gl = "egl";
    std::string glyphs = "freetype";
    std::string audio = "recording";
    std::vector<long> screenshotAt;
    std::string shots;
    bool printEvents = false;
    bool failOnBox = false;
    std::string serverHost;  // the game server, until the local settings give it
    std::string serverPort;
    std::string sdkFile;      // the SDK's answers (see host/sdk_stand_in.h)
    std::string driveFile;    // native calls in the scripts' place (host/driver.h)
    bool realTime = false;    // each frame lasts at least its step of wall time
    std::string touchesFile;  // scripted touches (host/input_tools.h)
    std::string typeFile;     // scripted typing (host/input_tools.h)
    std::string captureFile;  // the run's record (host/input_tools.h)
    bool touchLayer = false;
    bool partialRedraw = false;
    std::string battleDriver;  // copy:ID or pvp (host/battle_run.h)
    bool window = false;       // a desktop window (implies realTime)
    std::vector<long> holdAt;  // with a window: wait after these frames for SIGUSR1
    std::string shotWindows;   // a PNG of each window as it shows (host/touch_script.h)
    std::vector<std::string> shotOn;  // a PNG of the frame each of these events comes in
};

void usage() {
    std::fprintf(
        stderr,
        "usage: game_host --data DIR [--writable DIR] [--frames N | --seconds S] [--dt X]\n"
        "                 [--size WxH] [--scale K] [--lang CODE] [--device-id ID] [--ip ADDR]\n"
        "                 [--gl egl|recording] [--glyphs freetype|fake] [--server HOST:PORT]\n"
        "                 [--sdk FILE] [--drive FILE] [--realtime] [--fail-on-box] [--audio sdl|recording]\n"
        "  --data DIR      the application's data folder\n"
        "  --writable DIR  the writable folder (default: a fresh temporary folder)\n"
        "  --frames N      stop after N frames; --seconds S after S seconds of game time\n"
        "  --dt X          frame step in seconds (default: the frame interval the game sets, 1/38)\n"
        "  --size WxH      surface size in pixels (default 1136x640); --scale K content scale\n"
        "  --gl egl|recording  GL backend (default egl; without a usable EGL the host exits 2)\n"
        "  --glyphs freetype|fake  text drawn with FreeType fonts (default) or fixed-metric glyphs\n"
        "  --audio sdl|recording  sound through the audio device, or calls recorded only (default)\n"
        "  --screenshot-at F[,F...]  save the frame after frame F as PNG (needs egl)\n"
        "  --shots DIR     folder for the screenshots (default: the writable folder)\n"
        "  --print-events  print every event the event bus delivers, with its arguments\n"
        "  --fail-on-box   exit 3 after the frame that raised a \"Lua Error\" or \"Assert error\" box\n"
        "  --server HOST:PORT  the game server to connect to (written to the settings store)\n"
        "  --sdk FILE      the account SDK's answers, in turn (init, login, pay, userinfo, missing)\n"
        "  --drive FILE    call native operations at frames or on events (at/on lines)\n"
        "  --realtime      pace the frames to the wall clock (for runs against a live server)\n"
        "  --touches FILE  scripted touches: 'FRAME begin|move|end|cancel ID X Y', 'FRAME background|foreground'\n"
        "  --type FILE     scripted typing: 'FRAME text UTF-8...', 'FRAME backspace', 'FRAME enter'\n"
        "  --capture FILE  write the run's record: FRAME<TAB>BOX|LOG|EVENT|CALL|TOUCH|JAVA|AUDIO|KEY|APP<TAB>text\n"
        "  --touch-layer   a layer in front of the game takes every touch, records it, marks the finger\n"
        "  --partial-redraw on|off  redraw only the changed parts of each frame (default off)\n"
        "  --battle-driver copy:ID|pvp  play dungeon copy ID, or a server battle, in the battle scripts' place\n"
        "  --window        draw in a desktop window of --size (implies --realtime); the mouse is a\n"
        "                  finger, typing goes to the text field, Escape is back and F1 is menu\n"
        "  --hold-at F[,F...]  with --window: after frame F stop stepping until SIGUSR1 (for grabs)\n"
        "  --shot-windows DIR  a PNG of each window at its first frame after a show, named after its script\n"
        "  --shot-on EVENT[=ARG]  a PNG of the frame the event is delivered in (repeatable; --shot-windows\n"
        "                  folder, else --shots)\n"
        "  The touch script also takes player steps: 'wait window NAME SECONDS', 'wait event NAME[=ARG]\n"
        "  SECONDS', 'tap WINDOW NODE', 'type TEXT'; a wait that runs out ends the run with exit 1.\n");
}

bool parseLong(const char* s, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || !end || *end || end == s) return false;
    out = v;
    return true;
}

bool parseDouble(const char* s, double& out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    if (errno || !end || *end || end == s) return false;
    out = v;
    return true;
}

bool isDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns false (after a message) on a usage error.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game_host: %s needs a value\n", a.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else if (a == "--data") {
            if (!value(v)) return false;
            o.data = v;
        } else if (a == "--writable") {
            if (!value(v)) return false;
            o.writable = v;
        } else if (a == "--frames") {
            if (!value(v) || !parseLong(v, o.frames) || o.frames < 0) {
                std::fprintf(stderr, "game_host: --frames wants a whole number of frames, 0 or more\n");
                return false;
            }
        } else if (a == "--seconds") {
            if (!value(v) || !parseDouble(v, o.seconds) || o.seconds < 0) {
                std::fprintf(stderr, "game_host: --seconds wants a number of seconds, 0 or more\n");
                return false;
            }
        } else if (a == "--dt") {
            if (!value(v) || !parseDouble(v, o.dt) || !(o.dt > 0) || o.dt > 10) {
                std::fprintf(stderr, "game_host: --dt wants a step above 0 and at most 10 seconds\n");
                return false;
            }
        } else if (a == "--size") {
            long w = 0, h = 0;
            std::string s = value(v) ? v : "";
            std::size_t x = s.find('x');
            if (x == std::string::npos || !parseLong(s.substr(0, x).c_str(), w) ||
                !parseLong(s.substr(x + 1).c_str(), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
                std::fprintf(stderr, "game_host: --size wants WIDTHxHEIGHT in pixels, e.g. 1136x640\n");
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--scale") {
            double k = 0;
            if (!value(v) || !parseDouble(v, k) || !(k > 0) || k > 16) {
                std::fprintf(stderr, "game_host: --scale wants a factor above 0\n");
                return false;
            }
            o.scale = static_cast<float>(k);
        } else if (a == "--lang") {
            if (!value(v)) return false;
            o.lang = v;
        } else if (a == "--device-id") {
            if (!value(v)) return false;
            o.deviceId = v;
        } else if (a == "--ip") {
            if (!value(v)) return false;
            o.ip = v;
        } else if (a == "--gl") {
            if (!value(v)) return false;
            o.gl = v;
            if (o.gl != "egl" && o.gl != "recording") {
                std::fprintf(stderr, "game_host: --gl wants egl or recording\n");
                return false;
            }
        } else if (a == "--audio") {
            const std::string name = value(v) ? v : "";
            if (name != "sdl" && name != "recording") {
                std::fprintf(stderr, "game_host: --audio wants sdl or recording\n");
                return false;
            }
            o.audio = name;
        } else if (a == "--glyphs") {
            if (!value(v)) return false;
            o.glyphs = v;
            if (o.glyphs != "freetype" && o.glyphs != "fake") {
                std::fprintf(stderr, "game_host: --glyphs wants freetype or fake\n");
                return false;
            }
        } else if (a == "--screenshot-at") {
            std::string list = value(v) ? v : "";
            std::size_t start = 0;
            do {
                std::size_t comma = list.find(',', start);
                std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                long f = 0;
                if (!parseLong(item.c_str(), f) || f < 1) {
                    std::fprintf(stderr, "game_host: --screenshot-at wants frame numbers from 1, e.g. 1,20\n");
                    return false;
                }
                o.screenshotAt.push_back(f);
                start = comma == std::string::npos ? std::string::npos : comma + 1;
            } while (start != std::string::npos);
        } else if (a == "--print-events") {
            o.printEvents = true;
        } else if (a == "--fail-on-box") {
            o.failOnBox = true;
        } else if (a == "--server") {
            if (!value(v)) return false;
            const std::string hp = v;
            const std::size_t colon = hp.rfind(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == hp.size()) {
                std::fprintf(stderr, "game_host: --server wants HOST:PORT, e.g. 127.0.0.1:7000\n");
                return false;
            }
            o.serverHost = hp.substr(0, colon);
            o.serverPort = hp.substr(colon + 1);
        } else if (a == "--realtime") {
            o.realTime = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--hold-at") {
            std::string list = value(v) ? v : "";
            std::size_t start = 0;
            do {
                const std::size_t comma = list.find(',', start);
                long f = 0;
                if (!parseLong(list.substr(start, comma == std::string::npos ? comma : comma - start).c_str(), f) ||
                    f < 1) {
                    std::fprintf(stderr, "game_host: --hold-at wants frame numbers from 1, e.g. 40,45\n");
                    return false;
                }
                o.holdAt.push_back(f);
                start = comma == std::string::npos ? comma : comma + 1;
            } while (start != std::string::npos);
        } else if (a == "--sdk") {
            if (!value(v)) return false;
            o.sdkFile = v;
        } else if (a == "--drive") {
            if (!value(v)) return false;
            o.driveFile = v;
        } else if (a == "--touches") {
            if (!value(v)) return false;
            o.touchesFile = v;
        } else if (a == "--type") {
            if (!value(v)) return false;
            o.typeFile = v;
        } else if (a == "--capture") {
            if (!value(v)) return false;
            o.captureFile = v;
        } else if (a == "--touch-layer") {
            o.touchLayer = true;
        } else if (a == "--partial-redraw") {
            const std::string on = value(v) ? v : "";
            if (on != "on" && on != "off") {
                std::fprintf(stderr, "game_host: --partial-redraw wants on or off\n");
                return false;
            }
            o.partialRedraw = on == "on";
        } else if (a == "--battle-driver") {
            if (!value(v)) return false;
            o.battleDriver = v;
        } else if (a == "--shot-windows") {
            if (!value(v)) return false;
            o.shotWindows = v;
        } else if (a == "--shot-on") {
            if (!value(v) || !*v || *v == '=') {
                std::fprintf(stderr, "game_host: --shot-on wants EVENT or EVENT=ARG\n");
                return false;
            }
            o.shotOn.push_back(v);
        } else if (a == "--shots") {
            if (!value(v)) return false;
            o.shots = v;
        } else {
            std::fprintf(stderr, "game_host: unknown option '%s'\n", a.c_str());
            return false;
        }
    }
    if (o.data.empty()) {
        std::fprintf(stderr, "game_host: --data DIR is required\n");
        return false;
    }
    if (!o.holdAt.empty() && !o.window) {
        std::fprintf(stderr, "game_host: --hold-at needs --window\n");
        return false;
    }
    if (o.window) {
        o.gl = "window";
        o.realTime = true;
    }
    return true;
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream file(path);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    out = text.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        usage();
        return 2;
    }
    if (!isDir(opt.data)) {
        std::fprintf(stderr, "game_host: data folder '%s' is not a folder\n", opt.data.c_str());
        return 2;
    }
    // Made absolute once: every later join (the patch package, the user
    // defaults) then names the same folder, whatever the working directory.
    if (!opt.writable.empty() && !eng::FileAccess::isAbsolute(opt.writable)) {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) {
            std::fprintf(stderr, "game_host: cannot read the working directory\n");
            return 2;
        }
        opt.writable = std::string(cwd) + "/" + opt.writable;
    }
    if (opt.writable.empty()) {
        char tmpl[] = "/tmp/game_host_XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::fprintf(stderr, "game_host: cannot make a temporary writable folder\n");
            return 2;
        }
        opt.writable = tmpl;
        g_madeWritable = tmpl;
    } else if (!isDir(opt.writable) &&
               !eng::FileAccess::makeDirs(opt.writable, 0700)) {  // owner only: it holds the patch
        std::fprintf(stderr, "game_host: cannot make the writable folder '%s'\n", opt.writable.c_str());
        return 2;
    }

    SdkStandIn sdk;
    Driver driver;
    BattleRun& battleRun = g_battleRun;
    if (!opt.battleDriver.empty()) {
        std::string error;
        if (!battleRun.parse(opt.battleDriver, error)) {
            std::fprintf(stderr, "game_host: %s\n", error.c_str());
            return 2;
        }
    }
    for (const auto& [path, what] : {std::make_pair(opt.sdkFile, 's'), std::make_pair(opt.driveFile, 'd')}) {
        if (path.empty()) continue;
        std::string text, error;
        if (!readText(path, text)) {
            std::fprintf(stderr, "game_host: cannot read '%s'\n", path.c_str());
            return 2;
        }
        if (!(what == 's' ? sdk.load(text, error) : driver.load(text, error))) {
            std::fprintf(stderr, "game_host: %s: %s\n", path.c_str(), error.c_str());
            return 2;
        }
    }

    eng::FileAccess::shared().setResourceRoot(opt.data);
    eng::FileAccess::shared().setWritableFolder(opt.writable);
    plat::Device& device = plat::Device::shared();
    device.setLanguageCode(opt.lang);
    device.setDeviceId(opt.deviceId);
    device.setIpAddress(opt.ip);

    std::string glError;
    if (opt.window) eng::registerWindowBackend("game_host");
    std::unique_ptr<eng::GlApi> gl = eng::makeGlBackend(opt.gl, opt.width, opt.height, false, &glError);
    if (!gl && opt.window) {
        // Never a silent fall-back: whoever asked for a window wants to see it.
        std::fprintf(stderr, "game_host: cannot open a window: %s\n", glError.c_str());
        return 2;
    }
    if (!gl) {
        std::fprintf(stderr, "game_host: no GL for --gl %s: %s\n", opt.gl.c_str(), glError.c_str());
        return 2;
    }
    eng::DesktopWindow* window = dynamic_cast<eng::DesktopWindow*>(gl.get());
    if (window) {
        std::printf("game_host: window 0x%lx open, %dx%d\n", window->nativeId(), window->windowWidth(),
                    window->windowHeight());
        g_windowRunning = true;
        std::atexit(removeMadeWritable);
    }
    if ((!opt.screenshotAt.empty() || !opt.shotWindows.empty() || !opt.shotOn.empty()) &&
        std::string(gl->backendName()) == "recording") {
        std::fprintf(stderr, "game_host: screenshots need pixels (egl or a window), which are not available here\n");
        return 2;
    }
    if (opt.shots.empty())
        opt.shots = eng::FileAccess::shared().writableFolder();
    else if (!isDir(opt.shots) && !eng::FileAccess::makeDirs(opt.shots)) {
        std::fprintf(stderr, "game_host: cannot make the screenshot folder '%s'\n", opt.shots.c_str());
        return 2;
    }
    if (!opt.shotWindows.empty() && !isDir(opt.shotWindows) && !eng::FileAccess::makeDirs(opt.shotWindows)) {
        std::fprintf(stderr, "game_host: cannot make the screenshot folder '%s'\n", opt.shotWindows.c_str());
        return 2;
    }
    WindowShots windowShots;
    windowShots.setFolder(opt.shotWindows);
    windowShots.setEventFolder(opt.shotWindows.empty() ? opt.shots : opt.shotWindows);
    for (const std::string& e : opt.shotOn) windowShots.addEvent(e);
    std::printf("game_host: drawing with the %s backend\n", gl->backendName());
    auto ownedRenderer = std::make_unique<eng::Renderer>(std::move(gl));
    eng::Renderer& renderer = *ownedRenderer;
    renderer.makeCurrent();
    if (!renderer.init()) {
        std::fprintf(stderr, "game_host: the renderer did not start\n");
        return 2;
    }

    eng::Engine::Options engineOptions;
    engineOptions.clock = std::make_unique<eng::ManualClock>();
    engineOptions.glyphs = opt.glyphs;
    engineOptions.audio = opt.audio;
    engineOptions.store =
        std::make_unique<eng::KeyValueStore>(eng::FileAccess::shared().writableFolder() + "user_defaults.txt");
    eng::Engine engine(std::move(engineOptions));
    eng::Stage& stage = engine.stage();
    std::printf("game_host: sound through the %s backend\n", engine.audioBackendName().c_str());
    // The engine owns the renderer from here on; it outlives the stage, so
    // the scene's textures delete their GL names in its context.
    engine.setRenderer(std::move(ownedRenderer));
    stage.setContentScale(opt.scale);
    bool viewEnded = false;
    engine.sharedView().setEndHandler([&] { viewEnded = true; });

    std::signal(SIGINT, onInterrupt);
    if (!opt.holdAt.empty()) std::signal(SIGUSR1, onResume);

    // The run's record and the scripted touches.
    Capture capture;
    if (!opt.captureFile.empty() && !capture.open(opt.captureFile)) {
        std::fprintf(stderr, "game_host: cannot write the capture file '%s'\n", opt.captureFile.c_str());
        return 2;
    }
    TouchScript touchScript;
    ScriptedPlayer player;
    if (!opt.touchesFile.empty()) {
        std::string text, error;
        if (!readText(opt.touchesFile, text)) {
            std::fprintf(stderr, "game_host: cannot read the touch script '%s'\n", opt.touchesFile.c_str());
            return 2;
        }
        if (!touchScript.load(text, error) || !player.load(text, error)) {
            std::fprintf(stderr, "game_host: touch script '%s': %s\n", opt.touchesFile.c_str(), error.c_str());
            return 2;
        }
    }

    TypeScript typeScript;
    if (!opt.typeFile.empty()) {
        std::string text, error;
        if (!readText(opt.typeFile, text)) {
            std::fprintf(stderr, "game_host: cannot read the typing script '%s'\n", opt.typeFile.c_str());
            return 2;
        }
        if (!typeScript.load(text, error)) {
            std::fprintf(stderr, "game_host: typing script '%s': %s\n", opt.typeFile.c_str(), error.c_str());
            return 2;
        }
    }

    // Boxes are printed as always; with --fail-on-box a script error or a
    // failed assertion ends the run once its frame is over, and the capture
    // ends with that box.
    bool errorBox = false;
    const bool boxSink = opt.failOnBox || capture.isOpen();
    if (boxSink) {
        eng::setBoxSink([&errorBox, &capture, &opt](const eng::BoxRecord& box) {
            std::printf("BOX %s\t%s\n", box.title.c_str(), box.text.c_str());
            std::fflush(stdout);
            capture.write("BOX", box.title, box.text);
            if (opt.failOnBox && (box.title == "Lua Error" || box.title == "Assert error")) {
                errorBox = true;
                capture.close();
            }
        });
    }
    eng::LogSink previousLog;
    if (capture.isOpen()) {
        previousLog = eng::setLogSink([&capture, &previousLog](const std::string& line) {
            capture.write("LOG", line);
            if (previousLog)
                previousLog(line);
            else
                std::fputs((line + "\n").c_str(), stdout);
        });
        eng::LuaRuntime::setCallObserver(
            [&capture](const std::string& what, const std::vector<std::string>& args, bool isText) {
                if (isText) {
                    capture.write("CALL", what);
                    return;
                }
                std::string line = what + "(";
                for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", \"" : "\"") + args[i] + "\"";
                capture.write("CALL", line + ")");
            });
        if (auto* java = dynamic_cast<plat::DesktopJava*>(&plat::JavaBridge::shared())) {
            java->setCallObserver(
                [&capture](const std::string& cls, const std::string& method, const plat::JavaArgs& args) {
                    std::string line = cls + "." + method + "(";
                    for (std::size_t i = 0; i < args.size(); ++i) {
                        if (i) line += ", ";
                        if (const int* n = std::get_if<int>(&args[i]))
                            line += std::to_string(*n);
                        else if (const bool* b = std::get_if<bool>(&args[i]))
                            line += *b ? "true" : "false";
                        else
                            line += "\"" + std::get<std::string>(args[i]) + "\"";
                    }
                    capture.write("JAVA", line + ")");
                });
        }
        // Opened web pages and analytics reports, as the device's browser and
        // analytics SDK would get them.
        plat::Device::shared().setOpenObserver([&capture](const std::string& url) { capture.write("URL", url); });
        plat::analyticsRecorder().setObserver(
            [&capture](const std::string& report) { capture.write("ANALYTICS", report); });
    }

    // The server address reaches the game through the settings store, as a
    // developer's device setup gives it.
    if (!opt.serverHost.empty()) {
        engine.userDefaults().setString("ServerIP", opt.serverHost);
        engine.userDefaults().setString("ServerPort", opt.serverPort);
        engine.userDefaults().flush();
    }
    std::string storage = eng::FileAccess::shared().writableFolder();
    if (storage.size() > 1 && storage.back() == '/') storage.pop_back();
    sdk.install(opt.deviceId, opt.ip, storage);

    // The library is loaded, then the renderer hands over the first surface.
    JNI_OnLoad(nullptr, nullptr);
    Java_org_gamecore_lib_GameRenderer_nativeInit(nullptr, nullptr, opt.width, opt.height);
    if (!eng::App::shared() || !eng::App::shared()->launched()) {
        std::fprintf(stderr, "game_host: the application did not start\n");
        return 2;
    }
    if (opt.dt <= 0) opt.dt = stage.animationInterval();
    // The game switches partial redraw off at launch; the option decides.
    if (opt.partialRedraw) {
        stage.setPartlyDrawEnabled(true);
        if (!stage.partlyDrawEnabled()) {
            std::fprintf(stderr, "game_host: partial redraw is not available on this GL\n");
            return 2;
        }
    }
    if (opt.touchLayer) stage.setNotificationNode(TouchLayer::create(capture.isOpen() ? &capture : nullptr));
    std::printf("game_host: launched on a %dx%d surface, data '%s', writable '%s'\n", opt.width, opt.height,
                opt.data.c_str(), opt.writable.c_str());

    // Count what each manager ran.
    const std::vector<std::pair<const char*, eng::Object*>> managers = {
        {"CNetworkManager", CNetworkManager::existing()},
        {"CGameStateManager", CGameStateManager::existing()},
        {"CUIWindowManager", CUIWindowManager::existing()},
        {"CGameEventSystem", CGameEventSystem::existing()},
        {"CGameAudioManager", CGameAudioManager::existing()}};
    std::map<eng::Object*, long> updates;
    long otherUpdates = 0;
    stage.scheduler().setUpdateObserver([&](eng::Object* target, int priority) {
        auto it = updates.find(target);
        if (it != updates.end())
            ++it->second;
        else if (priority != eng::FrameScheduler::SYSTEM_PRIORITY)
            ++otherUpdates;
    });
    for (const auto& m : managers) updates[m.second] = 0;

    long limit = opt.frames;
    if (opt.seconds >= 0) {
        long bySeconds = static_cast<long>(opt.seconds / opt.dt + 1e-6);
        limit = limit < 0 ? bySeconds : std::min(limit, bySeconds);
    }
    // One frame of game time: the host runs on the engine's manual clock, so
    // every frame sees exactly dt whatever the wall clock does.
    auto step = [&engine](double dt) {
        if (eng::ManualClock* c = engine.manualClock()) c->advance(dt);
        engine.stage().mainLoopStep();
    };
    long frames = 0;
    player.setScale(stage.contentScale());
    if (opt.printEvents || !opt.driveFile.empty() || capture.isOpen() || battleRun.active() || player.active() ||
        windowShots.active()) {
        const bool print = opt.printEvents;
        CGameEventSystem::SharedManager()->SetDeliveryObserver([&frames, &driver, &capture, &player, &windowShots,
                                                                print](const sCommand& c) {
            std::string line = c.stub->name + "(";
            for (std::size_t i = 0; i < c.args.size(); ++i) line += (i ? ", \"" : "\"") + c.args[i] + "\"";
            line += ")";
            if (print) std::printf("game_host: frame %ld event %s\n", frames + 1, line.c_str());
            capture.write("EVENT", line);
            driver.eventDelivered(frames + 1, c.stub->name, c.args);
            g_battleRun.eventDelivered(c.stub->name, c.args);
            player.eventDelivered(c.stub->name, c.args);
            windowShots.eventDelivered(c.stub->name, c.args);
        });
    }
    // The audio backend keeps its calls; each frame's new ones are recorded.
    std::size_t audioSeen = 0;
    auto* audioLog = dynamic_cast<eng::RecordingAudio*>(&eng::AudioEngine::shared().backend());
    if (audioLog) audioSeen = audioLog->calls().size();
    auto recordAudio = [&] {
        if (!audioLog || !capture.isOpen()) return;
        const auto& calls = audioLog->calls();
        if (calls.size() < audioSeen) audioSeen = 0;  // the backend's log was cleared
        for (; audioSeen < calls.size(); ++audioSeen) capture.write("AUDIO", calls[audioSeen]);
    };
    // The window's events, as the device's: its lifecycle, touches and keys.
    bool windowClosed = false;
    eng::WindowListener windowEvents;
    // The audio calls each callback makes are recorded right after it.
    windowEvents.background = [&capture, &recordAudio] {
        recordAudio();
        capture.write("APP", "background");
        eng::applicationDidEnterBackground();
        recordAudio();
    };
    windowEvents.foreground = [&capture, &recordAudio] {
        recordAudio();
        capture.write("APP", "foreground");
        eng::applicationWillEnterForeground();
        recordAudio();
    };
    windowEvents.resized = [&capture](int w, int h) {
        capture.write("APP", "surface " + std::to_string(w) + "x" + std::to_string(h));
        Java_org_gamecore_lib_GameRenderer_nativeInit(nullptr, nullptr, w, h);
    };
    windowEvents.closed = [&windowClosed, &capture] {
        if (!windowClosed) capture.write("APP", "window closed");
        windowClosed = true;
    };
    windowEvents.key = [&capture](eng::KeypadKey key, int reached) {
        capture.write(
            "KEY", std::string(key == eng::KeypadKey::BACK ? "back" : "menu") + " reached " + std::to_string(reached));
    };
    const char* why = "the frame limit";
    double longestFrame = 0;
    long longestFrameAt = 0;
    long framesOverInterval = 0;  // took longer than their step
    const auto wallStart = std::chrono::steady_clock::now();
    long framesAfterBattle = 0;
    while (!stage.ended()) {
        // A few frames after the battle run's end let its state change go through.
        if (battleRun.finished() && framesAfterBattle++ >= 2) {
            why = "the battle run's end";
            break;
        }
        if (g_interrupted) {
            why = "an interrupt";
            break;
        }
        if (errorBox) {
            why = "an error box";
            break;
        }
        if (limit >= 0 && frames >= limit) break;
        capture.setFrame(frames + 1);
        if (window) window->pumpEvents(stage.inputEntry(), windowEvents);
        if (windowClosed) {
            why = "the window's close";
            break;
        }
        sdk.frameBoundary(frames + 1);
        driver.frameBoundary(frames + 1);
        battleRun.frameBoundary();
        touchScript.frameBoundary(frames + 1, stage.inputEntry());
        if (!player.frameBoundary(frames + 1, static_cast<double>(frames) * opt.dt, stage.inputEntry())) {
            std::fprintf(stderr, "game_host: touch script '%s' %s\n", opt.touchesFile.c_str(), player.failure().c_str());
            why = "a player step that failed";
            break;
        }
        typeScript.frameBoundary(frames + 1, stage.inputEntry());
        const auto frameStart = std::chrono::steady_clock::now();
        step(opt.dt);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        ++frames;
        if (took > opt.dt) ++framesOverInterval;
        if (took > longestFrame) {
            longestFrame = took;
            longestFrameAt = frames;
        }
        recordAudio();
        if (opt.realTime) std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(opt.dt));
        if (std::find(opt.screenshotAt.begin(), opt.screenshotAt.end(), frames) != opt.screenshotAt.end()) {
            std::string path =
                opt.shots + (opt.shots.back() == '/' ? "" : "/") + "frame_" + std::to_string(frames) + ".png";
            if (renderer.saveScreenshot(path))
                std::printf("game_host: frame %ld saved to %s\n", frames, path.c_str());
            else
                std::fprintf(stderr, "game_host: could not save the screenshot of frame %ld\n", frames);
        }
        if (windowShots.active())
            windowShots.afterFrame(frames, [&renderer](const std::string& path) { return renderer.saveScreenshot(path); });
        if (window && std::find(opt.holdAt.begin(), opt.holdAt.end(), frames) != opt.holdAt.end()) {
            // The shown frame stays until SIGUSR1; the window's events are
            // still handled (they land in the next frame).
            capture.setFrame(frames + 1);
            std::printf("game_host: holding at frame %ld\n", frames);
            std::fflush(stdout);
            while (!g_resume && !g_interrupted && !windowClosed)
                window->pumpEvents(stage.inputEntry(), windowEvents, 20);
            g_resume = 0;
            std::printf("game_host: resumed after frame %ld\n", frames);
        }
    }
    if (stage.ended()) why = "the game's own end";
    capture.setFrame(frames + 1);
    g_windowRunning = false;  // the frames ended the ordinary way
    std::printf("game_host: ran %ld frames (%.3f s of game time at dt %.6f), stopped by %s\n", frames,
                static_cast<double>(frames) * opt.dt, opt.dt, why);
    // Wall time of the frames, each one's drawing finished (the GL swap waits for it).
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("game_host: wall time %.3f s, %.3f ms a frame, longest %.3f ms (frame %ld), %ld over the step\n", wall,
                frames ? wall * 1000.0 / static_cast<double>(frames) : 0.0, longestFrame * 1000.0, longestFrameAt,
                framesOverInterval);
    std::printf("game_host: per-frame updates:");
    for (const auto& m : managers) std::printf(" %s %ld", m.first, updates[m.second]);
    std::printf(", others %ld\n", otherUpdates);
    stage.scheduler().setUpdateObserver(nullptr);

    // Quit the way the game does: the director ends at its next frame.
    if (!stage.ended()) {
        stage.end();
        step(opt.dt);
    }
    recordAudio();
    std::printf("game_host: director ended%s\n", viewEnded ? ", view closed" : "");
    capture.write("APP", "director ended");
    delete eng::App::shared();
    std::printf("game_host: application destroyed, managers purged\n");
    if (boxSink) eng::setBoxSink(nullptr);
    if (capture.isOpen()) {
        recordAudio();
        capture.write("APP", "application destroyed");
        eng::setLogSink(previousLog);
        eng::LuaRuntime::setCallObserver(nullptr);
        if (auto* java = dynamic_cast<plat::DesktopJava*>(&plat::JavaBridge::shared())) java->setCallObserver(nullptr);
        plat::Device::shared().setOpenObserver(nullptr);
        plat::analyticsRecorder().setObserver(nullptr);
    }
    capture.close();
    if (errorBox) {
        std::printf("game_host: exit 3: a \"Lua Error\" or \"Assert error\" box was raised\n");
        return 3;
    }
    if (!player.failure().empty()) {
        std::printf("game_host: exit 1: a player step failed\n");
        return 1;
    }
    if (battleRun.active() && !battleRun.succeeded()) {
        std::printf("game_host: exit 1: the battle run did not reach its end\n");
        return 1;
    }
    return 0;
}
