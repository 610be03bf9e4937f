// Where she stands, what she knows of the user and the clock, when she
// speaks, how her face moves and how a clip is played. Every step reads and
// writes MascotState only and reaches the system through runtime/sys.h.
#pragma once

#include <stdint.h>

#include "base/types.h"

// Activity never leaves 0..ActivityMax. The talk interval stops at
// TalkIntervalMax (about 28 hours), which keeps every pause drawn from it
// within the 32 bits that a pause is held in.
constexpr int32_t ActivityMax = 40000;
constexpr int32_t TalkIntervalMax = 100000000;

// placement.cpp
PointI WindowPosForAnchor(PointI anchor);   // her window's left and top for that anchor
PointI AnchorForWindowPos(PointI pos);      // the anchor point of her window at that left and top
// The first anchor, where none is stored: her window centred on a display
// of that size has its bottom-left corner there.
PointI CentredAnchor(SizeI display);
PointI HomePos();                           // her window's left and top at home, for Anchor
// Her window's left and top, noted in PlacedAt; for a moment afterwards a
// move that the program did not make is undone (StepPlaceWatch).
void MoveHer(PointI to);
void MoveSizeHer(PointI to);                // the same, and her window at her present size
bool HerOwnWindow(WindowRef w);             // one of hers: never sat on, never fills a display
void PlaceAtAnchor();
void AnchorFromWindow();
void StandAtHome();                         // moved to HomePos, unless she stands there
bool StandsAtAnchor();                      // at home, or snapping off
void ForgetAnchorOffDisplays();
void StepPlacement();
// Seated on a window, sits on it again as her geometry now says: after a
// change of her scale.
void SitAgain();
// Where her window stands at her present size: on the window she sits on,
// by its rules, or else with her anchor point on `feet`.
PointI WindowPosToStay(PointI feet);
// Her window shown, activated (1) or not (0); for a moment afterwards a
// move that the program did not make is undone (StepPlaceWatch).
void ShowHer(int32_t activate);
void StepPlaceWatch();
int32_t DpiAtAnchor();                      // the scale of the display she stands on at home

// fullscreen.cpp
bool FillsHerDisplay(WindowRef w);          // a game, a video or a slide show fills the display she is on
// Once her window is open and before it is first shown: 1 when such a
// window is in front, and she stays hidden and quiet until it is gone,
// without taking the foreground.
int32_t StartHidden();
void StepFullscreen();

// presence.cpp
void StepClock();
void StepPresence();
void StepAlarm();
void EndRinging();                          // a ringing alarm stops; nothing if none rings
int32_t TalkIntervalFor(int32_t voiceDist); // (VoiceDist + 1) x 5000, kept in bounds

// speech.cpp
void StepSpeech();
void FallSilent();       // muted mid-clip: her mouth closes, the talk time ends, the sound plays out
int32_t PauseLength();   // Random(TalkInterval) + 2 x TalkInterval + Activity, bounded
extern const int32_t ChoiceSound[8];

// face.cpp
void StepLipSync();
void StepBlink();

// voice.cpp
struct ClipInfo {
    int32_t sound;
    int32_t clipLength;        // ms the clip counts as playing
    int32_t lipSteps[7];       // ms, open and closed alternately; 0 = no entry
    int32_t samples;           // decoded length per channel at 44100 per second
};
extern const ClipInfo ClipCatalogue[12];
void FillClipRow(int32_t sound);
// Start-up's loading of every clip: its row of ClipTable and its sound,
// decoded on a worker meanwhile; finished before the first pass.
void StartLoadingClips();
void FinishLoadingClips();
void PlayClip(int32_t sound);
int32_t PanForWindowLeft(int32_t windowLeft);
// The sound device open only while she needs it: ahead of her next clip,
// while one sounds and a moment after; asked for on every pass, in the
// dialogs' loops, and before a menu or a drag stops the passes.
int32_t SoundDeviceNeeded();
void StepSoundDevice();
void OpenSoundAhead();
