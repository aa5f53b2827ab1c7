/*
 * Runs the request pool against a local HTTP peer and checks what each job reports through its
 * callbacks. A test queues a job, then runUntil steps frames until enough results are in; onFinish
 * and onFailed pass the request to record, which copies its state into g_outcomes for the
 * assertions. The callbacks are plain functions without a context argument, so their state sits in
 * globals that SetUp resets before each test. Jobs come back in the order they were queued, and
 * several tests rely on this when they index g_outcomes.
 */
#include <gtest/gtest.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "http_peer.h"
#include "services/thread_pool.h"
#include "http_fixture.h"

namespace {

// Holds copies and not the request, because the request may be released after its callback
// returns. For a job that is not a CCurlRequest the code, status and body keep their defaults.
struct Outcome {
    std::string which;  // "finish" or "failed"
    int id = 0;
    int code = 0;
    int status = 0;
    std::string body;
    std::string error;
    int frame = 0;
};

std::vector<Outcome> g_outcomes;
int* g_frame = nullptr;
int g_requeueLeft = 0;

void record(const char* which, CThreadRequest* r) {
    auto* c = dynamic_cast<CCurlRequest*>(r);
    Outcome o;
    o.which = which;
    o.id = r->GetRequestId();
    o.frame = g_frame ? *g_frame : 0;
    o.error = r->GetError();
    if (c) {
        o.code = c->GetResultCode();
        o.status = c->GetHttpStatus();
        // The explicit size keeps NUL bytes inside a body. Asking with false matters too: true
        // would append a terminator to the request's own buffer and count it, as
        // ReceiveBufferAsText shows.
        o.body.assign(c->GetRecvBuffer(false), c->GetRecvBufferSize());
    }
    g_outcomes.push_back(o);
}
void onFinish(CThreadRequest* r) { record("finish", r); }
void onFailed(CThreadRequest* r) {
    record("failed", r);
    if (g_requeueLeft > 0) {
        // Counted down before queuing, so a job that keeps failing is queued again g_requeueLeft
        // times and then left alone. The outcome is recorded first, while the reply of this run is
        // still in the request.
        --g_requeueLeft;
        CThreadPool::shared()->AddRequest(r);
    }
}

class PoolTest : public HttpServicesTest {
protected:
    void SetUp() override {
        HttpServicesTest::SetUp();
        g_outcomes.clear();
        g_frame = &frame;
        g_requeueLeft = 0;
    }
    // Queues at once and returns a borrowed pointer. Read it before frames run, or hold it in an
    // eng::Ref as ReceiveBufferAsText does, if it is needed after the callback.
    CCurlRequest* get(const std::string& url, int secondTimeout = 60) {
        CCurlRequest* r = CCurlRequest::Create();
        r->SetUrl(url.c_str());
        r->SetFinishCallback(onFinish);
        r->SetFailedCallback(onFailed);
        r->SetConnectTimeout(5);
        r->SetSecondTimeout(secondTimeout);
        CThreadPool::shared()->AddRequest(r);
        return r;
    }
    bool waitFor(std::size_t n, double seconds = 10) {
        return runUntil([&] { return g_outcomes.size() >= n; }, seconds);
    }
};

// The table separates two kinds of failure. A reply with the wrong status gives RESULT_HTTP_ERROR,
// keeps its body and leaves the error text empty; a failed transfer gives the curl code and an
// error text, with the status and bytes received so far. So /truncated fails with status 200 and
// ten bytes.
TEST_F(PoolTest, StatusesBodiesAndTransferFaults) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    struct Case {
        std::string url;
        std::string which;
        int code;
        int status;
        std::string body;
        bool errorEmpty;
    } cases[] = {
        {peer.url("/status/200?body=hello"), "finish", 0, 200, "hello", true},
        {peer.url("/status/404?body=not+here"), "failed", CCurlRequest::RESULT_HTTP_ERROR, 404, "not here", true},
        {peer.url("/status/500?body=broken"), "failed", CCurlRequest::RESULT_HTTP_ERROR, 500, "broken", true},
        // A 2xx other than 200 is no success either.
        {peer.url("/status/204"), "failed", CCurlRequest::RESULT_HTTP_ERROR, 204, "", true},
        {peer.url("/redirect?to=/status/200%3Fbody%3Dmoved"), "finish", 0, 200, "moved", true},
        {peer.url("/redirects/3"), "finish", 0, 200, "end", true},
        {peer.url("/redirects/20"), "failed", CURLE_TOO_MANY_REDIRECTS, 302, "", false},
        {peer.url("/redirect?to=ftp://127.0.0.1/x"), "failed", CURLE_UNSUPPORTED_PROTOCOL, 302, "", false},
        {"file:///etc/hostname", "failed", CURLE_UNSUPPORTED_PROTOCOL, 0, "", false},
        {"http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/", "failed", CURLE_COULDNT_CONNECT, 0, "",
         false},
        {peer.url("/truncated"), "failed", CURLE_PARTIAL_FILE, 200, "0123456789", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        g_outcomes.clear();
        get(c.url);
        ASSERT_TRUE(waitFor(1));
        const Outcome& o = g_outcomes[0];
        EXPECT_EQ(o.which, c.which);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.body, c.body);
        EXPECT_EQ(o.error.empty(), c.errorEmpty) << o.error;
    }
}

