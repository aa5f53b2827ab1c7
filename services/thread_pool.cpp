/*
 * Runs HTTP GETs on a worker thread and reports their results through callbacks on the main
 * thread. AddRequestByUrl builds a job; AddRequest makes sure a worker exists, queues the job and
 * wakes the per-frame update. The update places the job in a worker slot, marks the slot busy and
 * posts its semaphore. ThreadRun then processes the job and marks the slot idle, and an idle slot
 * that still holds a job tells the next update to deliver a callback. The update pauses itself
 * once no slot is busy. purge aborts a running transfer and joins the worker before libcurl is
 * shut down.
 */
#include "services/thread_pool.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/base/diagnostics.h"
#include "engine/stage/engine.h"

namespace {

// Ids count up from 1, so the -1 that AddRequestByUrl returns for a null URL does not collide with
// a fresh id.
std::atomic<int> g_nextRequestId{1};
std::atomic<int> g_nextWorkerNumber{1};

int startPosixThread(pthread_t* thread, void* (*run)(void*), void* arg) {
    return pthread_create(thread, nullptr, run, arg);
}

CThreadPool::ThreadStarter g_threadStarter = &startPosixThread;
CThreadPool* g_pool = nullptr;
CQVUrlRequestManager* g_urlManager = nullptr;

std::string systemError(int code) {
    char buffer[128];
    // This needs the strerror_r form that returns the text. That text may lie outside buffer, so
    // the returned pointer is used and not buffer itself.
    return std::string(strerror_r(code, buffer, sizeof buffer));
}

}  // namespace

// ---------------------------------------------------------------- jobs

CThreadRequest::CThreadRequest() : m_requestId(g_nextRequestId.fetch_add(1)) {}

int CThreadRequest::PeekNextRequestId() { return g_nextRequestId.load(); }

// The job is handed out autoreleased: the caller does not release it, and one who keeps it for
// later must hold a reference of its own.
CCurlRequest* CCurlRequest::Create() {
    auto* r = new CCurlRequest();
    r->autorelease();
    return r;
}

void CCurlRequest::SetUrl(const char* url) {
    // A null URL leaves the earlier one in place.
    if (url) m_url = url;
}

// The pointer lies inside m_recv. Each call with terminate on a non-empty body appends another
// zero and may move the storage, so a pointer from an earlier call must not be used after it.
const char* CCurlRequest::GetRecvBuffer(bool terminate) {
    static const char empty[1] = {0};
    if (m_recv.empty()) return empty;
    if (terminate) m_recv.push_back('\0');
    return m_recv.data();
}

std::size_t CCurlRequest::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<CCurlRequest*>(self);
    const std::size_t n = size * count;
    // Returning fewer bytes than were offered makes libcurl end the transfer with a write error;
    // that is how a false from WriteBody stops it.
    return r->WriteBody(data, n) ? n : 0;
}

bool CCurlRequest::WriteBody(const char* data, std::size_t size) {
    // The held size stays within the limit during a transfer, so the subtraction cannot wrap,
    // whereas adding the two sizes could. With 16777000 of the 16777216 bytes held, a chunk of 216
    // is taken and one of 217 is refused whole.
    if (size > MAX_REPLY_BYTES - m_recv.size()) {
        m_replyTooLong = true;
        return false;
    }
    m_recv.insert(m_recv.end(), data, data + size);
    return true;
}

// libcurl calls this on the worker thread during the transfer, while the main thread may read the
// two sizes. They guard no other data, so relaxed order is enough, but a reader may see them from
// different calls. The total is 0 while the length is unknown.
int CCurlRequest::onProgress(void* self, long long total, long long now, long long, long long) {
    auto* r = static_cast<CCurlRequest*>(self);
    r->m_totalSize.store(static_cast<double>(total), std::memory_order_relaxed);
    r->m_nowSize.store(static_cast<double>(now), std::memory_order_relaxed);
    // Non-zero makes libcurl stop the transfer: only when the pool is going.
    return r->m_abort.load() ? 1 : 0;
}

