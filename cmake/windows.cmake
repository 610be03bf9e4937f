# The Windows build: Nopi.exe, and when cross-compiling here, the Wine test
# programs that the native build's ctest runs.
if(CMAKE_CROSSCOMPILING AND MINGW)
    include(cmake/vorbis-from-debian.cmake)
    set(NOPI_VORBIS nopi_vorbisfile)
else()
    # On Windows itself, libvorbis comes from its usual package (vcpkg, MSYS2).
    find_package(Vorbis CONFIG REQUIRED)
    set(NOPI_VORBIS Vorbis::vorbisfile)
endif()

add_library(nopi_win STATIC ${NOPI_CORE_SOURCES} ${NOPI_WIN32_SOURCES} ${NOPI_ASSETS_CPP})
target_include_directories(nopi_win PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(nopi_win PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601
                           WINVER=0x0601)
# No shell32: the exe must not import it (runtime/win32/menus_win.cpp says why).
target_link_libraries(nopi_win PUBLIC ${NOPI_VORBIS}
    ole32 uuid comctl32 advapi32 gdi32 user32 kernel32)

enable_language(RC)
configure_file(runtime/win32/nopi.rc.in ${CMAKE_BINARY_DIR}/generated/nopi.rc @ONLY)
add_executable(Nopi WIN32 runtime/win32/entry_win.cpp ${CMAKE_BINARY_DIR}/generated/nopi.rc)
target_link_libraries(Nopi PRIVATE nopi_win)
if(MINGW)
    target_compile_options(nopi_win PRIVATE -Wall -Wextra)
    # Nothing but Windows' own DLLs at run time.
    target_link_options(Nopi PRIVATE -static -static-libgcc -static-libstdc++)
    # Sections that start on a page of the file can be mapped from it, so
    # that a page is in memory only once it is read: Wine reads a whole
    # image of 512-byte alignment into memory at once, and the pictures
    # drawn for another scale than the display's are never read (0.3 MB of
    # her private memory at 100 %, measured). Windows maps either kind.
    target_link_options(Nopi PRIVATE -Wl,--file-alignment,4096)
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        target_link_options(Nopi PRIVATE -s)
    endif()
endif()
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/nopi.rc PROPERTIES
    OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/assets/tray.ico;${CMAKE_SOURCE_DIR}/runtime/win32/nopi.manifest")

if(CMAKE_CROSSCOMPILING AND MINGW)
    include(${CMAKE_SOURCE_DIR}/tests/wine-programs.cmake)
endif()
