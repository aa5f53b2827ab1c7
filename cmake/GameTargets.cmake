# game_library(NAME [DIRS dir...] [DEPS target...] [PRIVATE_DEPS target...])
#
# One static library per subsystem. Sources are the .cpp/.c files directly in
# each listed folder (relative to the calling CMakeLists.txt; "." when none are
# given), so adding a file needs no edit here. Headers are included by their
# path from the repository root ("engine/base/object.h").
function(game_library name)
  cmake_parse_arguments(GL "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT GL_DIRS)
    set(GL_DIRS .)
  endif()
  set(srcs)
  foreach(d IN LISTS GL_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c")
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${GL_DEPS} PRIVATE ${GL_PRIVATE_DEPS})
    game_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${GL_DEPS} ${GL_PRIVATE_DEPS})
  endif()
endfunction()

function(game_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(GAME_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# game_test(NAME [DIRS dir...] DEPS target...)
# A GoogleTest executable; each test case becomes its own ctest entry so the
# suite runs in parallel.
include(GoogleTest)
function(game_test name)
  cmake_parse_arguments(GT "" "" "DIRS;DEPS" ${ARGN})
  if(NOT GT_DIRS)
    set(GT_DIRS .)
  endif()
  set(srcs)
  foreach(d IN LISTS GT_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${GT_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  game_warnings(${name})
  # Tests find fixtures through these; a compile definition survives every
  # way of running the binary (ctest, by hand, under a debugger).
  target_compile_definitions(${name} PRIVATE
    GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}" GAME_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Local times depend on the zone: pin it. (Programs start in the "C" locale
  # whatever LC_ALL says, so "%f" needs no pin.)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TZ=UTC")
endfunction()

# game_bench(NAME SOURCES... DEPS target...): built, not run by the test command.
function(game_bench name)
  cmake_parse_arguments(GB "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${GB_SOURCES})
  target_link_libraries(${name} PRIVATE ${GB_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  game_warnings(${name})
endfunction()

# Adds every direct subfolder of the calling folder that has a CMakeLists.txt,
# in name order unless an explicit order is given.
function(game_add_subfolders)
  set(order ${ARGN})
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(c IN LISTS children)
    if(NOT c IN_LIST order)
      list(APPEND order ${c})
    endif()
  endforeach()
  foreach(c IN LISTS order)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${c}/CMakeLists.txt")
      add_subdirectory(${c})
    endif()
  endforeach()
endfunction()

# game_fuzz(NAME SOURCES src... DEPS target... [SEEDS file...])
# A fuzz target defining LLVMFuzzerTestOneInput. Built against libFuzzer when
# the compiler is clang, otherwise against the bounded mutation driver in
# tests/fuzz/driver.cpp; either way the test command runs it briefly.
function(game_fuzz name)
  cmake_parse_arguments(GF "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${GF_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    # libFuzzer runs files named on its command line once and stops; a
    # corpus folder is what it mutates.
    set(corpus "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
    file(MAKE_DIRECTORY "${corpus}")
    if(GF_SEEDS)
      file(COPY ${GF_SEEDS} DESTINATION "${corpus}")
    endif()
    set(run_args -runs=20000 -max_total_time=20 "${corpus}")
    set(GF_SEEDS)
  else()
    add_executable(${name} ${GF_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/driver.cpp)
    set(run_args -runs=4000)
  endif()
  target_link_libraries(${name} PRIVATE ${GF_DEPS} Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  game_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} ${run_args} ${GF_SEEDS})
endfunction()
