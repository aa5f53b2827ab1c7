// The request pool: every HTTP transfer of the game runs here.
//
// A transfer is a job (CThreadRequest) queued on the pool. One worker thread
// performs the blocking transfer; the pool's per-frame update on the main
// thread runs the job's finish or failure callback and hands the next queued
// job to the worker. Callers never block and never see the worker: their
// callbacks run on the main thread, at the earliest in the frame after the
// transfer ended.
//
// Threads: the queue, the callbacks and every change of a job's reference
// count belong to the main thread. The worker record is the one object both
// threads hold. Its request lock guards the current job (hand-over, clearing
// and the whole processing); its state lock guards the state; the two are
// never held together.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/ref_vec.h"

class CThreadRequest : public eng::Object {
public:
    using Callback = void (*)(CThreadRequest*);

    CThreadRequest();

    int GetRequestId() const { return m_requestId; }
    void SetFinishCallback(Callback cb) { m_finish = cb; }
    void SetFailedCallback(Callback cb) { m_failed = cb; }
    Callback GetFinishCallback() const { return m_finish; }
    Callback GetFailedCallback() const { return m_failed; }

    // Worker thread: the work, then what follows it.
    virtual void OnProcess() {}
    virtual void OnFinish() {}
    // 1 success, 2 failure (0 before any work).
    virtual int GetReqResult() const { return 0; }
    virtual double GetReqTotalSize() const { return 0; }
    virtual double GetReqNowSize() const { return 0; }
    virtual std::string GetError() const { return std::string(); }
    // Any thread: asks a running transfer to stop as soon as it can.
    virtual void Abort() {}

    // The next id a new job will get (tests).
    static int PeekNextRequestId();

private:
    int m_requestId;
    Callback m_finish = nullptr;
    Callback m_failed = nullptr;
};

enum CurlRequestType : int { CURL_REQUEST_GET = 0, CURL_REQUEST_POST = 1 };

class CCurlRequest : public CThreadRequest {
public:
    // libcurl's codes the job itself uses: no transfer completed yet, and a
    // completed transfer whose HTTP status was not 200.
    static constexpr int RESULT_NOT_DONE = 89;
    static constexpr int RESULT_HTTP_ERROR = 22;
    // Redirects followed per transfer.
    static constexpr long MAX_REDIRECTS = 8;
    // The largest reply held in memory (lists, JSON texts); a longer one
    // fails the transfer with a write error. Files stream to the disk.
    static constexpr std::size_t MAX_REPLY_BYTES = 16u << 20;

    static CCurlRequest* Create();

    void SetUrl(const char* url);
    const std::string& GetUrl() const { return m_url; }
    void SetRequestType(CurlRequestType type) { m_type = type; }
    CurlRequestType GetRequestType() const { return m_type; }
    void SetConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    // A transfer that moves no byte for this many seconds fails.
    void SetSecondTimeout(int seconds) { m_secondTimeout = seconds; }
    int GetConnectTimeout() const { return m_connectTimeout; }
    int GetSecondTimeout() const { return m_secondTimeout; }

    void OnProcess() override;
    int GetReqResult() const override { return m_resultCode == 0 ? 1 : 2; }
    bool IsRequestSucceed() const { return m_resultCode == 0; }
    double GetReqTotalSize() const override { return m_totalSize.load(std::memory_order_relaxed); }
    double GetReqNowSize() const override { return m_nowSize.load(std::memory_order_relaxed); }
    std::string GetError() const override { return std::string(m_error); }
    void Abort() override { m_abort.store(true); }

    int GetResultCode() const { return m_resultCode; }
    int GetHttpStatus() const { return m_httpStatus; }
    std::size_t GetRecvBufferSize() const { return m_recv.size(); }
    // The body; with `terminate` one zero byte is appended first, so it can be
    // read as a C string (and the size grows by one). A job that received
    // nothing gives a static empty text and keeps its buffer empty.
    const char* GetRecvBuffer(bool terminate);

protected:
    CCurlRequest() = default;
    // The body's way out, all on the worker thread: opened before the
    // transfer, handed each chunk as it arrives (false stops the transfer
    // with a write error) and closed after it with the transfer's outcome.
    // By default the body is collected in the receive buffer, up to
    // MAX_REPLY_BYTES.
    virtual void OpenBody() {}
    virtual bool WriteBody(const char* data, std::size_t size);
    virtual void CloseBody(bool succeeded) { (void)succeeded; }

private:
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, long long total, long long now, long long, long long);
    void runGet();

    std::string m_url;
    CurlRequestType m_type = CURL_REQUEST_GET;
    std::vector<char> m_recv;
    int m_resultCode = RESULT_NOT_DONE;
    int m_httpStatus = 0;
    char m_error[256] = {};
    int m_connectTimeout = 30;
    int m_secondTimeout = 60;
    std::atomic<double> m_totalSize{0};
    std::atomic<double> m_nowSize{0};
    std::atomic<bool> m_abort{false};
    bool m_replyTooLong = false;
};

