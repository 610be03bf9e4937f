#include "behaviour/behaviour.h"

#include "base/state.h"
#include "base/tick.h"
#include "runtime/sys.h"

// When a return after an idle time earns the greeting by time of day: the
// idle time must exceed the row's length, the hour lie below its bound and,
// for the first row, a midnight must have passed meanwhile.
struct GreetingRule {
    int64_t idleMoreThan;    // ms
    int32_t hourBelow;       // 24 = any hour
    int32_t needsMidnight;
};
static const GreetingRule GreetingRules[4] = {
    {43200000, 24, 1},   // 12 hours across a midnight
    {28800000, 12, 0},   // 8 hours, before noon
    {21600000, 9, 0},    // 6 hours, before nine
    {14400000, 7, 0},    // 4 hours, before seven
};

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t AlarmSeconds = 90;     // she rings this long after AlertAt
constexpr int32_t ActivityStep = 25;     // added for every pass that sees input

// Seconds into the local day, also for dates before 1970.
static int64_t SecondOfDay(int64_t date) {
    int64_t s = date % SecondsPerDay;
    return s < 0 ? s + SecondsPerDay : s;
}

void StepClock() {
    int64_t second = SecondOfDay(SysLocalTime());
    S.Hour = (int32_t)(second / 3600);
    // The time of day reads 00:00:00: the day has changed since the last
    // input, as long as the machine was awake through that second.
    if (second == 0)
        S.MidnightSeen = 1;
}

static bool EarnsGreeting(int64_t idle) {
    for (const GreetingRule& r : GreetingRules)
        if (idle > r.idleMoreThan && S.Hour < r.hourBelow && (r.needsMidnight == 0 || S.MidnightSeen == 1))
            return true;
    return false;
}

void StepPresence() {
    int32_t input = SysLastInputTick(&S.InputInfo);
    if (input == S.LastInputTick) {
        S.Activity = S.Activity <= 1 ? 0 : S.Activity - 1;
        return;
    }
    S.LastInputTick = input;
    S.Activity = S.Activity > ActivityMax - ActivityStep ? ActivityMax : S.Activity + ActivityStep;
    S.Now = SysTick();
    int64_t idle = S.Now - S.LastActiveAt;
    if (EarnsGreeting(idle)) {
        S.GreetMode = GreetByHour;
        S.NextTalkAt = TickAdd(S.Now, 1000);
        S.Talking = 0;
    } else if (idle > (int64_t)S.AwayTime * 60000 && S.Muted == 0) {
        S.GreetMode = GreetWelcomeBack;
        S.NextTalkAt = TickAdd(S.Now, 1000);
        S.Talking = 0;
    }
    S.MidnightSeen = 0;
    S.LastActiveAt = S.Now;
}

void StepAlarm() {
    int64_t date = SysLocalTime();
    if (date > S.AlertAt && S.AlertAt > 0 && S.AlarmRinging == 0) {
        S.TalkInterval = 1000;
        S.AlarmRinging = 1;
        // On time the first pass reads AlertAt + 1 and she rings until
        // AlertAt + 90 is past. A dialog or menu open at her time delays the
        // start; she then rings her full 90 s from the first pass after it.
        S.AlarmEndsAt = date - 1 + AlarmSeconds;
        S.NextTalkAt = TickAlreadyDue(SysTick());   // speech acts on this very pass
        S.SavedActivity = S.Activity;
        S.Activity = 0;
        S.SavedMuted = S.Muted;
        S.Muted = 0;
        return;
    }
    date = SysLocalTime();
    if (S.AlertAt > 0 && date > S.AlarmEndsAt && S.AlarmRinging == 1) {
        S.AlertAt = 0;
        EndRinging();
        S.MenusStale = 1;   // "Set Alert" again, before any menu can open
    }
}

// What the ringing held back comes back. The stop rule above, "Stop Alert"
// and the Alert dialog's buttons all end it here.
void EndRinging() {
    if (S.AlarmRinging != 1)
        return;
    S.AlarmRinging = 0;
    S.Activity = S.SavedActivity;
    S.Muted = S.SavedMuted;
    S.TalkInterval = TalkIntervalFor(S.VoiceDist);
    // Muted again in the middle of a clip, she falls silent as the Mute
    // item has her do.
    if (S.Muted == 1 && S.Talking == 1)
        FallSilent();
}

// (VoiceDist + 1) x 5000 for every distance the Options dialog offers. A
// hand-edited file may hold anything: below "short" counts as short, and the
// interval stops at TalkIntervalMax so that the pause drawn from it fits
// its 32 bits.
int32_t TalkIntervalFor(int32_t voiceDist) {
    int64_t d = voiceDist < 0 ? 0 : voiceDist;
    int64_t interval = (d + 1) * 5000;
    return interval > TalkIntervalMax ? TalkIntervalMax : (int32_t)interval;
}
