// The low-level OpenSSL block, stream and RSA calls are what this format is
// built on; they are deprecated in OpenSSL 3 but still supported.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "core/resources/codec/crypt.h"

#include <openssl/aes.h>
#include <openssl/bn.h>
#include <openssl/des.h>
#include <openssl/err.h>
#include <openssl/md5.h>
#include <openssl/rc4.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "core/resources/codec/compress.h"
#include "core/resources/codec/key_tables.h"
#include "engine/base/diagnostics.h"

namespace {

// A compressed payload never claims more than this when deciphered; a larger
// trailing length is damage, not data.
constexpr std::size_t kMaxCompressedPlain = 256u << 20;

// Low byte first whatever the host's byte order, and with no alignment needed; get32 is the exact
// reverse.
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// In C++ the remainder of a negative number is negative, so `size` is added and the remainder
// taken again. With size 8, key id 11 gives 3, and -3 gives -3 + 8 = 5.
int tableIndex(int keyId, int size) { return ((keyId % size) + size) % size; }

void reportOpenSslError() {
    char text[256];
    // Takes the oldest error in OpenSSL's queue; the rest are cleared below so that a later
    // failure does not report them.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    eng::logLine("error=%s.", text);
    ERR_clear_error();
}

// Replaces one part of the tables in force with fresh keys.
template <class Fn>
void regenerate(Fn fn) {
    // Works on a copy, so if `fn` fails the tables in force stay as they were. Ciphers already
    // keyed hold their own copy of the key and notice the change only at their next setKey.
    auto t = std::make_shared<keys::KeyTables>(*keys::current());
    if (fn(*t)) keys::install(t);
}

// Block framing shared by AES (block 16, chunk 16) and DES (block 8, chunk 64):
// whole chunks, then a zero-padded last chunk and the 4-byte count of its
// valid bytes.
template <class BlockFn>
bool encipherChunks(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen, std::size_t chunk,
                    std::size_t block, BlockFn fn) {
    // With AES, 40 bytes give 32 whole and 8 left over, so the output is 32 + 16 + 4 = 52 bytes. A
    // length that divides evenly, 0 included, gets no extra chunk and no count. No capacity is
    // passed, so the caller must have compared it with cipherBound first.
    const std::size_t whole = n / chunk * chunk;
    for (std::size_t i = 0; i < whole; i += block) fn(in + i, out + i, true);
    std::size_t len = whole;
    const std::size_t rest = n - whole;
    if (rest) {
        // A full chunk is enciphered from a zeroed copy, because reading it from `in` would run
        // past the end of the input.
        std::vector<unsigned char> last(chunk, 0);
        std::memcpy(last.data(), in + whole, rest);
        for (std::size_t i = 0; i < chunk; i += block) fn(last.data() + i, out + whole + i, true);
        put32(out + whole + chunk, static_cast<uint32_t>(rest));
        len += chunk + 4;
    }
    *outLen = len;
    return true;
}

template <class BlockFn>
bool decipherChunks(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                    std::size_t* outLen, std::size_t chunk, std::size_t block, BlockFn fn) {
    std::size_t whole = n;
    std::size_t count = 0;
    // Chunks are 16 or 64 bytes, so a remainder of exactly 4 can come only from the count at the
    // end. At least one chunk must stand before it.
    if (n % chunk == 4 && n >= chunk + 4) {
        count = get32(in + n - 4);
        // The enciphering side writes a count only for an incomplete chunk, so valid values run
        // from 1 to chunk - 1.
        if (count == 0 || count >= chunk) return false;
        // For the 52 bytes above: the count is 8, whole is 52 - 4 - 16 = 32, and the plain size is
        // 40.
        whole = n - 4 - chunk;
    } else if (n % chunk != 0) {
        return false;
    }
    const std::size_t plain = whole + count;
    // Tested before the first write, so a result that does not fit leaves `out` unchanged.
    if (plain > capacity) return false;
    for (std::size_t i = 0; i < whole; i += block) fn(in + i, out + i, false);
    if (count) {
        // The last chunk is deciphered aside, since `out` needs room only for its valid bytes and
        // not for the padding.
        std::vector<unsigned char> last(chunk);
        for (std::size_t i = 0; i < chunk; i += block) fn(in + whole + i, last.data() + i, false);
        std::memcpy(out + whole, last.data(), count);
    }
    *outLen = plain;
    return true;
}

}  // namespace

