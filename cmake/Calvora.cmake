# Build conventions shared by every folder.
#   calvora_module(NAME DEPS ...)   one library per folder from its *.cpp files;
#                                   *_test.cpp form one test binary, *_fuzz.cpp one
#                                   libFuzzer target each (smoke-run by CTest).
#   calvora_program(NAME SOURCES ... DEPS ...)
include_guard(GLOBAL)

option(CALVORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CALVORA_WERROR "Treat warnings as errors" OFF)
option(CALVORA_FUZZ "Build libFuzzer targets (clang only)" OFF)
option(CALVORA_TESTS "Build the tests" ON)
option(CALVORA_BENCH "Build the benchmarks" OFF)
set(CALVORA_FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz smoke run takes")

# calvora is linked statically outside sanitizer and fuzz builds
# (startup/CMakeLists.txt says why): as a static PIE where the tool chain
# makes one, every object then position-independent.
if(NOT CALVORA_SANITIZE AND NOT CALVORA_FUZZ)
  include(CheckLinkerFlag)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  check_linker_flag(CXX -static-pie CALVORA_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  if(CALVORA_STATIC_PIE)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()
endif()

if(CALVORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(CALVORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CALVORA_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(calvora_warnings tgt)
  target_compile_options(${tgt} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports std::string concatenation at -O3 as overlapping memcpy
    # (a known false positive of its -Wrestrict).
    target_compile_options(${tgt} PRIVATE -Wno-restrict)
  endif()
  if(CALVORA_WERROR)
    target_compile_options(${tgt} PRIVATE -Werror)
  endif()
endfunction()

function(calvora_module name)
  cmake_parse_arguments(M "" "" "DEPS;EXTRA_SOURCES;TEST_DEPS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_src "")
  set(test_src "")
  set(fuzz_src "")
  foreach(f IN LISTS all)
    get_filename_component(b ${f} NAME_WE)
    if(b MATCHES "_test$")
      list(APPEND test_src ${f})
    elseif(b MATCHES "_fuzz$")
      list(APPEND fuzz_src ${f})
    elseif(NOT b MATCHES "_main$")
      list(APPEND lib_src ${f})
    endif()
  endforeach()
  if(NOT lib_src AND NOT M_EXTRA_SOURCES)
    # A folder with headers only (or none yet).
    add_library(cv_${name} INTERFACE)
    target_include_directories(cv_${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/gen)
    target_link_libraries(cv_${name} INTERFACE ${M_DEPS})
  else()
    add_library(cv_${name} STATIC ${lib_src} ${M_EXTRA_SOURCES})
    target_include_directories(cv_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/gen)
    target_link_libraries(cv_${name} PUBLIC ${M_DEPS})
    calvora_warnings(cv_${name})
  endif()

  if(CALVORA_TESTS AND test_src)
    add_executable(${name}_tests ${test_src})
    target_link_libraries(${name}_tests PRIVATE cv_${name} ${M_TEST_DEPS}
                          GTest::gtest_main GTest::gmock)
    calvora_warnings(${name}_tests)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS ${name} TIMEOUT 600)
  endif()

  if(CALVORA_FUZZ AND fuzz_src)
    foreach(f IN LISTS fuzz_src)
      get_filename_component(b ${f} NAME_WE)
      add_executable(${b} ${f})
      target_link_libraries(${b} PRIVATE cv_${name} ${M_TEST_DEPS})
      target_link_options(${b} PRIVATE -fsanitize=fuzzer)
      target_compile_options(${b} PRIVATE -fsanitize=fuzzer)
      calvora_warnings(${b})
      set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_seeds/${b})
      set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus_${b})
      if(EXISTS ${seeds})
        set(dirs ${work} ${seeds})
      else()
        set(dirs ${work})
      endif()
      add_test(NAME fuzz_smoke.${b}
               COMMAND sh -c "mkdir -p '${work}' && exec \"$0\" \"$@\""
                       $<TARGET_FILE:${b}> -max_total_time=${CALVORA_FUZZ_SECONDS}
                       -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 ${dirs})
      set_tests_properties(fuzz_smoke.${b} PROPERTIES LABELS fuzz TIMEOUT 120)
    endforeach()
  endif()
endfunction()

function(calvora_program name)
  cmake_parse_arguments(P "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_DEPS})
  calvora_warnings(${name})
endfunction()
