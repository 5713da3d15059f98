# Shared build helpers. Every folder adds its own targets through these, so that
# folders can be added without touching the top-level file.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)

set(LB_VERSION ${PROJECT_VERSION})
get_filename_component(LB_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(lb_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Strict warnings for our own code only. They become errors only where LB_WERROR is on (the
# presets developers and CI use): another compiler's or optimiser's false positives must not
# stop a plain build.
option(LB_WERROR "Treat warnings in our own code as errors" OFF)
function(lb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${LB_WERROR}>:-Werror>
    -Wno-missing-field-initializers $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-reference> $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endfunction()

# A sanitized build (the asan and fuzz presets) links the leak suppressions of cmake/lsan.supp
# and the sanitizer options into every program, so nothing needs environment settings, and
# gives tests four times the time.
if(CMAKE_CXX_FLAGS MATCHES "fsanitize=[^ ]*address")
  set(LB_SANITIZED ON)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/lsan.supp LB_LSAN_SUPPRESSIONS)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp.in ${CMAKE_BINARY_DIR}/sanitizer_defaults.cpp @ONLY)
  function(add_executable name)
    _add_executable(${name} ${ARGN})
    if(NOT "IMPORTED" IN_LIST ARGN AND NOT "ALIAS" IN_LIST ARGN)
      target_sources(${name} PRIVATE ${CMAKE_BINARY_DIR}/sanitizer_defaults.cpp)
      if(NOT LB_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=dlopen)
      endif()
    endif()
  endfunction()
endif()

# lb_fuzz_target(NAME SOURCES ... LIBS ... [CORPUS dir]): a libFuzzer program (fuzz builds only),
# listed with its seed corpus (default: the folder's corpus/) for scripts/fuzz.sh.
if(LB_FUZZ)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "")
endif()
function(lb_fuzz_target name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT LB_FUZZ)
    return()
  endif()
  if(NOT A_CORPUS)
    set(A_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${LB_ROOT})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  lb_warnings(${name})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${name}\t${A_CORPUS}\n")
endfunction()

# lb_library(NAME SOURCES ... LIBS ...): a static library of our code, included as <engine/...>, <game/...>.
function(lb_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${LB_ROOT})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  lb_warnings(${name})
endfunction()

# lb_test(NAME LABEL label SOURCES ... LIBS ... [FIXTURES f]): a GoogleTest program whose cases
# ctest lists one by one; FIXTURES names ctest fixtures its cases need (peers started by tests).
function(lb_test name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT;FIXTURES" "SOURCES;LIBS" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(LB_SANITIZED)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 4")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE LB_SOURCE_DIR="${LB_ROOT}" LB_BINARY_DIR="${CMAKE_BINARY_DIR}")
  lb_warnings(${name})
  set(fixture_props)
  if(A_FIXTURES)
    set(fixture_props FIXTURES_REQUIRED ${A_FIXTURES})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} ${fixture_props})
endfunction()

# lb_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program in build/bin.
function(lb_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  lb_warnings(${name})
endfunction()

if(LB_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