// A server whose certificate no authority vouches for is refused.
TEST_F(PoolTest, HttpsChecksTheServersCertificate) {
    const std::string dir = MakeTempFolder();
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout '" + dir +
                            "key.pem' -out '" + dir + "cert.pem' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    HttpPeer peer("", "", 30, dir + "cert.pem", dir + "key.pem");
    ASSERT_TRUE(peer.ok());
    get(peer.url("/status/200?body=secret"));
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(g_outcomes[0].which, "failed");
    EXPECT_EQ(g_outcomes[0].code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(g_outcomes[0].body, "");
}

TEST_F(PoolTest, StalledTransferFailsAfterItsWindowAndFreesTheWorker) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    const auto start = std::chrono::steady_clock::now();
    get(peer.url("/stall?seconds=15"), 1);
    get(peer.url("/status/200?body=next"));
    ASSERT_TRUE(waitFor(2, 12));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(g_outcomes[0].which, "failed");
    EXPECT_EQ(g_outcomes[0].code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(g_outcomes[1].body, "next");
    // One worker serves both jobs, so the second has to wait until the first is given up. Staying
    // under 6 seconds against a 15 second stall shows that the 1 second window ended it.
    EXPECT_LT(took, 6.0);
    // A slow transfer that keeps moving is not cut by the window.
    g_outcomes.clear();
    get(peer.url("/slow?bytes=4&delay=0.5"), 1);
    // Four bytes half a second apart take about two seconds in total, longer than the window, yet
    // no single gap reaches it.
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(g_outcomes[0].which, "finish");
    EXPECT_EQ(g_outcomes[0].body, "ssss");
}

TEST_F(PoolTest, JobsRunInOrderAndTheNextIsHandedOutInTheCallbackFrame) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    CCurlRequest* a = get(peer.url("/status/200?body=a"));
    CCurlRequest* b = get(peer.url("/status/200?body=b"));
    EXPECT_EQ(b->GetRequestId(), a->GetRequestId() + 1);
    EXPECT_EQ(CThreadPool::shared()->QueueCount(), 2u);
    int handedAt = -1;
    ASSERT_TRUE(runUntil([&] {
        if (handedAt < 0 && CThreadPool::shared()->QueueCount() == 0) handedAt = frame;
        return g_outcomes.size() >= 2;
    }));
    EXPECT_EQ(g_outcomes[0].body, "a");
    EXPECT_EQ(g_outcomes[1].body, "b");
    // The queue is empty from the moment b goes to the worker. If handing out waited for the next
    // frame, handedAt would be one higher than the frame of a's callback.
    EXPECT_EQ(handedAt, g_outcomes[0].frame);
    EXPECT_EQ(CThreadPool::shared()->WorkerCount(), 1u);
    // Nothing queued or running: the update pauses itself.
    ASSERT_TRUE(runUntil([] { return CThreadPool::shared()->IsUpdatePaused(); }, 2));
    EXPECT_FALSE(CThreadPool::shared()->IsBusy());
}

