// Sounds by number over DirectSound: one secondary buffer per sound, mixed
// by the system while the main loop goes on. Without a device, or for a
// sound that could not be made, every operation quietly does nothing.
#include "runtime/win32/rt.h"

#include <mmsystem.h>  // WAVEFORMATEX, left out by WIN32_LEAN_AND_MEAN
#include <dsound.h>
#include <string.h>

#include "runtime/attenuation.h"

typedef HRESULT(WINAPI* DirectSoundCreate8Fn)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);

static struct {
    HMODULE library;         // dsound.dll, from the system directory only
    IDirectSound8* device;
    IDirectSoundBuffer* buffers[SoundCount];
    void* open[SoundCount];  // a buffer's memory while SysOpenSound lends it out
    DWORD openBytes[SoundCount];
    DWORD thread;            // the thread that started the sound, COM and all
    bool comStarted;
} Snd;

// COM is started on the thread that starts the sound, and the device lives
// in that thread's apartment: the device and its buffers are called from
// there only. Another thread may fill a buffer's memory it was lent.
static bool OnSoundThread() { return Snd.device != 0 && GetCurrentThreadId() == Snd.thread; }

void SysStartSound() {
    if (Snd.device != 0)
        return;
    Snd.thread = GetCurrentThreadId();
    HRESULT com = CoInitializeEx(0, COINIT_APARTMENTTHREADED);
    Snd.comStarted = SUCCEEDED(com);
    // Loaded by hand from the system directory, so that a dsound.dll put
    // beside the executable can never take its place.
    Snd.library = RtLoadSystemLibrary(L"dsound.dll");
    if (Snd.library == 0) {
        RtStopSound();
        return;
    }
    DirectSoundCreate8Fn create = (DirectSoundCreate8Fn)(void*)GetProcAddress(Snd.library, "DirectSoundCreate8");
    IDirectSound8* device = 0;
    if (create == 0 || FAILED(create(0, &device, 0)) || device == 0) {
        RtStopSound();
        return;
    }
    Snd.device = device;
    // The priority level needs a top-level window. Ours do not exist yet
    // when sound starts, and the buffers carry global focus, so which
    // window it is does not decide whether she is heard.
    HWND window = GetDesktopWindow();
    if (FAILED(Snd.device->SetCooperativeLevel(window, DSSCL_PRIORITY)))
        Snd.device->SetCooperativeLevel(window, DSSCL_NORMAL);
}

// A buffer whose memory is still lent out is no sound yet.
static IDirectSoundBuffer* Buffer(int32_t number) {
    return number >= 0 && number < SoundCount && Snd.open[number] == 0 ? Snd.buffers[number] : 0;
}

static void FreeBuffer(int32_t number) {
    if (Snd.open[number] != 0) {
        Snd.buffers[number]->Unlock(Snd.open[number], Snd.openBytes[number], 0, 0);
        Snd.open[number] = 0;
    }
    if (Snd.buffers[number] != 0) {
        Snd.buffers[number]->Stop();
        Snd.buffers[number]->Release();
        Snd.buffers[number] = 0;
    }
}

// A new buffer for `bytes` of 16-bit PCM (whole frames), or 0.
static IDirectSoundBuffer* MakeBuffer(int32_t channels, int32_t rate, size_t bytes) {
    // Pan control works on mono and stereo buffers only.
    if (channels < 1 || channels > 2 || rate < DSBFREQUENCY_MIN || rate > DSBFREQUENCY_MAX)
        return 0;
    size_t frame = (size_t)channels * sizeof(int16_t);
    if (bytes % frame != 0 || bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX)
        return 0;

    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)channels;
    format.nSamplesPerSec = (DWORD)rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)frame;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    // Global focus: she is heard whichever window has the keyboard, which
    // her own window never has.
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = (DWORD)bytes;
    desc.lpwfxFormat = &format;

    IDirectSoundBuffer* buffer = 0;
    if (FAILED(Snd.device->CreateSoundBuffer(&desc, &buffer, 0)))
        return 0;
    return buffer;
}

