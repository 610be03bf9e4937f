// The embedded model pictures and About banners as the program asks for
// them: each set holds the same seven pictures of the same model, and the
// banner, at the set's scale, so a slip in the generated table (a set or a
// model swapped, a body where a cloth belongs) shows here and not as a
// wrong picture on a scaled screen.
#include <gtest/gtest.h>

#include "assets/assets.h"

namespace {

struct PngSize {
    uint32_t w, h;
};

// Width and height from the IHDR chunk, which a PNG file starts with.
PngSize SizeOf(Blob b) {
    if (b.size < 24)
        return PngSize{0, 0};
    auto be32 = [&](size_t at) {
        return uint32_t(b.data[at]) << 24 | uint32_t(b.data[at + 1]) << 16 | uint32_t(b.data[at + 2]) << 8 |
               uint32_t(b.data[at + 3]);
    };
    return PngSize{be32(16), be32(20)};
}

// Width and height from a BMP file's info header.
PngSize BmpSizeOf(Blob b) {
    if (b.size < 26 || b.data[0] != 'B' || b.data[1] != 'M')
        return PngSize{0, 0};
    auto le32 = [&](size_t at) {
        return uint32_t(b.data[at]) | uint32_t(b.data[at + 1]) << 8 | uint32_t(b.data[at + 2]) << 16 |
               uint32_t(b.data[at + 3]) << 24;
    };
    return PngSize{le32(18), le32(22)};
}

}  // namespace

TEST(Assets, EverySetHoldsTheSamePicturesAtItsScale) {
    for (int32_t model = 0; model < 2; model++) {
        for (int32_t picture = 0; picture < PicturesPerModel; picture++) {
            PngSize one = SizeOf(ModelPictureData(model, picture));
            ASSERT_GT(one.w, 0u) << "model " << model << " picture " << picture;
            for (int32_t set = 0; set < PictureSets; set++) {
                PngSize it = SizeOf(ModelPictureData(model, picture, set));
                EXPECT_EQ(it.w, one.w * PictureSetScale[set]) << "model " << model << " picture " << picture;
                EXPECT_EQ(it.h, one.h * PictureSetScale[set]) << "model " << model << " picture " << picture;
            }
        }
    }
}

TEST(Assets, NoPictureOutsideTheSets) {
    EXPECT_EQ(ModelPictureData(0, PictureBody, PictureSets).size, 0u);
    EXPECT_EQ(ModelPictureData(0, PictureBody, -1).size, 0u);
    EXPECT_EQ(ModelPictureData(2, PictureBody, PictureSet2x).size, 0u);
}

TEST(Assets, TheBannerIsDrawnForEverySet) {
    EXPECT_EQ(AboutBitmapData().data, AboutBitmapData(PictureSet1x).data);
    for (int32_t set = 0; set < PictureSets; set++) {
        PngSize it = BmpSizeOf(AboutBitmapData(set));
        EXPECT_EQ(it.w, 266u * PictureSetScale[set]) << "set " << set;
        EXPECT_EQ(it.h, 105u * PictureSetScale[set]) << "set " << set;
    }
    EXPECT_EQ(AboutBitmapData(PictureSets).size, 0u);
    EXPECT_EQ(AboutBitmapData(-1).size, 0u);
}
