// The twelve voice clips: their catalogue, their loading at start-up and
// playing one.
#include "behaviour/behaviour.h"

#include <string.h>

#include "assets/assets.h"
#include "base/ogg_decode.h"
#include "base/state.h"
#include "base/tick.h"
#include "runtime/sys.h"

// The twelve clips: sound number, talk time, the mouth's schedule (open,
// closed, open, ... in ms; 0 = no entry) and the decoded length.
const ClipInfo ClipCatalogue[12] = {
    {0, 697, {0, 0, 0, 0, 0, 0, 0}, 30720},              // greeting, hour 0 to 11
    {1, 929, {340, 40, 185, 20, 120, 45, 179}, 40960},   // greeting, hour 12 to 17
    {2, 1000, {364, 25, 331, 40, 240, 0, 0}, 45056},     // greeting, hour 18 to 23
    {4, 1150, {630, 20, 112, 30, 358, 0, 0}, 53248},     // welcome back
    {5, 800, {450, 25, 325, 0, 0, 0, 0}, 34816},         // fight choice 7
    {6, 1152, {0, 0, 0, 0, 0, 0, 0}, 51200},             // normal choice 3, eyes closed
    {7, 760, {0, 0, 0, 0, 0, 0, 0}, 32768},              // alarm choice 1
    {8, 640, {0, 0, 0, 0, 0, 0, 0}, 28672},              // alarm choice 2
    {9, 836, {0, 0, 0, 0, 0, 0, 0}, 36864},              // alarm choice 0
    {10, 278, {0, 0, 0, 0, 0, 0, 0}, 18432},             // normal and fight choice 5
    {11, 351, {0, 0, 0, 0, 0, 0, 0}, 26624},             // normal choice 4
    {12, 515, {0, 0, 0, 0, 0, 0, 0}, 22528},             // normal and fight choice 6
};

void FillClipRow(int32_t sound) {
    for (const ClipInfo& c : ClipCatalogue) {
        if (c.sound != sound)
            continue;
        S.ClipTable[sound][0] = c.clipLength;
        for (int32_t i = 0; i < LipStepCount; i++)
            S.ClipTable[sound][1 + i] = c.lipSteps[i];
    }
}

// From the horizontal centre of her mouth on the primary display: about -75
// at its left edge to +75 at its right. Off the display it runs beyond
// that; the player limits it. Both quotients truncate toward zero.
int32_t PanForWindowLeft(int32_t windowLeft) {
    if (S.ScreenWidth <= 0)
        return 0;
    int64_t x = (int64_t)windowLeft + S.MouthPos.x + S.MouthSize.w / 2;
    int64_t pan = x * 150 / S.ScreenWidth - 75;
    return pan > INT32_MAX ? INT32_MAX : pan < INT32_MIN ? INT32_MIN : (int32_t)pan;
}

// The shape of every embedded clip: stereo at 44100 samples a second.
enum { ClipChannels = 2, ClipRate = 44100, ClipCount = 12 };

// How long the clip's audio runs, from its decoded length; 0 for a number
// without a clip.
static int32_t AudioMs(int32_t sound) {
    for (const ClipInfo& c : ClipCatalogue)
        if (c.sound == sound)
            return (int32_t)((int64_t)c.samples * 1000 / ClipRate);
    return 0;
}

void PlayClip(int32_t sound) {
    if (sound < 0 || sound >= SoundCount)
        return;
    SysSoundVolume(sound, 100);
    SysSoundPan(sound, PanForWindowLeft(SysWindowPos(MascotWindow).x));
    SysSoundPlay(sound);
    const int32_t* row = S.ClipTable[sound];
    int64_t ends = TickAdd(SysTick(), AudioMs(sound));
    if (ends > S.SoundEndsAt)
        S.SoundEndsAt = ends;
    S.NextTalkAt = TickAdd(SysTick(), row[0]);
    // A clip without a schedule keeps her mouth open throughout and leaves
    // whatever the last clip's end left in place.
    if (row[1] > 0) {
        for (int32_t i = 0; i < LipStepCount; i++)
            S.LipSteps[i] = row[1 + i];
        S.NextLipStepAt = TickAdd(SysTick(), S.LipSteps[0]);
        S.LipStep = 0;
    }
}

