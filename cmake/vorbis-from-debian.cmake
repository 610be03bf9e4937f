# libogg and libvorbis for the cross build: Debian's source packages, fetched
# once into the build tree and built with the same toolchain as static
# libraries. Later builds find the stamps and neither fetch nor rebuild.
include(ExternalProject)

set(NOPI_DEPS ${CMAKE_BINARY_DIR}/deps)
set(NOPI_DEPS_PREFIX ${NOPI_DEPS}/install)
set(_fetch ${CMAKE_SOURCE_DIR}/cmake/fetch-debian-source.sh)
set(_dep_args
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=${NOPI_DEPS_PREFIX}
    -DBUILD_SHARED_LIBS=OFF
    -DBUILD_TESTING=OFF
    -DINSTALL_DOCS=OFF)

ExternalProject_Add(libogg_dep
    PREFIX ${NOPI_DEPS}/libogg
    DOWNLOAD_COMMAND ${_fetch} libogg ${NOPI_DEPS}/apt ${NOPI_DEPS}/libogg/src/libogg_dep
    UPDATE_COMMAND ""
    CMAKE_ARGS ${_dep_args}
    BUILD_BYPRODUCTS ${NOPI_DEPS_PREFIX}/lib/libogg.a)

ExternalProject_Add(libvorbis_dep
    DEPENDS libogg_dep
    PREFIX ${NOPI_DEPS}/libvorbis
    DOWNLOAD_COMMAND ${_fetch} libvorbis ${NOPI_DEPS}/apt ${NOPI_DEPS}/libvorbis/src/libvorbis_dep
    UPDATE_COMMAND ""
    # The toolchain hides everything outside the compiler's own root, so the
    # private libogg is handed over by path.
    CMAKE_ARGS ${_dep_args}
        -DOGG_INCLUDE_DIR=${NOPI_DEPS_PREFIX}/include
        -DOGG_LIBRARY=${NOPI_DEPS_PREFIX}/lib/libogg.a
    BUILD_BYPRODUCTS ${NOPI_DEPS_PREFIX}/lib/libvorbisfile.a ${NOPI_DEPS_PREFIX}/lib/libvorbis.a)

file(MAKE_DIRECTORY ${NOPI_DEPS_PREFIX}/include)
add_library(nopi_vorbisfile INTERFACE)
add_dependencies(nopi_vorbisfile libvorbis_dep)
target_include_directories(nopi_vorbisfile INTERFACE ${NOPI_DEPS_PREFIX}/include)
target_link_libraries(nopi_vorbisfile INTERFACE
    ${NOPI_DEPS_PREFIX}/lib/libvorbisfile.a
    ${NOPI_DEPS_PREFIX}/lib/libvorbis.a
    ${NOPI_DEPS_PREFIX}/lib/libogg.a)
