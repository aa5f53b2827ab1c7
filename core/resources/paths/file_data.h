// Owning byte buffers returned by whole-file reads (`CCFileData`) and by
// package reads (`CCPackageFileData`). With auto-release set (the default)
// the buffer is freed with the object; a caller that takes the buffer clears
// auto-release first. Move-only.
#pragma once

#include <cstddef>
#include <cstdint>

class CCFileData {
public:
    CCFileData() = default;
    // Reads `name` through the game's file read (mode "rt").
    CCFileData(const char* name, bool terminate);
    // Adopts `buffer` (new[]) of `size` bytes.
    CCFileData(unsigned char* buffer, uint32_t size) : m_buffer(buffer), m_size(size) {}
    CCFileData(CCFileData&& o) noexcept;
    CCFileData& operator=(CCFileData&& o) noexcept;
    CCFileData(const CCFileData&) = delete;
    CCFileData& operator=(const CCFileData&) = delete;
    virtual ~CCFileData();

    virtual unsigned char* getBuffer() { return m_buffer; }
    virtual uint32_t getSize() { return m_size; }
    virtual bool getAutoRelease() { return m_autoRelease; }
    virtual void setAutoRelease(bool v) { m_autoRelease = v; }

private:
    unsigned char* m_buffer = nullptr;
    uint32_t m_size = 0;
    bool m_autoRelease = true;
};

class CCPackageFileData {
public:
    // Reads the entry named by the bare name of `file` from the package at
    // `package`, with the resource path manager's package key id.
    CCPackageFileData(const char* file, const char* package, bool terminate);
    CCPackageFileData(const CCPackageFileData&) = delete;
    CCPackageFileData& operator=(const CCPackageFileData&) = delete;
    virtual ~CCPackageFileData();

    virtual unsigned char* getBuffer() { return m_buffer; }
    virtual uint32_t getSize() { return m_size; }
    virtual bool getAutoRelease() { return m_autoRelease; }
    virtual void setAutoRelease(bool v) { m_autoRelease = v; }

private:
    unsigned char* m_buffer = nullptr;
    uint32_t m_size = 0;
    bool m_autoRelease = true;
};
