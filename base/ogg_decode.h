#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

struct PcmClip {
    int32_t channels;
    int32_t rate;                  // samples per second and channel
    std::vector<int16_t> samples;  // interleaved, native byte order
};

// Decodes one Ogg Vorbis stream held in memory, from exactly its own bytes.
// Returns 0 and leaves clip empty when the data can't be decoded.
int32_t DecodeOggVorbis(const unsigned char* data, size_t size, PcmClip* clip);
