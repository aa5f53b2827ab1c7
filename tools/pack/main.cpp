// Packing tool for resource packages.
//
//   game_pack [options] create  <package> <folder>   every file under folder
//   game_pack [options] list    <package>
//   game_pack [options] extract <package> <folder>
//   game_pack [options] add     <package> <entity> <file>
//   game_pack [options] remove  <package> <entity>
//   game_pack sign <private-key.pem> <file>         the file's signature
//
// `sign` prints the base64 RSA signature over the file's SHA-256 digest, the
// "Signature" a resource server's version.txt carries for a patch package
// when the game has a patch public key set.
//
// Options: --key-id N (default 0, the id the game opens packages with),
// --key-file PATH (replaces the built-in key tables; GAME_KEY_FILE does the
// same), --compress, --encipher (entities added by create/add), --bare
// (create: name entities by their bare file name, as the game looks them
// up; the default is the path relative to the folder), --exclude NAME
// (create: skip files and folders with this bare name; may repeat). Keys
// are never printed.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "core/resources/codec/key_tables.h"
#include "core/resources/package/npk.h"
#include "core/resources/package/package_slots.h"
#include "tools/cli/program_options.h"

namespace {

struct Options {
    int keyId = 0;
    bool compress = false;
    bool encipher = false;
    bool bare = false;
    std::set<std::string> exclude;
};

const char* const kSynopsis =
    "usage: game_pack [--key-id N] [--key-file PATH] [--compress] [--encipher] [--bare] [--exclude NAME]\n"
    "                 create <package> <folder> | list <package> | extract <package> <folder> |\n"
    "                 add <package> <entity> <file> | remove <package> <entity> |\n"
    "                 sign <private-key.pem> <file>";

int report(const char* what, int code) {
    std::fprintf(stderr, "game_pack: %s: %s\n", what, npk_error_to_str(code));
    return 1;
}

// A package that does not open with the key is either enciphered with
// another key or no package at all; the reader cannot tell which.
int reportOpen(const std::string& package, int code) {
    if (code == NPK_ERROR_NotValidPackage || code == NPK_ERROR_InvalidTeaKey || code == NPK_ERROR_PackageIsNotReady) {
        std::fprintf(stderr, "game_pack: %s: wrong key or not a package\n", package.c_str());
        return 1;
    }
    return report(package.c_str(), code);
}

uint32_t flagsFor(const Options& o) {
    uint32_t f = NPK_ENTITY_REVERSE;
    if (o.compress) f |= NPK_ENTITY_COMPRESS_ZLIB;
    if (o.encipher) f |= NPK_ENTITY_ENCRYPT_XXTEA;
    return f;
}

// Every regular file under root/rel, in name order; a folder or file whose
// bare name is excluded is skipped whole.
void collect(const std::string& root, const std::string& rel, const std::set<std::string>& exclude,
             std::vector<std::string>& out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* ent = readdir(d)) {
        std::string n = ent->d_name;
        if (n != "." && n != ".." && !exclude.count(n)) names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string r = rel.empty() ? n : rel + "/" + n;
        struct stat st;
        if (stat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            collect(root, r, exclude, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(r);
    }
}

std::string bareName(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

int create(const Options& o, const std::string& package, const std::string& folder) {
    int key[4];
    getPackagekey(o.keyId, key);
    NPK_PACKAGE p = nullptr;
    npk_package_alloc(&p, key);
    std::vector<std::string> files;
    collect(folder, "", o.exclude, files);
    for (const std::string& rel : files) {
        const std::string bare = bareName(rel);
        NPK_ENTITY e = nullptr;
        const std::string name = o.bare ? bare : rel;
        int r = npk_package_add_file(p, (folder + "/" + rel).c_str(), name.c_str(), &e);
        if (r != NPK_SUCCESS) {
            npk_package_close(p);
            return report(rel.c_str(), r);
        }
        npk_entity_set_flag(e, flagsFor(o));
    }
    int r = npk_package_save(p, package.c_str(), true);
    const int count = npk_package_get_entity_count(p);
    npk_package_close(p);
    if (r != NPK_SUCCESS) return report(package.c_str(), r);
    std::printf("game_pack: %s: %d entities\n", package.c_str(), count);
    return 0;
}

int list(const Options& o, const std::string& package) {
    int key[4];
    getPackagekey(o.keyId, key);
    NPK_PACKAGE p = npk_package_open(package.c_str(), key);
    if (!p) return reportOpen(package, npk_last_error());
    for (NPK_ENTITY e = npk_package_get_first_entity(p); e; e = npk_entity_next(e))
        std::printf("%10zu %10zu %08x %s\n", npk_entity_get_size(e), npk_entity_get_packed_size(e),
                    npk_entity_get_current_flag(e), npk_entity_get_name(e));
    npk_package_close(p);
    return 0;
}

// Entity names that may be written under a folder: relative, not "." and
// with no ".." part (either slash separates parts, as in the package).
bool safeEntityName(const std::string& name) {
    if (name.empty() || name == "." || name[0] == '/' || name[0] == '\\') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Opens a fresh file for the entity under the folder `root`, making its
// folders, without following a symbolic link anywhere below `root`: a link
// found there (to a folder or as the file itself) is refused, and an
// existing file is replaced, never written through. -1 with errno set.
int openEntityFile(int root, const std::string& name) {
    int dir = ::dup(root);
    if (dir < 0) return -1;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find_first_of("/\\", start);
        if (slash == std::string::npos) break;
        const std::string part = name.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (::mkdirat(dir, part.c_str(), 0755) != 0 && errno != EEXIST) {
            ::close(dir);
            return -1;
        }
        const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        if (next < 0) return -1;
        dir = next;
    }
    const std::string leaf = name.substr(start);
    struct stat st;
    if (::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            ::close(dir);
            errno = ELOOP;
            return -1;
        }
        if (!S_ISDIR(st.st_mode)) ::unlinkat(dir, leaf.c_str(), 0);
    }
    const int fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int saved = errno;
    ::close(dir);
    errno = saved;
    return fd;
}

// Writes one entity's plain bytes under the folder; false with a message.
bool extractEntity(int root, NPK_ENTITY e, const std::string& name) {
    std::vector<unsigned char> data(npk_entity_get_size(e));
    const int r = npk_entity_read(e, data.empty() ? nullptr : data.data());
    if (r != NPK_SUCCESS) {
        report(name.c_str(), r);
        return false;
    }
    const int fd = openEntityFile(root, name);
    if (fd < 0) {
        std::fprintf(
            stderr, "game_pack: %s: cannot write it here (%s)\n", name.c_str(),
            errno == ELOOP || errno == ENOTDIR ? "a symbolic link or file is in its way" : std::strerror(errno));
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(npk_entity_get_modified_time(e));
    times[1].tv_nsec = 0;
    ::futimens(fd, times);
    ok = ::close(fd) == 0 && ok;
    if (!ok) std::fprintf(stderr, "game_pack: %s: write failed\n", name.c_str());
    return ok;
}

int extract(const Options& o, const std::string& package, const std::string& folder) {
    int key[4];
    getPackagekey(o.keyId, key);
    NPK_PACKAGE p = npk_package_open(package.c_str(), key);
    if (!p) return reportOpen(package, npk_last_error());
    // The target folder itself is the caller's choice; below it nothing is
    // followed.
    for (std::size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    const int root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        npk_package_close(p);
        std::fprintf(stderr, "game_pack: %s: cannot open the folder (%s)\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    int status = 0;
    for (NPK_ENTITY e = npk_package_get_first_entity(p); e; e = npk_entity_next(e)) {
        std::string name = npk_entity_get_name(e);
        // Entity names come from the package: refuse any that would leave the
        // target folder.
        if (!safeEntityName(name)) {
            std::fprintf(stderr, "game_pack: skipped unsafe entity name '%s'\n", name.c_str());
            status = 1;
            continue;
        }
        if (!extractEntity(root, e, name)) status = 1;
    }
    ::close(root);
    npk_package_close(p);
    return status;
}

int sign(const std::string& keyPath, const std::string& file) {
    std::FILE* kf = std::fopen(keyPath.c_str(), "r");
    if (!kf) {
        std::fprintf(stderr, "game_pack: %s: cannot read the key\n", keyPath.c_str());
        return 1;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_PrivateKey(kf, nullptr, nullptr, nullptr),
                                                            &EVP_PKEY_free);
    std::fclose(kf);
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        std::fprintf(stderr, "game_pack: %s: not an RSA private key\n", keyPath.c_str());
        return 1;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "game_pack: %s: cannot read\n", file.c_str());
        return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::size_t len = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSignUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestSignFinal(ctx.get(), nullptr, &len) != 1) {
        std::fprintf(stderr, "game_pack: %s: signing failed\n", file.c_str());
        return 1;
    }
    std::vector<unsigned char> sig(len);
    if (EVP_DigestSignFinal(ctx.get(), sig.data(), &len) != 1) {
        std::fprintf(stderr, "game_pack: %s: signing failed\n", file.c_str());
        return 1;
    }
    std::vector<unsigned char> text(4 * ((len + 2) / 3) + 1);
    EVP_EncodeBlock(text.data(), sig.data(), static_cast<int>(len));
    std::printf("%s\n", reinterpret_cast<const char*>(text.data()));
    return 0;
}

// Adds one file as an entity; a missing file or a name already in the
// package is said as such (the package is left as it was).
int add(const Options& o, const std::string& package, const std::string& name, const std::string& file) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "game_pack: %s: no such file to add\n", file.c_str());
        return 1;
    }
    int key[4];
    getPackagekey(o.keyId, key);
    NPK_PACKAGE p = npk_package_open(package.c_str(), key);
    if (!p) return reportOpen(package, npk_last_error());
    const bool present = npk_package_get_entity(p, name.c_str()) != nullptr;
    npk_package_close(p);
    if (present) {
        std::fprintf(stderr, "game_pack: %s: entity already exists (remove it first)\n", name.c_str());
        return 1;
    }
    return packageAddFile(package.c_str(), name.c_str(), file.c_str(), o.compress, o.encipher, o.keyId)
               ? 0
               : report(name.c_str(), npk_last_error());
}

}  // namespace

