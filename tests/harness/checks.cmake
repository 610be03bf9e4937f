# The harness's stand-in for libXinerama.so.1 (xinerama_heads.c), built
# natively beside the tests: the e2e tests with several monitors put its
# folder, build/harness, on their Wine's LD_LIBRARY_PATH.
add_library(nopi_xinerama_heads SHARED ${CMAKE_CURRENT_LIST_DIR}/xinerama_heads.c)
set_target_properties(nopi_xinerama_heads PROPERTIES
    PREFIX "lib" OUTPUT_NAME "Xinerama" SUFFIX ".so.1"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/harness)
target_compile_options(nopi_xinerama_heads PRIVATE -Wall -Wextra)
