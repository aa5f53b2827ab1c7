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
// box; a --frame-stats file that cannot be written at the end gives 2 too.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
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
#include "host/frame_stats.h"
#include "host/sdk_stand_in.h"
#include "engine/render/gl_backend.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"
#include "engine/window/desktop_window.h"
#include "host/input_tools.h"
#include "host/touch_script.h"
#include "tools/cli/program_options.h"
#include "net/network_manager.h"
#include "platform/device/analytics.h"
#include "platform/device/device.h"
#include "platform/jni/desktop/desktop_java.h"
#include "platform/jni/native_entries.h"
#include "services/user_data.h"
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
// --quiet: standard output goes nowhere but for the final line, written
// here (errors go to stderr as always).
std::FILE* g_finalOut = stdout;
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
    std::string audio;  // empty: sdl with a window, else recording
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
    bool holdOnShots = false;  // with a window: wait after each frame that saved a shot
    bool debugLabels = false;  // the window manager's traffic, memory and CPU labels
    std::string shotWindows;   // a PNG of each window as it shows (host/touch_script.h)
    std::vector<std::string> shotOn;  // a PNG of the frame each of these events comes in
    std::string frameStats;    // each window's frame times, written at the end (host/frame_stats.h)
    bool quiet = false;        // errors and the final line only
    bool verbose = false;
};

bool parseLong(const char* s, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || !end || *end || end == s) return false;
    out = v;
    return true;
}

const char* const kSynopsis = "usage: game_host --data DIR [--frames N | --seconds S] [--window] [OPTIONS...]";

