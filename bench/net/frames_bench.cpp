// Frames decoded and dispatched per second, for a mix of small and large
// messages, against a plain copy of the same bytes through the same ring.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/diagnostics.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/registry.h"

namespace {

int g_handled = 0;

// Nine small error pushes and one mail page of 50 mails with short texts.
std::string mixedBatch(int& frames) {
    std::string out;
    frames = 0;
    for (int i = 0; i < 9; ++i) {
        PktSC_Error e;
        e.body.error_code = i;
        net::encodeFrame(e, out);
        ++frames;
    }
    PktSC_Mail_List page;
    page.body.result = 0;
    page.body.mail_type = 1;
    page.body.range_begin = 0;
    page.body.range_size = 50;
    for (int i = 0; i < 50; ++i) {
        XNetProto::MailItem m{};
        m.mail_id = i;
        m.ref_id = i;
        m.extra = 0;
        m.text_1.copy_from("a mail title");
        m.text_2.copy_from("the sender's name");
        m.mail_type = 1;
        m.number_1 = m.number_2 = 0;
        m.unread = 1;
        page.body.mails.push_back(m);
    }
    net::encodeFrame(page, out);
    ++frames;
    return out;
}

void setUp() {
    static bool done = [] {
        GameSerPktFactoryManager::RegisterPkt();
        PktSC_Error::s_OpHandler = [](PktSC_Error*, Connector*) { return ++g_handled, 0; };
        PktSC_Mail_List::s_OpHandler = [](PktSC_Mail_List*, Connector*) { return ++g_handled, 0; };
        return true;
    }();
    (void)done;
}

void BM_DecodeAndDispatch(benchmark::State& state) {
    setUp();
    int frames = 0;
    const std::string batch = mixedBatch(frames);
    Connector connector;
    zun_recv_buffer ring;
    net::ReceiveHooks hooks;
    for (auto _ : state) {
        ring.append(batch.data(), static_cast<std::uint32_t>(batch.size()));
        net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), hooks);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}
BENCHMARK(BM_DecodeAndDispatch);

// The floor: the same bytes in and out of the ring with no decoding.
void BM_PlainCopy(benchmark::State& state) {
    int frames = 0;
    const std::string batch = mixedBatch(frames);
    zun_recv_buffer ring;
    std::string out(batch.size(), '\0');
    for (auto _ : state) {
        ring.append(batch.data(), static_cast<std::uint32_t>(batch.size()));
        ring.encapsulat(&out[0], static_cast<std::uint32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}
BENCHMARK(BM_PlainCopy);

}  // namespace
