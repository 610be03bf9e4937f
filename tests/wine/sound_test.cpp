// The DirectSound player under Wine. Whether a machine has a sound device is
// the machine's business, so the tests that need one, and the one that needs
// none, run in a second Wine process of this same program with an audio
// setup of their own: ALSA's "file" device, whose output the test reads
// back, or every audio driver switched off. The parent starts that process
// through the shell, since only the Unix side can hand a new process its
// own ALSA configuration, and waits for its result file.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "runtime/win32/rt.h"

#include <mmsystem.h>
#include <dsound.h>

#include "assets/assets.h"
#include "base/ogg_decode.h"
#include "behaviour/behaviour.h"
#include "runtime/sys.h"

static void LoadSound(int32_t sound, const PcmClip& clip) {
    SysLoadSound(sound, clip.channels, clip.rate, clip.samples.data(), clip.samples.size());
}

static std::string Env(const char* name) {
    char buf[1024];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

// Wine maps the Unix root to drive Z:.
static std::string DosPath(const std::string& unixPath) {
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

static bool WriteText(const std::string& unixPath, const std::string& text) {
    FILE* f = fopen(DosPath(unixPath).c_str(), "wb");
    if (f == 0)
        return false;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return true;
}

static std::string ReadText(const std::string& unixPath) {
    std::string s;
    FILE* f = fopen(DosPath(unixPath).c_str(), "rb");
    if (f == 0)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

// A tone of a second, loud enough to find in the captured output.
static PcmClip Tone(int32_t channels = 2, int32_t rate = 44100, double seconds = 1.0) {
    PcmClip clip;
    clip.channels = channels;
    clip.rate = rate;
    int32_t frames = (int32_t)(rate * seconds);
    for (int32_t i = 0; i < frames; i++)
        for (int32_t c = 0; c < channels; c++)
            clip.samples.push_back((int16_t)(12000 * sin(2 * 3.14159265 * 440 * i / rate)));
    return clip;
}

// Only what the test itself put there, so nothing else is ever removed.
static void RemoveChildFiles(const std::string& dir) {
    for (const char* name : {"/alsa/asoundrc", "/run.sh", "/log", "/done", "/out.raw"})
        DeleteFileA(DosPath(dir + name).c_str());
    RemoveDirectoryA(DosPath(dir + "/alsa").c_str());
    RemoveDirectoryA(DosPath(dir).c_str());
}

struct ChildResult {
    int32_t exitCode;    // -1: it never reported
    std::string log;
};

// Runs this program again under Wine with the given Unix environment
// settings and a gtest filter; the shell writes its exit code when done.
static ChildResult RunChild(const std::string& kind, const std::string& asoundrc,
                            const std::string& extraEnv, const std::string& filter) {
    char self[MAX_PATH];
    GetModuleFileNameA(0, self, MAX_PATH);
    // Process numbers repeat between Wine prefixes, and other runs of this
    // test may share /tmp: the directory is claimed by creating it.
    std::string dir;
    for (uint32_t n = GetTickCount() ^ (GetCurrentProcessId() << 20);; n++) {
        dir = "/tmp/nopi-sound-" + kind + "-" + std::to_string(n);
        if (CreateDirectoryA(DosPath(dir).c_str(), 0))
            break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ChildResult r = {-1, "can't make " + dir};
            return r;
        }
    }
    CreateDirectoryA(DosPath(dir + "/alsa").c_str(), 0);
    std::string rc = asoundrc;
    for (size_t at; (at = rc.find("@DIR@")) != std::string::npos;)
        rc.replace(at, 5, dir);
    WriteText(dir + "/alsa/asoundrc", rc);
    std::string script =
        "XDG_CONFIG_HOME=" + dir + " NOPI_SOUND_CHILD=" + kind + " NOPI_SOUND_DIR=" + dir + " " + extraEnv +
        " \"${WINELOADER:-wine}\" '" + self + "' --gtest_filter='" + filter + "' >" + dir + "/log 2>&1\n" +
        "echo $? >" + dir + "/done.tmp && mv " + dir + "/done.tmp " + dir + "/done\n";
    WriteText(dir + "/run.sh", script);

    ChildResult r = {-1, ""};
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string cmd = "Z:\\bin\\sh " + dir + "/run.sh";
    if (!CreateProcessA(0, &cmd[0], 0, 0, FALSE, 0, 0, 0, &si, &pi)) {
        r.log = "the shell could not be started";
        return r;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int32_t i = 0; i < 1200; i++) {   // up to two minutes
        std::string done = ReadText(dir + "/done");
        if (!done.empty()) {
            r.exitCode = atoi(done.c_str());
            break;
        }
        Sleep(100);
    }
    r.log = ReadText(dir + "/log");
    if (r.exitCode >= 0)
        RemoveChildFiles(dir);
    return r;
}

// ALSA's file device: what is played goes to out.raw beside the script.
static const char* FileDevice =
    "pcm.!default { type file; slave.pcm \"null\"; file \"@DIR@/out.raw\"; format \"raw\" }\n";

static void ExpectChildPassed(const ChildResult& r) {
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("[  PASSED  ]"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("SKIPPED"), std::string::npos) << "the child found no device:\n" << r.log;
}

TEST(Sound, PlaysIntoACapturedDevice) {
    if (Env("NOPI_SOUND_CHILD") != "")
        GTEST_SKIP() << "only the parent starts children";
    ChildResult r = RunChild("device", FileDevice, "WINEDLLOVERRIDES=\"$WINEDLLOVERRIDES;winepulse.drv=d\"",
                             "SoundDevice.*");
    ExpectChildPassed(r);
}

TEST(Sound, WithoutADeviceEverySoundIsSilent) {
    if (Env("NOPI_SOUND_CHILD") != "")
        GTEST_SKIP() << "only the parent starts children";
    ChildResult r = RunChild("none", "", "WINEDLLOVERRIDES=\"$WINEDLLOVERRIDES;winealsa.drv,winepulse.drv,wineoss.drv=d\"",
                             "SoundNoDevice.*");
    ExpectChildPassed(r);
}

TEST(Sound, StopWithoutStartAndStrayNumbersAreHarmless) {
    RtStopSound();
    LoadSound(0, Tone());
    EXPECT_EQ(RtSoundBuffer(0), nullptr) << "no device started: no sound";
    for (int32_t n : {-1, 0, 3, (int32_t)SoundCount, 1000}) {
        SysSoundVolume(n, 50);
        SysSoundPan(n, 50);
        SysSoundPlay(n);
        EXPECT_EQ(RtSoundBuffer(n), nullptr);
    }
    RtStopSound();
}

// --- in the child with ALSA's file device ------------------------------

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (Env("NOPI_SOUND_CHILD") != "device")
            GTEST_SKIP() << "runs in the child that Sound.PlaysIntoACapturedDevice starts";
        SysStartSound();
        LoadSound(0, Tone());
        SysSoundDevice(1);
        if (RtSoundDeviceOpen() != 1)
            GTEST_SKIP() << "no sound device";
    }
    void TearDown() override { RtStopSound(); }
};