// Resets what an earlier run left behind, then opens the body, transfers and closes the body.
// m_abort is deliberately absent from the reset: ReqProcess may set it just before this call, and
// clearing it would lose the abort.
void CCurlRequest::OnProcess() {
    m_totalSize.store(0);
    m_nowSize.store(0);
    std::memset(m_error, 0, sizeof m_error);
    m_resultCode = RESULT_NOT_DONE;
    m_httpStatus = 0;
    m_recv.clear();
    m_replyTooLong = false;
    if (m_type != CURL_REQUEST_GET) {
        // Only GET is offered; any other type fails the job and says which.
        m_resultCode = CURLE_UNSUPPORTED_PROTOCOL;
        std::snprintf(m_error, sizeof m_error, "request type %d is not supported", static_cast<int>(m_type));
        return;
    }
    OpenBody();
    try {
        runGet();
    } catch (...) {
        // The body is closed as failed before the exception goes on to ThreadRun, so a partly
        // written file is removed. m_resultCode is then still RESULT_NOT_DONE unless runGet had
        // set it.
        CloseBody(false);
        throw;
    }
    // During runGet libcurl writes to m_error itself, so the clearer text can replace its general
    // write error only now.
    if (m_replyTooLong) std::snprintf(m_error, sizeof m_error, "the reply is longer than %zu bytes", MAX_REPLY_BYTES);
    CloseBody(m_resultCode == 0);
}

void CCurlRequest::runGet() {
    CURL* curl = curl_easy_init();
    // Without a handle the result stays RESULT_NOT_DONE, which GetReqResult reports as a failure.
    if (!curl) return;
    static_assert(sizeof(m_error) >= CURL_ERROR_SIZE, "libcurl's error buffer size");
    // Naming the callback type turns the lambda into a plain function pointer. curl_easy_setopt
    // takes variable arguments and would not convert a lambda object.
    curl_xferinfo_callback progress = [](void* p, curl_off_t dt, curl_off_t dn, curl_off_t ut, curl_off_t un) {
        return onProgress(p, static_cast<long long>(dt), static_cast<long long>(dn), static_cast<long long>(ut),
                          static_cast<long long>(un));
    };
    curl_write_callback write = [](char* d, size_t s, size_t n, void* p) { return onWrite(d, s, n, p); };
    // A transfer that moves less than one byte a second for the second
    // time-out fails: one stalled server must not hold the only worker.
    const long lowSpeedTime = m_secondTimeout > 0 ? m_secondTimeout : 60;
    CURLcode code = CURLE_OK;
    // The first option that fails stops the later ones and the transfer too, and its code becomes
    // the job's result. A transfer therefore cannot start without, say, the protocol limits.
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
    };
    set(CURLOPT_ERRORBUFFER, m_error);
    set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_URL, m_url.c_str());
    // Only plain and secured HTTP, for the request and for every redirect.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, lowSpeedTime);
    set(CURLOPT_WRITEFUNCTION, write);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, progress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
    if (code == CURLE_OK) code = curl_easy_perform(curl);
    m_resultCode = static_cast<int>(code);
    if (code == CURLE_OK) {
        long status = 0;
        // Redirects have been followed by now, so this is the last response's status. Anything but
        // 200 fails the job, a 204 included, though its body has already passed through WriteBody.
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            m_resultCode = RESULT_HTTP_ERROR;
        m_httpStatus = static_cast<int>(status);
    } else {
        // A transfer can break after the headers came. A reply of status 200 that grows too long
        // ends with a write error as result code and 200 as HTTP status.
        long status = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
            m_httpStatus = static_cast<int>(status);
    }
    curl_easy_cleanup(curl);
}

CResReqFile* CResReqFile::create() {
    auto* r = new CResReqFile();
    r->autorelease();
    return r;
}

void CResReqFile::SetFileSavePath(const char* path) {
    if (path) m_savePath = path;
}

CResReqFile::~CResReqFile() {
    if (m_fd >= 0) close(m_fd);
}

void CResReqFile::OpenBody() {
    m_written = 0;
    m_writeFailed = false;
    m_buffer.clear();
    // With no path m_fd stays -1 and WriteBody collects the body in memory as the base class does.
    if (m_savePath.empty()) return;
    m_fd = open(m_savePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        eng::logLine("the download cannot be written to %s: %s", m_savePath.c_str(), systemError(errno).c_str());
        return;
    }
    m_buffer.reserve(WRITE_BUFFER_BYTES);
}

