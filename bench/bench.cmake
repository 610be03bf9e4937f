# The benchmark's own programs, built only with -DNOPI_BENCH=ON (bench/run.py
# configures two build trees of its own for them). Natively: the pass counter
# that callgrind runs, the probe that watches the X server for a first frame
# and her clips as WAV files for the floor that plays them. In the cross
# build: the floor, the minimal layered window and the frame timer, each
# beside Nopi.exe.
if(CMAKE_CROSSCOMPILING OR WIN32)
    # Each aware of the display's scale, as she is (bench/bench.rc).
    enable_language(RC)
    add_executable(bench_floor WIN32 bench/floor_win.c bench/bench.rc)
    target_link_libraries(bench_floor PRIVATE winmm user32 gdi32 kernel32)
    add_executable(bench_minwin WIN32 bench/minwin_win.c bench/bench.rc)
    target_link_libraries(bench_minwin PRIVATE user32 gdi32 kernel32)
    add_executable(bench_frame WIN32 bench/frame_bench_win.cpp bench/bench.rc)
    target_link_libraries(bench_frame PRIVATE nopi_win)
    add_executable(bench_frame_parts WIN32 bench/frame_parts_win.cpp bench/bench.rc)
    target_link_libraries(bench_frame_parts PRIVATE nopi_win)
    target_include_directories(bench_floor PRIVATE ${CMAKE_SOURCE_DIR})
    target_include_directories(bench_minwin PRIVATE ${CMAKE_SOURCE_DIR})
    set_source_files_properties(bench/bench.rc PROPERTIES
        OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/bench/bench.manifest")
    foreach(t bench_floor bench_minwin bench_frame bench_frame_parts)
        if(MINGW)
            target_link_options(${t} PRIVATE -static -static-libgcc)
        endif()
    endforeach()
    if(MINGW)
        target_link_options(bench_frame PRIVATE -static-libstdc++)
        target_link_options(bench_frame_parts PRIVATE -static-libstdc++)
    endif()
else()
    add_executable(bench_passes bench/passes_bench.cpp bench/bench_sys.cpp)
    target_include_directories(bench_passes PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(bench_passes PRIVATE nopi_core)
    add_executable(bench_clips bench/clips.cpp)
    target_include_directories(bench_clips PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(bench_clips PRIVATE nopi_core)
    find_package(X11)
    if(X11_FOUND)
        add_executable(bench_frameprobe bench/frameprobe.c)
        target_include_directories(bench_frameprobe PRIVATE ${X11_INCLUDE_DIR})
        target_link_libraries(bench_frameprobe PRIVATE ${X11_LIBRARIES})
    endif()
endif()
