#include "runtime/ogg_decode.h"

int32_t DecodeOggVorbis(const unsigned char*, size_t, PcmClip* clip) {
    clip->channels = 0;
    clip->rate = 0;
    clip->samples.clear();
    return 0;
}