// A sound's buffer is made when it plays, on the sound's own thread.
static IDirectSoundBuffer* Played(int32_t sound) {
    SysSoundPlay(sound);
    return RtSoundBuffer(sound);
}

TEST_F(SoundDevice, BuffersFollowTheClipsLayout) {
    struct Case {
        int32_t channels, rate;
        bool made;
    } cases[] = {
        {2, 44100, true},
        {1, 22050, true},
        {6, 44100, false},   // no pan control beyond stereo: silent
        {2, 0, false},
    };
    for (auto& c : cases) {
        PcmClip clip = Tone(c.channels, c.rate > 0 ? c.rate : 44100, 0.25);
        clip.rate = c.rate;
        LoadSound(5, clip);
        IDirectSoundBuffer* b = Played(5);
        EXPECT_EQ(b != nullptr, c.made) << c.channels << " " << c.rate;
        if (b == nullptr)
            continue;
        WAVEFORMATEX f = {};
        b->GetFormat(&f, sizeof f, 0);
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ((int32_t)f.nSamplesPerSec, c.rate);
        EXPECT_EQ(f.wBitsPerSample, 16);
        DSBCAPS caps = {};
        caps.dwSize = sizeof caps;
        b->GetCaps(&caps);
        EXPECT_EQ(caps.dwBufferBytes, (DWORD)(c.rate / 4) * c.channels * 2);
        EXPECT_NE(caps.dwFlags & DSBCAPS_GLOBALFOCUS, 0u);
        EXPECT_NE(caps.dwFlags & DSBCAPS_CTRLVOLUME, 0u);
        EXPECT_NE(caps.dwFlags & DSBCAPS_CTRLPAN, 0u);
    }
}