// Writes out the whole buffer, going on after short writes: of 1000 bytes a first write may take
// 600 and the next the other 400. m_written counts what reached the file, and the buffer is
// emptied even on failure so that it cannot grow.
bool CResReqFile::flushBuffer() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes also counts as a failure, since retrying it could loop for ever.
        if (n <= 0) {
            eng::logLine("writing the download to %s failed: %s", m_savePath.c_str(), systemError(errno).c_str());
            m_writeFailed = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    m_written += done;
    m_buffer.clear();
    return !m_writeFailed;
}

// A file that cannot be written takes no more bytes but lets the transfer
// run on: its owner finds the file missing, as with a path never opened.
bool CResReqFile::WriteBody(const char* data, std::size_t size) {
    if (m_savePath.empty()) return CCurlRequest::WriteBody(data, size);
    if (m_fd < 0 || m_writeFailed) return true;
    while (size > 0) {
        // The buffer is flushed as soon as it is full, so room is above zero on each pass. With
        // 262000 of 262144 bytes held, a chunk of 1000 first gives 144, is flushed, and then
        // leaves 856 in the buffer.
        const std::size_t room = WRITE_BUFFER_BYTES - m_buffer.size();
        const std::size_t take = size < room ? size : room;
        m_buffer.insert(m_buffer.end(), data, data + take);
        data += take;
        size -= take;
        if (m_buffer.size() == WRITE_BUFFER_BYTES && !flushBuffer()) return true;
    }
    return true;
}

void CResReqFile::CloseBody(bool succeeded) {
    // No file was opened, so there is nothing to close, and whatever lies at the path is not
    // removed.
    if (m_fd < 0) return;
    // The last partial buffer is written only for a successful transfer. After an earlier write
    // error the buffer is empty, yet flushBuffer still returns false, so the file is not kept.
    bool keep = succeeded && flushBuffer() && m_written > 0;
    if (keep && fsync(m_fd) != 0) {
        eng::logLine("the download %s could not be flushed to the disk: %s", m_savePath.c_str(),
                     systemError(errno).c_str());
        keep = false;
    }
    if (close(m_fd) != 0) keep = false;
    m_fd = -1;
    // clear() would keep the capacity; the swap gives the memory back while the job waits for its
    // callback.
    std::vector<char>().swap(m_buffer);
    // A failed, empty or short-written transfer leaves no file behind.
    if (!keep) unlink(m_savePath.c_str());
}

// ---------------------------------------------------------------- worker slot

CThreadReqInfo::CThreadReqInfo() : m_workerNumber(g_nextWorkerNumber.fetch_add(1)) {
    if (sem_init(&m_semaphore, 0, 0) == 0) {
        m_semaphoreOk = true;
    } else {
        eng::logLine("CThreadReqInfo async thread semaphore init error: %s\n", systemError(errno).c_str());
    }
}

CThreadReqInfo::~CThreadReqInfo() {
    if (m_semaphoreOk) sem_destroy(&m_semaphore);
}

ThreadState CThreadReqInfo::GetState() {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_state;
}

void CThreadReqInfo::SetState(ThreadState state) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state = state;
}

// Holds the request lock for the whole transfer. The main thread must therefore take that lock
// only when the slot is idle, or a frame would block until the transfer ends; an abort goes
// through m_running instead.
void CThreadReqInfo::ReqProcess() {
    std::lock_guard<std::mutex> lock(m_requestLock);
    CThreadRequest* job = m_current.get();
    if (!job) return;
    // m_running must be set before m_exit is read, as the pool's destructor writes and reads them
    // in the opposite order. Whatever the timing, at least one side then sees the other.
    m_running.store(job);
    // A purge that came between the hand-over and now finds the job here
    // or has set the exit flag: either way the transfer is cut short.
    if (m_exit.load()) job->Abort();
    try {
        job->OnProcess();
        // OnFinish also runs after a failed transfer, still on the worker thread; only an
        // exception from OnProcess skips it.
        job->OnFinish();
    } catch (...) {
        m_running.store(nullptr);
        throw;
    }
    m_running.store(nullptr);
}

