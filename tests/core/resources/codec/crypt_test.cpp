#include "core/resources/codec/crypt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/resources/codec/key_tables.h"
#include "engine/testing/captures.h"
#include "test_data.h"

using testdata::Bytes;

namespace {

std::unique_ptr<QVCrypt> make(int algorithm, int compression, int keyId = 3) {
    std::unique_ptr<QVCrypt> c(QVCryptModule::createCryptAlgorithm(algorithm, compression));
    if (c) c->setKey(keyId);
    return c;
}

Bytes encrypt(QVCrypt& c, const Bytes& in) {
    std::size_t bound = c.getEncryptedBufferSize(in.data(), in.size());
    Bytes out(bound + 1);
    std::size_t n = bound;
    EXPECT_EQ(c.encryptBuffer(in.data(), in.size(), out.data(), &n), 1);
    out.resize(n);
    return out;
}

// Deciphers into a buffer of the reported bound plus a guard zone.
int decryptGuarded(QVCrypt& c, const Bytes& in, Bytes* out, std::size_t capacity = SIZE_MAX) {
    std::size_t bound = capacity == SIZE_MAX ? c.getDecryptedBufferSize(in.data(), in.size()) : capacity;
    Bytes buf(bound + 64, 0x5A);
    std::size_t n = bound;
    int r = c.decryptBuffer(in.data(), in.size(), buf.data(), &n);
    for (std::size_t i = bound; i < buf.size(); ++i) {
        EXPECT_EQ(buf[i], 0x5A) << "write past capacity at " << i;
    }
    if (r && out) out->assign(buf.begin(), buf.begin() + static_cast<long>(n));
    return r;
}

// Key tables with known entries at index 0, for the reference vectors.
class KnownKeys : public ::testing::Test {
protected:
    void SetUp() override {
        auto t = std::make_shared<keys::KeyTables>(*keys::current());
        Bytes k1 = testdata::fromHex("0123456789ABCDEF"), k2 = testdata::fromHex("23456789ABCDEF01"),
              k3 = testdata::fromHex("456789ABCDEF0123");
        std::copy(k1.begin(), k1.end(), t->des[0][0]);
        std::copy(k2.begin(), k2.end(), t->des[1][0]);
        std::copy(k3.begin(), k3.end(), t->des[2][0]);
        Bytes rc4 = testdata::fromHex("0102030405060708");
        std::copy(rc4.begin(), rc4.end(), t->rc4[0]);
        keys::install(t);
    }
    void TearDown() override { keys::useBuiltin(); }
};

}  // namespace

