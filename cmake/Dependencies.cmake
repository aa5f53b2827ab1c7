# Imported targets for the Debian packages the project uses (see tools/install-deps.sh).

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
# The desktop window (engine/window) and sound (engine/audio/sdl) only.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)

find_library(TOLUA_LIB NAMES tolua++5.1 REQUIRED)
find_library(LUA_CJSON_LIB NAMES lua5.1-cjson REQUIRED)
find_library(LZO_LIB NAMES lzo2 REQUIRED)
find_library(BZ2_LIB NAMES bz2 REQUIRED)
find_library(EGL_LIB NAMES EGL REQUIRED)
find_library(GLES2_LIB NAMES GLESv2 REQUIRED)
find_library(JPEG_LIB NAMES jpeg)

add_library(dep_lua INTERFACE)
target_link_libraries(dep_lua INTERFACE ${TOLUA_LIB} ${LUA_CJSON_LIB} PkgConfig::LUA)

add_library(dep_gl INTERFACE)
target_link_libraries(dep_gl INTERFACE ${EGL_LIB} ${GLES2_LIB})

# The LZMA SDK ships as sources; they are compiled from the installed files.
set(LZMA_SDK_DIR /usr/include/lzma)
add_library(dep_lzma STATIC
  ${LZMA_SDK_DIR}/LzmaEnc.c ${LZMA_SDK_DIR}/LzmaDec.c ${LZMA_SDK_DIR}/LzFind.c)
target_compile_definitions(dep_lzma PUBLIC _7ZIP_ST)
target_include_directories(dep_lzma SYSTEM PUBLIC ${LZMA_SDK_DIR})
# Third-party code we never step through: optimised in every build type, so
# a Debug game unpacks its packages at the speed of a Release one.
target_compile_options(dep_lzma PRIVATE -w -O2)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
# The programs' command lines (tools/cli).
find_package(CLI11 REQUIRED)
