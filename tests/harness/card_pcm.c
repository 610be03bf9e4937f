/* A sound card for the harness's sessions: an ALSA playback device whose
   hardware pointer moves with the clock, one period at a time, as a card's
   does when its interrupt comes. Wine's ALSA driver then wakes, mixes and
   writes at its own period (10 ms) exactly as on a machine with a sound
   card, which neither ALSA's "null" device (it swallows everything at once)
   nor a pipe whose back pressure paces the writer can show.

   What the card plays goes, as it is played, into a pipe to a command (the
   harness's soundsink.py) as a WAV stream; the pipe never blocks the card:
   should the command fall behind, what it could not take is dropped.

       pcm_type.nopicard { lib "/path/libasound_module_pcm_nopicard.so" }
       pcm.!default { type nopicard command "exec soundsink.py --no-pace LOG" }

   Built natively beside the tests (tests/harness/checks.cmake). */
#define _GNU_SOURCE  /* F_SETPIPE_SZ */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    snd_pcm_ioplug_t io;
    char* command;           /* where the played sound goes; NULL: nowhere */
    FILE* sink;              /* the command's standard input */
    unsigned sink_rate, sink_channels;
    snd_pcm_format_t sink_format;
    int timer;               /* readable once a period: the poll descriptor */
    unsigned char* ring;     /* the card's buffer, buffer_size frames */
    size_t frame_bytes;
    snd_pcm_uframes_t boundary;
    snd_pcm_uframes_t hw;    /* frames played, modulo boundary */
    uint64_t periods;        /* periods the clock has counted since start */
    struct timespec start;
    int running;
} card_t;

static uint64_t elapsed_ns(const struct timespec* since) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)(now.tv_sec - since->tv_sec) * 1000000000u + (uint64_t)now.tv_nsec -
           (uint64_t)since->tv_nsec;
}

static void put_le(unsigned char* p, uint32_t v, int n) {
    for (int i = 0; i < n; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

static void close_sink(card_t* c) {
    if (c->sink) {
        pclose(c->sink);
        c->sink = NULL;
    }
}

/* The command, with a WAV header for the stream's format: once per format. */
static void open_sink(card_t* c) {
    snd_pcm_ioplug_t* io = &c->io;
    if (c->sink && c->sink_rate == io->rate && c->sink_channels == io->channels &&
        c->sink_format == io->format)
        return;
    close_sink(c);
    if (!c->command)
        return;
    c->sink = popen(c->command, "w");
    if (!c->sink)
        return;
    int fd = fileno(c->sink);
    /* Room for a few seconds, and never a wait: a card does not stop for
       whoever listens. */
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    c->sink_rate = io->rate;
    c->sink_channels = io->channels;
    c->sink_format = io->format;
    int is_float = io->format == SND_PCM_FORMAT_FLOAT_LE;
    unsigned bits = (unsigned)snd_pcm_format_physical_width(io->format);
    unsigned char h[44];
    memcpy(h, "RIFF", 4);
    put_le(h + 4, 0xFFFFFFFFu, 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);
    put_le(h + 20, is_float ? 3 : 1, 2);
    put_le(h + 22, io->channels, 2);
    put_le(h + 24, io->rate, 4);
    put_le(h + 28, io->rate * io->channels * bits / 8, 4);
    put_le(h + 32, io->channels * bits / 8, 2);
    put_le(h + 34, bits, 2);
    memcpy(h + 36, "data", 4);
    put_le(h + 40, 0xFFFFFFFFu, 4);
    if (write(fd, h, sizeof h) != (ssize_t)sizeof h)
        close_sink(c);
}

static void to_sink(card_t* c, const unsigned char* data, size_t bytes) {
    if (c->sink && write(fileno(c->sink), data, bytes) < 0 && errno == EPIPE)
        close_sink(c);
}

/* Moves the hardware pointer by the periods the clock has counted since the
   last look, as far as there is sound to play: a starved card waits. Plays
   what it passes into the sink, and leaves silence behind it. */
static snd_pcm_sframes_t card_pointer(snd_pcm_ioplug_t* io) {
    card_t* c = io->private_data;
    if (!c->running)
        return (snd_pcm_sframes_t)c->hw;
    uint64_t period_ns = (uint64_t)io->period_size * 1000000000u / io->rate;
    uint64_t periods = elapsed_ns(&c->start) / period_ns;
    uint64_t due = (periods - c->periods) * io->period_size;
    c->periods = periods;
    snd_pcm_uframes_t queued = (io->appl_ptr + c->boundary - c->hw) % c->boundary;
    if (due > queued)
        due = queued;
    while (due > 0) {
        snd_pcm_uframes_t at = c->hw % io->buffer_size;
        snd_pcm_uframes_t n = io->buffer_size - at;
        if (n > due)
            n = (snd_pcm_uframes_t)due;
        unsigned char* p = c->ring + at * c->frame_bytes;
        to_sink(c, p, n * c->frame_bytes);
        memset(p, 0, n * c->frame_bytes);
        c->hw = (c->hw + n) % c->boundary;
        due -= n;
    }
    return (snd_pcm_sframes_t)c->hw;
}

static snd_pcm_sframes_t card_transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                       snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    card_t* c = io->private_data;
    snd_pcm_uframes_t at = io->appl_ptr % io->buffer_size;
    snd_pcm_uframes_t done = 0;
    while (done < size) {
        snd_pcm_uframes_t n = io->buffer_size - at;
        if (n > size - done)
            n = size - done;
        snd_pcm_channel_area_t dst[io->channels];
        for (unsigned ch = 0; ch < io->channels; ch++) {
            dst[ch].addr = c->ring;
            dst[ch].first = (unsigned)(ch * c->frame_bytes / io->channels * 8);
            dst[ch].step = (unsigned)(c->frame_bytes * 8);
        }
        snd_pcm_areas_copy(dst, at, areas, offset + done, io->channels, n, io->format);
        done += n;
        at = 0;
    }
    return (snd_pcm_sframes_t)size;
}

static int card_start(snd_pcm_ioplug_t* io) {
    card_t* c = io->private_data;
    clock_gettime(CLOCK_MONOTONIC, &c->start);
    c->periods = 0;
    c->running = 1;
    uint64_t period_ns = (uint64_t)io->period_size * 1000000000u / io->rate;
    struct itimerspec t;
    t.it_interval.tv_sec = (time_t)(period_ns / 1000000000u);
    t.it_interval.tv_nsec = (long)(period_ns % 1000000000u);
    t.it_value = t.it_interval;
    timerfd_settime(c->timer, 0, &t, NULL);
    return 0;
}

static int card_stop(snd_pcm_ioplug_t* io) {
    card_t* c = io->private_data;
    c->running = 0;
    struct itimerspec t;
    memset(&t, 0, sizeof t);
    timerfd_settime(c->timer, 0, &t, NULL);
    return 0;
}

static int card_prepare(snd_pcm_ioplug_t* io) {
    card_t* c = io->private_data;
    card_stop(io);
    c->hw = 0;
    if (c->ring)
        memset(c->ring, 0, io->buffer_size * c->frame_bytes);
    return 0;
}

static int card_hw_params(snd_pcm_ioplug_t* io, snd_pcm_hw_params_t* params) {
    (void)params;
    card_t* c = io->private_data;
    c->frame_bytes = (size_t)snd_pcm_format_physical_width(io->format) / 8 * io->channels;
    free(c->ring);
    c->ring = calloc(io->buffer_size, c->frame_bytes);
    if (!c->ring)
        return -ENOMEM;
    /* As alsa-lib reckons it, so that the pointer wraps where it expects. */
    c->boundary = io->buffer_size;
    while (c->boundary * 2 <= LONG_MAX - io->buffer_size)
        c->boundary *= 2;
    open_sink(c);
    return 0;
}

static int card_poll_revents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds,
                             unsigned short* revents) {
    card_t* c = io->private_data;
    uint64_t ticks;
    if (nfds == 1 && (pfd[0].revents & POLLIN))
        (void)!read(c->timer, &ticks, sizeof ticks);
    *revents = snd_pcm_avail_update(io->pcm) > 0 ? POLLOUT : 0;
    return 0;
}

