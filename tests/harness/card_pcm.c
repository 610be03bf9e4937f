/* A sound card for the harness's sessions: an ALSA playback device whose
   hardware pointer moves with the clock, one period at a time, as a card's
   does when its interrupt comes. Wine's ALSA driver then wakes, mixes and
   writes at its own period (10 ms) exactly as on a machine with a sound
   card, which neither ALSA's "null" device (it swallows everything at once)
   nor a pipe whose back pressure paces the writer can show.

   The card notes what it plays in a log, a line for every 10 ms that was
   not silent, stamped with the moment the card played it by its own clock:

       <wall-clock time, seconds since 1970> <peak, 0..32767> <rate> <channels>

   so that a test compares when she was heard with when her face moved,
   however late a loaded machine lets anyone read the log. Nothing that
   listens can hold the card back or make it late: a listener started with
   the device (a pipe to a program, as this harness once had) comes up a
   moment after it, later still under load, and what it stamps or paces is
   its own start, not the sound's.

       pcm_type.nopicard { lib "/path/libasound_module_pcm_nopicard.so" }
       pcm.!default { type nopicard log "/path/sound.log" }

   Built natively beside the tests (tests/harness/checks.cmake). */
#define _GNU_SOURCE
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
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    snd_pcm_ioplug_t io;
    int log;                 /* where what it plays is noted; -1: nowhere */
    int timer;               /* readable once a period: the poll descriptor */
    unsigned char* ring;     /* the card's buffer, buffer_size frames */
    size_t frame_bytes;
    snd_pcm_uframes_t boundary;
    snd_pcm_uframes_t hw;    /* frames played, modulo boundary */
    uint64_t periods;        /* periods the clock has counted since start */
    struct timespec start;   /* CLOCK_MONOTONIC at start */
    double start_wall;       /* the wall clock at start, in seconds */
    int running;
    /* The 10 ms block being played: its first frame's time, in frames of
       the card's clock since start, how many frames it holds, its peak. */
    uint64_t block_at;
    snd_pcm_uframes_t block_frames;
    int block_peak;
} card_t;

static uint64_t elapsed_ns(const struct timespec* since) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)(now.tv_sec - since->tv_sec) * 1000000000u + (uint64_t)now.tv_nsec -
           (uint64_t)since->tv_nsec;
}

/* The machine's wall clock, asked of the kernel itself: the program that
   plays may run with a clock of its own (libfaketime, preloaded, answers
   clock_gettime), and the log's times must compare with the test's. Her
   monotonic clock is never faked (FAKETIME_DONT_FAKE_MONOTONIC). */
