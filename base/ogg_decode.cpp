#include "base/ogg_decode.h"

#include <stdio.h>
#include <string.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// The decoder reads the clip through these callbacks, from exactly the
// clip's own bytes and never past them.
struct MemoryStream {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

static size_t StreamRead(void* ptr, size_t size, size_t nmemb, void* source) {
    MemoryStream* m = (MemoryStream*)source;
    if (size == 0 || nmemb == 0)
        return 0;
    size_t items = (m->size - m->pos) / size;
    if (items > nmemb)
        items = nmemb;
    memcpy(ptr, m->data + m->pos, items * size);
    m->pos += items * size;
    return items;
}

static int StreamSeek(void* source, ogg_int64_t offset, int whence) {
    MemoryStream* m = (MemoryStream*)source;
    ogg_int64_t base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = (ogg_int64_t)m->pos; break;
    case SEEK_END: base = (ogg_int64_t)m->size; break;
    default: return -1;
    }
    if (offset < -base || offset > (ogg_int64_t)m->size - base)
        return -1;
    m->pos = (size_t)(base + offset);
    return 0;
}

static long StreamTell(void* source) { return (long)((MemoryStream*)source)->pos; }

static int StreamClose(void*) { return 0; }   // the bytes belong to the caller

static bool HostIsBigEndian() {
    const uint16_t probe = 1;
    unsigned char first;
    memcpy(&first, &probe, 1);
    return first == 0;
}

static int32_t Fail(PcmClip* clip) {
    clip->channels = 0;
    clip->rate = 0;
    clip->samples.clear();
    return 0;
}

int32_t DecodeOggVorbis(const unsigned char* data, size_t size, PcmClip* clip) {
    Fail(clip);
    if (data == 0 || size == 0)
        return 0;
    MemoryStream m = {data, size, 0};
    ov_callbacks callbacks = {StreamRead, StreamSeek, StreamClose, StreamTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&m, &vf, 0, 0, callbacks) != 0)
        return 0;
    vorbis_info* info = ov_info(&vf, -1);
    if (info == 0 || info->channels < 1 || info->rate < 1) {
        ov_clear(&vf);
        return Fail(clip);
    }
    clip->channels = info->channels;
    clip->rate = (int32_t)info->rate;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > 0 && total < (ogg_int64_t)1 << 28)
        clip->samples.reserve((size_t)total * (size_t)clip->channels);

    const int bigEndian = HostIsBigEndian() ? 1 : 0;
    char buffer[8192];
    for (;;) {
        int link = 0;
        long got = ov_read(&vf, buffer, sizeof buffer, bigEndian, 2, 1, &link);
        if (got == 0)
            break;
        if (got == OV_HOLE)
            continue;   // a gap in the data; the audio goes on after it
        if (got < 0) {
            ov_clear(&vf);
            return Fail(clip);
        }
        // A further link of another layout would be read as garbage.
        vorbis_info* now = ov_info(&vf, link);
        if (now == 0 || now->channels != clip->channels || now->rate != clip->rate) {
            ov_clear(&vf);
            return Fail(clip);
        }
        size_t n = (size_t)got / sizeof(int16_t);
        size_t old = clip->samples.size();
        clip->samples.resize(old + n);
        memcpy(clip->samples.data() + old, buffer, n * sizeof(int16_t));
    }
    ov_clear(&vf);
    if (clip->samples.empty())
        return Fail(clip);
    return 1;
}
