# Turns the asset files into one C++ source of byte arrays, run at build
# time:  cmake -DSRC=<assets dir> -DOUT=<file.cpp> -P embed.cmake
include(${CMAKE_CURRENT_LIST_DIR}/asset-files.cmake)

set(body "// Made by cmake/embed.cmake from the files in assets/; do not edit.\n#include \"assets/assets.h\"\n\n")
set(index 0)
macro(embed_file rel)
    file(READ "${SRC}/${rel}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(REGEX REPLACE "((0x..,){32})" "\\1\n" hex "${hex}")
    string(APPEND body "// ${rel}\nstatic const unsigned char Asset${index}[${size}] = {\n${hex}};\n")
    math(EXPR index "${index} + 1")
endmacro()
foreach(f ${NOPI_ASSET_FILES})
    embed_file(${f})
endforeach()

string(APPEND body "
static const Blob Models[PictureSets][2][PicturesPerModel] = {
    {{{Asset0, sizeof Asset0}, {Asset1, sizeof Asset1}, {Asset2, sizeof Asset2}, {Asset3, sizeof Asset3},
      {Asset4, sizeof Asset4}, {Asset5, sizeof Asset5}, {Asset6, sizeof Asset6}},
     {{Asset7, sizeof Asset7}, {Asset8, sizeof Asset8}, {Asset9, sizeof Asset9}, {Asset10, sizeof Asset10},
      {Asset11, sizeof Asset11}, {Asset12, sizeof Asset12}, {Asset13, sizeof Asset13}}},
    {{{Asset29, sizeof Asset29}, {Asset30, sizeof Asset30}, {Asset31, sizeof Asset31},
      {Asset32, sizeof Asset32}, {Asset33, sizeof Asset33}, {Asset34, sizeof Asset34},
      {Asset35, sizeof Asset35}},
     {{Asset36, sizeof Asset36}, {Asset37, sizeof Asset37}, {Asset38, sizeof Asset38},
      {Asset39, sizeof Asset39}, {Asset40, sizeof Asset40}, {Asset41, sizeof Asset41},
      {Asset42, sizeof Asset42}}}};

// By sound number; 3, 13 and 14 have no clip.
static const Blob Clips[15] = {
    {Asset14, sizeof Asset14}, {Asset15, sizeof Asset15}, {Asset16, sizeof Asset16}, {0, 0},
    {Asset17, sizeof Asset17}, {Asset18, sizeof Asset18}, {Asset19, sizeof Asset19},
    {Asset20, sizeof Asset20}, {Asset21, sizeof Asset21}, {Asset22, sizeof Asset22},
    {Asset23, sizeof Asset23}, {Asset24, sizeof Asset24}, {Asset25, sizeof Asset25}, {0, 0}, {0, 0}};

Blob ModelPictureData(int32_t model, int32_t picture) {
    return ModelPictureData(model, picture, PictureSet1x);
}

Blob ModelPictureData(int32_t model, int32_t picture, int32_t set) {
    if (model < 0 || model > 1 || picture < 0 || picture >= PicturesPerModel || set < 0 || set >= PictureSets)
        return Blob{0, 0};
    return Models[set][model][picture];
}

Blob ClipData(int32_t sound) {
    if (sound < 0 || sound >= 15)
        return Blob{0, 0};
    return Clips[sound];
}

Blob AboutBitmapData() { return AboutBitmapData(PictureSet1x); }

Blob AboutBitmapData(int32_t set) {
    if (set == PictureSet1x)
        return Blob{Asset26, sizeof Asset26};
    if (set == PictureSet2x)
        return Blob{Asset43, sizeof Asset43};
    return Blob{0, 0};
}
Blob PaletteBitmapData() { return Blob{Asset27, sizeof Asset27}; }
Blob TrayIconData() { return Blob{Asset28, sizeof Asset28}; }
")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
