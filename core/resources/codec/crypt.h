// Cipher slots: 128 numbered slots, each holding one cipher with a key chosen
// from the key tables (core/resources/codec/key_tables.h) by the slot's seed, and
// optionally a compressor run before enciphering and after deciphering.
//
// Every enciphered buffer ends with the 4-byte little-endian length of the
// input as given (before compression). The bound functions tell the output
// size to allocate first; an operation whose output does not fit, whose input
// is damaged (counts or lengths that disagree with the data) or whose library
// call fails returns 0 and writes nothing past the output.
//
// Algorithms: 1 triple DES, 2 AES-128, 3 RC4, 4 RSA-1024 (PKCS #1 v1.5),
// 5 MD5. Block ciphers encipher each block on its own; this is a format the
// tools share, not a secure channel. Main thread only: slots are unlocked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QVCompress;

class QVCrypt {
public:
    // Takes compressor number `compressAlgorithm` (1..5; anything else: none).
    explicit QVCrypt(int compressAlgorithm = 0);
    virtual ~QVCrypt();
    QVCrypt(const QVCrypt&) = delete;
    QVCrypt& operator=(const QVCrypt&) = delete;

    virtual void init() {}
    virtual int getKey() const { return m_keyId; }
    virtual void setKey(int keyId) = 0;
    // Developer operation: replaces this algorithm's table in the key tables
    // in force with fresh random keys (the key tool writes them out).
    virtual void generateKey() = 0;
    // `outLen`: capacity in, bytes produced out.
    virtual int encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen);
    virtual std::size_t getEncryptedBufferSize(const unsigned char* in, std::size_t inLen);
    virtual int decryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen);
    virtual std::size_t getDecryptedBufferSize(const unsigned char* in, std::size_t inLen);

    int compressAlgorithmEnum() const { return m_compressAlgorithm; }

protected:
    // The cipher itself, over the (compressed) data; the trailing length is
    // added and checked by the base class. `cipherBound` is the enciphered
    // size of n data bytes without the trailing length.
    virtual std::size_t cipherBound(std::size_t n) const = 0;
    virtual bool encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) = 0;
    // Deciphers `n` bytes (the trailing length already removed); the output
    // holds at most `capacity` bytes.
    virtual bool decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                          std::size_t* outLen) = 0;

    int m_keyId = -1;

private:
    QVCompress* m_compressor = nullptr;
    int m_compressAlgorithm = 0;
};

class QVDesCrypt : public QVCrypt {
public:
    explicit QVDesCrypt(int compressAlgorithm = 0);
    ~QVDesCrypt() override;
    void setKey(int keyId) override;
    void generateKey() override;

protected:
    std::size_t cipherBound(std::size_t n) const override;
    bool encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) override;
    bool decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                  std::size_t* outLen) override;

private:
    struct Schedules;
    std::unique_ptr<Schedules> m_s;
};

class QVAesCrypt : public QVCrypt {
public:
    explicit QVAesCrypt(int compressAlgorithm = 0);
    ~QVAesCrypt() override;
    void setKey(int keyId) override;
    // Raw key: copies up to 16 bytes (zero-filled), key id -1.
    void setKey(const unsigned char* key, std::size_t len);
    void generateKey() override;

protected:
    std::size_t cipherBound(std::size_t n) const override;
    bool encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) override;
    bool decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                  std::size_t* outLen) override;

private:
    void schedule();
    struct Schedules;
    std::unique_ptr<Schedules> m_s;
    unsigned char m_raw[16] = {};
};

class QVRc4Crypt : public QVCrypt {
public:
    explicit QVRc4Crypt(int compressAlgorithm = 0);
    ~QVRc4Crypt() override;
    void setKey(int keyId) override;
    void generateKey() override;

protected:
    std::size_t cipherBound(std::size_t n) const override;
    bool encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) override;
    bool decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                  std::size_t* outLen) override;

private:
    struct States;
    std::unique_ptr<States> m_s;
};

class QVRsaCrypt : public QVCrypt {
public:
    explicit QVRsaCrypt(int compressAlgorithm = 0);
    ~QVRsaCrypt() override;
    void setKey(int keyId) override;
    void generateKey() override;

protected:
    std::size_t cipherBound(std::size_t n) const override;
    bool encipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t* outLen) override;
    bool decipher(const unsigned char* in, std::size_t n, unsigned char* out, std::size_t capacity,
                  std::size_t* outLen) override;

private:
    void freeKeys();
    void* m_public = nullptr;   // RSA*
    void* m_private = nullptr;  // RSA*
};

// The 16-byte digest of the input; deciphering does nothing. No compression.
class QVMd5Crypt : public QVCrypt {
public:
    QVMd5Crypt() : QVCrypt(0) {}
    explicit QVMd5Crypt(int) : QVCrypt(0) {}
    void setKey(int) override {}
    void generateKey() override {}
    int encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
    std::size_t getEncryptedBufferSize(const unsigned char* in, std::size_t inLen) override;
    int decryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
    std::size_t getDecryptedBufferSize(const unsigned char* in, std::size_t inLen) override;

protected:
    std::size_t cipherBound(std::size_t) const override { return 16; }
    bool encipher(const unsigned char*, std::size_t, unsigned char*, std::size_t*) override { return false; }
    bool decipher(const unsigned char*, std::size_t, unsigned char*, std::size_t, std::size_t*) override {
        return false;
    }
};

class QVCryptModule {
public:
    static constexpr int kSlots = 128;
    enum cryptAlgorithmEnum { DES = 1, AES = 2, RC4 = 3, RSA = 4, MD5 = 5 };

    QVCryptModule();
    ~QVCryptModule();
    QVCryptModule(const QVCryptModule&) = delete;
    QVCryptModule& operator=(const QVCryptModule&) = delete;

    // First free slot set as setCrypt does with a random seed; -1 when full.
    int addCrypt(int algorithm, int compression);
    int setCrypt(int algorithm, int compression, int32_t seed, int slot);
    int getCrypt(int* algorithm, int* compression, int32_t* seed, int slot) const;
    int removeCrypt(int slot);
    int encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen, int slot);
    int getEncryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot);
    int decryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen, int slot);
    int getDecryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot);
    int encryptFile(const char* source, const char* target, int slot);
    int decryptFile(const char* source, const char* target, int slot);

    // The cipher class of `algorithm` with compressor `compression`, init'ed;
    // null for an unknown number. The caller owns it.
    static QVCrypt* createCryptAlgorithm(int algorithm, int compression);

private:
    struct Slot {
        int32_t seed = -1;
        int32_t algorithm = 0;
        QVCrypt* instance = nullptr;
    };
    QVCrypt* instanceAt(int slot) const;
    int processFile(const char* source, const char* target, int slot, bool encrypt);

    Slot m_slots[kSlots];
    uint32_t m_random;
};

// The C interface over one process-wide, use-counted module. Every function
// does nothing and returns 0 (addCrypt: -1) while no module exists.
extern "C" {
int initQvCryptModule();
int destroyQvCryptModule();
int addCrypt(int algorithm, int compression);
int setCrypt(int algorithm, int compression, int32_t seed, int slot);
int getCrypt(int* algorithm, int* compression, int32_t* seed, int slot);
int removeCrypt(int slot);
int encryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen, int slot);
int decryptBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen, int slot);
int getEncryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot);
int getDecryptedBufferSize(const unsigned char* in, std::size_t inLen, std::size_t* size, int slot);
int encryptFile(const char* source, const char* target, int slot);
int decryptFile(const char* source, const char* target, int slot);
}
