// The resource downloader: checks the resource server for a newer patch
// package, asks the scripts for consent, downloads "patch.dat", checks it and
// installs it in place of the current patch package.
//
// A state machine stepped once a frame by the download and login states; a
// change of state is carried out by the next Update. Both transfers are file
// jobs of the request pool; everything here runs on the main thread.
//
// States: 0 idle, 1 requesting version.txt, 2 checking it (then waiting for
// consent), 3 downloading the patch, 4 checking and installing it, 5 done,
// 6 failed (the error text tells why).
#pragma once

#include <functional>
#include <string>

#include "engine/base/object.h"

class CResReqFile;
class CThreadRequest;

class CResDownloader {
public:
    enum State {
        IDLE = 0,
        REQUEST_VERSION = 1,
        CHECK_VERSION = 2,
        REQUEST_PATCH = 3,
        INSTALL_PATCH = 4,
        DONE = 5,
        FAILED = 6
    };
    // Failures of one transfer in a row after which the downloader gives up.
    static constexpr int MAX_RETRIES = 4;

    // Where the downloader reads versions and installs; the defaults use the
    // resource path manager and the game's file access.
    struct Environment {
        // The larger of the resource package's and the patch package's
        // resource versions.
        std::function<int()> localVersion;
        // Folder of the temporary download, with its trailing separator.
        std::function<std::string()> patchDir;
        // The patch package file the game reads.
        std::function<std::string()> patchPath;
        // Closes the open packages and renames `from` over `to`.
        std::function<bool(const std::string& from, const std::string& to)> replaceFile;
        // Whether the file opens as a package the game can read; a download
        // that does not is never installed.
        std::function<bool(const std::string& path)> isPackage;
    };

    static CResDownloader* shared();
    static void purge();

    void SetEnvironment(Environment env);

    void Init(const char* url);
    void Start();
    void Stop();
    void ResDownloadAgreed();
    void Update();

    void SetResDownloadState(int state) { m_state = state; }
    void SetResDownloadNextState(int state) { m_nextState = state; }
    void SetError(const char* key);
    bool ReplacePatch(const std::string& tempPath);

    void ReqFinish_Callback(CThreadRequest* job);
    void ReqFailed_CallBack(CThreadRequest* job);

    const std::string& GetError() const { return m_error; }
    bool IsPatchReplaced() const { return m_patchReplaced; }
    bool IsRunning() const { return m_running; }
    int GetState() const { return m_state; }
    int GetNextState() const { return m_nextState; }
    const std::string& GetBaseUrl() const { return m_baseUrl; }
    int GetServerResVersion() const { return m_serverVersion; }

    // Called before each install step (1 sync the download, 2 close the
    // packages and rename, 3 sync the folder); tests stop a process there.
    static void SetInstallStepObserver(std::function<void(int step)> observer);

private:
    CResDownloader();
    ~CResDownloader() = default;

    int RequestResVersion();
    int HandleResVersion();
    int RequestResPatch();
    int HandleResPatch();
    bool VerifySignature(const std::string& path);
    void queue(const std::string& url, const std::string& savePath);
    // The temporary download, removed whatever it holds.
    void RemoveTempPatch(const std::string& path);

    std::string m_baseUrl;
    std::string m_error;
    bool m_running = false;
    bool m_patchReplaced = false;
    int m_state = IDLE;
    int m_nextState = IDLE;
    int m_retry = 0;
    int m_serverVersion = 0;
    int m_versionLimit = 0;
    std::string m_md5;
    std::string m_signature;
    int m_enforceUpdate = 0;
    eng::Ref<CResReqFile> m_current;
    Environment m_env;
};