TEST_F(SoundDevice, VolumeAndPanReachTheBufferAsAttenuations) {
    struct Case {
        int32_t volume;
        LONG dsVolume;
    } volumes[] = {{100, 0}, {50, -603}, {1, -4000}, {0, -10000}, {150, 0}, {-3, -10000}};
    for (auto& c : volumes) {
        SysSoundVolume(0, c.volume);
        IDirectSoundBuffer* b = Played(0);
        ASSERT_NE(b, nullptr);
        LONG v = 1;
        b->GetVolume(&v);
        EXPECT_EQ(v, c.dsVolume) << c.volume;
    }
    struct PanCase {
        int32_t pan;
        LONG dsPan;
    } pans[] = {
        {0, 0},
        {1, 9},          // right of centre: the left channel is attenuated
        {75, 1205},
        {-69, -1018},    // left of centre: the right channel
        {-91, -2092},
        {90, 2000},      // 1000 x 10: a power of ten, no step short
        {100, 10000},
        {-100, -10000},
        {236, 10000},    // beyond the scale, as from a second display
        {-500, -10000},
    };
    for (auto& c : pans) {
        SysSoundPan(0, c.pan);
        IDirectSoundBuffer* b = Played(0);
        ASSERT_NE(b, nullptr);
        LONG p = 1;
        b->GetPan(&p);
        EXPECT_EQ(p, c.dsPan) << c.pan;
    }
}

// ALSA's file device over "null" takes audio faster than real time, so the
// tone is long and the test looks at positions, not at the clock.
TEST_F(SoundDevice, PlayStartsFromTheBeginningAndRestarts) {
    LoadSound(1, Tone(2, 44100, 20.0));
    IDirectSoundBuffer* b = Played(1);
    ASSERT_NE(b, nullptr);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
    EXPECT_EQ(status & DSBSTATUS_LOOPING, 0u) << "once, not looping";
    DWORD played = 0, write = 0;
    for (int32_t i = 0; i < 100 && played < 40000; i++) {
        Sleep(10);
        b->GetCurrentPosition(&played, &write);
    }
    EXPECT_GE(played, 40000u) << "it plays";
    b = Played(1);
    ASSERT_NE(b, nullptr);
    DWORD again = 0;
    b->GetCurrentPosition(&again, &write);
    EXPECT_LT(again, played / 2) << "a playing sound starts over";
    b->GetStatus(&status);
    EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
    for (int32_t i = 0; i < 3000 && (status & DSBSTATUS_PLAYING) != 0; i++) {
        Sleep(10);
        b->GetStatus(&status);
    }
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u) << "and stops at its end";
}

// The device is open only while it is asked for, and a sound playing keeps
// it until its end; a sound played with the device closed opens it.
TEST_F(SoundDevice, OpenOnlyWhileAskedForAndUntilTheSoundEnds) {
    LoadSound(1, Tone(2, 44100, 20.0));
    IDirectSoundBuffer* b = Played(1);
    ASSERT_NE(b, nullptr);
    SysSoundDevice(0);
    EXPECT_EQ(RtSoundDeviceOpen(), 1) << "not while the tone plays";
    for (int32_t i = 0; i < 3000 && RtSoundDeviceOpen() == 1; i++)
        Sleep(10);   // the buffer goes with the device: not to be touched
    EXPECT_EQ(RtSoundDeviceOpen(), 0) << "let go once it has ended";
    EXPECT_EQ(RtSoundBuffer(1), nullptr) << "its buffer with it";
    for (int32_t i = 0; i < 300 && RtSoundThreadAlive() == 1; i++)
        Sleep(10);
    EXPECT_EQ(RtSoundThreadAlive(), 0) << "and the sound's thread with it";
    EXPECT_NE(Played(0), nullptr) << "a sound played now opens it again";
    EXPECT_EQ(RtSoundDeviceOpen(), 1);
    EXPECT_EQ(RtSoundThreadAlive(), 1);
}

// The sound's thread ends when nothing is asked of it and starts again for
// the next request: a request made just as it ends is not lost.
TEST_F(SoundDevice, NoRequestLostWhileItsThreadEnds) {
    for (int32_t round = 0; round < 40; round++) {
        SysSoundDevice(0);
        if (round % 2 == 0)
            Sleep(round % 4);   // now and then into the thread's last moments
        SysSoundDevice(1);
        ASSERT_EQ(RtSoundDeviceOpen(), 1) << "round " << round;
    }
    SysSoundDevice(0);
    for (int32_t i = 0; i < 300 && RtSoundThreadAlive() == 1; i++)
        Sleep(10);
    ASSERT_EQ(RtSoundThreadAlive(), 0);
    EXPECT_NE(Played(0), nullptr) << "a play alone brings it back";
}