// ---- QVCrypt: compression stage and trailing length ----

QVCrypt::QVCrypt(int compressAlgorithm) : m_compressAlgorithm(compressAlgorithm) {
    // Null for a number that names no compressor; the data then goes to the cipher as it is.
    m_compressor = createCompressAlgorithm(compressAlgorithm);
}

QVCrypt::~QVCrypt() { delete m_compressor; }

// The result is the cipher text followed by 4 bytes with the plain length. Compression comes
// first, and then encipher of the derived class runs on the packed data. Without a compressor, an
// empty input to a keyed cipher gives just the 4 length bytes.
int QVCrypt::encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) {
    if (!outLen || !out || (inLen && !in) || inLen > 0xffffffffULL) return 0;
    const unsigned char* data = in;
    std::size_t dataLen = inLen;
    std::vector<unsigned char> packed;
    if (m_compressor) {
        // The extra byte keeps the vector from being empty whatever bound the compressor gives, so
        // data() is not null.
        packed.resize(m_compressor->getMaxCompressBufferSize(in, inLen) + 1);
        std::size_t n = packed.size();
        if (!m_compressor->compressBuffer(in, inLen, packed.data(), &n)) return 0;
        data = packed.data();
        dataLen = n;
    }
    // encipher takes no capacity, so this is the only test that keeps it inside `out`; the 4 is
    // for the trailing length.
    if (*outLen < cipherBound(dataLen) + 4) return 0;
    std::size_t n = 0;
    if (!encipher(data, dataLen, out, &n)) return 0;
    // Stores the length before compression, not that of the packed data: decryptBuffer needs it as
    // the exact size to unpack to.
    put32(out + n, static_cast<uint32_t>(inLen));
    *outLen = n + 4;
    return 1;
}

// With a compressor this compresses the data for real, because the packed size is not known
// otherwise, and costs as much as that step of encryptBuffer. It returns 0 if compression fails.
// The cipher itself is not run, so no key is needed and the RC4 key stream does not move.
std::size_t QVCrypt::getEncryptedBufferSize(const unsigned char* in, std::size_t inLen) {
    std::size_t dataLen = inLen;
    if (m_compressor) {
        if (inLen && !in) return 0;
        std::vector<unsigned char> packed(m_compressor->getMaxCompressBufferSize(in, inLen) + 1);
        std::size_t n = packed.size();
        if (!m_compressor->compressBuffer(in, inLen, packed.data(), &n)) return 0;
        dataLen = n;
    }
    return cipherBound(dataLen) + 4;
}

// Reverses encryptBuffer: reads the trailing length, deciphers what stands before it, then
// unpacks. On a 0 `outLen` is unchanged, but `out` may already be partly overwritten, so its
// content must not be used.
int QVCrypt::decryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) {
    if (!outLen || !in || inLen < 4) return 0;
    const std::size_t capacity = out ? *outLen : 0;
    const std::size_t stated = get32(in + inLen - 4);
    if (stated > capacity) return 0;
    static unsigned char kSink = 0;
    if (!m_compressor) {
        std::size_t n = 0;
        // The size that the cipher's own framing yields must agree with the trailing length. With
        // a null `out` only empty data can pass.
        if (!decipher(in, inLen - 4, out ? out : &kSink, capacity, &n) || n != stated) return 0;
        *outLen = n;
        return 1;
    }
    // None of the ciphers yields more plain bytes than it reads, so the input length is always
    // room enough for the packed data.
    std::vector<unsigned char> packed(inLen);
    std::size_t n = 0;
    if (!decipher(in, inLen - 4, packed.data(), packed.size(), &n)) return 0;
    std::size_t plain = stated;  // the decompressors want the exact plain size
    if (!m_compressor->decompressBuffer(packed.data(), n, out ? out : &kSink, &plain) || plain != stated) return 0;
    *outLen = plain;
    return 1;
}

