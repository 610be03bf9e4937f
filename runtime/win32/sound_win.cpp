// Sounds by number over DirectSound. The decoded clips live in our own
// memory for the program's life; the device is open only while she needs it
// (SysSoundDevice), and a sound's buffer is made from its clip when it
// plays. An open device costs as much as an idle mascot (its mixer and the
// driver's timer wake every period to mix silence), and opening it or
// letting it go takes from a few to a few hundred milliseconds, so both
// happen on a thread of the sound's own, which owns the device and its
// buffers and makes every DirectSound call; the program only leaves it
// requests. That thread lives only while the device is wanted or open: a
// thread costs about a megabyte of memory for as long as it lives (under
// Wine every thread's start touches that much of its stack), and she is
// silent most of the time. Without a device, or for a sound that could not
// be made, every operation quietly does nothing.
#include "runtime/win32/rt.h"

#include <mmsystem.h>  // WAVEFORMATEX, left out by WIN32_LEAN_AND_MEAN
#include <dsound.h>
#include <string.h>

#include "base/attenuation.h"

typedef HRESULT(WINAPI* DirectSoundCreate8Fn)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);

struct Clip {
    unsigned char* pcm;      // 16-bit samples, whole frames; 0 = no sound
    DWORD bytes;
    int32_t channels, rate;
    int32_t lent;            // 1 while SysOpenSound lends it out to be filled
};

static struct {
    DWORD owner;             // the thread that started the sound: it loads the clips
    bool comStarted;
    bool started;            // SysStartSound succeeded
    HANDLE wake;             // set for every request to the sound's thread
    CRITICAL_SECTION lock;   // guards what the two threads share, below
    // Shared, under the lock.
    HANDLE thread;           // the sound's own thread, the last one started; 0 = none yet
    int32_t running;         // 1 while that thread takes requests, until it decides to end
    Clip clips[SoundCount];
    int32_t volume[SoundCount], pan[SoundCount];
    int32_t pending[SoundCount];   // 1 = play from the start, once
    int32_t want;            // 1 = have the device open
    int32_t quit;
    LONG asked, done;        // requests left and handled: a test waits for them to meet
    // The sound thread's alone.
    HMODULE library;         // dsound.dll, from the system directory only
    IDirectSound8* device;
    IDirectSoundBuffer* buffers[SoundCount];
} Snd;

static bool Started() { return Snd.started; }
static bool OnOwnerThread() { return Started() && GetCurrentThreadId() == Snd.owner; }

static void FreeClip(Clip& c) {
    if (c.pcm != 0)
        HeapFree(GetProcessHeap(), 0, c.pcm);
    c = Clip{};
}

// Pan control works on mono and stereo buffers only, and a buffer has its
// limits of rate and size: a clip outside them stays silent.
static bool Playable(int32_t channels, int32_t rate, size_t bytes) {
    if (channels < 1 || channels > 2 || rate < DSBFREQUENCY_MIN || rate > DSBFREQUENCY_MAX)
        return false;
    size_t frame = (size_t)channels * sizeof(int16_t);
    return bytes % frame == 0 && bytes >= DSBSIZE_MIN && bytes <= DSBSIZE_MAX;
}

// --- on the sound's own thread ------------------------------------------

static void OpenDevice() {
    if (Snd.library == 0)
        // Loaded by hand from the system directory, so that a dsound.dll put
        // beside the executable can never take its place.
        Snd.library = RtLoadSystemLibrary(L"dsound.dll");
    if (Snd.library == 0)
        return;
    DirectSoundCreate8Fn create = (DirectSoundCreate8Fn)(void*)GetProcAddress(Snd.library, "DirectSoundCreate8");
    IDirectSound8* device = 0;
    if (create == 0 || FAILED(create(0, &device, 0)) || device == 0)
        return;
    Snd.device = device;
    // The priority level needs a top-level window, and the buffers carry
    // global focus, so which window it is does not decide whether she is
    // heard.
    HWND window = GetDesktopWindow();
    if (FAILED(Snd.device->SetCooperativeLevel(window, DSSCL_PRIORITY)))
        Snd.device->SetCooperativeLevel(window, DSSCL_NORMAL);
}

static void FreeBuffer(int32_t number) {
    if (Snd.buffers[number] != 0) {
        Snd.buffers[number]->Stop();
        Snd.buffers[number]->Release();
        Snd.buffers[number] = 0;
    }
}

static void CloseDevice() {
    for (int32_t i = 0; i < SoundCount; i++)
        FreeBuffer(i);
    if (Snd.device != 0) {
        Snd.device->Release();
        Snd.device = 0;
    }
}