// Decoding the clips is the longest step before her first frame and needs
// nothing that the windows do, so it runs beside the steps that follow it.
// The sound buffers are made on the thread that owns the sound device,
// their size known from the catalogue, and lent to the worker, which
// decodes each clip straight into its own: the device is never called from
// the worker, and only one decoded clip is ever held outside the buffers.
// The worker's end is the one moment the two threads meet.
struct ClipSlot {
    int32_t sound;
    void* memory;    // the sound buffer's, lent out; 0 when none could be made
    size_t bytes;
    int32_t filled;  // 1 once the clip is in it
    PcmClip other;   // a clip of another shape than the catalogue's, for this thread to load
};
static struct {
    ClipSlot slots[ClipCount];
    WorkerRef worker;
} Clips;

static void DecodeClips(void*) {
    for (ClipSlot& slot : Clips.slots) {
        if (slot.memory == 0)
            continue;   // no sound device: nothing to decode for
        Blob b = ClipData(slot.sound);
        PcmClip clip;
        // A clip that can't be decoded stays silent; her mouth still moves.
        if (DecodeOggVorbis(b.data, b.size, &clip) != 1)
            continue;
        size_t bytes = clip.samples.size() * sizeof(int16_t);
        if (clip.channels == ClipChannels && clip.rate == ClipRate && bytes == slot.bytes) {
            memcpy(slot.memory, clip.samples.data(), bytes);
            slot.filled = 1;
        } else {
            slot.other = std::move(clip);
        }
    }
}

// Each clip's sound and its row of ClipTable, in the catalogue's order.
void StartLoadingClips() {
    for (int32_t i = 0; i < ClipCount; i++) {
        const ClipInfo& c = ClipCatalogue[i];
        FillClipRow(c.sound);
        ClipSlot& slot = Clips.slots[i];
        slot = ClipSlot{};
        slot.sound = c.sound;
        slot.bytes = (size_t)c.samples * ClipChannels * sizeof(int16_t);
        slot.memory = SysOpenSound(c.sound, ClipChannels, ClipRate, slot.bytes);
    }
    Clips.worker = SysStartWorker(DecodeClips, 0);
    if (Clips.worker == 0)
        DecodeClips(0);
}

// Nothing plays a clip before the main loop, which is the first to.
void FinishLoadingClips() {
    if (Clips.worker != 0)
        SysFinishWorker(Clips.worker);
    Clips.worker = 0;
    for (ClipSlot& slot : Clips.slots) {
        SysCloseSound(slot.sound, slot.filled);
        if (slot.filled == 0 && !slot.other.samples.empty())
            SysLoadSound(slot.sound, slot.other.channels, slot.other.rate, slot.other.samples.data(),
                         slot.other.samples.size());
        slot.other = PcmClip();
    }
}

// The device is asked for this long before her next clip: opening it takes
// 2 to 30 ms, more on a loaded machine, and her mouth must not open before
// it can sound.
constexpr int64_t SoundLeadMs = 150;
// And kept this long after the last clip's audio has ended: the system
// still plays out what it mixed ahead (about 75 ms under Wine), and a
// device let go at once would cut it.
constexpr int64_t SoundLingerMs = 200;

// Whether the device must be open now. Opening and letting go happen on a
// thread of the sound's own, never inside a pass, so they are asked for
// ahead of every moment a clip can start: her next clip while she is not
// muted (one overdue after a dialog or an unmute included), the whole
// ringing of an alarm, whose clips come 2 to 3 s apart, and the second
// before an alarm starts to ring.
int32_t SoundDeviceNeeded() {
    int64_t now = SysTick();
    if (!TickDue(now, TickAdd(S.SoundEndsAt, SoundLingerMs)))
        return 1;
    if (S.Muted == 0 && S.Talking == 0 && S.NextTalkAt - now <= SoundLeadMs)
        return 1;
    if (S.AlarmRinging == 1)
        return 1;
    // The alarm starts on the first pass whose local time is past AlertAt.
    if (S.AlertAt > 0 && SysLocalTime() >= S.AlertAt)
        return 1;
    return 0;
}

static void AskSoundDevice(int32_t open) {
    if (open != S.SoundWanted) {
        S.SoundWanted = open;
        SysSoundDevice(open);
    }
}

void StepSoundDevice() { AskSoundDevice(SoundDeviceNeeded()); }

// No pass runs while a menu is open or she is dragged, and a clip that
// comes due meanwhile starts on the first pass after: the device is opened
// before, and the pass after lets it go again if it is not needed.
void OpenSoundAhead() { AskSoundDevice(1); }
