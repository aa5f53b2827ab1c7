/*
 * Runs the resource update as a state machine driven by Update(): fetch the version file, compare,
 * fetch the patch, check it and put it in place. Update() runs the step of a state once, on
 * entering it. A step that has to wait returns 2, and a job callback or ResDownloadAgreed() later
 * sets m_nextState to move on. m_current is the running job and afterwards holds its result, which
 * the next step reads. The patch is downloaded under a temporary name and takes the real one only
 * after its checks have passed.
 */
#include "services/res_downloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <json/json.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/base/game_event_table.h"
#include "core/resources/codec/method.h"
#include "core/resources/package/package_slots.h"
#include "core/resources/paths/res_file_access.h"
#include "core/resources/paths/res_path_manager.h"
#include "engine/base/diagnostics.h"
#include "engine/data/json_text.h"
#include "core/tab/game_table_data_pool.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "services/thread_pool.h"

namespace {

CResDownloader* g_downloader = nullptr;
// Kept inside a function so that it is built at first use, whatever the order in which static
// objects are set up.
std::function<void(int)>& installObserver() {
    static std::function<void(int)> observer;
    return observer;
}

// The jobs take plain functions, so these two lead back to the object. A callback that arrives
// after purge() finds a null pointer and does nothing.
void finishThunk(CThreadRequest* job) {
    if (g_downloader) g_downloader->ReqFinish_Callback(job);
}
void failedThunk(CThreadRequest* job) {
    if (g_downloader) g_downloader->ReqFailed_CallBack(job);
}

// Events carry sizes the way a float is streamed: six significant digits.
std::string floatText(double value) {
    std::ostringstream os;
    // 1234567 therefore goes out as "1.23457e+06".
    os << static_cast<float>(value);
    return os.str();
}

void push(GAME_EVENT_ID id, std::vector<std::string> args) { ServicesHooks::push(static_cast<int>(id), args); }

// An integer member: a JSON integer, or a decimal text within range. A
// missing or null member reads as 0; anything else is refused.
bool readInt(const Json::Value& root, const char* key, int& out) {
    const Json::Value& v = root[key];
    if (v.isNull()) {
        out = 0;
        return true;
    }
    if (v.isInt()) {
        out = v.asInt();
        return true;
    }
    if (v.isString()) {
        const std::string text = v.asString();
        // strtol would read an empty text as 0 without an error.
        if (text.empty()) return false;
        // strtol sets errno on failure but does not reset it on success, so an old value would
        // look like a failure.
        errno = 0;
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // "12" passes and "12a" is refused, as the parse stops at the "a". The range test matters
        // where long is wider than int.
        if (errno != 0 || *end != '\0' || n < INT_MIN || n > INT_MAX) return false;
        out = static_cast<int>(n);
        return true;
    }
    return false;
}

// A missing or null member reads as the empty text; a number is refused and not converted.
bool readText(const Json::Value& root, const char* key, std::string& out) {
    const Json::Value& v = root[key];
    if (v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString()) return false;
    out = v.asString();
    return true;
}

bool syncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// A rename is recorded in the folder, so the folder has to be flushed as well for the new name to
// survive a power loss. "/a/b.dat" gives "/a", "/b.dat" gives "/" and "b.dat" gives ".".
void syncFolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Reports the points of ReplacePatch: 1 before the flush, 2 before the rename, 3 after it. Without
// an observer it does nothing.
void step(int n) {
    if (installObserver()) installObserver()(n);
}

CResDownloader::Environment defaultEnvironment() {
    CResDownloader::Environment env;
    env.localVersion = [] {
        CCResPathManager* paths = CCResPathManager::sharedManager();
        // The higher of the two counts, so an installed patch raises the local version above that
        // of the package.
        return std::max(paths->GetPackageResVersion(), paths->GetPatchResVersion());
    };
    env.patchDir = [] { return CCResPathManager::GetPatchResDir(); };
    env.patchPath = [] { return CCResPathManager::sharedManager()->GetPatchPackagePath(); };
    // Without a ResFileAccess the plain rename serves, which on POSIX replaces an existing target
    // in one step.
    env.replaceFile = [](const std::string& from, const std::string& to) {
        if (ResFileAccess* files = ResFileAccess::current()) return files->replacePackageFile(from, to);
        return std::rename(from.c_str(), to.c_str()) == 0;
    };
    // Opening with the package key is the whole test; the package is closed again at once.
    env.isPackage = [](const std::string& path) {
        int key[4];
        getPackagekey(CCResPathManager::sharedManager()->GetPackageKeyId(), key);
        NPK_PACKAGE package = npk_package_open(path.c_str(), key);
        if (!package) return false;
        npk_package_close(package);
        return true;
    };
    return env;
}

}  // namespace

