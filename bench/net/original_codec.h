// The body walkers as they were before the codec was compiled into steps:
// one virtual put or take per value, every list item reset over the whole
// capacity. Frozen here so the benchmarks measure the current codec against
// it in the same run; nothing outside bench/ uses it.
#pragma once

#include "net/codec.h"

namespace original_codec {

std::uint32_t encodeBody(const net::RecordDesc& desc, const void* body, net::ByteSink& out);
int decodeBody(const net::RecordDesc& desc, void* body, net::ByteSource& in);
void resetBody(const net::RecordDesc& desc, void* body);

}  // namespace original_codec
