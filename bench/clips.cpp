// Her twelve clips as WAV files, for the floor that plays them when she
// does (bench_floor.exe follow): each decoded from the Ogg Vorbis data
// embedded in her, as she decodes it at start-up. Argument: the folder.
// Prints one line per clip: "clip <n> ms <length> sounding_ms <first> <last>",
// from the first to the last sample that is not silent, by which
// bench/run.py tells her clips apart in what her session's sound card
// played.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "assets/assets.h"
#include "base/ogg_decode.h"

static void Put32(FILE* f, uint32_t v) { fwrite(&v, 4, 1, f); }
static void Put16(FILE* f, uint16_t v) { fwrite(&v, 2, 1, f); }

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    for (int32_t sound = 0; sound < 13; sound++) {
        Blob b = ClipData(sound);
        PcmClip clip;
        if (b.size == 0 || DecodeOggVorbis(b.data, b.size, &clip) != 1)
            continue;
        std::string path = std::string(argv[1]) + "/clip" + std::to_string(sound) + ".wav";
        FILE* f = fopen(path.c_str(), "wb");
        if (f == 0)
            return 1;
        uint32_t bytes = (uint32_t)(clip.samples.size() * 2);
        fwrite("RIFF", 1, 4, f);
        Put32(f, 36 + bytes);
        fwrite("WAVEfmt ", 1, 8, f);
        Put32(f, 16);
        Put16(f, 1);
        Put16(f, (uint16_t)clip.channels);
        Put32(f, (uint32_t)clip.rate);
        Put32(f, (uint32_t)(clip.rate * clip.channels * 2));
        Put16(f, (uint16_t)(clip.channels * 2));
        Put16(f, 16);
        fwrite("data", 1, 4, f);
        Put32(f, bytes);
        fwrite(clip.samples.data(), 2, clip.samples.size(), f);
        fclose(f);
        size_t frames = clip.samples.size() / (size_t)clip.channels, first = frames, last = 0;
        for (size_t i = 0; i < frames; i++)
            for (int32_t c = 0; c < clip.channels; c++)
                if (clip.samples[i * clip.channels + c] != 0) {
                    if (first == frames)
                        first = i;
                    last = i;
                }
        printf("clip %d ms %.1f sounding_ms %.1f %.1f\n", sound, frames * 1000.0 / clip.rate,
               first * 1000.0 / clip.rate, last * 1000.0 / clip.rate);
    }
    return 0;
}