// Gives a buffer size that is large enough, not the exact plain length, which only decryptBuffer
// reports. 0 means the input cannot be valid.
std::size_t QVCrypt::getDecryptedBufferSize(const unsigned char* in, std::size_t inLen) {
    if (!in || inLen < 4) return 0;
    const std::size_t stated = get32(in + inLen - 4);
    // Without compression the plain data is never longer than its cipher text.
    if (!m_compressor && stated > inLen - 4) return 0;
    if (m_compressor && stated > kMaxCompressedPlain) return 0;
    // 40 bytes under AES without compression make 56 bytes, and the answer for them is 56. A
    // compressed input of 1000 bytes that states 5000 gives 5000.
    return stated > inLen ? stated : inLen;
}

// ---- DES ----

struct QVDesCrypt::Schedules {
    // One schedule per key of triple DES, in the order in which they are applied when enciphering.
    DES_key_schedule k[3];
};

QVDesCrypt::QVDesCrypt(int compressAlgorithm) : QVCrypt(compressAlgorithm) {}
QVDesCrypt::~QVDesCrypt() = default;

// Must be called before any buffer is processed; until then `m_s` is null and encipher and
// decipher return false. Any int is a valid key id, since it is wrapped into the table.
void QVDesCrypt::setKey(int keyId) {
    m_keyId = keyId;
    auto t = keys::current();
    const int i = tableIndex(keyId, keys::kEntries);
    if (!m_s) m_s = std::make_unique<Schedules>();
    for (int k = 0; k < 3; ++k) {
        DES_cblock block;
        std::memcpy(block, t->des[k][i], 8);
        // The unchecked call skips the parity and weak-key tests, so any 8 bytes from the table
        // are accepted.
        DES_set_key_unchecked(&block, &m_s->k[k]);
    }
}

// Changes the shared tables, not this object's schedules; setKey must be called again to use the
// new keys.
void QVDesCrypt::generateKey() { regenerate(keys::generateDes); }

// An incomplete chunk costs 64 + 4 = 68 bytes: 100 bytes give 64 + 68 = 132, while 128 bytes stay
// 128. This is the exact output size of encipherChunks and has to change with it.
std::size_t QVDesCrypt::cipherBound(std::size_t n) const { return n / 64 * 64 + (n % 64 ? 68 : 0); }

