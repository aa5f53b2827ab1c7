// Feeds a decipher hostile cipher text, with each compressor behind it: the
// input as it is, and a valid cipher text of the input with one byte changed.
// Refusals are expected; writes past the output and lost data are not.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/resources/codec/crypt.h"
#include "engine/base/diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    if (size < 2) return 0;
    const int compression = data[0] % 6;  // 0: none
    std::unique_ptr<QVCrypt> enc(QVCryptModule::createCryptAlgorithm(FUZZ_CIPHER, compression));
    std::unique_ptr<QVCrypt> dec(QVCryptModule::createCryptAlgorithm(FUZZ_CIPHER, compression));
    enc->setKey(data[1]);
    dec->setKey(data[1]);
    // RSA is slow per block: keep its inputs short.
    const std::size_t len = FUZZ_CIPHER == 4 ? (size - 2 > 600 ? 600 : size - 2) : size - 2;
    const unsigned char* in = data + 2;

    std::size_t bound = dec->getDecryptedBufferSize(in, len);
    if (bound <= (1u << 20)) {
        std::vector<unsigned char> out(bound);
        std::size_t n = bound;
        if (dec->decryptBuffer(in, len, out.data(), &n) && n > bound) std::abort();
    }

    std::size_t ebound = enc->getEncryptedBufferSize(in, len);
    std::vector<unsigned char> sealed(ebound);
    std::size_t en = ebound;
    if (!enc->encryptBuffer(in, len, sealed.data(), &en)) std::abort();
    if (en == 0) return 0;
    sealed[(std::size_t(data[size - 1]) * 131) % en] ^= 0x20;
    std::unique_ptr<QVCrypt> dec2(QVCryptModule::createCryptAlgorithm(FUZZ_CIPHER, compression));
    dec2->setKey(data[1]);
    std::size_t b2 = dec2->getDecryptedBufferSize(sealed.data(), en);
    if (b2 > (1u << 20)) return 0;
    std::vector<unsigned char> out2(b2);
    std::size_t n2 = b2;
    if (dec2->decryptBuffer(sealed.data(), en, out2.data(), &n2) && n2 > b2) std::abort();
    return 0;
}