TEST_F(PoolTest, AJobQueuedAgainFromItsFailureRunsAgainWithItsId) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    g_requeueLeft = 1;
    CCurlRequest* r = get(peer.url("/fail/k/1/status/200?body=second"));
    // Taken before any frame runs, since this test holds no reference that would keep the request
    // alive until the second outcome.
    const int id = r->GetRequestId();
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(g_outcomes[0].which, "failed");
    EXPECT_EQ(g_outcomes[0].body, "failure 1");
    EXPECT_EQ(g_outcomes[1].which, "finish");
    EXPECT_EQ(g_outcomes[1].body, "second");  // not "failure 1second"
    EXPECT_EQ(g_outcomes[1].id, id);
}

TEST_F(PoolTest, UrlManagerQueuesAGetWithWholeSecondTimeouts) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    CQVUrlRequestManager* m = CQVUrlRequestManager::sharedManager();
    EXPECT_EQ(m->AddRequestByUrl(nullptr, onFinish, onFailed, 10, 10, CURL_REQUEST_GET), -1);
    EXPECT_EQ(CThreadPool::existing(), nullptr);  // nothing queued, no pool made
    const int next = CThreadRequest::PeekNextRequestId();
    EXPECT_EQ(
        m->AddRequestByUrl(peer.url("/status/200?body=x").c_str(), onFinish, onFailed, 10.9f, 10, CURL_REQUEST_GET),
        next);
    EXPECT_EQ(m->AddRequestByUrl(peer.url("/status/200?body=y").c_str(), onFinish, onFailed, 10, 10, CURL_REQUEST_POST),
              next + 1);
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(g_outcomes[0].body, "x");
    // An unsupported type still gets an id, and the refusal arrives later through the failed
    // callback, not as -1.
    EXPECT_EQ(g_outcomes[1].which, "failed");
    EXPECT_EQ(g_outcomes[1].error, "request type 1 is not supported");
}

TEST_F(PoolTest, ReceiveBufferAsText) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    eng::Ref<CCurlRequest> empty = get(peer.url("/status/200"));
    eng::Ref<CCurlRequest> full = get(peer.url("/status/200?body=abc"));
    ASSERT_TRUE(waitFor(2));
    EXPECT_STREQ(empty->GetRecvBuffer(true), "");
    EXPECT_EQ(empty->GetRecvBufferSize(), 0u);
    EXPECT_STREQ(full->GetRecvBuffer(true), "abc");
    // Each call with true adds a NUL that counts in the size: 3 bytes become 4 here and 5 after
    // the next call, which puts the second NUL at index 4. An empty buffer gives "" and stays at
    // 0.
    EXPECT_EQ(full->GetRecvBufferSize(), 4u);
    full->GetRecvBuffer(true);
    EXPECT_EQ(full->GetRecvBufferSize(), 5u);
    EXPECT_EQ(full->GetRecvBuffer(false)[4], '\0');
}

TEST_F(PoolTest, FileJobWritesOnlyAReceivedSuccessfulBody) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    const std::string dir = MakeTempFolder();
    struct Case {
        std::string path;
        std::string save;
        bool written;
    } cases[] = {
        {"/status/200?body=content", dir + "ok.bin", true},        {"/status/200?body=content", "", false},
        {"/status/404?body=content", dir + "missing.bin", false},  {"/status/200", dir + "empty.bin", false},
        {"/status/200?body=x", dir + "no/such/folder.bin", false},
    };
    for (const Case& c : cases) {
        CResReqFile* r = CResReqFile::create();
        r->SetUrl(peer.url(c.path).c_str());
        r->SetFileSavePath(c.save.c_str());
        r->SetFinishCallback(onFinish);
        r->SetFailedCallback(onFailed);
        CThreadPool::shared()->AddRequest(r);
    }
    ASSERT_TRUE(waitFor(5));
    for (const Case& c : cases) {
        if (c.save.empty()) continue;
        std::ifstream f(c.save, std::ios::binary);
        // Opening an empty file would succeed too, so the cases marked as not written must leave
        // no file behind, not even one of zero length.
        EXPECT_EQ(f.good(), c.written) << c.save;
        if (c.written) {
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "content");
        }
    }
    EXPECT_EQ(g_outcomes[4].which, "finish");  // an unwritable file is not reported
}

