// Resource package container: many named entities in one file, read by name.
//
// Layout (version 27, little-endian): a 24-byte header ("QVPK", version,
// entity count, table offset 24, data offset, package time), the entity table
// (per entity a 28-byte record followed by its name) enciphered as one block
// with XXTEA, then the entity data. Versions 21 to 27 and the signature
// "NPAK" are read; version 27 "QVPK" is written.
//
// Entities are enciphered with TEA and/or XXTEA under the 128-bit package key
// and may be compressed with zlib, as their flags say. Names are compared
// without regard to case, with "\" taken as "/".
//
// Everything read from a package file is checked before use: counts, name
// lengths, offsets and sizes that do not fit the table or the file make the
// open fail (-9, or -50 for the offsets a wrong key produces) or the entity
// read fail (-18, -30); nothing is read or written past a buffer.
//
// Status functions return 1 or a negative code, which is also kept as the
// last error (npk_error). The library is not thread-safe: callers serialise.
#pragma once

#include <cstddef>
#include <cstdint>

struct NpkPackage;
struct NpkEntity;
typedef NpkPackage* NPK_PACKAGE;
typedef NpkEntity* NPK_ENTITY;
typedef const char* NPK_CSTR;

enum : uint32_t {
    NPK_ENTITY_ENCRYPT_XXTEA = 0x10,
    NPK_ENTITY_ENCRYPT_TEA = 0x100,
    NPK_ENTITY_COMPRESS_ZLIB = 0x1000,
    NPK_ENTITY_COMPRESS_OTHER = 0x10000,
    NPK_ENTITY_REVERSE = 0x100000,  // TEA after compression
};

enum {
    NPK_SUCCESS = 1,
    NPK_ERROR_FileNotFound = -1,
    NPK_ERROR_FileOpenError = -2,
    NPK_ERROR_FileSaveError = -3,
    NPK_ERROR_FileReadError = -4,
    NPK_ERROR_PermissionDenied = -5,
    NPK_ERROR_ReadOnlyFile = -6,
    NPK_ERROR_FailToGetFiletime = -7,
    NPK_ERROR_NotValidFilename = -8,
    NPK_ERROR_NotValidPackage = -9,
    NPK_ERROR_CannotFindEntity = -10,
    NPK_ERROR_CannotCreateFile = -11,
    NPK_ERROR_PackageHasNoName = -12,
    NPK_ERROR_PackageHasNoVersion = -13,
    NPK_ERROR_ZeroFileSize = -14,
    NPK_ERROR_SameEntityExist = -15,
    NPK_ERROR_FailToSetFiletime = -17,
    NPK_ERROR_NotValidEntity = -18,
    NPK_ERROR_NotValidEntityName = -20,
    NPK_ERROR_BufferIsNull = -29,
    NPK_ERROR_FailToDecompress = -30,
    NPK_ERROR_NeedSpecifiedTeaKey = -33,
    NPK_ERROR_EntityIsNull = -40,
    NPK_ERROR_PackageIsNull = -41,
    NPK_ERROR_EntityIsNotInThePackage = -42,
    NPK_ERROR_CantReadCompressedFileByPartial = -43,
    NPK_ERROR_FileAlreadyExists = -46,
    NPK_ERROR_NoEntityInPackage = -47,
    NPK_ERROR_InvalidTeaKey = -50,
    NPK_ERROR_EntityIsNotReady = -51,
    NPK_ERROR_PackageIsNotReady = -52,
    NPK_ERROR_NotEnoughMemory = -100,
    NPK_ERROR_NotEnoughDiskSpace = -101,
    NPK_ERROR_CannotFindPackage = -103,
    NPK_ERROR_CancelByCallback = -200,
    NPK_ERROR_OldVersion = -255,
    NPK_ERROR_ReadOffsetAlign = -48,
};

// Progress: (direction 0 read / 1 write, kind 1 table / 2 data / 3 header /
// 4 save, name, done, total); returning false cancels with -200.
typedef bool (*NPK_CALLBACK)(int direction, int kind, NPK_CSTR name, std::size_t done, std::size_t total);