bool CThreadReqInfo::CheckReqSucceed() {
    std::lock_guard<std::mutex> lock(m_requestLock);
    return m_current && m_current->GetReqResult() == 1;
}

// ---------------------------------------------------------------- pool

CThreadPool* CThreadPool::shared() {
    if (!g_pool) g_pool = new CThreadPool();
    return g_pool;
}

CThreadPool* CThreadPool::existing() { return g_pool; }

void CThreadPool::purge() {
    if (!g_pool) return;
    CThreadPool* pool = g_pool;
    // Cleared before the release, so that an update whose callback called purge can tell that its
    // pool is gone.
    g_pool = nullptr;
    pool->release();
}

void CThreadPool::SetThreadStarter(ThreadStarter starter) { g_threadStarter = starter ? starter : &startPosixThread; }

CThreadPool::CThreadPool() {
    curl_global_init(CURL_GLOBAL_ALL);
    if (eng::Engine* e = eng::Engine::current()) {
        e->stage().scheduler().scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
        m_scheduled = true;
    }
    // This has to follow the scheduling: before m_scheduled is set, pauseUpdate would only change
    // the flag and the scheduler would go on calling update.
    pauseUpdate();
}

CThreadPool::~CThreadPool() {
    if (m_scheduled) {
        if (eng::Engine* e = eng::Engine::current()) e->stage().scheduler().unscheduleUpdate(this);
    }
    for (eng::Ref<CThreadReqInfo>& w : m_workers) {
        // The exit flag goes up before the post, so a worker woken by it leaves its loop instead
        // of looking for a job.
        w->m_exit.store(true);
        if (CThreadRequest* running = w->m_running.load()) running->Abort();
        if (w->m_semaphoreOk) sem_post(&w->m_semaphore);
    }
    // libcurl's global state may only go once no transfer runs: wait for
    // every worker (an aborted transfer returns within one progress call).
    for (eng::Ref<CThreadReqInfo>& w : m_workers)
        if (w->m_threadStarted) pthread_join(w->m_thread, nullptr);
    // Jobs still held here are dropped without a finish or failure callback.
    m_workers.clear();
    m_queue.clear();
    curl_global_cleanup();
}

void CThreadPool::pauseUpdate() {
    m_paused = true;
    if (m_scheduled) {
        if (eng::Engine* e = eng::Engine::current()) e->stage().scheduler().pauseTarget(this);
    }
}

void CThreadPool::resumeUpdate() {
    m_paused = false;
    if (m_scheduled) {
        if (eng::Engine* e = eng::Engine::current()) e->stage().scheduler().resumeTarget(this);
    }
}

// A null request is ignored. If no worker could be started the job is queued all the same, and a
// later call tries to start one again.
void CThreadPool::AddRequest(CThreadRequest* request) {
    if (!request) return;
    AllocThread(1);
    m_queue.add(request);
    resumeUpdate();
}