CResDownloader* CResDownloader::shared() {
    if (!g_downloader) g_downloader = new CResDownloader();
    return g_downloader;
}

void CResDownloader::purge() {
    delete g_downloader;
    g_downloader = nullptr;
}

void CResDownloader::SetInstallStepObserver(std::function<void(int)> observer) {
    installObserver() = std::move(observer);
}

CResDownloader::CResDownloader() : m_env(defaultEnvironment()) {}

// Fills the unset members from the defaults, so that the steps can call each one untested; calling
// an empty std::function throws.
void CResDownloader::SetEnvironment(Environment env) {
    Environment d = defaultEnvironment();
    if (!env.localVersion) env.localVersion = d.localVersion;
    if (!env.patchDir) env.patchDir = d.patchDir;
    if (!env.patchPath) env.patchPath = d.patchPath;
    if (!env.replaceFile) env.replaceFile = d.replaceFile;
    if (!env.isPackage) env.isPackage = d.isPackage;
    m_env = std::move(env);
}

// Null keeps the earlier address. File names are appended directly, so the address has to end with
// a slash.
void CResDownloader::Init(const char* url) {
    if (url) m_baseUrl = url;
}

void CResDownloader::Start() {
    // Update() leaves m_running set after DONE or FAILED, so another run needs Stop() first.
    if (m_running) return;
    // What an earlier run left (a failed check, a process killed while it
    // downloaded) is never installed.
    RemoveTempPatch(m_env.patchDir() + "temppatch.dat");
    m_patchReplaced = false;
    m_retry = 0;
    m_running = true;
    m_state = IDLE;
    // Differs from m_state, which makes the next Update() enter the first step.
    m_nextState = REQUEST_VERSION;
}

void CResDownloader::Stop() {
    m_state = IDLE;
    m_running = false;
    // The job is not cancelled here. Letting go of it is enough for its late callbacks to count as
    // foreign and be ignored.
    m_current.reset();
}

void CResDownloader::ResDownloadAgreed() {
    // Counts only while the version check waits for consent; at other times it is ignored, so it
    // cannot skip a step.
    if (m_state == CHECK_VERSION) m_nextState = REQUEST_PATCH;
}

void CResDownloader::SetError(const char* key) {
    if (!key) return;
    const char* text = CGameTableDataPool::SharedPool()->GetStrByDic(key);
    // The key itself becomes the message when the table has no text for it.
    m_error = text ? text : key;
}

void CResDownloader::Update() {
    if (!m_running) return;
    // Equal states mean that the step has run and is waiting, or that the run has ended. Only a
    // patch download has progress to report meanwhile.
    if (m_state == m_nextState) {
        if (m_state == REQUEST_PATCH && m_current)
            push(GED_DOWNLOAD_RES_SCHEDULE_CHANGED,
                 {floatText(m_current->GetReqTotalSize()), floatText(m_current->GetReqNowSize())});
        return;
    }
    // Taken over before the step runs, so that the step is not run again by the next call.
    m_state = m_nextState;
    int result;
    switch (m_state) {
        case REQUEST_VERSION: result = RequestResVersion(); break;
        case CHECK_VERSION: result = HandleResVersion(); break;
        case REQUEST_PATCH: result = RequestResPatch(); break;
        case INSTALL_PATCH: result = HandleResPatch(); break;
        // States without a step, such as the FAILED set by a failed job, are only reported.
        default: push(GED_DOWNLOADER_STATE_CHANGED, {std::to_string(m_state)}); return;
    }
    int reported = m_state;
    // Step results: 1 moves on, 2 waits, 3 ends as DONE and 4 ends as FAILED.
    switch (result) {
        case 1:
            // m_state itself follows at the next Update(), though the event already names the new
            // state. Adding 1 relies on the states being numbered in running order.
            m_nextState = m_state + 1;
            reported = m_state + 1;
            break;
        case 3:
            // Both are set, so the next Update() sees no change and does not report the end a
            // second time.
            m_state = m_nextState = DONE;
            reported = DONE;
            break;
        case 4:
            m_state = m_nextState = FAILED;
            reported = FAILED;
            break;
        default: break;
    }
    push(GED_DOWNLOADER_STATE_CHANGED, {std::to_string(reported)});
}

void CResDownloader::queue(const std::string& url, const std::string& savePath) {
    m_current.reset();
    CResReqFile* job = CResReqFile::create();
    job->SetUrl(url.c_str());
    // Without a path the reply stays in the receive buffer, where HandleResVersion reads it.
    if (!savePath.empty()) job->SetFileSavePath(savePath.c_str());
    job->SetFinishCallback(finishThunk);
    job->SetFailedCallback(failedThunk);
    // Set before the pool gets the job: a callback that did not find its job here would be dropped
    // as foreign.
    m_current = job;
    CThreadPool::shared()->AddRequest(job);
}