// Guards the cipher primitives against the published reference vectors:
// AES-128 (FIPS-197 C.1), triple DES (SP 800-67 example), RC4 (RFC 6229,
// 64-bit key) and MD5 ("abc", RFC 1321).
TEST_F(KnownKeys, ReferenceVectors) {
    QVAesCrypt aes(0);
    Bytes key = testdata::fromHex("000102030405060708090a0b0c0d0e0f");
    aes.setKey(key.data(), key.size());
    EXPECT_EQ(aes.getKey(), -1);
    Bytes a = encrypt(aes, testdata::fromHex("00112233445566778899aabbccddeeff"));
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(testdata::toHex(a.data(), 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(testdata::toHex(a.data() + 16, 4), "10000000");

    auto des = make(QVCryptModule::DES, 0, 512);  // 512 mod 512 = entry 0
    std::string fox = "The qufck brown fox jump";
    Bytes d = encrypt(*des, Bytes(fox.begin(), fox.end()));
    ASSERT_EQ(d.size(), 64u + 4 + 4);
    EXPECT_EQ(testdata::toHex(d.data(), 24), "a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900");

    auto rc4 = make(QVCryptModule::RC4, 0, 0);
    Bytes r = encrypt(*rc4, Bytes(16, 0));
    EXPECT_EQ(testdata::toHex(r.data(), 16), "97ab8a1bf0afb96132f2f67258da15a8");

    auto md5 = make(QVCryptModule::MD5, 4);
    std::string abc = "abc";
    Bytes m = encrypt(*md5, Bytes(abc.begin(), abc.end()));
    EXPECT_EQ(testdata::toHex(m.data(), m.size()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5->getDecryptedBufferSize(m.data(), m.size()), 0u);
}

// Guards the framing sizes other tools rely on: block padding, the count of
// the last block, and the trailing length.
TEST(Crypt, EncipheredSizes) {
    struct Case {
        int algorithm;
        std::size_t in, out;
    } cases[] = {{QVCryptModule::AES, 32, 36},   {QVCryptModule::AES, 33, 56},   {QVCryptModule::AES, 0, 4},
                 {QVCryptModule::DES, 64, 68},   {QVCryptModule::DES, 65, 136},  {QVCryptModule::DES, 1, 72},
                 {QVCryptModule::RSA, 117, 132}, {QVCryptModule::RSA, 118, 260}, {QVCryptModule::RC4, 10, 14},
                 {QVCryptModule::MD5, 1000, 16}};
    for (const Case& k : cases) {
        auto c = make(k.algorithm, 0);
        Bytes in = testdata::randomBytes(k.in);
        EXPECT_EQ(c->getEncryptedBufferSize(in.data(), in.size()), k.out) << k.algorithm << "/" << k.in;
        Bytes out = encrypt(*c, in);
        EXPECT_EQ(out.size(), k.out) << k.algorithm << "/" << k.in;
        if (k.algorithm == QVCryptModule::MD5) continue;
        EXPECT_EQ(out[out.size() - 4] | out[out.size() - 3] << 8, static_cast<int>(k.in));
        Bytes back;
        ASSERT_EQ(decryptGuarded(*c, out, &back), 1) << k.algorithm << "/" << k.in;
        EXPECT_EQ(back, in);
    }
}

// Guards every cipher x compressor pair against losing data, including the
// compression stage's length handling.
TEST(Crypt, EveryCipherAndCompressorRoundTrips) {
    eng::testing::LogCapture quiet;
    const std::size_t sizes[] = {0, 1, 33, 300, 5000};
    for (int algorithm = 1; algorithm <= 4; ++algorithm) {
        for (int compression = 0; compression <= 6; ++compression) {
            for (std::size_t size : sizes) {
                if (algorithm == QVCryptModule::RSA && size > 300) continue;  // slow private key
                auto enc = make(algorithm, compression);
                auto dec = make(algorithm, compression);  // RC4 deciphers with a freshly keyed state
                Bytes in = size % 2 ? testdata::randomBytes(size) : testdata::repetitive(size);
                Bytes out = encrypt(*enc, in);
                Bytes back;
                ASSERT_EQ(decryptGuarded(*dec, out, &back), 1) << algorithm << "/" << compression << "/" << size;
                EXPECT_EQ(back, in) << algorithm << "/" << compression << "/" << size;
            }
        }
    }
}

// Guards against trusting counts and lengths read from the cipher text:
// wrong tail counts, wrong trailing lengths, short outputs and a wrong RSA
// key are refused without writing past the output.
TEST(Crypt, DamagedCipherTextIsRefused) {
    eng::testing::LogCapture log;
    Bytes in = testdata::randomBytes(33);
    auto aes = make(QVCryptModule::AES, 0);
    Bytes good = encrypt(*aes, in);  // 32 + 16 + count + length
    auto setCount = [](Bytes b, uint32_t count, std::size_t at) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(count >> (8 * i));
        return b;
    };
    const std::size_t countAt = good.size() - 8, lengthAt = good.size() - 4;
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"count 0", setCount(good, 0, countAt)},
        {"count 16", setCount(good, 16, countAt)},
        {"count huge", setCount(good, 0x7fffffff, countAt)},
        {"length differs", setCount(good, 34, lengthAt)},
        {"length huge", setCount(good, 0xffffffff, lengthAt)},
        {"ragged size", Bytes(good.begin(), good.end() - 1)},
        {"too short", Bytes(good.begin(), good.begin() + 3)},
    };
    for (const Case& k : cases) EXPECT_EQ(decryptGuarded(*aes, k.data, nullptr, 64), 0) << k.what;
    EXPECT_EQ(aes->getDecryptedBufferSize(cases[4].data.data(), cases[4].data.size()), 0u);
    // Output one byte short.
    EXPECT_EQ(decryptGuarded(*aes, good, nullptr, 32), 0);

    auto des = make(QVCryptModule::DES, 0);
    Bytes d = encrypt(*des, testdata::randomBytes(65));
    EXPECT_EQ(decryptGuarded(*des, setCount(d, 64, d.size() - 8), nullptr, 200), 0);

    // A compressed payload whose stated length disagrees is refused.
    auto zaes = make(QVCryptModule::AES, 4);
    Bytes z = encrypt(*zaes, testdata::repetitive(1000));
    EXPECT_EQ(decryptGuarded(*zaes, setCount(z, 999, z.size() - 4), nullptr, 2000), 0);

    auto rsa = make(QVCryptModule::RSA, 0, 1);
    auto other = make(QVCryptModule::RSA, 0, 2);
    Bytes r = encrypt(*rsa, testdata::randomBytes(50));
    EXPECT_EQ(decryptGuarded(*other, r, nullptr, 200), 0);
    EXPECT_TRUE(log.contains("error="));
}

