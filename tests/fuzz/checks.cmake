# The reader of Nopi.ini and the number conversion under libFuzzer, with
# AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded time as one
# unit test. The native build uses g++, so the fuzzer is built with clang++
# by a command of its own. Without clang's fuzzer runtime (Debian package
# libclang-rt-14-dev, or libclang-rt-dev) the test reports itself skipped.
set(NOPI_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(NOPI_FUZZ_SECONDS 25 CACHE STRING "How long the fuzz test runs")
set(NOPI_FUZZ_SOURCES
    ${CMAKE_SOURCE_DIR}/tests/fuzz/settings_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/ui/settings.cpp
    ${CMAKE_SOURCE_DIR}/base/convert.cpp
    ${CMAKE_SOURCE_DIR}/base/state.cpp)
set(NOPI_FUZZ_FLAGS -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
    -fno-sanitize-recover=all -I${CMAKE_SOURCE_DIR})

find_program(NOPI_CLANGXX NAMES clang++ clang++-19 clang++-16 clang++-15 clang++-14)
set(NOPI_FUZZ_RUNTIME OFF)
if(NOPI_CLANGXX)
    file(MAKE_DIRECTORY ${NOPI_FUZZ_DIR})
    file(WRITE ${NOPI_FUZZ_DIR}/probe.cpp
         "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
    execute_process(
        COMMAND ${NOPI_CLANGXX} -fsanitize=fuzzer,address,undefined ${NOPI_FUZZ_DIR}/probe.cpp
                -o ${NOPI_FUZZ_DIR}/probe
        RESULT_VARIABLE NOPI_FUZZ_PROBE OUTPUT_QUIET ERROR_QUIET)
    file(REMOVE ${NOPI_FUZZ_DIR}/probe ${NOPI_FUZZ_DIR}/probe.cpp)
    if(NOPI_FUZZ_PROBE EQUAL 0)
        set(NOPI_FUZZ_RUNTIME ON)
    endif()
endif()

if(NOPI_FUZZ_RUNTIME)
    file(GLOB NOPI_FUZZ_HEADERS ${CMAKE_SOURCE_DIR}/base/*.h ${CMAKE_SOURCE_DIR}/ui/*.h
         ${CMAKE_SOURCE_DIR}/runtime/*.h ${CMAKE_SOURCE_DIR}/behaviour/*.h ${CMAKE_SOURCE_DIR}/render/*.h
         ${CMAKE_SOURCE_DIR}/assets/*.h)
    add_custom_command(OUTPUT ${NOPI_FUZZ_DIR}/settings_fuzz
        COMMAND ${NOPI_CLANGXX} ${NOPI_FUZZ_FLAGS} ${NOPI_FUZZ_SOURCES} -o ${NOPI_FUZZ_DIR}/settings_fuzz
        DEPENDS ${NOPI_FUZZ_SOURCES} ${NOPI_FUZZ_HEADERS}
        COMMENT "Building the settings fuzzer with clang++")
    add_custom_target(nopi_settings_fuzz ALL DEPENDS ${NOPI_FUZZ_DIR}/settings_fuzz)
    # New inputs it finds go to the build's own corpus; the seeds in the
    # tree are only read.
    file(MAKE_DIRECTORY ${NOPI_FUZZ_DIR}/corpus)
    add_test(NAME fuzz.settings
        COMMAND ${NOPI_FUZZ_DIR}/settings_fuzz -max_total_time=${NOPI_FUZZ_SECONDS} -timeout=10
                -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
                -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/settings.dict
                -artifact_prefix=${NOPI_FUZZ_DIR}/
                ${NOPI_FUZZ_DIR}/corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus)
else()
    add_test(NAME fuzz.settings
        COMMAND sh -c "echo 'clang++ with its fuzzer runtime is not installed (libclang-rt-14-dev)'; exit 77")
    set_tests_properties(fuzz.settings PROPERTIES SKIP_RETURN_CODE 77)
endif()
set_tests_properties(fuzz.settings PROPERTIES LABELS unit TIMEOUT 300)