// A sound is made on the thread that started the sound only. Another thread
// may fill the memory of a sound made for it, which plays once it is given
// back.
static PcmClip LoadedClip;
static DWORD WINAPI LoadElsewhere(void* number) {
    LoadSound((int32_t)(intptr_t)number, LoadedClip);
    return SysOpenSound(9, 2, 44100, LoadedClip.samples.size() * sizeof(int16_t)) != 0 ? 1 : 0;
}
struct Fill {
    void* memory;
    const PcmClip* clip;
};
static DWORD WINAPI FillElsewhere(void* fill) {
    Fill* f = (Fill*)fill;
    memcpy(f->memory, f->clip->samples.data(), f->clip->samples.size() * sizeof(int16_t));
    return 0;
}
static DWORD RunThread(LPTHREAD_START_ROUTINE routine, void* arg) {
    HANDLE t = CreateThread(0, 0, routine, arg, 0, 0);
    WaitForSingleObject(t, INFINITE);
    DWORD code = 2;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    return code;
}

TEST_F(SoundDevice, MadeOnlyOnItsOwnThreadAndFilledFromAnother) {
    LoadedClip = Tone(2, 44100, 0.5);
    EXPECT_EQ(RunThread(LoadElsewhere, (void*)(intptr_t)8), 0u) << "nothing lent to another thread";
    EXPECT_EQ(Played(8), nullptr) << "nor made there";

    size_t bytes = LoadedClip.samples.size() * sizeof(int16_t);
    for (int32_t keep : {1, 0}) {
        void* memory = SysOpenSound(6, 2, 44100, bytes);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(Played(6), nullptr) << "not a sound while lent out";
        Fill fill = {memory, &LoadedClip};
        RunThread(FillElsewhere, &fill);
        SysCloseSound(6, keep);
        IDirectSoundBuffer* b = Played(6);
        ASSERT_EQ(b != nullptr, keep == 1);
        if (b == nullptr)
            continue;
        void* part = 0;
        DWORD size = 0;
        ASSERT_TRUE(SUCCEEDED(b->Lock(0, 0, &part, &size, 0, 0, DSBLOCK_ENTIREBUFFER)));
        EXPECT_EQ(size, bytes);
        EXPECT_EQ(memcmp(part, LoadedClip.samples.data(), bytes), 0) << "it holds what the other thread wrote";
        b->Unlock(part, size, 0, 0);
    }
}

// Every embedded clip becomes a sound, and what she says reaches the device.
TEST_F(SoundDevice, SheIsHeard) {
    for (const ClipInfo& c : ClipCatalogue) {
        int32_t sound = c.sound;
        Blob blob = ClipData(sound);
        PcmClip clip;
        ASSERT_EQ(DecodeOggVorbis(blob.data, blob.size, &clip), 1) << sound;
        LoadSound(sound, clip);
        ASSERT_NE(Played(sound), nullptr) << sound;
    }
    std::string out = Env("NOPI_SOUND_DIR") + "/out.raw";
    size_t before = ReadText(out).size();
    SysSoundVolume(0, 100);
    SysSoundPan(0, 0);
    SysSoundPlay(0);
    Sleep(1200);
    RtStopSound();   // closes the device, which flushes the file
    std::string raw = ReadText(out);
    ASSERT_GT(raw.size(), before) << "the device was written to";
    size_t loud = 0;
    for (size_t i = before; i < raw.size(); i++)
        if (raw[i] != 0)
            loud++;
    EXPECT_GT(loud, 10000u) << "the greeting is in the output, not silence";
}

// --- in the child with every audio driver switched off -----------------

TEST(SoundNoDevice, EverySoundIsSilentAndNothingFails) {
    if (Env("NOPI_SOUND_CHILD") != "none")
        GTEST_SKIP() << "runs in the child that Sound.WithoutADeviceEverySoundIsSilent starts";
    SysStartSound();
    PcmClip clip = Tone();
    for (int32_t n = 0; n < SoundCount; n++) {
        LoadSound(n, clip);
        EXPECT_EQ(RtSoundBuffer(n), nullptr) << n;
        SysSoundVolume(n, 100);
        SysSoundPan(n, -50);
        SysSoundPlay(n);
    }
    RtStopSound();
    RtStopSound();
}