bool QVDesCrypt::encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) {
    if (!m_s) return false;
    auto fn = [this](const unsigned char* a, unsigned char* b, bool enc) {
        DES_cblock src, dst;
        std::memcpy(src, a, 8);
        // Enciphers with the first key, deciphers with the second and enciphers with the third;
        // the flag runs the same steps backwards.
        DES_ecb3_encrypt(&src, &dst, &m_s->k[0], &m_s->k[1], &m_s->k[2], enc ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(b, dst, 8);
    };
    return encipherChunks(in, n, out, outLen, 64, 8, fn);
}

bool QVDesCrypt::decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                          std::size_t* outLen) {
    if (!m_s) return false;
    // The same block function as in encipher; decipherChunks passes false, which selects
    // DES_DECRYPT.
    auto fn = [this](const unsigned char* a, unsigned char* b, bool enc) {
        DES_cblock src, dst;
        std::memcpy(src, a, 8);
        DES_ecb3_encrypt(&src, &dst, &m_s->k[0], &m_s->k[1], &m_s->k[2], enc ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(b, dst, 8);
    };
    return decipherChunks(in, n, out, capacity, outLen, 64, 8, fn);
}

// ---- AES ----

struct QVAesCrypt::Schedules {
    // AES deciphering uses other round keys than enciphering, so each direction has a schedule of
    // its own.
    AES_KEY enc;
    AES_KEY dec;
};

QVAesCrypt::QVAesCrypt(int compressAlgorithm) : QVCrypt(compressAlgorithm) {}
QVAesCrypt::~QVAesCrypt() = default;

// Derives both schedules from the 16 bytes in `m_raw`, so it has to run after every change to
// them.
void QVAesCrypt::schedule() {
    if (!m_s) m_s = std::make_unique<Schedules>();
    AES_set_encrypt_key(m_raw, 128, &m_s->enc);
    AES_set_decrypt_key(m_raw, 128, &m_s->dec);
}

void QVAesCrypt::setKey(int keyId) {
    m_keyId = keyId;
    std::memcpy(m_raw, keys::current()->aes[tableIndex(keyId, keys::kEntries)], 16);
    schedule();
}

void QVAesCrypt::setKey(const unsigned char* key, std::size_t len) {
    // Cleared first so that a short key is filled up with zeros and not with the rest of the
    // previous one: a 5-byte key sets bytes 0 to 4 and leaves 5 to 15 zero. Bytes past the 16th
    // are ignored.
    std::memset(m_raw, 0, sizeof m_raw);
    if (key) std::memcpy(m_raw, key, len < 16 ? len : 16);
    // Marks a key that did not come from the table.
    m_keyId = -1;
    schedule();
}

void QVAesCrypt::generateKey() { regenerate(keys::generateAes); }

// An incomplete block costs 16 + 4 = 20 bytes, so 40 bytes give 32 + 20 = 52.
std::size_t QVAesCrypt::cipherBound(std::size_t n) const { return n / 16 * 16 + (n % 16 ? 20 : 0); }

bool QVAesCrypt::encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) {
    if (!m_s) return false;
    // The direction flag is not needed, as OpenSSL has a separate function for each direction and
    // this one only enciphers.
    auto fn = [this](const unsigned char* a, unsigned char* b, bool) { AES_encrypt(a, b, &m_s->enc); };
    return encipherChunks(in, n, out, outLen, 16, 16, fn);
}

bool QVAesCrypt::decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                          std::size_t* outLen) {
    if (!m_s) return false;
    auto fn = [this](const unsigned char* a, unsigned char* b, bool) { AES_decrypt(a, b, &m_s->dec); };
    return decipherChunks(in, n, out, capacity, outLen, 16, 16, fn);
}

// ---- RC4 ----

struct QVRc4Crypt::States {
    // RC4 moves through its key stream with each byte, so the two directions keep separate
    // positions; with a single state, enciphering one buffer would spoil the deciphering of the
    // next.
    RC4_KEY enc;
    RC4_KEY dec;
};

QVRc4Crypt::QVRc4Crypt(int compressAlgorithm) : QVCrypt(compressAlgorithm) {}
QVRc4Crypt::~QVRc4Crypt() = default;

// Puts both key streams back to the start. Later buffers continue where the last one stopped, so
// they must be deciphered in the order in which they were enciphered, counted from the same
// setKey.
void QVRc4Crypt::setKey(int keyId) {
    m_keyId = keyId;
    auto t = keys::current();
    const unsigned char* k = t->rc4[tableIndex(keyId, keys::kEntries)];
    if (!m_s) m_s = std::make_unique<States>();
    RC4_set_key(&m_s->enc, 8, k);
    RC4_set_key(&m_s->dec, 8, k);
}

void QVRc4Crypt::generateKey() { regenerate(keys::generateRc4); }

// A stream cipher adds no padding and no count, so the length stays as it is.
std::size_t QVRc4Crypt::cipherBound(std::size_t n) const { return n; }

bool QVRc4Crypt::encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) {
    if (!m_s) return false;
    if (n) RC4(&m_s->enc, n, in, out);
    *outLen = n;
    return true;
}

bool QVRc4Crypt::decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                          std::size_t* outLen) {
    // Checked before RC4 runs, so a buffer refused here does not move the key stream.
    if (!m_s || n > capacity) return false;
    if (n) RC4(&m_s->dec, n, in, out);
    *outLen = n;
    return true;
}