// Guards data from other tools: they compress empty input to nothing, so an
// empty plaintext enciphered with QuickLZ is just the trailing length 0. It
// deciphers to empty, with the block ciphers and the stream cipher alike.
TEST(Crypt, EmptyQuickLzFrameFromOtherTools) {
    const Bytes frame = testdata::fromHex("00000000");
    for (int algorithm : {QVCryptModule::AES, QVCryptModule::DES, QVCryptModule::RC4}) {
        auto c = make(algorithm, 1);
        Bytes back(1, 0xEE);
        ASSERT_EQ(decryptGuarded(*c, frame, &back), 1) << algorithm;
        EXPECT_TRUE(back.empty()) << algorithm;
        back.assign(1, 0xEE);
        ASSERT_EQ(decryptGuarded(*c, frame, &back, 0), 1) << algorithm;
        EXPECT_TRUE(back.empty()) << algorithm;
    }
}

// Guards the slot rules of the module: bounds, reuse of an identical slot
// (an RC4 stream keeps its position), 128 slots, and the use count.
TEST(CryptModule, SlotsAndUseCount) {
    EXPECT_EQ(addCrypt(2, 0), -1);  // no module yet
    EXPECT_EQ(setCrypt(2, 0, 1, 0), 0);
    EXPECT_EQ(initQvCryptModule(), 1);
    EXPECT_EQ(initQvCryptModule(), 0);  // second user shares it

    EXPECT_EQ(setCrypt(0, 0, 1, 0), 0);
    EXPECT_EQ(setCrypt(6, 0, 1, 0), 0);
    EXPECT_EQ(setCrypt(3, 0, 1, 128), 0);
    EXPECT_EQ(removeCrypt(128), 0);

    ASSERT_EQ(setCrypt(QVCryptModule::RC4, 0, 42, 5), 1);
    int alg = 0, comp = -1;
    int32_t seed = 0;
    ASSERT_EQ(getCrypt(&alg, &comp, &seed, 5), 1);
    EXPECT_EQ(alg, 3);
    EXPECT_EQ(comp, 0);
    EXPECT_EQ(seed, 42);
    Bytes zeros(8, 0), first(12), second(12);
    std::size_t n = first.size();
    ASSERT_EQ(encryptBuffer(zeros.data(), 8, first.data(), &n, 5), 1);
    ASSERT_EQ(setCrypt(QVCryptModule::RC4, 0, 42, 5), 1);  // same: keeps the stream
    n = second.size();
    ASSERT_EQ(encryptBuffer(zeros.data(), 8, second.data(), &n, 5), 1);
    EXPECT_NE(Bytes(first.begin(), first.begin() + 8), Bytes(second.begin(), second.begin() + 8));
    ASSERT_EQ(setCrypt(QVCryptModule::RC4, 0, 43, 5), 1);
    ASSERT_EQ(setCrypt(QVCryptModule::RC4, 0, 42, 5), 1);  // rekeyed: stream restarts
    n = second.size();
    ASSERT_EQ(encryptBuffer(zeros.data(), 8, second.data(), &n, 5), 1);
    EXPECT_EQ(first, second);

    std::size_t size = 99;
    EXPECT_EQ(getEncryptedBufferSize(zeros.data(), 8, &size, 77), 1);
    EXPECT_EQ(size, 0u);  // empty slot
    EXPECT_EQ(encryptBuffer(zeros.data(), 8, first.data(), &n, 77), 0);

    int taken = 1;
    while (addCrypt(QVCryptModule::MD5, 0) >= 0) ++taken;
    EXPECT_EQ(taken, QVCryptModule::kSlots);
    EXPECT_EQ(removeCrypt(9), 1);
    EXPECT_EQ(addCrypt(QVCryptModule::MD5, 0), 9);

    EXPECT_EQ(destroyQvCryptModule(), 0);  // first user leaves; module stays
    EXPECT_EQ(getCrypt(&alg, &comp, &seed, 5), 1);
    EXPECT_EQ(destroyQvCryptModule(), 1);
    EXPECT_EQ(getCrypt(&alg, &comp, &seed, 5), 0);
}