// Packages. `key` is four 32-bit words.
NPK_PACKAGE npk_package_open(NPK_CSTR path, const int key[4]);
NPK_PACKAGE npk_package_open_with_fd(NPK_CSTR name, int fd, long offset, long size, const int key[4]);
int npk_package_alloc(NPK_PACKAGE* out, const int key[4]);
int npk_package_init(NPK_PACKAGE package);
int npk_package_clear(NPK_PACKAGE package);
int npk_package_close(NPK_PACKAGE package);
int npk_package_save(NPK_PACKAGE package, NPK_CSTR path, bool overwrite);
NPK_ENTITY npk_package_get_entity(NPK_PACKAGE package, NPK_CSTR name);
NPK_ENTITY npk_package_get_first_entity(NPK_PACKAGE package);
int npk_package_get_entity_count(NPK_PACKAGE package);
int npk_package_get_version(NPK_PACKAGE package);
// True once an add, remove or re-flag changed the package since it was
// opened or saved.
bool npk_package_is_modified(NPK_PACKAGE package);
int npk_package_add_file(NPK_PACKAGE package, NPK_CSTR file, NPK_CSTR name, NPK_ENTITY* out);
int npk_package_add_entity(NPK_PACKAGE package, NPK_ENTITY entity);
int npk_package_remove_entity(NPK_PACKAGE package, NPK_ENTITY entity);
int npk_package_detach_entity(NPK_PACKAGE package, NPK_ENTITY entity);
int npk_package_remove_all_entity(NPK_PACKAGE package);
int npk_package_detach_all_entity(NPK_PACKAGE package);

// Entities.
int npk_entity_alloc(NPK_ENTITY* out);
int npk_entity_init(NPK_ENTITY entity);
// Frees an entity that belongs to no package (a detached one).
int npk_entity_free(NPK_ENTITY entity);
NPK_ENTITY npk_entity_next(NPK_ENTITY entity);
int npk_entity_read(NPK_ENTITY entity, void* buffer);  // buffer of plain size
int npk_entity_read_partial(NPK_ENTITY entity, void* buffer, std::size_t offset, std::size_t size);
int npk_entity_export(NPK_ENTITY entity, NPK_CSTR path, bool overwrite);
int npk_entity_write(NPK_ENTITY entity, int fd, bool force);
std::size_t npk_entity_get_size(NPK_ENTITY entity);
std::size_t npk_entity_get_packed_size(NPK_ENTITY entity);
std::size_t npk_entity_get_offset(NPK_ENTITY entity);
NPK_CSTR npk_entity_get_name(NPK_ENTITY entity);
// The entity's modification time (seconds since the epoch), 0 without one.
int64_t npk_entity_get_modified_time(NPK_ENTITY entity);
bool npk_entity_is_ready(NPK_ENTITY entity);
// Whether the plain size the table states can come from the stored bytes:
// equal sizes where nothing was compressed, and no more than zlib's largest
// ratio where it was. Callers that size a buffer by the plain size ask this
// first, so a damaged table cannot make them allocate gigabytes.
bool npk_entity_sizes_fit(NPK_ENTITY entity);
uint32_t npk_entity_get_current_flag(NPK_ENTITY entity);
uint32_t npk_entity_get_new_flag(NPK_ENTITY entity);
int npk_entity_set_flag(NPK_ENTITY entity, uint32_t flag);
int npk_entity_add_flag(NPK_ENTITY entity, uint32_t flag);
int npk_entity_sub_flag(NPK_ENTITY entity, uint32_t flag);

// Library settings and errors.
void npk_enable_callback(NPK_CALLBACK cb, std::size_t chunkSize);
void npk_disable_callback();
void npk_enable_gluetime(int64_t time);
void npk_disable_gluetime();
int npk_error(int code);
int npk_last_error();
NPK_CSTR npk_error_to_str(int code);
void npk_log(NPK_CSTR format, ...) __attribute__((format(printf, 1, 2)));

// The block ciphers and the tail mixing, for tools and tests.
namespace npk {
void teaEncrypt(unsigned char* data, std::size_t size, const int key[4], bool tail);
void teaDecrypt(unsigned char* data, std::size_t size, const int key[4], bool tail);
void xxteaEncrypt(unsigned char* data, std::size_t size, const int key[4], bool tail);
void xxteaDecrypt(unsigned char* data, std::size_t size, const int key[4], bool tail);
}  // namespace npk