// ---- RSA ----

namespace {
// PKCS #1 v1.5 padding takes at least 11 bytes, so a 128-byte block carries at most 128 - 11 = 117
// bytes of data.
constexpr std::size_t kRsaPiece = 117;
constexpr std::size_t kRsaBlock = 128;

BIGNUM* bnFromHex(const std::string& hex) {
    // BN_hex2bn allocates the number only if the pointer is null on entry; the caller owns what is
    // returned.
    BIGNUM* b = nullptr;
    if (BN_hex2bn(&b, hex.c_str()) == 0) return nullptr;
    return b;
}
}  // namespace

QVRsaCrypt::QVRsaCrypt(int compressAlgorithm) : QVCrypt(compressAlgorithm) {}
QVRsaCrypt::~QVRsaCrypt() { freeKeys(); }

// RSA_free accepts null, and the pointers are reset, so this may run at any time, also twice.
void QVRsaCrypt::freeKeys() {
    RSA_free(static_cast<RSA*>(m_public));
    RSA_free(static_cast<RSA*>(m_private));
    m_public = m_private = nullptr;
}

// Builds a public key for encipher and a private key for decipher from one table entry. The old
// pair is freed first, so after a failure the object has no key and both operations return false.
void QVRsaCrypt::setKey(int keyId) {
    m_keyId = keyId;
    freeKeys();
    auto t = keys::current();
    const keys::RsaKey& k = t->rsa[tableIndex(keyId, keys::kRsaEntries)];
    RSA* pub = RSA_new();
    RSA* priv = RSA_new();
    // The modulus and the exponent are read twice because each RSA object takes ownership of its
    // own numbers.
    BIGNUM *n1 = bnFromHex(k.n), *e1 = bnFromHex(t->rsaE), *n2 = bnFromHex(k.n), *e2 = bnFromHex(t->rsaE),
           *d = bnFromHex(k.d), *p = bnFromHex(k.p), *q = bnFromHex(k.q);
    bool ok = pub && priv && n1 && e1 && n2 && e2 && d && p && q;
    if (ok && RSA_set0_key(pub, n1, e1, nullptr) == 1) {
        // On success the RSA object owns these numbers; setting them to null keeps the clean-up
        // below from freeing them again. After a failure they are still ours and are freed there.
        n1 = e1 = nullptr;
    } else {
        ok = false;
    }
    if (ok && RSA_set0_key(priv, n2, e2, d) == 1) {
        n2 = e2 = d = nullptr;
    } else {
        ok = false;
    }
    if (ok && RSA_set0_factors(priv, p, q) == 1) {
        p = q = nullptr;
    } else {
        ok = false;
    }
    BN_free(n1);
    BN_free(e1);
    BN_free(n2);
    BN_free(e2);
    // The private parts are wiped before their memory is released.
    BN_clear_free(d);
    BN_clear_free(p);
    BN_clear_free(q);
    if (!ok) {
        RSA_free(pub);
        RSA_free(priv);
        eng::logLine("Failed to set RSA key %d: the key table entry is not usable.", keyId);
        return;
    }
    m_public = pub;
    m_private = priv;
}

void QVRsaCrypt::generateKey() { regenerate(keys::generateRsa); }

// Rounds up to whole pieces: 200 bytes give (200 + 116) / 117 = 2 pieces, so 256 bytes. 0 bytes
// give 0.
std::size_t QVRsaCrypt::cipherBound(std::size_t n) const { return (n + kRsaPiece - 1) / kRsaPiece * kRsaBlock; }