int CResDownloader::RequestResVersion() {
    queue(m_baseUrl + "version.txt", "");
    return 2;
}

int CResDownloader::RequestResPatch() {
    queue(m_baseUrl + "patch.dat", m_env.patchDir() + "temppatch.dat");
    return 2;
}

// A callback of a job that is no longer ours (the downloader was stopped,
// or stopped and started again) must not steer the current run.
void CResDownloader::ReqFinish_Callback(CThreadRequest* job) {
    if (!m_running || !job || job != m_current.get()) return;
    // The count belongs to one download, so the patch gets its full number of retries even if the
    // version file needed some.
    m_retry = 0;
    // Only marks the move; the next step runs inside Update() and not in this callback.
    m_nextState = m_state + 1;
}

void CResDownloader::ReqFailed_CallBack(CThreadRequest* job) {
    if (!m_running || !job || job != m_current.get()) return;
    ++m_retry;
    // The retries come on top of the first attempt: with a limit of 3, the fourth failure makes
    // m_retry 4 and ends the run, and the message then says 4 attempts.
    if (m_retry <= MAX_RETRIES) {
        // The same job is queued again, so it still matches m_current when it calls back.
        CThreadPool::shared()->AddRequest(job);
        return;
    }
    // Say what failed: the transfer's own error, else the HTTP status.
    std::string why = job->GetError();
    std::string url;
    if (auto* transfer = dynamic_cast<CCurlRequest*>(job)) {
        url = transfer->GetUrl();
        const int code = transfer->GetResultCode();
        if (why.empty() && code == CCurlRequest::RESULT_HTTP_ERROR)
            why = "HTTP status " + std::to_string(transfer->GetHttpStatus());
        else if (why.empty() && code != 0 && code != CCurlRequest::RESULT_NOT_DONE) {
            why = curl_easy_strerror(static_cast<CURLcode>(code));
            // libcurl ends a reply whose header is past its size limit so.
            if (code == CURLE_OUT_OF_MEMORY) why += " (or a reply header past the size limit)";
        }
    }
    if (why.empty()) why = "no answer";
    m_error = url + " failed after " + std::to_string(m_retry) + " attempts: " + why;
    eng::logLine("download: %s", m_error.c_str());
    // Only this state saves to a file; whatever part of the patch arrived is removed.
    if (m_state == REQUEST_PATCH && m_current) RemoveTempPatch(m_current->GetFileSavePath());
    m_nextState = FAILED;
}

void CResDownloader::RemoveTempPatch(const std::string& path) {
    // Finding nothing to remove is normal, as Start() calls this without knowing whether a file
    // was left.
    if (path.empty() || !eng::FileAccess::exists(path)) return;
    if (std::remove(path.c_str()) != 0) eng::logLine("the temporary download %s could not be removed", path.c_str());
}

// Judges the version reply: 4 when it cannot be used, 3 when there is nothing to fetch, 2 when a
// newer patch waits for ResDownloadAgreed().
int CResDownloader::HandleResVersion() {
    if (!m_current) {
        SetError("HTTPERROR_UnkownError");
        return 4;
    }
    const char* data = m_current->GetRecvBuffer(false);
    const std::size_t size = m_current->GetRecvBufferSize();
    Json::Value root;
    std::string why;
    if (eng::parseJson(data, size, root, &why) != eng::Result::OK || !root.isObject()) {
        eng::logLine("version reply refused: %s", why.empty() ? "not an object" : why.c_str());
        SetError("HTTPERROR_VERSIONERROR");
        return 4;
    }
    // Missing numbers read as 0, so a reply without "ResVersion" does not offer an update to a
    // local version of 0 or more. Members read before a refused one keep their new values.
    if (!readInt(root, "ResVersion", m_serverVersion) || !readInt(root, "ResVersionLimit", m_versionLimit) ||
        !readInt(root, "EnforceUpdate", m_enforceUpdate) || !readText(root, "MD5", m_md5) ||
        !readText(root, "Signature", m_signature)) {
        SetError("HTTPERROR_VERSIONERROR");
        return 4;
    }
    const int local = m_env.localVersion();
    // With a limit of 10 and a server version of 15, local version 9 ends here, 10 to 14 are
    // offered the patch, and 15 ends at the test below.
    if (m_versionLimit > local) {
        eng::logLine("resource version %d is below the server's lowest patchable version %d", local, m_versionLimit);
        return 3;
    }
    if (m_serverVersion <= local) return 3;
    // The enforce value is only handed on with the event; this step waits for consent whatever it
    // is.
    push(GED_NEED_DOWNLOAD_RES, {std::to_string(m_enforceUpdate)});
    return 2;
}