void CThreadPool::AllocThread(std::size_t count) {
    // A worker whose thread never started gets no job; drop it so that this
    // call (and every later one) tries a new one.
    for (std::size_t i = 0; i < m_workers.size();) {
        if (!m_workers[i]->m_threadStarted)
            m_workers.erase(m_workers.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    while (m_workers.size() < count) {
        eng::Ref<CThreadReqInfo> info = eng::Ref<CThreadReqInfo>::adopt(new CThreadReqInfo());
        // The thread's own reference, dropped by the thread as it ends.
        info->retain();
        int rc = -1;
        for (int attempt = 0; attempt < 3 && rc != 0; ++attempt)
            rc = g_threadStarter(&info->m_thread, &CThreadPool::ThreadRun, info.get());
        if (rc != 0) {
            // No thread exists to drop the reference taken for it, so it is dropped here; the
            // local Ref then frees the slot.
            info->release();
            eng::logLine("CThreadPool worker thread start failed: %s", systemError(rc).c_str());
            return;
        }
        info->m_threadStarted = true;
        // The worker sets nothing before its first wait; idle from here.
        info->SetState(THREAD_IDLE);
        m_workers.push_back(info);
    }
}

// The worker's loop: wait for a post, process one job, go idle. Exceptions end here as result 3,
// because one leaving a thread function would end the process.
void* CThreadPool::ThreadRun(void* arg) {
    auto* info = static_cast<CThreadReqInfo*>(arg);
    for (;;) {
        if (!info->m_semaphoreOk) break;
        if (sem_wait(&info->m_semaphore) != 0) {
            if (errno == EINTR) continue;
            eng::logLine("CThreadReqInfo Pool Error = %s", systemError(errno).c_str());
            break;
        }
        if (info->m_exit.load()) break;
        info->SetState(THREAD_BUSY);
        int result = 3;
        try {
            info->ReqProcess();
            result = info->CheckReqSucceed() ? 1 : 2;
        } catch (...) {
            result = 3;
        }
        info->m_lastResult.store(result);
        // Going idle comes last: it tells the main thread that the job's result may be read. The
        // state lock makes the worker's earlier writes to the job's plain fields visible to it.
        info->SetState(THREAD_IDLE);
    }
    info->SetState(THREAD_ENDED);
    info->release();
    return nullptr;
}

// For each idle slot this first delivers the finished job, then hands over the next one. A job
// queued by a callback can thus start in the same frame: if A's callback adds B to an empty queue,
// B goes to the freed slot at once.
void CThreadPool::update(float /*dt*/) {
    bool busy = false;
    // Callbacks may queue jobs (and so touch the worker list): walk a copy.
    std::vector<eng::Ref<CThreadReqInfo>> workers = m_workers;
    for (eng::Ref<CThreadReqInfo>& w : workers) {
        const ThreadState state = w->GetState();
        if (state != THREAD_IDLE) {
            if (state == THREAD_BUSY) busy = true;
            continue;
        }
        eng::Ref<CThreadRequest> done;
        {
            std::lock_guard<std::mutex> lock(w->m_requestLock);
            done = w->m_current;
        }
        if (done) {
            CThreadRequest::Callback cb =
                done->GetReqResult() == 1 ? done->GetFinishCallback() : done->GetFailedCallback();
            // The callback runs without the request lock held, and done keeps the job alive until
            // it returns.
            if (cb) cb(done.get());
            std::lock_guard<std::mutex> lock(w->m_requestLock);
            w->m_current.reset();
        }
        // After a purge the pool may be destroyed, so this check must come before the next use of
        // a member.
        if (g_pool != this) return;  // a callback purged the pool
        if (!m_queue.empty()) {
            eng::Ref<CThreadRequest> next = m_queue.at(0);
            {
                std::lock_guard<std::mutex> lock(w->m_requestLock);
                w->m_current = next;
            }
            // Busy must be set before the post. Otherwise the next update could find the slot idle
            // with a job in it and deliver a callback for a transfer that had not begun.
            w->SetState(THREAD_BUSY);
            if (w->m_semaphoreOk) sem_post(&w->m_semaphore);
            m_queue.removeFirst();
            busy = true;
        }
    }
    m_busy = busy;
    if (!busy) pauseUpdate();
}

// ---------------------------------------------------------------- entry

CQVUrlRequestManager* CQVUrlRequestManager::sharedManager() {
    if (!g_urlManager) g_urlManager = new CQVUrlRequestManager();
    return g_urlManager;
}

// The manager holds no jobs, so deleting it leaves the pool and its queue as they are.
void CQVUrlRequestManager::PurgeRequestManager() {
    delete g_urlManager;
    g_urlManager = nullptr;
}

int CQVUrlRequestManager::AddRequestByUrl(const char* url, CThreadRequest::Callback finish,
                                          CThreadRequest::Callback failed, float connectTimeout, float secondTimeout,
                                          CurlRequestType type) {
    if (!url) return -1;
    CCurlRequest* job = CCurlRequest::Create();
    job->SetUrl(url);
    job->SetFinishCallback(finish);
    job->SetFailedCallback(failed);
    // The casts drop fractions: a secondTimeout of 0.5 becomes 0, which runGet replaces with 60
    // seconds.
    job->SetConnectTimeout(static_cast<int>(connectTimeout));
    job->SetSecondTimeout(static_cast<int>(secondTimeout));
    job->SetRequestType(type);
    CThreadPool::shared()->AddRequest(job);
    return job->GetRequestId();
}
