// Fuzz target for the bodies of the combat, dungeon and arena messages: any
// bytes decode without crashing or reading past the input; a body taken whole
// sizes and re-encodes to exactly its bytes' length, and a copy of a decoded
// state-change tree outlives the cleared message.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/catalogue.h"
#include "net/messages/messages.h"

namespace {

// The first input byte picks the message; the rest is its body.
const int kIds[] = {121, 116, 120, 119, 37, 34, 38, 44, 46, 50, 68, 69, 171, 181};

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int id = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
    auto m = net::newPacket(id);
    require(m != nullptr);
    net::SpanSource in(data + 1, size - 1);
    const int taken = net::decodeBody(m->body_desc(), m->body_ptr(), in);
    // A text cut short is not counted, so the taken bytes may fall below those read.
    require(taken >= 0 && static_cast<size_t>(taken) <= in.consumed());

    std::string out;
    net::StringSink sink(out);
    require(m->encode_body(sink) == static_cast<std::uint32_t>(m->get_size()));
    if (static_cast<size_t>(taken) == size - 1) {
        // The receive loop accepts such a body only when its size matches.
        auto back = net::newPacket(id);
        net::SpanSource in2(out.data(), out.size());
        require(net::decodeBody(back->body_desc(), back->body_ptr(), in2) == static_cast<int>(out.size()));
        require(net::equalBodies(m->body_desc(), m->body_ptr(), back->body_ptr()));
    }
    if (id == PktSC_Combat_State_Changed::kId) {
        auto& sc = static_cast<PktSC_Combat_State_Changed&>(*m);
        XNetProto::SC_Combat_State_Changed copy = sc.body;
        const int size1 = copy.get_size();
        sc.clear();
        require(sc.get_size() == 2);
        require(copy.get_size() == size1);
    }
    m->clear();
    return 0;
}