// A reply held in memory may fill the cap but not pass it; a file job
// streams a body past the cap to its file whole.
TEST_F(PoolTest, MemoryRepliesAreCappedAndFilesStream) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    const std::size_t cap = CCurlRequest::MAX_REPLY_BYTES;
    get(peer.url("/big?bytes=" + std::to_string(cap)));
    get(peer.url("/big?bytes=" + std::to_string(cap + 1)));
    const std::string path = MakeTempFolder() + "big.bin";
    CResReqFile* r = CResReqFile::create();
    r->SetUrl(peer.url("/big?bytes=" + std::to_string(cap + 12345)).c_str());
    r->SetFileSavePath(path.c_str());
    r->SetFinishCallback(onFinish);
    r->SetFailedCallback(onFailed);
    CThreadPool::shared()->AddRequest(r);
    ASSERT_TRUE(waitFor(3, 20));
    EXPECT_EQ(g_outcomes[0].which, "finish");
    EXPECT_EQ(g_outcomes[0].body.size(), cap);
    EXPECT_EQ(g_outcomes[1].which, "failed");
    // libcurl reports this code when the write callback accepts fewer bytes than it was given; the
    // readable reason is in the error text.
    EXPECT_EQ(g_outcomes[1].code, CURLE_WRITE_ERROR);
    EXPECT_EQ(g_outcomes[1].error, "the reply is longer than " + std::to_string(cap) + " bytes");
    EXPECT_EQ(g_outcomes[2].which, "finish");
    EXPECT_TRUE(g_outcomes[2].body.empty());  // the body went to the file only
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<std::size_t>(f.tellg()), cap + 12345);
}

struct Throwing : CThreadRequest {
    void OnProcess() override { throw std::runtime_error("boom"); }
};

TEST_F(PoolTest, AThrowingJobFailsAndTheWorkerGoesOn) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    auto* t = new Throwing();
    t->SetFinishCallback(onFinish);
    t->SetFailedCallback(onFailed);
    CThreadPool::shared()->AddRequest(t);
    // Drops the reference that came with new. This has to follow AddRequest, by which time the
    // pool holds its own; earlier, the object could be destroyed before it is queued.
    t->release();
    get(peer.url("/status/200?body=after"));
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(g_outcomes[0].which, "failed");
    EXPECT_EQ(g_outcomes[1].body, "after");
}

int g_startCalls = 0;
// Has the signature of pthread_create and, like it, returns the error number. It creates no thread
// and counts each attempt.
int countingFailingStart(pthread_t*, void* (*)(void*), void*) {
    ++g_startCalls;
    return EAGAIN;
}

TEST_F(PoolTest, AWorkerThatCannotStartIsDroppedAndRetriedByTheNextRequest) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    g_startCalls = 0;
    CThreadPool::SetThreadStarter(countingFailingStart);
    get(peer.url("/status/200?body=1"));
    // Worker start is tried inside AddRequest, so the count is already final here with no frame
    // run: three attempts, then the worker is dropped and the job stays queued.
    EXPECT_EQ(g_startCalls, 3);
    EXPECT_EQ(CThreadPool::shared()->WorkerCount(), 0u);
    runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(g_outcomes.empty());  // it waits
    CThreadPool::SetThreadStarter(nullptr);
    get(peer.url("/status/200?body=2"));
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(g_outcomes[0].body, "1");
    EXPECT_EQ(g_outcomes[1].body, "2");
}

TEST_F(PoolTest, PurgeAbortsARunningTransferAndWaitsForTheWorker) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    get(peer.url("/stall?seconds=15"), 30);
    ASSERT_TRUE(runUntil([] { return CThreadPool::shared()->QueueCount() == 0; }));
    // An empty queue means that the job was handed out, not that its transfer has begun; the pause
    // lets it reach the stall, so purge meets a running transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    CThreadPool::purge();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Far below the 15 second stall and the 30 second window, so purge must have cut the transfer
    // instead of waiting for it to end.
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(CThreadPool::existing(), nullptr);
    EXPECT_TRUE(g_outcomes.empty());
    // A new pool works after it.
    get(peer.url("/status/200?body=again"));
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(g_outcomes[0].body, "again");
}

}  // namespace