// Runs the checks in order, digest, signature, package, and touches the installed patch only after
// the last. Returns 1 on success and 4 on any refusal.
int CResDownloader::HandleResPatch() {
    if (!m_current) {
        SetError("HTTPERROR_UnkownError");
        return 4;
    }
    const std::string temp = m_current->GetFileSavePath();
    // A download that fails a check is removed: it is never installed, now
    // or at a later start.
    auto refuse = [&](const char* key) {
        RemoveTempPatch(temp);
        SetError(key);
        return 4;
    };
    std::string digest;
    if (!eng::CMethod::GetFileMD5(temp, digest)) return refuse("HTTPERROR_TempPatchNoAccess");
    // Hexadecimal digits in either case name the same digest.
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // A reply without an MD5 leaves m_md5 empty, which matches no digest, so such a patch is
    // refused.
    if (lower(digest) != lower(m_md5)) return refuse("HTTPERROR_PatchMD5Error");
    // Once a key is set the signature is required: VerifySignature refuses a reply that brings
    // none.
    if (!serviceSettings().patchPublicKey.empty()) {
        if (!VerifySignature(temp)) return refuse("HTTPERROR_PatchSignError");
    } else {
        // Static, so the notice is logged once per process and not for each patch.
        static bool warned = false;
        if (!warned) {
            warned = true;
            eng::logLine("patch packages are checked by their MD5 digest only: no patch public key is set");
        }
    }
    // Whatever its digest, a download the game could not open as a package
    // would leave it without a readable patch: the old one stays.
    if (!m_env.isPackage(temp)) {
        eng::logLine("the downloaded patch is not a readable package; the installed patch stays");
        return refuse("HTTPERROR_PatchNotPackage");
    }
    if (!ReplacePatch(temp)) return refuse("HTTPERROR_PatchReplaceError");
    // Set only after the file was really replaced; Start() resets it for the next run.
    m_patchReplaced = true;
    return 1;
}

// Checks an RSA signature with SHA-256 over the whole file. A failure to decode, read or set up
// gives false, just as a wrong signature does.
bool CResDownloader::VerifySignature(const std::string& path) {
    if (m_signature.empty()) return false;
    const std::string& pem = serviceSettings().patchPublicKey;
    // The smart pointers call the OpenSSL free functions, so the early returns below release what
    // was made so far. The BIO reads the key text in place, so that text must stay unchanged
    // meanwhile.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    if (!bio) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                            &EVP_PKEY_free);
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        eng::logLine("the patch public key setting is not an RSA public key");
        return false;
    }
    // The signature travels as base64 text.
    std::vector<unsigned char> sig(m_signature.size());
    // Four characters give three bytes, so a buffer as long as the text is large enough.
    const int decoded = EVP_DecodeBlock(sig.data(), reinterpret_cast<const unsigned char*>(m_signature.data()),
                                        static_cast<int>(m_signature.size()));
    if (decoded <= 0) return false;
    // A 256-byte signature travels as 344 characters ending in "==". These decode to a count of
    // 258, and the two padding marks bring it back to 256.
    std::size_t sigSize = static_cast<std::size_t>(decoded);
    // EVP_DecodeBlock counts the padding bytes as output.
    for (std::size_t i = m_signature.size(); i > 0 && m_signature[i - 1] == '='; --i) --sigSize;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
    std::vector<char> buf(65536);
    // The last read comes up short and ends the loop, but its bytes still count: a file of 100000
    // bytes is fed as 65536 and then 34464.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestVerifyUpdate(ctx.get(), buf.data(), static_cast<std::size_t>(got)) != 1) return false;
    }
    // The result is 0 for a wrong signature and may be negative for an error, so only 1 is
    // accepted.
    return EVP_DigestVerifyFinal(ctx.get(), sig.data(), sigSize) == 1;
}

// Puts the checked download in the place of the installed package. On false the caller removes the
// temporary file.
bool CResDownloader::ReplacePatch(const std::string& tempPath) {
    if (!eng::FileAccess::exists(tempPath)) return false;
    const std::string target = m_env.patchPath();
    // Without a target path there is nothing to replace, and the install fails before the download
    // is touched.
    if (target.empty()) return false;
    // The download must be on the disk before its name replaces the old
    // package: a crash after the rename must not leave a short file.
    step(1);
    ::chmod(tempPath.c_str(), 0600);  // owner-only, like the folder it lands in
    syncFile(tempPath);
    // Rename over the old package, never delete it first: until the rename
    // the old package stays whole, after it the new one is.
    step(2);
    if (!m_env.replaceFile(tempPath, target)) {
        eng::logLine("the downloaded patch package could not replace %s", target.c_str());
        return false;
    }
    step(3);
    // Flushes the rename itself; without it a power loss could bring back the old package after
    // the install was reported.
    syncFolderOf(target);
    return true;
}