// Each option the host takes; the values land in `o`, checked after parsing.
void declare(CLI::App& app, Options& o, std::string& size, std::string& server, std::string& partial) {
    app.add_option("--data", o.data, "the application's data folder: its data package (data.dat) or its tables/")
        ->required();
    app.add_option("--writable", o.writable,
                   "the writable folder (default: a temporary folder, removed when the run ends)");
    app.add_option("--frames", o.frames, "stop after N frames")
        ->check(cli::wholeNumber(0, LONG_MAX, "a whole number of frames, 0 or more"));
    app.add_option("--seconds", o.seconds, "stop after S seconds of game time (\"the time limit\")")
        ->check(cli::decimal(0, true, 1e9, "a number of seconds, 0 or more"));
    app.add_option("--dt", o.dt, "frame step in seconds (default: the game's interval, 1/38)")
        ->check(cli::decimal(0, false, 10, "a step above 0 and at most 10 seconds"));
    app.add_option("--size", size, "surface size in pixels, WIDTHxHEIGHT (default 1136x640)");
    app.add_option("--scale", o.scale, "content scale (default 1)")
        ->check(cli::decimal(0, false, 16, "a factor above 0, at most 16"));
    // The codes the game knows; any other would silently fall back to English.
    std::vector<std::string> languages(CUserData::kLanguageCodes,
                                       CUserData::kLanguageCodes + CUserData::kLanguageCount);
    languages.push_back("zh");
    app.add_option("--lang", o.lang, "the device's language code (default en)")->check(CLI::IsMember(languages));
    app.add_option("--device-id", o.deviceId, "the device id the game reads (default desktop; never printed)");
    app.add_option("--ip", o.ip, "the device's IP address (default 127.0.0.1)");
    app.add_option("--gl", o.gl, "GL backend: egl (pixels, the default) or recording (calls only)")
        ->check(CLI::IsMember({"egl", "recording"}));
    app.add_option("--glyphs", o.glyphs,
                   "text drawn with FreeType fonts (freetype, the default) or fixed glyphs (fake)")
        ->check(CLI::IsMember({"freetype", "fake"}));
    app.add_option("--audio", o.audio,
                   "sound through the audio device (sdl; the default with --window) or calls recorded only "
                   "(recording; the default otherwise)")
        ->check(CLI::IsMember({"sdl", "recording"}));
    cli::addFrameList(app, "--screenshot-at", o.screenshotAt, "save the frame after each frame F as PNG; needs pixels");
    app.add_option("--shots", o.shots, "folder for the screenshots (default: the writable folder)");
    app.add_flag("--print-events", o.printEvents, "print every event the event bus delivers, with its arguments");
    app.add_flag("--fail-on-box", o.failOnBox,
                 "exit 3 after the frame that raised a \"Lua Error\" or \"Assert error\" box");
    app.add_option("--server", server, "the game server, HOST:PORT (written to the settings store)");
    app.add_option("--sdk", o.sdkFile, "the account SDK's answers, in turn (init, login, pay, userinfo, missing)")
        ->check(CLI::ExistingFile);
    app.add_option("--drive", o.driveFile, "native calls at frames or on events ('at F call', 'on EVENT call' lines)")
        ->check(CLI::ExistingFile);
    app.add_flag("--realtime", o.realTime, "pace the frames to the wall clock (for runs against a live server)");
    app.add_option("--touches", o.touchesFile,
                   "scripted touches: 'FRAME begin|move|end|cancel ID X Y', 'FRAME background|foreground'; "
                   "and player steps: 'wait window NAME SECONDS', 'wait event NAME[=ARG] SECONDS', "
                   "'tap WINDOW NODE', 'type TEXT' (a wait that runs out ends the run with exit 1)")
        ->check(CLI::ExistingFile);
    app.add_option("--type", o.typeFile, "scripted typing: 'FRAME text UTF-8...', 'FRAME backspace', 'FRAME enter'")
        ->check(CLI::ExistingFile);
    app.add_option("--capture", o.captureFile,
                   "write the run's record: FRAME<TAB>BOX|LOG|EVENT|CALL|TOUCH|JAVA|AUDIO|KEY|APP<TAB>text");
    app.add_flag("--touch-layer", o.touchLayer, "a layer in front of the game takes every touch and marks the finger");
    app.add_option("--partial-redraw", partial, "redraw only the changed parts of each frame: on or off (default)")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_option("--battle-driver", o.battleDriver,
                   "play dungeon copy ID (copy:ID) or a server battle (pvp) in the battle scripts' place");
    app.add_flag("--window", o.window,
                 "draw in a desktop window of --size (implies --realtime, sound through sdl); the mouse is a "
                 "finger, typing goes to the text field, Escape is back and F1 is menu");
    cli::addFrameList(app, "--hold-at", o.holdAt, "with --window: after each frame F stop until SIGUSR1");
    app.add_flag("--hold-on-shots", o.holdOnShots,
                 "with --window: after each frame that saved a --shot-windows or --shot-on PNG stop until SIGUSR1");
    app.add_option("--shot-windows", o.shotWindows,
                   "folder for a PNG of each window at its first frame after a show, named after its script");
    app.add_option("--shot-on", o.shotOn,
                   "EVENT or EVENT=ARG: a PNG of the frame the event is delivered in (repeatable; into the "
                   "--shot-windows folder, else --shots)")
        ->check(
            [](const std::string& v) {
                return v.empty() || v[0] == '=' ? std::string("wants EVENT or EVENT=ARG") : std::string();
            },
            "EVENT[=ARG]");
    app.add_option("--frame-stats", o.frameStats,
                   "write each window's frame times (wall and GL wait, median and longest, in ms) to FILE at "
                   "the end, tab-separated");
    app.add_flag("--debug-labels", o.debugLabels, "draw the traffic, memory and CPU labels over the running scene");
    auto* quiet = app.add_flag("--quiet", o.quiet, "print errors and the final line only");
    app.add_flag("--verbose", o.verbose, "also print every delivered event (as --print-events)")->excludes(quiet);
}

