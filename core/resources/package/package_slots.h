// Package slots: up to 20 packages open at once, each opened with the key of
// a package key id, read and edited by entity name; plus one-shot functions
// for tools that open a package, do one thing and close it.
//
// The key of a package is never stored in it: `getPackagekey` looks it up in
// the key tables (core/resources/codec/key_tables.h). The slot table is unlocked;
// its users serialise (the game's file reads hold one lock around it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/resources/package/npk.h"

constexpr int kPackageSlots = 20;
constexpr std::size_t kPackagePathMax = 1024;

struct PackageSlot {
    int32_t index;  // -1 while free
    int32_t keyId;  // -1 while free
    char path[kPackagePathMax];
    NPK_PACKAGE handle;  // null while free or when the open failed
};

extern PackageSlot gPackageInfo[kPackageSlots];

// The four key words of `keyId` (entry keyId mod 512 of the three tables).
void getPackagekey(int keyId, int out[4]);

// Slot functions; see the notes by each.
int packageOpen(const char* path, int keyId);  // slot or -1
bool packageHaveFile(int slot, const char* name);
// With a null buffer only the plain size is reported.
int packageReadFile(int slot, const char* name, void* buffer, std::size_t* size);
int packageWriteFile(int slot, const char* name, const char* sourcePath);
int packageDeleteFile(int slot, const char* name);
// Writes the package back (only when it was changed) and frees the slot;
// 0 for a bad or free slot, or when the write-back failed.
int packageClose(int slot);

// One-shot tool functions.
int packageCreate(const char* path, int* keyId);
int packageOpenFile(const char* path, const char* name, int keyId, void* buffer, std::size_t* size);
bool packageIsExistFile(const char* path, const char* name, int keyId);
int packageRemoveFile(const char* path, const char* name, int keyId);
int packageAddFile(const char* path, const char* name, const char* sourcePath, bool compress, bool encipher, int keyId);
