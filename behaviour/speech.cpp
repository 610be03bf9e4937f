#include "behaviour/behaviour.h"

#include "base/random.h"
#include "base/state.h"
#include "base/tick.h"
#include "runtime/sys.h"

// From a random choice to the sound it says.
const int32_t ChoiceSound[8] = {9, 7, 8, 6, 11, 10, 12, 5};

// The greeting by time of day: the first row whose hour bound lies above
// the current hour.
struct GreetingRow {
    int32_t hourBelow;
    int32_t sound;
};
static const GreetingRow Greetings[3] = {
    {12, 0},   // morning
    {18, 1},   // afternoon
    {24, 2},   // evening
};

// A chosen clip with its own eye hold: choice 3 keeps her eyes shut.
constexpr int32_t HeldChoice = 3;
constexpr int32_t WelcomeBackSound = 4;

// The longest pause she ever draws, about 4.6 days; a hand-edited talk
// distance can ask for no more.
constexpr int64_t PauseMax = 400000000;

static int32_t GreetingSound(int32_t hour) {
    for (const GreetingRow& row : Greetings)
        if (hour < row.hourBelow)
            return row.sound;
    return Greetings[2].sound;
}

// Each repetition draws afresh, so the result is uniform over the values
// that are still allowed. The sets hold at least one more value than they
// exclude, so the loops end.
static void DrawChoice() {
    if (S.AlarmRinging == 1) {
        S.LastChoice = S.Choice;
        do
            S.Choice = Random(2);
        while (S.Choice == S.LastChoice);
    } else if (S.FightMode == 1) {
        S.ChoiceBeforeLast = S.LastChoice;
        S.LastChoice = S.Choice;
        do
            S.Choice = Random(2) + 5;
        while (S.Choice == S.LastChoice || S.Choice == S.ChoiceBeforeLast);
    } else {
        S.ChoiceBeforeLast = S.LastChoice;
        S.LastChoice = S.Choice;
        do
            S.Choice = Random(3) + 3;
        while (S.Choice == S.LastChoice || S.Choice == S.ChoiceBeforeLast);
    }
}

static void HoldEyesClosed() {
    S.EyesClosedHold = 1;
    S.NextBlinkAt = TickAlreadyDue(SysTick());   // the blink step closes them this pass
}

static void StartClip() {
    if (S.GreetMode == GreetByHour) {
        HoldEyesClosed();
        PlayClip(GreetingSound(S.Hour));
        S.GreetMode = GreetRandom;
    } else if (S.GreetMode == GreetWelcomeBack) {
        HoldEyesClosed();
        PlayClip(WelcomeBackSound);
        S.GreetMode = GreetRandom;
    } else {
        DrawChoice();
        PlayClip(ChoiceSound[S.Choice]);
        if (S.Choice == HeldChoice)
            HoldEyesClosed();
    }
    S.MouthFrame = 1;
    S.Talking = 1;
    S.Redraw = 1;
}

// Random(TalkInterval) + 2 x TalkInterval + Activity, with both inputs kept
// in their ranges and the sum in 64 bits, so no setting can make the pause
// negative or push the deadline out of reach.
int32_t PauseLength() {
    int64_t interval = S.TalkInterval < 0 ? 0 : S.TalkInterval;
    if (interval > TalkIntervalMax)
        interval = TalkIntervalMax;
    int64_t activity = S.Activity < 0 ? 0 : S.Activity > ActivityMax ? ActivityMax : S.Activity;
    int64_t pause = Random((int32_t)interval) + 2 * interval + activity;
    return pause > PauseMax ? PauseMax : (int32_t)pause;
}

// Nothing ends a talk time while she is muted, so muting her mid-clip ends
// it here; the clip's sound plays to its end, and the closed mouth shows
// with the next frame.
void FallSilent() {
    S.MouthFrame = 0;
    S.Talking = 0;
}

static void EndClip() {
    S.NextTalkAt = TickAdd(SysTick(), PauseLength());
    S.MouthFrame = 0;
    S.Talking = 0;
    S.LipSteps[0] = 0;
    S.Redraw = 1;
    if (S.EyesClosedHold == 1) {
        S.EyesClosedHold = 0;
        S.NextBlinkAt = TickAdd(SysTick(), 150);
    }
}

void StepSpeech() {
    if (!TickDue(SysTick(), S.NextTalkAt) || S.Muted != 0)
        return;
    if (S.Talking == 0) {
        // Out of sight behind a fullscreen program she holds her clips, all
        // but the alarm's, which must not be lost.
        if (S.Hidden == 1 && S.AlarmRinging == 0)
            return;
        StartClip();
    } else if (S.Talking == 1) {
        EndClip();
    }
}