bool QVRsaCrypt::encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) {
    RSA* pub = static_cast<RSA*>(m_public);
    if (!pub) return false;
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; i += kRsaPiece) {
        const std::size_t len = n - i < kRsaPiece ? n - i : kRsaPiece;
        int r = RSA_public_encrypt(static_cast<int>(len), in + i, out + o, pub, RSA_PKCS1_PADDING);
        // The other loops rely on blocks of exactly 128 bytes, so a key of another size is refused
        // here, as is an error (-1).
        if (r != static_cast<int>(kRsaBlock)) {
            reportOpenSslError();
            return false;
        }
        o += kRsaBlock;
    }
    *outLen = o;
    return true;
}

bool QVRsaCrypt::decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                          std::size_t* outLen) {
    RSA* priv = static_cast<RSA*>(m_private);
    if (!priv || n % kRsaBlock != 0) return false;
    const std::size_t blocks = n / kRsaBlock;
    if (blocks == 0) {
        *outLen = 0;
        return true;
    }
    unsigned char piece[kRsaBlock];
    // The last block is deciphered first, because only its content tells how long the plain data
    // is; this allows the capacity test before anything is written to `out`. The loop deciphers it
    // a second time.
    int lastLen = RSA_private_decrypt(static_cast<int>(kRsaBlock), in + n - kRsaBlock, piece, priv, RSA_PKCS1_PADDING);
    if (lastLen < 0) {
        reportOpenSslError();
        return false;
    }
    // encipher never makes an empty block, so a length of 0 is taken as damage.
    if (lastLen == 0 || static_cast<std::size_t>(lastLen) > kRsaPiece) return false;
    // Two blocks with 83 bytes in the last give 117 + 83 = 200.
    const std::size_t plain = (blocks - 1) * kRsaPiece + static_cast<std::size_t>(lastLen);
    if (plain > capacity) return false;
    for (std::size_t b = 0; b < blocks; ++b) {
        int r = RSA_private_decrypt(static_cast<int>(kRsaBlock), in + b * kRsaBlock, piece, priv, RSA_PKCS1_PADDING);
        if (r < 0) {
            reportOpenSslError();
            return false;
        }
        // Each block but the last must hold a full piece; a shorter one would leave a gap, as the
        // offsets in `out` are multiples of 117.
        const std::size_t want = b + 1 < blocks ? kRsaPiece : static_cast<std::size_t>(lastLen);
        if (static_cast<std::size_t>(r) != want) return false;
        std::memcpy(out + b * kRsaPiece, piece, want);
    }
    *outLen = plain;
    return true;
}

// ---- MD5 ----

int QVMd5Crypt::encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) {
    // Writes just the 16-byte digest, without the compression stage and trailing length of the
    // base class, and uses no key.
    if (!outLen || !out || (inLen && !in) || *outLen < 16) return 0;
    static const unsigned char kEmpty = 0;
    MD5(inLen ? in : &kEmpty, inLen, out);
    *outLen = 16;
    return 1;
}

std::size_t QVMd5Crypt::getEncryptedBufferSize(const unsigned char*, std::size_t) { return 16; }
// A digest cannot be turned back, so deciphering always refuses and its size is 0.
int QVMd5Crypt::decryptBuffer(const unsigned char*, std::size_t, unsigned char*, std::size_t*) { return 0; }
std::size_t QVMd5Crypt::getDecryptedBufferSize(const unsigned char*, std::size_t) { return 0; }

// ---- QVCryptModule ----

QVCryptModule::QVCryptModule() : m_random(static_cast<uint32_t>(std::time(nullptr))) {}

QVCryptModule::~QVCryptModule() {
    // Empty slots hold null, for which delete does nothing.
    for (Slot& s : m_slots) delete s.instance;
}

// The object comes back without a key, so the caller has to call setKey before it processes data.
// MD5 takes no compression number.
QVCrypt* QVCryptModule::createCryptAlgorithm(int algorithm, int compression) {
    QVCrypt* c = nullptr;
    switch (algorithm) {
        case DES: c = new QVDesCrypt(compression); break;
        case AES: c = new QVAesCrypt(compression); break;
        case RC4: c = new QVRc4Crypt(compression); break;
        case RSA: c = new QVRsaCrypt(compression); break;
        case MD5: c = new QVMd5Crypt(); break;
        default: return nullptr;
    }
    c->init();
    return c;
}