static int card_close(snd_pcm_ioplug_t* io) {
    card_t* c = io->private_data;
    close_sink(c);
    close(c->timer);
    free(c->ring);
    free(c->command);
    free(c);
    return 0;
}

static const snd_pcm_ioplug_callback_t card_callback = {
    .start = card_start,
    .stop = card_stop,
    .pointer = card_pointer,
    .transfer = card_transfer,
    .close = card_close,
    .hw_params = card_hw_params,
    .prepare = card_prepare,
    .poll_revents = card_poll_revents,
};

SND_PCM_PLUGIN_DEFINE_FUNC(nopicard) {
    (void)root;
    const char* command = NULL;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        if (!strcmp(id, "comment") || !strcmp(id, "type") || !strcmp(id, "hint"))
            continue;
        if (!strcmp(id, "command")) {
            if (snd_config_get_string(n, &command) < 0)
                return -EINVAL;
            continue;
        }
        SNDERR("Unknown field %s", id);
        return -EINVAL;
    }
    if (stream != SND_PCM_STREAM_PLAYBACK)
        return -ENOTSUP;
    card_t* c = calloc(1, sizeof *c);
    if (!c)
        return -ENOMEM;
    c->command = command ? strdup(command) : NULL;
    c->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    c->io.version = SND_PCM_IOPLUG_VERSION;
    c->io.name = "Nopi's test sound card";
    c->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
    c->io.callback = &card_callback;
    c->io.private_data = c;
    c->io.poll_fd = c->timer;
    c->io.poll_events = POLLIN;
    c->io.mmap_rw = 0;
    int err = snd_pcm_ioplug_create(&c->io, name, stream, mode);
    if (err < 0) {
        close(c->timer);
        free(c->command);
        free(c);
        return err;
    }
    static const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned formats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_FLOAT_LE};
    snd_pcm_ioplug_set_param_list(&c->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
    snd_pcm_ioplug_set_param_list(&c->io, SND_PCM_IOPLUG_HW_FORMAT, 2, formats);
    snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8);
    snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
    snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    *pcmp = c->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(nopicard);
