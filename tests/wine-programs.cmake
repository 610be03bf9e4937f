# The cross build's test programs. Every tests/wine/*.cpp becomes one
# GoogleTest program linked with the Win32 library; tests/probe/probe.c is
# the probe that e2e tests use to look at real window state.
set(NOPI_GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources to cross-compile")
if(EXISTS ${NOPI_GTEST_SRC}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(${NOPI_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    file(GLOB NOPI_WINE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*.cpp)
    foreach(src ${NOPI_WINE_TEST_SOURCES})
        get_filename_component(name ${src} NAME_WE)
        add_executable(${name} ${src})
        target_link_libraries(${name} PRIVATE nopi_win gtest gtest_main)
        target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    endforeach()
    # The tray test reads the icon back through the shell itself.
    target_link_libraries(tray_test PRIVATE shell32)
endif()

# The probe is a console program; its hook DLL is loaded by Wine into the
# process under test to read menus and controls from inside it.
add_library(probehook SHARED tests/probe/probehook.c)
set_target_properties(probehook PROPERTIES PREFIX "" OUTPUT_NAME probehook)
target_link_libraries(probehook PRIVATE user32 gdi32 kernel32)
target_link_options(probehook PRIVATE -static-libgcc)
# A DLL that e2e tests plant beside Nopi.exe under the names of the DLLs she
# loads: it leaves a marker wherever it is loaded.
add_library(planted SHARED tests/probe/planted.c)
set_target_properties(planted PROPERTIES PREFIX "" OUTPUT_NAME planted)
target_link_libraries(planted PRIVATE kernel32)
target_link_options(planted PRIVATE -nostdlib -Wl,--entry,DllMain -static-libgcc)
add_executable(probe tests/probe/probe.c)
target_link_libraries(probe PRIVATE user32 gdi32 comctl32 winmm shell32)
target_link_options(probe PRIVATE -static)
add_dependencies(probe probehook planted)