static bool AnyPlaying() {
    for (IDirectSoundBuffer* b : Snd.buffers) {
        DWORD status = 0;
        if (b != 0 && SUCCEEDED(b->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0)
            return true;
    }
    return false;
}

// A fresh buffer from the clip, at its volume and pan, played from the
// start; one still playing from an earlier start goes, so the sound starts
// over. Called under the lock, which keeps the clip in place.
static void Play(int32_t number) {
    FreeBuffer(number);
    const Clip& c = Snd.clips[number];
    if (Snd.device == 0 || c.pcm == 0 || c.lent == 1)
        return;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)c.channels;
    format.nSamplesPerSec = (DWORD)c.rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(c.channels * sizeof(int16_t));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    // Global focus: she is heard whichever window has the keyboard, which
    // her own window never has.
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* b = 0;
    if (FAILED(Snd.device->CreateSoundBuffer(&desc, &b, 0)) || b == 0)
        return;
    void* part1 = 0;
    void* part2 = 0;
    DWORD size1 = 0, size2 = 0;
    if (FAILED(b->Lock(0, c.bytes, &part1, &size1, &part2, &size2, 0))) {
        b->Release();
        return;
    }
    memcpy(part1, c.pcm, size1 < c.bytes ? size1 : c.bytes);
    if (part2 != 0 && size1 < c.bytes)
        memcpy(part2, c.pcm + size1, size2 < c.bytes - size1 ? size2 : c.bytes - size1);
    b->Unlock(part1, size1, part2, size2);
    b->SetVolume(-VolumeAttenuation(Snd.volume[number]));
    int32_t att = PanAttenuation(Snd.pan[number]);
    b->SetPan(Snd.pan[number] > 0 ? att : -att);
    b->Play(0, 0, 0);
    Snd.buffers[number] = b;
}

