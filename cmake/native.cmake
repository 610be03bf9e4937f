# The native build: the portable core as a library with its unit tests, and,
# beside it, the cross build of Nopi.exe and the Wine test programs, whose
# tests are registered here so that one ctest run covers everything.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
find_package(GTest REQUIRED)

add_library(nopi_core STATIC ${NOPI_CORE_SOURCES} ${NOPI_ASSETS_CPP})
target_include_directories(nopi_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(nopi_core PUBLIC PkgConfig::VORBISFILE)
target_compile_options(nopi_core PRIVATE -Wall -Wextra)

enable_testing()

file(GLOB NOPI_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(nopi_unit ${NOPI_UNIT_TESTS} tests/fake/fake_sys.cpp)
target_include_directories(nopi_unit PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(nopi_unit PRIVATE nopi_core GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(nopi_unit PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)

file(GLOB NOPI_EXTRA_TEST_FRAGMENTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/checks.cmake
     ${CMAKE_SOURCE_DIR}/tests/*/checks.cmake)
foreach(f ${NOPI_EXTRA_TEST_FRAGMENTS})
    include(${f})
endforeach()

option(NOPI_CROSS "Also build Nopi.exe with MinGW-w64 and run its Wine tests" ON)
if(NOPI_CROSS)
    include(ExternalProject)
    set(NOPI_WIN_DIR ${CMAKE_BINARY_DIR}/win)
    ExternalProject_Add(nopi_win
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${NOPI_WIN_DIR}
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
                   -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        BUILD_ALWAYS 1
        INSTALL_COMMAND ""
        USES_TERMINAL_BUILD 1)
    include(${CMAKE_SOURCE_DIR}/tests/wine-tests.cmake)
endif()