bool isDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The game's data: its package, or its tables in tables/ or beside the rest.
bool holdsData(const std::string& folder) {
    if (isFile(folder + "/data.dat") || isDir(folder + "/tables")) return true;
    for (const std::string& name : eng::FileAccess::listDir(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tab") == 0 && isFile(folder + "/" + name))
            return true;
    return false;
}

// Returns -1 to go on, else the exit code (help, or a usage error printed).
int parse(int argc, char** argv, Options& o) {
    cli::Program program("game_host",
                         "Runs the game library headless as the device does (or in a desktop window), steps "
                         "frames until a frame or time limit, the game's own end or Ctrl-C, and ends through the "
                         "director. Exit codes: 0 done, 1 a --battle-driver run that did not reach its end, 2 a "
                         "usage or start-up error, 3 an error box with --fail-on-box.",
                         kSynopsis);
    std::string size, server, partial;
    declare(program.app(), o, size, server, partial);
    const int parsed = program.parse(argc, argv);
    if (parsed >= 0) return parsed;
    if (!size.empty()) {
        long w = 0, h = 0;
        const std::size_t x = size.find('x');
        if (x == std::string::npos || !parseLong(size.substr(0, x).c_str(), w) ||
            !parseLong(size.substr(x + 1).c_str(), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
            return program.usageError("--size wants WIDTHxHEIGHT in pixels, e.g. 1136x640");
        o.width = static_cast<int>(w);
        o.height = static_cast<int>(h);
    }
    if (!server.empty()) {
        const std::size_t colon = server.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == server.size())
            return program.usageError("--server wants HOST:PORT, e.g. 127.0.0.1:7000");
        o.serverHost = server.substr(0, colon);
        o.serverPort = server.substr(colon + 1);
    }
    o.partialRedraw = partial == "on";
    if (!o.holdAt.empty() && !o.window) return program.usageError("--hold-at needs --window");
    if (o.holdOnShots && !o.window) return program.usageError("--hold-on-shots needs --window");
    if (o.holdOnShots && o.shotWindows.empty() && o.shotOn.empty())
        return program.usageError("--hold-on-shots needs --shot-windows or --shot-on");
    // The data folder is checked before anything starts: an empty or wrong
    // folder would otherwise run a game with nothing to show.
    if (!isDir(o.data)) return program.inputError("data folder '" + o.data + "' is not a folder");
    if (!holdsData(o.data))
        return program.inputError("data folder '" + o.data + "' holds no data package (data.dat) and no tables (" +
                                  "tables/ or *.tab)");
    if (o.audio.empty()) o.audio = o.window ? "sdl" : "recording";
    if (o.window) {
        o.gl = "window";
        o.realTime = true;
    }
    return -1;
}
// The writable folder the host made for a run without --writable: removed,
// with everything the run wrote into it, however the run ends.
class TemporaryFolder {
public:
    ~TemporaryFolder() {
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    void own(const std::string& path) { m_path = path; }

private:
    std::string m_path;
};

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
    if (const int exit = parse(argc, argv, opt); exit >= 0) return exit;
    if (opt.verbose) opt.printEvents = true;
    if (opt.quiet) {
        // Every line of the engine, the scripts and the host goes to the
        // capture only; the final line keeps a copy of standard output.
        std::fflush(stdout);
        const int keep = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (keep >= 0 && null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0) g_finalOut = ::fdopen(keep, "w");
        if (null >= 0) ::close(null);
        if (!g_finalOut) g_finalOut = stdout;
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
    TemporaryFolder temporaryWritable;
    if (opt.writable.empty()) {
        // Under TMPDIR when it is set, as other programs make their folders.
        const char* tmpdir = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/game_host_XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "game_host: cannot make a temporary writable folder\n");
            return 2;
        }
        opt.writable = tmpl;
        g_madeWritable = tmpl;
        temporaryWritable.own(opt.writable);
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
    // A surface past what the GL can hold would draw nothing (or fail deep in
    // the first frame): the size is refused as a usage error.
    GLint maxSize = 0;
    renderer.gl().getIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (maxSize > 0 && (opt.width > maxSize || opt.height > maxSize)) {
        std::fprintf(stderr, "game_host: --size %dx%d is past this GL's largest surface, %dx%d\n", opt.width,
                     opt.height, maxSize, maxSize);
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
    std::signal(SIGTERM, onInterrupt);
    if (!opt.holdAt.empty() || opt.holdOnShots) std::signal(SIGUSR1, onResume);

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

    // The statistics file is made now: a path that cannot be written is a
    // usage error before the run, not a lost result after it.
    std::unique_ptr<FrameStats> frameStats;
    if (!opt.frameStats.empty()) {
        if (!std::ofstream(opt.frameStats, std::ios::trunc)) {
            std::fprintf(stderr, "game_host: cannot write the frame statistics file '%s'\n", opt.frameStats.c_str());
            return 2;
        }
        frameStats = std::make_unique<FrameStats>();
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
    const char* limitName = "the frame limit";
    if (opt.seconds >= 0) {
        long bySeconds = static_cast<long>(opt.seconds / opt.dt + 1e-6);
        if (limit < 0 || bySeconds < limit) limitName = "the time limit";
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
    const char* why = limitName;
    double longestFrame = 0;
    long longestFrameAt = 0;
    long framesOverInterval = 0;  // took longer than their step
    const auto wallStart = std::chrono::steady_clock::now();
    long framesAfterBattle = 0;
    eng::Scene* labelledScene = nullptr;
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
        // The traffic labels follow the running scene (each state has its own).
        if (opt.debugLabels)
            if (eng::Scene* scene = stage.runningScene(); scene && scene != labelledScene) {
                CUIWindowManager::SharedManager()->CreateTrafficLabel(scene);
                labelledScene = scene;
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
        const double swapBefore = renderer.swapSeconds();
        const auto frameStart = std::chrono::steady_clock::now();
        step(opt.dt);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        ++frames;
        if (frameStats) frameStats->addFrame(shownWindowScripts(), took, renderer.swapSeconds() - swapBefore);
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
        std::vector<std::string> saved;
        if (windowShots.active())
            saved = windowShots.afterFrame(
                frames, [&renderer](const std::string& path) { return renderer.saveScreenshot(path); });
        const bool holdForShots = opt.holdOnShots && !saved.empty();
        if (window && (holdForShots || std::find(opt.holdAt.begin(), opt.holdAt.end(), frames) != opt.holdAt.end())) {
            // The shown frame stays until SIGUSR1, so whoever grabs the
            // window meanwhile sees the frame the shots hold; the window's
            // events are still handled (they land in the next frame).
            capture.setFrame(frames + 1);
            std::printf("game_host: holding at frame %ld", frames);
            if (holdForShots) {
                std::printf(" for");
                for (const std::string& path : saved) std::printf(" %s", path.c_str());
            }
            std::printf("\n");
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
    std::fprintf(g_finalOut, "game_host: ran %ld frames (%.3f s of game time at dt %.6f), stopped by %s\n", frames,
                 static_cast<double>(frames) * opt.dt, opt.dt, why);
    std::fflush(g_finalOut);
    // Wall time of the frames, each one's drawing finished (the GL swap waits for it).
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("game_host: wall time %.3f s, %.3f ms a frame, longest %.3f ms (frame %ld), %ld over the step\n", wall,
                frames ? wall * 1000.0 / static_cast<double>(frames) : 0.0, longestFrame * 1000.0, longestFrameAt,
                framesOverInterval);
    std::printf("game_host: per-frame updates:");
    for (const auto& m : managers) std::printf(" %s %ld", m.first, updates[m.second]);
    std::printf(", others %ld\n", otherUpdates);
    bool statsLost = false;
    if (frameStats && !frameStats->write(opt.frameStats)) {
        std::fprintf(stderr, "game_host: could not write the frame statistics to '%s'\n", opt.frameStats.c_str());
        statsLost = true;
    }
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
        std::fprintf(g_finalOut, "game_host: exit 3: a \"Lua Error\" or \"Assert error\" box was raised\n");
        return 3;
    }
    if (!player.failure().empty()) {
        std::fprintf(g_finalOut, "game_host: exit 1: a player step failed\n");
        return 1;
    }
    if (battleRun.active() && !battleRun.succeeded()) {
        std::fprintf(g_finalOut, "game_host: exit 1: the battle run did not reach its end\n");
        return 1;
    }
    return statsLost ? 2 : 0;
}