void SysLoadSound(int32_t number, int32_t channels, int32_t rate, const int16_t* samples,
                  size_t count) {
    if (!OnSoundThread() || number < 0 || number >= SoundCount)
        return;
    FreeBuffer(number);
    size_t bytes = count * sizeof(int16_t);
    if (channels > 0)
        bytes -= bytes % ((size_t)channels * sizeof(int16_t));
    IDirectSoundBuffer* buffer = MakeBuffer(channels, rate, bytes);
    if (buffer == 0)
        return;
    void* part1 = 0;
    void* part2 = 0;
    DWORD size1 = 0, size2 = 0;
    if (FAILED(buffer->Lock(0, (DWORD)bytes, &part1, &size1, &part2, &size2, 0))) {
        buffer->Release();
        return;
    }
    const unsigned char* pcm = (const unsigned char*)samples;
    memcpy(part1, pcm, size1 < bytes ? size1 : bytes);
    if (part2 != 0 && size1 < bytes)
        memcpy(part2, pcm + size1, size2 < bytes - size1 ? size2 : bytes - size1);
    buffer->Unlock(part1, size1, part2, size2);
    Snd.buffers[number] = buffer;
}

void RtStopSound() {
    for (int32_t i = 0; i < SoundCount; i++)
        FreeBuffer(i);
    if (Snd.device != 0) {
        Snd.device->Release();
        Snd.device = 0;
    }
    if (Snd.library != 0) {
        FreeLibrary(Snd.library);
        Snd.library = 0;
    }
    if (Snd.comStarted) {
        CoUninitialize();
        Snd.comStarted = false;
    }
}

void* SysOpenSound(int32_t number, int32_t channels, int32_t rate, size_t bytes) {
    if (!OnSoundThread() || number < 0 || number >= SoundCount)
        return 0;
    FreeBuffer(number);
    IDirectSoundBuffer* buffer = MakeBuffer(channels, rate, bytes);
    if (buffer == 0)
        return 0;
    void* memory = 0;
    DWORD size = 0;
    if (FAILED(buffer->Lock(0, 0, &memory, &size, 0, 0, DSBLOCK_ENTIREBUFFER)) || memory == 0 ||
        size != bytes) {
        if (memory != 0)
            buffer->Unlock(memory, size, 0, 0);
        buffer->Release();
        return 0;
    }
    Snd.buffers[number] = buffer;
    Snd.open[number] = memory;
    Snd.openBytes[number] = size;
    return memory;
}

void SysCloseSound(int32_t number, int32_t keep) {
    if (!OnSoundThread() || number < 0 || number >= SoundCount || Snd.open[number] == 0)
        return;
    Snd.buffers[number]->Unlock(Snd.open[number], Snd.openBytes[number], 0, 0);
    Snd.open[number] = 0;
    if (keep != 1)
        FreeBuffer(number);
}

IDirectSoundBuffer* RtSoundBuffer(int32_t number) { return Buffer(number); }

// 0..100 as an attenuation in hundredths of a dB.
void SysSoundVolume(int32_t sound, int32_t volume) {
    if (IDirectSoundBuffer* b = Buffer(sound))
        b->SetVolume(-VolumeAttenuation(volume));
}

// -100..100: the far channel attenuated, the near one at full level.
void SysSoundPan(int32_t sound, int32_t pan) {
    IDirectSoundBuffer* b = Buffer(sound);
    if (b == 0)
        return;
    int32_t att = PanAttenuation(pan);
    b->SetPan(pan > 0 ? att : -att);
}

// From the beginning, once; a sound still playing starts over.
void SysSoundPlay(int32_t sound) {
    IDirectSoundBuffer* b = Buffer(sound);
    if (b == 0)
        return;
    b->SetCurrentPosition(0);
    b->Play(0, 0, 0);
}