// A GET whose body streams to a file as it arrives, through a small buffer,
// so a download of any size holds only that buffer in memory. The file is
// kept (flushed to the disk, so an install that follows finds it whole) when
// the transfer succeeded and brought bytes; otherwise it is removed. A path
// that cannot be written leaves no file and does not fail the transfer.
class CResReqFile : public CCurlRequest {
public:
    static constexpr std::size_t WRITE_BUFFER_BYTES = 256u << 10;

    static CResReqFile* create();
    ~CResReqFile() override;
    void SetFileSavePath(const char* path);
    const std::string& GetFileSavePath() const { return m_savePath; }

protected:
    void OpenBody() override;
    bool WriteBody(const char* data, std::size_t size) override;
    void CloseBody(bool succeeded) override;

private:
    CResReqFile() = default;
    bool flushBuffer();

    std::string m_savePath;
    int m_fd = -1;
    bool m_writeFailed = false;
    std::vector<char> m_buffer;
    std::size_t m_written = 0;
};

enum ThreadState : int { THREAD_NOT_STARTED = 0, THREAD_IDLE = 1, THREAD_BUSY = 2, THREAD_ENDED = 3 };

// One worker slot.
class CThreadReqInfo : public eng::Object {
public:
    CThreadReqInfo();
    ~CThreadReqInfo() override;

    ThreadState GetState();
    void SetState(ThreadState state);
    int GetWorkerNumber() const { return m_workerNumber; }
    // 1 success, 2 failure, 3 the processing threw.
    int GetLastResult() const { return m_lastResult.load(); }

private:
    friend class CThreadPool;
    void ReqProcess();
    bool CheckReqSucceed();

    sem_t m_semaphore;
    bool m_semaphoreOk = false;
    eng::Ref<CThreadRequest> m_current;
    // The job being processed, for an abort from the main thread.
    std::atomic<CThreadRequest*> m_running{nullptr};
    pthread_t m_thread{};
    bool m_threadStarted = false;
    std::mutex m_requestLock;
    std::mutex m_stateLock;
    ThreadState m_state = THREAD_NOT_STARTED;
    std::atomic<int> m_lastResult{0};
    std::atomic<bool> m_exit{false};
    int m_workerNumber;
};

class CThreadPool : public eng::Object {
public:
    static CThreadPool* shared();
    // The pool if it exists; never creates it.
    static CThreadPool* existing();
    // Aborts a running transfer, ends the worker and waits for it, then
    // releases the queue and libcurl.
    static void purge();

    void AddRequest(CThreadRequest* request);
    void update(float dt);

    // Starts a thread; returns 0 or an error number (pthread_create's form).
    // Tests replace it to make starts fail.
    using ThreadStarter = int (*)(pthread_t* thread, void* (*run)(void*), void* arg);
    static void SetThreadStarter(ThreadStarter starter);

    // Introspection for tests and traces.
    bool IsBusy() const { return m_busy; }
    std::size_t QueueCount() const { return m_queue.count(); }
    std::size_t WorkerCount() const { return m_workers.size(); }
    bool IsUpdatePaused() const { return m_paused; }

private:
    CThreadPool();
    ~CThreadPool() override;
    void AllocThread(std::size_t count);
    static void* ThreadRun(void* info);
    void pauseUpdate();
    void resumeUpdate();

    bool m_busy = false;
    bool m_scheduled = false;
    bool m_paused = true;
    eng::RefVec<CThreadRequest> m_queue;
    std::vector<eng::Ref<CThreadReqInfo>> m_workers;
};

// The one entry through which the HTTP services queue a GET.
class CQVUrlRequestManager {
public:
    static CQVUrlRequestManager* sharedManager();
    static void PurgeRequestManager();

    // Returns the new job's id, or -1 (nothing queued) for a null URL.
    int AddRequestByUrl(const char* url, CThreadRequest::Callback finish, CThreadRequest::Callback failed,
                        float connectTimeout, float secondTimeout, CurlRequestType type);
};