// Takes requests; while the device is open, looks every 20 ms whether the
// sounds have ended once it is no longer wanted, so that none is cut off.
// With the device closed and nothing asked of it, the thread ends: the
// decision is taken under the lock, where the program sees it and starts
// a new thread for its next request.
static DWORD WINAPI SoundThread(void*) {
    HRESULT com = CoInitializeEx(0, COINIT_MULTITHREADED);
    for (;;) {
        EnterCriticalSection(&Snd.lock);
        LONG asked = Snd.asked;
        bool any = false;
        for (int32_t i = 0; i < SoundCount; i++)
            any = any || Snd.pending[i] == 1;
        bool quit = Snd.quit == 1;
        bool want = Snd.want == 1 || any;
        if (Snd.device == 0 && (quit || !want)) {
            Snd.running = 0;
            InterlockedExchange(&Snd.done, asked);
            LeaveCriticalSection(&Snd.lock);
            break;
        }
        LeaveCriticalSection(&Snd.lock);
        if (want && !quit && Snd.device == 0)
            OpenDevice();   // outside the lock: the program may go on asking
        EnterCriticalSection(&Snd.lock);
        for (int32_t i = 0; i < SoundCount; i++) {
            if (Snd.pending[i] == 1) {
                Snd.pending[i] = 0;
                Play(i);
            }
        }
        LeaveCriticalSection(&Snd.lock);
        if (Snd.device != 0 && (quit || (!want && !AnyPlaying())))
            CloseDevice();
        InterlockedExchange(&Snd.done, asked);
        if (quit)
            continue;   // ends above, the device let go
        if (Snd.device != 0)
            WaitForSingleObject(Snd.wake, 20);
        else if (want)
            WaitForSingleObject(Snd.wake, INFINITE);   // no device to be had: until asked again
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    RtGiveBackStack();   // its stack outlives it until another thread ends
    return 0;
}

// --- the program's side -------------------------------------------------

// A thread that has decided to end takes no more requests, so the request
// goes to a new one. The old one may still be on its way out; it holds
// nothing by then.
static void Ask() {
    EnterCriticalSection(&Snd.lock);
    InterlockedIncrement(&Snd.asked);
    if (Snd.running == 1) {
        SetEvent(Snd.wake);
    } else {
        if (Snd.thread != 0)
            CloseHandle(Snd.thread);
        Snd.thread = CreateThread(0, 0, SoundThread, 0, 0, 0);
        if (Snd.thread != 0)
            Snd.running = 1;
        else
            InterlockedExchange(&Snd.done, Snd.asked);
    }
    LeaveCriticalSection(&Snd.lock);
}

void SysStartSound() {
    if (Started())
        return;
    Snd.owner = GetCurrentThreadId();
    // COM for the rest of the program's thread, as it always had it here.
    HRESULT com = CoInitializeEx(0, COINIT_APARTMENTTHREADED);
    Snd.comStarted = SUCCEEDED(com);
    InitializeCriticalSection(&Snd.lock);
    for (int32_t& v : Snd.volume)
        v = 100;   // full volume until told otherwise, as a new buffer has
    Snd.wake = CreateEventW(0, FALSE, FALSE, 0);
    Snd.started = Snd.wake != 0;
    if (!Snd.started)
        DeleteCriticalSection(&Snd.lock);
}

void SysSoundDevice(int32_t open) {
    if (!Started())
        return;
    EnterCriticalSection(&Snd.lock);
    Snd.want = open == 1 ? 1 : 0;
    LeaveCriticalSection(&Snd.lock);
    Ask();
}

// Whatever the number held goes first, so a clip that can't be made leaves
// the sound silent.
void* SysOpenSound(int32_t number, int32_t channels, int32_t rate, size_t bytes) {
    if (!OnOwnerThread() || number < 0 || number >= SoundCount)
        return 0;
    void* memory = Playable(channels, rate, bytes) ? HeapAlloc(GetProcessHeap(), 0, bytes) : 0;
    EnterCriticalSection(&Snd.lock);
    FreeClip(Snd.clips[number]);
    if (memory != 0)
        Snd.clips[number] = Clip{(unsigned char*)memory, (DWORD)bytes, channels, rate, 1};
    LeaveCriticalSection(&Snd.lock);
    return memory;
}

void SysCloseSound(int32_t number, int32_t keep) {
    if (!OnOwnerThread() || number < 0 || number >= SoundCount)
        return;
    EnterCriticalSection(&Snd.lock);
    Clip& c = Snd.clips[number];
    if (c.lent == 1) {
        c.lent = 0;
        if (keep != 1)
            FreeClip(c);
    }
    LeaveCriticalSection(&Snd.lock);
}

void SysLoadSound(int32_t number, int32_t channels, int32_t rate, const int16_t* samples,
                  size_t count) {
    size_t bytes = count * sizeof(int16_t);
    if (channels > 0)
        bytes -= bytes % ((size_t)channels * sizeof(int16_t));
    void* memory = SysOpenSound(number, channels, rate, bytes);
    if (memory == 0)
        return;
    memcpy(memory, samples, bytes);
    SysCloseSound(number, 1);
}

// At exit: a clip still sounding goes with her.
void RtStopSound() {
    if (!Started())
        return;
    EnterCriticalSection(&Snd.lock);
    Snd.quit = 1;
    if (Snd.running == 1)
        SetEvent(Snd.wake);
    HANDLE last = Snd.thread;
    LeaveCriticalSection(&Snd.lock);
    if (last != 0) {
        WaitForSingleObject(last, INFINITE);
        CloseHandle(last);
    }
    CloseHandle(Snd.wake);
    for (Clip& c : Snd.clips)
        FreeClip(c);
    DeleteCriticalSection(&Snd.lock);
    if (Snd.library != 0)
        FreeLibrary(Snd.library);
    if (Snd.comStarted)
        CoUninitialize();
    Snd = {};
}

void RtSoundSettle() {
    while (Started() && Snd.done != Snd.asked)
        Sleep(1);
}

IDirectSoundBuffer* RtSoundBuffer(int32_t number) {
    if (!Started() || number < 0 || number >= SoundCount)
        return 0;
    RtSoundSettle();
    return Snd.buffers[number];
}

int32_t RtSoundDeviceOpen() {
    RtSoundSettle();
    return Started() && Snd.device != 0 ? 1 : 0;
}

int32_t RtSoundThreadAlive() {
    if (!Started())
        return 0;
    EnterCriticalSection(&Snd.lock);
    HANDLE t = Snd.thread;
    int32_t alive = t != 0 && WaitForSingleObject(t, 0) == WAIT_TIMEOUT ? 1 : 0;
    LeaveCriticalSection(&Snd.lock);
    return alive;
}

// Kept for the clip's next start: 0..100, and -100..100 limited by the
// player, each an attenuation in hundredths of a dB when it plays.
void SysSoundVolume(int32_t sound, int32_t volume) {
    if (!Started() || sound < 0 || sound >= SoundCount)
        return;
    EnterCriticalSection(&Snd.lock);
    Snd.volume[sound] = volume;
    LeaveCriticalSection(&Snd.lock);
}

void SysSoundPan(int32_t sound, int32_t pan) {
    if (!Started() || sound < 0 || sound >= SoundCount)
        return;
    EnterCriticalSection(&Snd.lock);
    Snd.pan[sound] = pan;
    LeaveCriticalSection(&Snd.lock);
}

// From the beginning, once; a sound still playing starts over. With the
// device closed, it opens first.
void SysSoundPlay(int32_t sound) {
    if (!Started() || sound < 0 || sound >= SoundCount)
        return;
    EnterCriticalSection(&Snd.lock);
    Snd.pending[sound] = 1;
    LeaveCriticalSection(&Snd.lock);
    Ask();
}
