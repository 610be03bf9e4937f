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

Blob ModelPictureData(int32_t model, int32_t picture);  // empty for other models
Blob ClipData(int32_t sound);                            // empty for 3, 13, 14
Blob AboutBitmapData();
Blob PaletteBitmapData();
Blob TrayIconData();