int QVCryptModule::addCrypt(int algorithm, int compression) {
    // A generator of our own: reseeding the C library's would disturb the
    // sequence other parts of the game draw from.
    std::minstd_rand gen(m_random);
    // The value drawn is kept as the seed for the next call, so each call continues the sequence.
    m_random = static_cast<uint32_t>(gen());
    // The mask keeps the seed from being negative, so it cannot equal -1, which marks a free slot.
    // The caller can read it with getCrypt and pass it to setCrypt to select the same key id
    // elsewhere.
    const int32_t seed = static_cast<int32_t>(m_random & 0x7fffffffU);
    for (int i = 0; i < kSlots; ++i) {
        if (m_slots[i].seed == -1 && !m_slots[i].instance) {
            setCrypt(algorithm, compression, seed, i);
            return i;
        }
    }
    // All slots are taken.
    return -1;
}

int QVCryptModule::setCrypt(int algorithm, int compression, int32_t seed, int slot) {
    if (slot < 0 || slot >= kSlots || algorithm < 1 || algorithm > 5) return 0;
    Slot& s = m_slots[slot];
    // The same algorithm and seed keep the present instance, and with it the position in an RC4
    // key stream.
    if (s.instance && s.algorithm == algorithm && s.seed == seed) return 1;
    s.seed = seed;
    s.algorithm = algorithm;
    // Pointers obtained earlier from instanceAt for this slot are invalid from here on.
    delete s.instance;
    s.instance = createCryptAlgorithm(algorithm, compression);
    if (!s.instance) return 0;
    // The key follows from the seed alone, so equal seeds select equal key ids.
    s.instance->setKey(keys::keyIdFromSeed(seed));
    return 1;
}

// Each output pointer may be null if its value is not wanted; for an empty slot none of them is
// written.
int QVCryptModule::getCrypt(int* algorithm, int* compression, int32_t* seed, int slot) const {
    QVCrypt* c = instanceAt(slot);
    if (!c) return 0;
    if (algorithm) *algorithm = m_slots[slot].algorithm;
    if (compression) *compression = c->compressAlgorithmEnum();
    if (seed) *seed = m_slots[slot].seed;
    return 1;
}

int QVCryptModule::removeCrypt(int slot) {
    if (slot < 0 || slot >= kSlots) return 0;
    Slot& s = m_slots[slot];
    // Must come before the reset, which would lose the only pointer to the instance. Removing from
    // an empty slot also returns 1.
    delete s.instance;
    s = Slot();
    return 1;
}

// The common range check of the calls below: a bad slot number and an empty slot both give null.
QVCrypt* QVCryptModule::instanceAt(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return m_slots[slot].instance;
}

int QVCryptModule::encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen,
                                 int slot) {
    QVCrypt* c = instanceAt(slot);
    return c ? c->encryptBuffer(in, inLen, out, outLen) : 0;
}

int QVCryptModule::decryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen,
                                 int slot) {
    QVCrypt* c = instanceAt(slot);
    return c ? c->decryptBuffer(in, inLen, out, outLen) : 0;
}

// Returns 1 in every case; an empty slot or a refused input shows as a size of 0.
int QVCryptModule::getEncryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot) {
    QVCrypt* c = instanceAt(slot);
    if (size) *size = c ? c->getEncryptedBufferSize(in, inLen) : 0;
    return 1;
}

int QVCryptModule::getDecryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot) {
    QVCrypt* c = instanceAt(slot);
    if (size) *size = c ? c->getDecryptedBufferSize(in, inLen) : 0;
    return 1;
}