int main(int argc, char** argv) {
    cli::Program program(
        "game_pack",
        "Makes, lists, unpacks and edits the game's resource packages, and signs patch packages. Commands: create "
        "PACKAGE FOLDER (every file under the folder, named by its path below it, or by its bare name with "
        "--bare); list PACKAGE (one line per entity: its size, its packed size, its flags in hex (0x1000 "
        "compressed, 0x10 enciphered, 0x100000 enciphered after compression), its name); extract PACKAGE FOLDER (every "
        "entity under the folder, its "
        "folders kept); add PACKAGE ENTITY FILE; remove PACKAGE ENTITY; sign KEY.pem FILE (the base64 RSA "
        "signature over the file's SHA-256 digest, for a version.txt). Keys are never printed. Exit codes: 0 "
        "done, 1 the command failed, 2 a usage error.",
        kSynopsis);
    Options o;
    std::string keyFile;
    std::vector<std::string> exclude;
    std::vector<std::string> args;
    CLI::App& app = program.app();
    app.add_option("--key-id", o.keyId, "the package key to use (default 0, the one the game opens packages with)")
        ->check(cli::wholeNumber(0, INT32_MAX, "a key id, 0 or more"));
    app.add_option("--key-file", keyFile,
                   "replace the built-in key tables with this file's (GAME_KEY_FILE does the same)")
        ->check(CLI::ExistingFile);
    app.add_flag("--compress", o.compress, "compress the entities create and add write");
    app.add_flag("--encipher", o.encipher, "encipher the entities create and add write");
    app.add_flag("--bare", o.bare, "create: name entities by their bare file name, as the game looks them up");
    app.add_option("--exclude", exclude, "create: skip files and folders with this bare name (may repeat)")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("command", args, "the command and its arguments (see above)")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    if (const int exit = program.parse(argc, argv); exit >= 0) return exit;
    if (!keyFile.empty() && !keys::loadKeyFile(keyFile.c_str())) return 1;
    o.exclude.insert(exclude.begin(), exclude.end());
    const std::string& cmd = args[0];
    if (cmd == "sign" && args.size() == 3) return sign(args[1], args[2]);
    if (cmd == "create" && args.size() == 3) return create(o, args[1], args[2]);
    if (cmd == "list" && args.size() == 2) return list(o, args[1]);
    if (cmd == "extract" && args.size() == 3) return extract(o, args[1], args[2]);
    if (cmd == "add" && args.size() == 4 && !safeEntityName(args[2])) {
        // A name extract would refuse never goes into a package.
        std::fprintf(stderr, "game_pack: refused unsafe entity name '%s'\n", args[2].c_str());
        return 1;
    }
    if (cmd == "add" && args.size() == 4) return add(o, args[1], args[2], args[3]);
    if (cmd == "remove" && args.size() == 3)
        return packageRemoveFile(args[1].c_str(), args[2].c_str(), o.keyId) ? 0
                                                                            : report(args[2].c_str(), npk_last_error());
    return program.usageError("'" + cmd + "' with " + std::to_string(args.size() - 1) +
                              " argument(s) is no command of game_pack");
}
