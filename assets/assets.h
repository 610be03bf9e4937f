// The pictures and voice clips compiled into the executable, each one whole
// file held as one block of bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct Blob {
    const unsigned char* data;
    size_t size;
};

enum ModelPicture {
    PictureBody = 0,
    PictureCloth = 1,
    PictureEye0 = 2,
    PictureEye1 = 3,
    PictureEye2 = 4,
    PictureMouth0 = 5,
    PictureMouth1 = 6,
    PicturesPerModel = 7
};

// Each model's pictures come in two sets drawn from the same sources: its
// own size, and twice that for screens scaled above 100 %; every position
// and size of a set is the 1x one times its scale.
enum PictureSet {
    PictureSet1x = 0,
    PictureSet2x = 1,
    PictureSets = 2
};
const int32_t PictureSetScale[PictureSets] = {1, 2};

Blob ModelPictureData(int32_t model, int32_t picture);  // the 1x set; empty for other models
Blob ModelPictureData(int32_t model, int32_t picture, int32_t set);  // empty for other sets too
Blob ClipData(int32_t sound);                            // empty for 3, 13, 14
Blob AboutBitmapData();                                  // the 1x banner
Blob AboutBitmapData(int32_t set);  // drawn once per set, like her; empty for other sets
Blob PaletteBitmapData();
Blob TrayIconData();