// Works on the whole file in memory: reads it, asks for the output size, converts and writes. With
// a compressor, enciphering compresses twice, once for the size and once for the data.
int QVCryptModule::processFile(const char* source, const char* target, int slot, bool encrypt) {
    QVCrypt* c = instanceAt(slot);
    if (!c || !source || !target) return 0;
    std::FILE* f = std::fopen(source, "rb");
    if (!f) return 0;
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + got);
    // fread returns 0 both at the end and on an error, so the two are told apart here, while the
    // stream is still open.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) return 0;
    std::size_t bound = encrypt ? c->getEncryptedBufferSize(data.data(), data.size())
                                : c->getDecryptedBufferSize(data.data(), data.size());
    // At least one byte, so that data() is not null; `outLen` still carries the real bound, even
    // if that is 0.
    std::vector<unsigned char> out(bound ? bound : 1);
    std::size_t outLen = bound;
    int ok = encrypt ? c->encryptBuffer(data.data(), data.size(), out.data(), &outLen)
                     : c->decryptBuffer(data.data(), data.size(), out.data(), &outLen);
    if (!ok) return 0;
    // Opened only after the conversion has succeeded, so a failure before this leaves an existing
    // target intact, and source and target may be the same path.
    std::FILE* t = std::fopen(target, "wb");
    if (!t) return 0;
    const bool written = outLen == 0 || std::fwrite(out.data(), 1, outLen, t) == outLen;
    // Closing flushes buffered data, so a write error may show only here. It is a statement of its
    // own so that the file is closed even after a failed write.
    const bool closed = std::fclose(t) == 0;
    return written && closed ? 1 : 0;
}

int QVCryptModule::encryptFile(const char* source, const char* target, int slot) {
    return processFile(source, target, slot, true);
}

int QVCryptModule::decryptFile(const char* source, const char* target, int slot) {
    return processFile(source, target, slot, false);
}

// ---- C interface ----

namespace {
QVCryptModule* g_module = nullptr;
// Counts the users of the one module; the last destroyQvCryptModule deletes it.
int g_users = 0;
}  // namespace

extern "C" {

int initQvCryptModule() {
    // Counted even if the module already exists and 0 is returned, so each call needs its own
    // destroy. Two calls return 1 and then 0; the two matching destroys return 0 and then 1.
    ++g_users;
    if (g_module) return 0;
    g_module = new QVCryptModule();
    return 1;
}

int destroyQvCryptModule() {
    // An extra destroy must not push the count below zero, or the next user's module would be
    // deleted at the wrong time.
    if (g_users > 0) --g_users;
    if (g_users == 0 && g_module) {
        delete g_module;
        g_module = nullptr;
        return 1;
    }
    return 0;
}

// Without a module the answer is -1, since 0 is a valid slot number; the functions below return 0.
int addCrypt(int algorithm, int compression) { return g_module ? g_module->addCrypt(algorithm, compression) : -1; }
int setCrypt(int algorithm, int compression, int32_t seed, int slot) {
    return g_module ? g_module->setCrypt(algorithm, compression, seed, slot) : 0;
}
int getCrypt(int* algorithm, int* compression, int32_t* seed, int slot) {
    return g_module ? g_module->getCrypt(algorithm, compression, seed, slot) : 0;
}
int removeCrypt(int slot) { return g_module ? g_module->removeCrypt(slot) : 0; }
int encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen, int slot) {
    return g_module ? g_module->encryptBuffer(in, inLen, out, outLen, slot) : 0;
}
int decryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen, int slot) {
    return g_module ? g_module->decryptBuffer(in, inLen, out, outLen, slot) : 0;
}
// Without a module `size` is left unwritten, so the caller has to look at the return value first.
int getEncryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot) {
    return g_module ? g_module->getEncryptedBufferSize(in, inLen, size, slot) : 0;
}
int getDecryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot) {
    return g_module ? g_module->getDecryptedBufferSize(in, inLen, size, slot) : 0;
}
int encryptFile(const char* source, const char* target, int slot) {
    return g_module ? g_module->encryptFile(source, target, slot) : 0;
}
int decryptFile(const char* source, const char* target, int slot) {
    return g_module ? g_module->decryptFile(source, target, slot) : 0;
}

}  // extern "C"