// Guards the file operations: a round trip through files, and refusal of a
// missing source or of damaged cipher text without creating the target.
TEST(CryptModule, FileRoundTrip) {
    ASSERT_EQ(initQvCryptModule(), 1);
    const std::string dir = ::testing::TempDir();
    const std::string plain = dir + "crypt_plain.bin", sealed = dir + "crypt_sealed.bin", back = dir + "crypt_back.bin",
                      none = dir + "crypt_none.bin";
    Bytes data = testdata::repetitive(4000);
    {
        std::ofstream(plain, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<long>(data.size()));
    }
    ASSERT_EQ(setCrypt(QVCryptModule::AES, 4, 1234, 0), 1);
    ASSERT_EQ(encryptFile(plain.c_str(), sealed.c_str(), 0), 1);
    ASSERT_EQ(decryptFile(sealed.c_str(), back.c_str(), 0), 1);
    std::ifstream f(back, std::ios::binary);
    Bytes got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, data);
    EXPECT_EQ(encryptFile((dir + "missing.bin").c_str(), none.c_str(), 0), 0);
    EXPECT_EQ(encryptFile(plain.c_str(), none.c_str(), 1), 0);  // empty slot
    std::remove(none.c_str());
    EXPECT_EQ(decryptFile(plain.c_str(), none.c_str(), 0), 0);  // not cipher text
    EXPECT_FALSE(std::ifstream(none).good());
    EXPECT_EQ(destroyQvCryptModule(), 1);
}

// Guards the replaceable key tables: a key file changes the keys in force, a
// broken one is refused and leaves them, and no diagnostic shows key text.
TEST(KeyTables, KeyFileReplacesBuiltin) {
    eng::testing::LogCapture log;
    auto builtin = keys::current();
    keys::KeyTables fresh = *builtin;
    ASSERT_TRUE(keys::generateAes(fresh));
    const std::string path = ::testing::TempDir() + "keys_test.txt";
    const std::string text = keys::formatKeyText(fresh);
    std::ofstream(path) << text;
    ASSERT_TRUE(keys::loadKeyFile(path));
    EXPECT_EQ(std::memcmp(keys::current()->aes, fresh.aes, sizeof fresh.aes), 0);

    std::string broken = text;
    broken.replace(broken.find("aes 7 ") + 6, 4, "zzzz");
    std::ofstream(path) << broken;
    std::string err;
    EXPECT_FALSE(keys::loadKeyFile(path, &err));
    EXPECT_NE(err.find("line"), std::string::npos);
    EXPECT_EQ(std::memcmp(keys::current()->aes, fresh.aes, sizeof fresh.aes), 0);
    std::ofstream(path) << text.substr(0, text.rfind('\n', text.size() / 2) + 1);
    EXPECT_FALSE(keys::loadKeyFile(path, &err));
    EXPECT_EQ(err, "missing entries");
    const std::string aes7 = text.substr(text.find("aes 7 ") + 6, 32);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(aes7), std::string::npos);
    }
    keys::useBuiltin();
    EXPECT_EQ(keys::current(), builtin);
    std::remove(path.c_str());
    for (int32_t seed : {0, 1, -1, INT32_MIN, INT32_MAX}) EXPECT_GE(keys::keyIdFromSeed(seed), 0);
}

// Guards against lines that hold no word (blanks, tabs, a carriage return)
// crashing the reader: they are skipped like empty lines.
TEST(KeyTables, LinesWithoutWordsAreSkipped) {
    const std::string text = keys::formatKeyText(*keys::current());
    for (const char* blank : {"\t\n", " \t \n", "\t\r\n", "\v\n", "\f \n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(blank)));
        const std::size_t mid = text.find('\n', text.size() / 2) + 1;
        const std::string padded = std::string(blank) + text.substr(0, mid) + blank + text.substr(mid) + blank;
        keys::KeyTables out;
        std::string err;
        EXPECT_TRUE(keys::parseKeyText(padded, out, &err)) << err;
        EXPECT_EQ(std::memcmp(out.aes, keys::current()->aes, sizeof out.aes), 0);
    }
}
