/*
 * Drives the shared CResDownloader through whole runs against a local HTTP peer and checks the
 * events it pushes, its error text and the files left on disk. The fixture records events as short
 * codes such as "S1 N1 S2" and uses two temporary folders, one served by the peer and one holding
 * the installed patch.dat. A test writes the served files, calls run() to step frames until DONE
 * or FAILED, then compares. Because the downloader is shared, tests that run it repeatedly clear
 * the events and call Stop between runs. The last two tests kill a forked child to see what
 * survives.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/game_event_table.h"
#include "core/resources/codec/method.h"
#include "core/resources/package/package_slots.h"
#include "core/resources/paths/res_path_manager.h"
#include "engine/testing/captures.h"
#include "http_peer.h"
#include "services/res_downloader.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "http_fixture.h"

namespace {

// Truncates first, so a shorter text leaves no tail of the old one. Binary mode keeps the bytes
// exact, which the digests depend on. A failed open goes unreported here and shows up later as a
// wrong file content.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// A missing file reads as an empty string, so comparing with a non-empty expected text also proves
// that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// An RSA key pair made for the test, and signatures by it.
struct KeyPair {
    // The deleter frees the key with the struct, and the unique_ptr makes the struct movable but
    // not copyable, so one key has one owner.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_RSA_gen(2048), &EVP_PKEY_free};
    std::string publicPem() const {
        BIO* b = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(b, key.get());
        char* data = nullptr;
        // The pointer leads into memory owned by the BIO and has no terminating zero, so the text
        // is copied by length before BIO_free releases it.
        const long n = BIO_get_mem_data(b, &data);
        std::string out(data, static_cast<std::size_t>(n));
        BIO_free(b);
        return out;
    }
    std::string sign(const std::string& bytes) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key.get());
        EVP_DigestSignUpdate(ctx, bytes.data(), bytes.size());
        std::size_t len = 0;
        // With a null buffer this call gives only the size to reserve. The second call writes the
        // signature and sets len to the bytes really written.
        EVP_DigestSignFinal(ctx, nullptr, &len);
        std::vector<unsigned char> sig(len);
        EVP_DigestSignFinal(ctx, sig.data(), &len);
        EVP_MD_CTX_free(ctx);
        // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
        // terminating zero. A 2048-bit RSA signature has 256 bytes: (256 + 2) / 3 = 86 groups, 344
        // characters, 345 bytes with the zero. Without the extra byte the call would write past
        // the end.
        std::vector<unsigned char> text(4 * ((len + 2) / 3) + 1);
        EVP_EncodeBlock(text.data(), sig.data(), static_cast<int>(len));
        return std::string(reinterpret_cast<char*>(text.data()));
    }
};

std::string md5(const std::string& bytes) { return eng::CMethod::GetBufferMD5(bytes.data(), bytes.size()); }

// Both the hooks and the environment given to the downloader capture this fixture, so they must be
// dropped before it is destroyed; TearDown does that.
class DownloaderTest : public HttpServicesTest {
protected:
    void SetUp() override {
        HttpServicesTest::SetUp();
        // Hooks and settings are global to the process. Starting from default values keeps a key
        // or hook set by another test out of this one.
        ServicesHooks::get() = ServicesHooks();
        serviceSettings() = ServiceSettings();
        ServicesHooks::get().pushEvent = [this](int id, const std::vector<std::string>& args) {
            // How many progress reports arrive depends on timing, so they go to their own list.
            // Mixed into events they would make the expected strings unpredictable, and could hide
            // the "S2" that run() looks for at the end of the list.
            if (id == GED_DOWNLOAD_RES_SCHEDULE_CHANGED) {
                progress.push_back(args);
                return;
            }
            // The code letter is followed by the arguments without a separator: a state change
            // with argument "2" becomes "S2". An event of another kind is recorded as "?" and so
            // breaks the comparison instead of passing unseen.
            std::string e = id == GED_DOWNLOADER_STATE_CHANGED ? "S" : id == GED_NEED_DOWNLOAD_RES ? "N" : "?";
            for (const std::string& a : args) e += a;
            events.push_back(e);
        };
        served = MakeTempFolder();
        local = MakeTempFolder();
        writeFile(local + "patch.dat", "old patch");
        CResDownloader::Environment env;
        env.localVersion = [this] { return localVersion; };
        env.patchDir = [this] { return local; };
        env.patchPath = [this] { return local + "patch.dat"; };
        // Renaming within one folder swaps the file in a single step on POSIX, even over an
        // existing target. With refuseRename set nothing is touched, so the old patch must still
        // be there afterwards.
        env.replaceFile = [this](const std::string& from, const std::string& to) {
            return refuseRename ? false : std::rename(from.c_str(), to.c_str()) == 0;
        };
        // The patches served here are plain texts: those starting "garbage"
        // stand for a download that does not open as a package (the real
        // check has a test of its own).
        env.isPackage = [](const std::string& path) { return readFile(path).rfind("garbage", 0) != 0; };
        CResDownloader::shared()->SetEnvironment(env);
    }
    void TearDown() override {
        // The downloader goes first, while the hooks, the settings and the engine still exist; the
        // base class takes the engine down last.
        CResDownloader::purge();
        ServicesHooks::get() = ServicesHooks();
        serviceSettings() = ServiceSettings();
        HttpServicesTest::TearDown();
    }
    // Serves a patch and a version file listing it.
    void serve(const std::string& patch, const std::string& versionJson) {
        // Both files sit in the same served folder, as the patch is fetched from beside the
        // version file.
        writeFile(served + "patch.dat", patch);
        writeFile(served + "version.txt", versionJson);
    }
    // The digest and extra are pasted in unescaped, and extra must begin with its own comma.
    // versionFile(11, "AB") gives
    // {"ver":1,"ResVersion":11,"ResVersionLimit":0,"MD5":"AB","EnforceUpdate":1}.
    std::string versionFile(int resVersion, const std::string& digest, int limit = 0, const std::string& extra = "") {
        std::ostringstream os;
        os << "{\"ver\":1,\"ResVersion\":" << resVersion << ",\"ResVersionLimit\":" << limit << ",\"MD5\":\"" << digest
           << "\",\"EnforceUpdate\":1" << extra << "}";
        return os.str();
    }
    // Runs the downloader to an end state, agreeing when asked.
    void run(const std::string& base, bool agree = true) {
        CResDownloader* d = CResDownloader::shared();
        // Init sets the base address before Start begins the run. The base needs its trailing
        // slash, as the file names follow it directly: "/files/" leads to "/files/version.txt".
        d->Init(base.c_str());
        d->Start();
        runUntil(
            [&] {
                d->Update();
                // Consent is given only once the "S2" event has been seen as well as the state, so
                // the trail shows the wait before the download starts. With agree false the
                // downloader stays in CHECK_VERSION and the loop runs to its 20 second limit.
                if (agree && d->GetState() == CResDownloader::CHECK_VERSION && !events.empty() && events.back() == "S2")
                    d->ResDownloadAgreed();
                const bool end = d->GetState() == CResDownloader::DONE || d->GetState() == CResDownloader::FAILED;
                // Frames spent in an end state are counted, and the third one ends the loop. This
                // catches late events, such as the second "S5" that follows an install. The count
                // is kept in the fixture, so a test that calls run() again sets it to 0 to get the
                // extra frames again.
                if (end) settle++;
                return end && settle > 2;  // a few more frames show what follows
            },
            20);
    }
    // Codes are joined by single spaces with none at the front, so {"S1", "S5"} becomes "S1 S5"
    // and no events give an empty string.
    std::string joined() const {
        std::string s;
        for (const std::string& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }

    std::string served, local;
    // The version the downloader believes is installed. It stays 10 throughout, so a served 11 is
    // newer and a served 10 is equal, even after a patch was installed.
    int localVersion = 10;
    bool refuseRename = false;
    int settle = 0;
    std::vector<std::string> events;
    // The argument list of each progress event: the total first, then the amount received, both as
    // text.
    std::vector<std::vector<std::string>> progress;
};

// Each row is one full run with its own version file. In the expected trails, the number after N
// follows EnforceUpdate ("N2" where the file says "2"), S5 ends a good run and S6 a failed one.
// Rows that stop at "S1 S6" were refused while handling the version file, before any question
// about downloading.
TEST_F(DownloaderTest, VersionAndPatchCases) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    const std::string patch = "new patch bytes";
    const std::string garbage = "garbage bytes";
    const std::string good = md5(patch);
    std::string lower = good;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    // The lower-case row then proves that the digest comparison ignores case.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        std::string version;
        std::string route;  // base under the peer
        std::string events;
        std::string error;
        // Says whether patch.dat must hold the new bytes after the run; otherwise it must still
        // read "old patch".
        bool installed;
        const char* mentions = nullptr;  // a word the error text must hold
    } cases[] = {
        {"equal", versionFile(10, good), "/files/", "S1 S5", "", false},
        {"below the limit", versionFile(20, good, 11), "/files/", "S1 S5", "", false},
        {"newer", versionFile(11, good), "/files/", "S1 N1 S2 S3 S5 S5", "", true},
        {"json array", "[1,2]", "/files/", "S1 S6", "HTTPERROR_VERSIONERROR", false},
        {"not json", "ResVersion=11", "/files/", "S1 S6", "HTTPERROR_VERSIONERROR", false},
        {"nested 1,001 deep", std::string(1001, '['), "/files/", "S1 S6", "HTTPERROR_VERSIONERROR", false},
        {"nested 100,000 deep", std::string(100000, '['), "/files/", "S1 S6", "HTTPERROR_VERSIONERROR", false},
        {"lower-case md5", versionFile(11, lower), "/files/", "S1 N1 S2 S3 S5 S5", "", true},
        {"wrong md5", versionFile(11, md5("other")), "/files/", "S1 N1 S2 S3 S6", "HTTPERROR_PatchMD5Error", false},
        {"garbage with a matching md5", versionFile(11, md5(garbage)), "/files/", "S1 N1 S2 S3 S6",
         "HTTPERROR_PatchNotPackage", false},
        {"version answers 500 five times", versionFile(11, good), "/fail/v500/5/files/", "S1 S6",
         peer.url("/fail/v500/5/files/version.txt") + " failed after 5 attempts: HTTP status 500", false},
        {"no patch beside the version", versionFile(11, good), "/files/nopatch/", "S1 N1 S2 S3 S6",
         peer.url("/files/nopatch/patch.dat") + " failed after 5 attempts: HTTP status 404", false},
        {"a 4 MiB header", versionFile(11, good), "/hugeheader/files/", "S1 S6",
         peer.url("/hugeheader/files/version.txt") + " failed after 5 attempts: ", false, "header"},
        {"integers as texts",
         "{\"ResVersion\":\"11\",\"ResVersionLimit\":\"0\",\"MD5\":\"" + good + "\",\"EnforceUpdate\":\"2\"}",
         "/files/", "S1 N2 S2 S3 S5 S5", "", true},
        {"integer as a fraction", "{\"ResVersion\":11.5,\"MD5\":\"" + good + "\"}", "/files/", "S1 S6",
         "HTTPERROR_VERSIONERROR", false},
        {"integer text with letters", "{\"ResVersion\":\"11a\",\"MD5\":\"" + good + "\"}", "/files/", "S1 S6",
         "HTTPERROR_VERSIONERROR", false},
        {"md5 as a number", "{\"ResVersion\":11,\"MD5\":5}", "/files/", "S1 S6", "HTTPERROR_VERSIONERROR", false},
        {"four failures", versionFile(11, good), "/fail/four/4/files/", "S1 N1 S2 S3 S5 S5", "", true},
        {"five failures", versionFile(11, good), "/fail/five/5/files/", "S1 S6",
         peer.url("/fail/five/5/files/version.txt") + " failed after 5 attempts: HTTP status 500", false},
    };
    // The order of the rows matters for IsPatchReplaced: "newer" installs and "json array" follows
    // it with false expected, so a new run has to clear the flag of the previous one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        settle = 0;
        writeFile(local + "patch.dat", "old patch");
        // Rows whose name begins with "garbage" serve the bytes that the fixture's isPackage
        // refuses. Their digest matches, so the package check is what must stop them. Renaming
        // such a row changes what it tests.
        serve(std::string(c.name).find("garbage") == 0 ? garbage : patch, c.version);
        // This folder gets a version file but never a patch, so a run based on /files/nopatch/
        // reads the version, asks for consent and then meets a 404 on the patch.
        eng::FileAccess::makeDirs(served + "nopatch");
        writeFile(served + "nopatch/version.txt", c.version);
        // Start changes nothing while a run is active, so the previous case is stopped before
        // run() starts the next one.
        CResDownloader::shared()->Stop();
        run(peer.url(c.route));
        EXPECT_EQ(joined(), c.events);
        // The error text stays from an earlier run until a new error.
        if (CResDownloader::shared()->GetState() == CResDownloader::FAILED) {
            // Compares only the beginning of the text. For transfer errors the fixed part is the
            // address and the number of attempts, while the rest can be a libcurl message; the
            // header row therefore gives a prefix ending in ": " and looks for one word after it.
            EXPECT_EQ(CResDownloader::shared()->GetError().substr(0, c.error.size()), c.error);
            if (c.mentions) {
                EXPECT_NE(CResDownloader::shared()->GetError().find(c.mentions), std::string::npos)
                    << CResDownloader::shared()->GetError();
            }
        }
        // The temporary download must be gone after success, where it became patch.dat, and after
        // failure, where it was removed.
        EXPECT_FALSE(eng::FileAccess::exists(local + "temppatch.dat"));
        EXPECT_EQ(CResDownloader::shared()->IsPatchReplaced(), c.installed);
        EXPECT_EQ(readFile(local + "patch.dat"), c.installed ? patch : "old patch");
    }
}

TEST_F(DownloaderTest, ProgressEventsWhileTheLargePatchDownloads) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    // 1,048,576 bytes, which a stream with its default six digits writes as "1.04858e+06". That is
    // the text looked for below.
    const std::string patch(1048576, 'p');
    serve(patch, versionFile(11, md5(patch)));
    // Paced, so frames run while the transfer does however fast the machine.
    writeFile(served + "patch.dat.pace", "");
    run(peer.url("/files/"));
    EXPECT_EQ(joined(), "S1 N1 S2 S3 S5 S5");
    ASSERT_FALSE(progress.empty());
    bool sawTotal = false;
    // A total may be reported before the size is known, so one matching report is enough.
    for (const auto& p : progress) {
        ASSERT_EQ(p.size(), 2u);
        if (p[0] == "1.04858e+06") sawTotal = true;
    }
    EXPECT_TRUE(sawTotal);
    // What has arrived only grows and never passes the total; how much came
    // before the first report depends on the machine's load.
    double last = 0;
    for (const auto& p : progress) {
        // The reported values are rounded to six digits: the total reads as 1,048,580, slightly
        // above the real size. The comparison still holds because the received amount goes through
        // the same rounding.
        const double total = std::stod(p[0]), now = std::stod(p[1]);
        EXPECT_GE(now, last);
        // While the total is 0 there is no upper bound to compare with.
        if (total > 0) {
            EXPECT_LE(now, total);
        }
        last = now;
    }
}

TEST_F(DownloaderTest, TruncatedPatchFailsAfterFiveTries) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    const std::string patch(4000, 'q');
    serve(patch, versionFile(11, md5(patch)));
    // A marker file beside the patch tells the peer to cut the transfer short. The digest in the
    // version file is that of the full 4,000 bytes, so the short body cannot pass for the patch.
    writeFile(served + "patch.dat.truncate", "");
    run(peer.url("/files/"));
    EXPECT_EQ(joined(), "S1 N1 S2 S3 S6");
    EXPECT_FALSE(CResDownloader::shared()->GetError().empty());  // libcurl's message
    EXPECT_EQ(readFile(local + "patch.dat"), "old patch");
}

TEST_F(DownloaderTest, SignedPatchesWithAPublicKeySetting) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    // Two separate key pairs: the setting gets the public half of the first, so a signature by the
    // second is well formed but must be refused.
    KeyPair keys, other;
    serviceSettings().patchPublicKey = keys.publicPem();
    const std::string patch = "signed patch";
    // The MD5 matches in all rows, which leaves the signature as the reason for a refusal. The
    // valid row has to stay first: it expects an empty error, and after a failed run the old error
    // text would still be there.
    struct Case {
        const char* name;
        std::string signature;
        std::string error;
    } cases[] = {
        {"valid", keys.sign(patch), ""},
        {"missing", "", "HTTPERROR_PatchSignError"},
        {"another key", other.sign(patch), "HTTPERROR_PatchSignError"},
        {"other bytes", keys.sign(patch + "x"), "HTTPERROR_PatchSignError"},
        {"not base64", "@@@@", "HTTPERROR_PatchSignError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        settle = 0;
        writeFile(local + "patch.dat", "old patch");
        // An empty signature leaves the whole field out instead of sending an empty one. Base64
        // has no characters that JSON needs escaped, so the text can be pasted in directly.
        const std::string extra = c.signature.empty() ? "" : ",\"Signature\":\"" + c.signature + "\"";
        serve(patch, versionFile(11, md5(patch), 0, extra));
        CResDownloader::shared()->Stop();
        run(peer.url("/files/"));
        EXPECT_EQ(CResDownloader::shared()->GetError(), c.error);
        EXPECT_EQ(readFile(local + "patch.dat"), c.error.empty() ? patch : "old patch");
    }
}

TEST_F(DownloaderTest, WithoutAKeyTheDigestAloneIsCheckedWithOneWarning) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    // The capture must exist before the run, or the lines logged during it would be missed.
    eng::testing::LogCapture log;
    const std::string patch = "plain patch";
    serve(patch, versionFile(11, md5(patch)));
    run(peer.url("/files/"));
    EXPECT_TRUE(CResDownloader::shared()->IsPatchReplaced());
    // The warning is given once per process, so only check it is not repeated.
    int warnings = 0;
    // The comparison gives 0 or 1, so the sum is the number of matching lines. Zero is also
    // accepted, because an earlier test in the same process may have used up the warning.
    for (const std::string& l : log.lines()) warnings += l.find("MD5 digest only") != std::string::npos;
    EXPECT_LE(warnings, 1);
}

TEST_F(DownloaderTest, RefusedRenameKeepsTheOldPatchAndFails) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    // The download and its checks pass here; only the last step, putting the file in place, is
    // made to fail.
    refuseRename = true;
    const std::string patch = "new";
    serve(patch, versionFile(11, md5(patch)));
    run(peer.url("/files/"));
    EXPECT_EQ(joined(), "S1 N1 S2 S3 S6");
    EXPECT_EQ(CResDownloader::shared()->GetError(), "HTTPERROR_PatchReplaceError");
    EXPECT_FALSE(CResDownloader::shared()->IsPatchReplaced());
    EXPECT_EQ(readFile(local + "patch.dat"), "old patch");
}

// The real package check: a package made with the game's key installs; a
// download that does not open as one is refused whatever its digest, the old
// patch kept and the download removed, also at the next start.
TEST_F(DownloaderTest, OnlyAReadablePackageIsInstalled) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    // isPackage and replaceFile are left unset, so the downloader's own behaviour applies in place
    // of the fixture's functions.
    CResDownloader::Environment env;
    env.localVersion = [this] { return localVersion; };
    env.patchDir = [this] { return local; };
    env.patchPath = [this] { return local + "patch.dat"; };
    CResDownloader::shared()->SetEnvironment(env);
    // The package is made with the key id that the path manager reports, so that the package check
    // can open it.
    int keyId = CCResPathManager::sharedManager()->GetPackageKeyId();
    const std::string made = served + "made.dat";
    writeFile(served + "entity.txt", "patched");
    ASSERT_EQ(packageCreate(made.c_str(), &keyId), 1);
    ASSERT_EQ(packageAddFile(made.c_str(), "entity.txt", (served + "entity.txt").c_str(), true, true, keyId), 1);
    const std::string package = readFile(made);
    // Three ways of not being a package: text, 4,096 zero bytes, and the first half of a real
    // package, which begins correctly but is cut off. Each is served with its own correct MD5, so
    // the digest check lets it through.
    const std::string notPackages[] = {"plain text", std::string(4096, '\0'), package.substr(0, package.size() / 2)};
    for (const std::string& bad : notPackages) {
        events.clear();
        settle = 0;
        CResDownloader::shared()->Stop();
        eng::testing::LogCapture log;
        serve(bad, versionFile(11, md5(bad)));
        run(peer.url("/files/"));
        EXPECT_EQ(joined(), "S1 N1 S2 S3 S6");
        EXPECT_EQ(CResDownloader::shared()->GetError(), "HTTPERROR_PatchNotPackage");
        EXPECT_TRUE(log.contains("not a readable package"));
        EXPECT_EQ(readFile(local + "patch.dat"), "old patch");
        EXPECT_FALSE(eng::FileAccess::exists(local + "temppatch.dat"));
    }
    // A download left by a killed run is removed at the next start.
    writeFile(local + "temppatch.dat", package);
    events.clear();
    settle = 0;
    CResDownloader::shared()->Stop();
    // Version 10 equals the local version, so nothing is downloaded or renamed in this run. If the
    // temporary file disappears, the cleanup at the start removed it. The leftover is a good
    // package on purpose: it must be deleted, not installed.
    serve(package, versionFile(10, md5(package)));
    run(peer.url("/files/"));
    EXPECT_FALSE(eng::FileAccess::exists(local + "temppatch.dat"));
    EXPECT_EQ(readFile(local + "patch.dat"), "old patch");
    // The real package installs.
    events.clear();
    settle = 0;
    CResDownloader::shared()->Stop();
    serve(package, versionFile(11, md5(package)));
    run(peer.url("/files/"));
    EXPECT_EQ(joined(), "S1 N1 S2 S3 S5 S5");
    EXPECT_EQ(readFile(local + "patch.dat"), package);
}

TEST_F(DownloaderTest, BelowTheLimitLogsBothVersions) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    eng::testing::LogCapture log;
    // The local version 10 is below the limit 12, so the run ends at once although 30 is newer.
    // The served patch "x" is never asked for.
    serve("x", versionFile(30, md5("x"), 12));
    run(peer.url("/files/"));
    EXPECT_EQ(joined(), "S1 S5");
    EXPECT_TRUE(log.contains("resource version 10 is below the server's lowest patchable version 12"));
}

TEST_F(DownloaderTest, ConsentStartAndStopRules) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    CResDownloader* d = CResDownloader::shared();
    // Agreeing before any run must not queue a state.
    d->ResDownloadAgreed();  // idle: nothing
    EXPECT_EQ(d->GetNextState(), 0);
    serve("p", versionFile(11, md5("p")));
    d->Init(peer.url("/files/").c_str());
    d->Start();
    ASSERT_TRUE(runUntil([&] {
        d->Update();
        return d->GetState() == CResDownloader::CHECK_VERSION;
    }));
    // The condition never holds, so this spends the full 0.3 seconds on frames and its result is
    // ignored. The point is that many updates without consent leave the state as it was.
    runUntil(
        [&] {
            d->Update();
            return false;
        },
        0.3);
    EXPECT_EQ(d->GetState(), CResDownloader::CHECK_VERSION);  // waits for consent
    d->Start();                                               // running: no change
    EXPECT_EQ(d->GetState(), CResDownloader::CHECK_VERSION);
    d->Stop();
    d->ResDownloadAgreed();
    // Consent after Stop is ignored too: the next state stays where it was and does not move on to
    // the download. The following Start then begins again from the version request instead of
    // resuming.
    EXPECT_EQ(d->GetNextState(), CResDownloader::CHECK_VERSION);
    d->Start();
    d->Update();
    EXPECT_EQ(d->GetState(), CResDownloader::REQUEST_VERSION);
}

TEST_F(DownloaderTest, AStaleCallbackAfterStopAndStartIsIgnored) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    serve("p", versionFile(10, md5("p")));
    CResDownloader* d = CResDownloader::shared();
    d->Init(peer.url("/files/").c_str());
    d->Start();
    d->Update();  // the first version job is queued
    d->Stop();
    // The second run's first try fails, so the first job's answer arrives
    // while the second run still waits for its own.
    d->Init(peer.url("/fail/stale/1/files/").c_str());
    d->Start();
    d->Update();
    // Drops the codes pushed by both starts, so the comparison below sees only how the second run
    // ends. A single "S5" and an empty error mean that the late answer neither ended the run twice
    // nor failed it.
    events.clear();
    ASSERT_TRUE(runUntil([&] {
        d->Update();
        return d->GetState() >= CResDownloader::DONE;
    }));
    EXPECT_EQ(joined(), "S5");
    EXPECT_EQ(d->GetError(), "");
}

// A child downloading a patch is killed (SIGKILL) a quarter, half and
// nearly all the way through: the installed package is the old one, and
// the next start installs the new one and leaves no temporary file.
TEST_F(DownloaderTest, AKilledDownloadLeavesTheOldPatchAndTheNextStartCleans) {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer cannot follow a forked child that starts threads;
    // the other builds run this test.
    GTEST_SKIP() << "a forked child with threads is not supported under the thread sanitizer";
#endif
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    std::string patch(3 << 20, '\0');
    // Fills the 3,145,728 bytes with a fixed scattered pattern, so lost or misplaced parts change
    // the content. For i = 0 the byte is 0; for i = 1, 2654435761 >> 13 is 324027, whose low byte
    // is 187.
    for (std::size_t i = 0; i < patch.size(); ++i) patch[i] = static_cast<char>((i * 2654435761u) >> 13);
    serve(patch, versionFile(11, md5(patch)));
    for (double share : {0.25, 0.5, 0.99}) {
        SCOPED_TRACE(share);
        writeFile(local + "patch.dat", "old patch");
        writeFile(served + "patch.dat.pace", "100 0.01");  // the child's transfer takes a second
        // Only the calling thread exists in a forked child. The pool is emptied first so that the
        // child starts its own workers instead of relying on threads that did not come along.
        CThreadPool::purge();
        const pid_t child = fork();
        if (child == 0) {
            events.clear();
            // The fixture's hook is kept and called first, because run() needs the recorded "S2"
            // to give consent; without it the child would never begin the download. The change is
            // made in the child's memory and does not reach the parent.
            auto recordEvent = ServicesHooks::get().pushEvent;
            ServicesHooks::get().pushEvent = [share, recordEvent](int id, const std::vector<std::string>& args) {
                recordEvent(id, args);
                if (id != GED_DOWNLOAD_RES_SCHEDULE_CHANGED || args.size() != 2) return;
                const double total = std::atof(args[0].c_str());
                // SIGKILL cannot be caught, so no cleanup code runs in the child. With share 0.25
                // the total is read as 3,145,730, and the kill comes at the first report of at
                // least 786,432.5 bytes.
                if (total > 0 && std::atof(args[1].c_str()) >= share * total) raise(SIGKILL);
            };
            run(peer.url("/files/"));
            // _exit skips the exit handlers. A normal exit would run the one that deletes the
            // temporary folders, which the parent still uses.
            _exit(0);  // not killed: the test below fails on the status
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(readFile(local + "patch.dat"), "old patch");
        // Without the pace file the parent's run downloads at full speed. The next round writes it
        // again for its own child.
        std::remove((served + "patch.dat.pace").c_str());
        events.clear();
        run(peer.url("/files/"));
        EXPECT_EQ(joined(), "S1 N1 S2 S3 S5 S5") << CResDownloader::shared()->GetError();
        // Compared as a plain condition, so that a failure does not print megabytes of bytes.
        EXPECT_TRUE(readFile(local + "patch.dat") == patch);
        EXPECT_FALSE(std::ifstream(local + "temppatch.dat").good());
        CResDownloader::shared()->Stop();
    }
}

// Each child is killed before one install step; the patch package is then
// the whole old one or the whole new one, never a part or nothing.
TEST_F(DownloaderTest, AKilledInstallLeavesAWholeOldOrNewPatch) {
    // Different lengths and letters make a mixed or cut file easy to tell from a whole one, and
    // the size printed on failure shows which it was.
    const std::string oldPatch(200000, 'o');
    const std::string newPatch(300000, 'n');
    for (int killAt = 1; killAt <= 4; ++killAt) {
        SCOPED_TRACE(killAt);
        writeFile(local + "patch.dat", oldPatch);
        writeFile(local + "temppatch.dat", newPatch);
        const pid_t child = fork();
        if (child == 0) {
            // Set in the child only, so the parent's own ReplacePatch call at the end runs without
            // being killed.
            CResDownloader::SetInstallStepObserver([killAt](int s) {
                if (s == killAt) raise(SIGKILL);
            });
            const bool ok = CResDownloader::shared()->ReplacePatch(local + "temppatch.dat");
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const std::string now = readFile(local + "patch.dat");
        EXPECT_TRUE(now == oldPatch || now == newPatch) << now.size();
        // Killed before step 1 or 2, the old patch is still in place; before step 3 the new one
        // already is. So the swap lies between the second and the third report.
        EXPECT_EQ(now, killAt <= 2 ? oldPatch : newPatch);
        // With killAt 4 no step matches, so the child finishes the install and exits with 0. The
        // three earlier rounds must not end that way, which proves that each kill really happened.
        EXPECT_EQ(killAt == 4, WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A source file that does not exist makes the install report false.
    EXPECT_FALSE(CResDownloader::shared()->ReplacePatch(local + "no-such-file"));
}

}  // namespace