static double wall_now(void) {
    struct timespec t;
    if (syscall(SYS_clock_gettime, CLOCK_REALTIME, &t) != 0)
        return 0.0;
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static uint64_t period_ns_of(const snd_pcm_ioplug_t* io) {
    return (uint64_t)io->period_size * 1000000000u / io->rate;
}

static void note_block(card_t* c) {
    if (c->block_frames > 0 && c->block_peak > 0 && c->log >= 0) {
        char line[96];
        double at = c->start_wall + (double)c->block_at / c->io.rate;
        int n = snprintf(line, sizeof line, "%.3f %d %u %u\n", at, c->block_peak, c->io.rate,
                         c->io.channels);
        /* One write of a short line to a file opened for appending: whole,
           whoever else plays into the same log. */
        if (n > 0)
            (void)!write(c->log, line, (size_t)n);
    }
    c->block_frames = 0;
    c->block_peak = 0;
}

static int peak_of(const unsigned char* p, size_t samples, snd_pcm_format_t format) {
    int peak = 0;
    for (size_t i = 0; i < samples; i++) {
        int v;
        if (format == SND_PCM_FORMAT_FLOAT_LE) {
            float f;
            memcpy(&f, p + 4 * i, 4);
            double a = (f < 0 ? -(double)f : (double)f) * 32767.0;
            v = a > 32767.0 ? 32767 : (int)a;
        } else {
            int16_t s;
            memcpy(&s, p + 2 * i, 2);
            v = s < 0 ? -(int)s : s;
            if (v > 32767)
                v = 32767;
        }
        if (v > peak)
            peak = v;
    }
    return peak;
}

/* Frames the card plays now, the first of them at `at` (frames of its
   clock since start): into the 10 ms blocks of the log. */
static void play_frames(card_t* c, const unsigned char* p, snd_pcm_uframes_t n, uint64_t at) {
    snd_pcm_uframes_t block = c->io.rate / 100 > 0 ? c->io.rate / 100 : 1;
    while (n > 0) {
        if (c->block_frames == 0)
            c->block_at = at;
        snd_pcm_uframes_t take = block - c->block_frames;
        if (take > n)
            take = n;
        int peak = peak_of(p, take * c->io.channels, c->io.format);
        if (peak > c->block_peak)
            c->block_peak = peak;
        c->block_frames += take;
        if (c->block_frames == block)
            note_block(c);
        p += take * c->frame_bytes;
        at += take;
        n -= take;
    }
}

/* Moves the hardware pointer by the periods the clock has counted since the
   last look, as far as there is sound to play: a starved card waits. Notes
   what it plays, and leaves silence behind it. */
static snd_pcm_sframes_t card_pointer(snd_pcm_ioplug_t* io) {
    card_t* c = io->private_data;
    if (!c->running)
        return (snd_pcm_sframes_t)c->hw;
    uint64_t periods = elapsed_ns(&c->start) / period_ns_of(io);
    uint64_t due = (periods - c->periods) * io->period_size;
    /* What it plays now began to play where the last look left off. */
    uint64_t at = c->periods * io->period_size;
    c->periods = periods;
    snd_pcm_uframes_t queued = (io->appl_ptr + c->boundary - c->hw) % c->boundary;
    if (due > queued)
        due = queued;
    while (due > 0) {
        snd_pcm_uframes_t from = c->hw % io->buffer_size;
        snd_pcm_uframes_t n = io->buffer_size - from;
        if (n > due)
            n = (snd_pcm_uframes_t)due;
        unsigned char* p = c->ring + from * c->frame_bytes;
        play_frames(c, p, n, at);
        memset(p, 0, n * c->frame_bytes);
        c->hw = (c->hw + n) % c->boundary;
        at += n;
        due -= n;
    }
    return (snd_pcm_sframes_t)c->hw;
}

static snd_pcm_sframes_t card_transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                       snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    card_t* c = io->private_data;
    /* Sound written to a starved card plays from the period it comes in:
       the periods it waited through are gone, as they are for a card. */
    if (c->running && io->appl_ptr % c->boundary == c->hw) {
        uint64_t periods = elapsed_ns(&c->start) / period_ns_of(io);
        if (periods > c->periods)
            c->periods = periods;
    }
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
    c->start_wall = wall_now();
    c->periods = 0;
    c->block_frames = 0;
    c->block_peak = 0;
    c->running = 1;
    uint64_t period_ns = period_ns_of(io);
    struct itimerspec t;
    t.it_interval.tv_sec = (time_t)(period_ns / 1000000000u);
    t.it_interval.tv_nsec = (long)(period_ns % 1000000000u);
    t.it_value = t.it_interval;
    timerfd_settime(c->timer, 0, &t, NULL);
    return 0;
}

static int card_stop(snd_pcm_ioplug_t* io) {
    card_t* c = io->private_data;
    if (c->running)
        note_block(c);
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
    if (c->running)
        note_block(c);
    if (c->log >= 0)
        close(c->log);
    close(c->timer);
    free(c->ring);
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
    const char* log = NULL;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        if (!strcmp(id, "comment") || !strcmp(id, "type") || !strcmp(id, "hint"))
            continue;
        if (!strcmp(id, "log")) {
            if (snd_config_get_string(n, &log) < 0)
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
    c->log = log ? open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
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
        if (c->log >= 0)
            close(c->log);
        close(c->timer);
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
