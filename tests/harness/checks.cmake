# The harness's stand-in for libXinerama.so.1 (xinerama_heads.c), built
# natively beside the tests: the e2e tests with several monitors put its
# folder, build/harness, on their Wine's LD_LIBRARY_PATH.
add_library(nopi_xinerama_heads SHARED ${CMAKE_CURRENT_LIST_DIR}/xinerama_heads.c)
set_target_properties(nopi_xinerama_heads PROPERTIES
    PREFIX "lib" OUTPUT_NAME "Xinerama" SUFFIX ".so.1"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/harness)
target_compile_options(nopi_xinerama_heads PRIVATE -Wall -Wextra)

# The harness's sound card (card_pcm.c), an ALSA plugin whose pointer moves
# with the clock a period at a time and which logs what it plays by its own
# clock: every session's sound goes to it. Needs ALSA's headers (Debian's
# libasound2-dev).
find_package(ALSA REQUIRED)
add_library(nopi_card_pcm MODULE ${CMAKE_CURRENT_LIST_DIR}/card_pcm.c)
set_target_properties(nopi_card_pcm PROPERTIES
    PREFIX "" OUTPUT_NAME "libasound_module_pcm_nopicard"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/harness)
target_include_directories(nopi_card_pcm PRIVATE ${ALSA_INCLUDE_DIRS})
target_link_libraries(nopi_card_pcm PRIVATE ${ALSA_LIBRARIES})
# PIC: the plugin symbol alsa-lib looks up in a shared object.
target_compile_definitions(nopi_card_pcm PRIVATE PIC)
target_compile_options(nopi_card_pcm PRIVATE -Wall -Wextra)
