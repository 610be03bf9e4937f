// The one record of run-time state, MascotState S, with every field's
// meaning and unit. Every procedure of the portable floors reads and writes
// these fields directly. Besides it, state that outlives a call lives only
// in records private to one file each:
//   runtime/win32/        the system objects it keeps for us by number, the
//                         events it raised, the sound's thread
//   ui/options.cpp        the working state of the open Options dialog
//   ui/settings.cpp       whether the last try of a held save is under way
//   behaviour/voice.cpp   the clips being decoded at start-up, and their worker
//   render/models.cpp     the worker decoding her pictures at start-up
//   render/compose.cpp    her faces as composed at the scale, colour and model she shows
//   app/rest.cpp          what the rests between passes measured
//   base/random.cpp       the random generator and whether it was seeded
#pragma once

#include <stdint.h>

#include "base/types.h"

struct MascotState {
    char AppName[16];               // "Nopi": semaphore name, part of window titles
    uintptr_t GdiplusToken;         // what StartGdiplus returned, handed back at exit
    char AppVersion[128];           // product version shown in the About window
    PictureRef BodyImage;           // body picture of the current model
    PictureRef ClothImage;          // cloth picture of the current model, drawn tinted
    int32_t EyeFrame;               // index into EyeImages: 0 open, 1 half closed, 2 closed
    int32_t MouthFrame;             // index into MouthImages: 0 closed, 1 open
    int64_t NextBlinkAt;            // tick, ms: deadline of the next blink step
    int64_t NextLipStepAt;          // tick, ms: deadline of the next mouth toggle
    int32_t LipStep;                // mouth toggles done for the clip playing, 0..7
    int64_t NextTalkAt;             // tick, ms: next clip start, or end of the talk time
    int32_t VoiceDist;              // talk distance: 0 short, 1 middle, 2 long
    int32_t TalkInterval;           // ms: base of the pause between clips
    int32_t AwayTime;               // minutes of idle time that earn a welcome back
    int32_t Muted;                  // flag: 1 = she starts no clips
    int32_t Model;                  // model number: 0 kneels, 1 sits
    int32_t ClothColor;             // colour 0x00BBGGRR of her cloth
    int32_t TintDivisor;            // per-model divisor of the colour's components
    int32_t ClothOpacity;           // tenths: per-model opacity of the cloth picture
    int64_t AlertAt;                // timestamp, s: alarm time; 0 = none, 1 = long past
    int32_t Snap;                   // flag: 1 = she sits on the foreground window
    int32_t OnTaskbar;              // flag: 1 = she stands at her anchor, 0 = on a window
    int32_t MidnightSeen;           // flag: 1 once the day changed since the last input
    int32_t FightMode;              // flag: 1 = the fight set of clips is used
    ContextRef DrawingDC;           // canvas context while composing; screen's while sampling
    ContextRef CanvasDC;            // the kept canvas's own context; 0 = no canvas kept
    SizeI CanvasSize;               // pixels: the kept canvas's width and height
    BlendSpec LayerBlend;           // source-over, per-pixel alpha, constant alpha 255
    int64_t LastActiveAt;           // tick, ms, of the last input that presence counted
    WindowRef TaskbarWindow;        // the taskbar's window, found once at start-up
    int32_t Event;                  // event polled at the start of this pass, 0 = none
    int32_t Hour;                   // hour of the local day, 0..23, refreshed every pass
    WindowRef ForegroundWindow;     // foreground window seen by the last placement step
    int64_t NextFrontLookAt;        // tick, ms: placement asks for the window in front by then, told or not
    int32_t ForegroundShell;        // flag: 1 = that window is the shell's, the taskbar or a panel of it
    int32_t ForegroundCloaked;      // flag: 1 = that window is out of the user's sight (another virtual desktop)
    int32_t LastInputTick;          // the system's 32-bit last-input tick as last seen
    int32_t Activity;               // busyness 0..40000, added in ms to every pause
    int64_t Now;                    // tick, ms, at which presence last noticed new input
    int32_t GreetMode;              // next clip, a GreetModes: 0 greeting by hour, 1 random, 2 welcome back
    int32_t Talking;                // flag: 1 while a clip's talk time runs
    int32_t AlarmRinging;           // flag: 1 while the alarm rings
    int32_t SavedActivity;          // Activity kept while the alarm rings
    int32_t SavedMuted;             // Muted kept while the alarm rings
    int64_t AlarmEndsAt;            // timestamp, s: the ringing stops on the first pass after it
    int32_t EyesClosedHold;         // flag: 1 while the clip playing keeps her eyes closed
    int32_t LastChoice;             // previous random clip choice
    int32_t Choice;                 // current random clip choice, 0..7
    int32_t ChoiceBeforeLast;       // the choice before the previous one
    int32_t Redraw;                 // flag: 1 = compose a frame at the end of this pass
    int32_t BlinkState;             // blink phase, a BlinkPhase: 0 open, 1 closing, 2 closed, 3 opening
    int32_t Quit;                   // flag: 1 = leave the main loop after this pass
    RectI ForegroundRect;           // screen rectangle of the foreground window, last read
    PointI PrevForegroundPos;       // left and top of ForegroundRect before its last read
    PointI StartAnchor;             // copy of Anchor taken just before the window opens
    PointI Anchor;                  // screen point her feet rest on at home; -1000,-1000 = none
    // Her geometry in screen pixels at her scale (Dpi): at 100 % the 1x
    // pictures' own sizes and the model's constants, at 150 % all of them
    // one and a half times as large, rounded.
    PointI AnchorOffset;            // px: anchor point from the window's bottom-left, y upwards
    int32_t WindowWidth;            // px: width of MascotWindow = width of the body picture
    int32_t WindowHeight;           // px: height of MascotWindow = height of the body picture
    SizeI ClothSize;                // px: size of the cloth picture
    PointI ClothPos;                // px: top-left of the cloth picture in the window
    SizeI EyeSize;                  // px: size of the eye pictures
    PointI EyePos;                  // px: top-left of the eye pictures in the window
    SizeI MouthSize;                // px: size of the mouth pictures
    PointI MouthPos;                // px: top-left of the mouth pictures in the window
    float TintMatrix[25];           // 5 x 5 colour matrix the cloth is drawn through
    InputInfoRecord InputInfo;      // handed to the last-input query; size field 8
    PictureRef EyeImages[3];        // eye pictures of the current model, by EyeFrame
    PictureRef MouthImages[2];      // mouth pictures of the current model, by MouthFrame
    int32_t ClipTable[SoundCount][ClipColumns];  // per sound: talk time ms, 7 lip-sync ms
    int32_t LipSteps[LipStepCount]; // ms: lip-sync durations of the clip playing

    // Facts of the system that start-up reads once.
    int32_t ScreenWidth;            // px: primary display width, read once at start-up
    int32_t ScreenHeight;           // px: primary display height, read once at start-up

    // What the poll told of Event, and the menus that answer events.
    int32_t EventSource;            // number of the window or control the event came from
    int32_t EventArg;               // item number, click kind or notification of the event
    int32_t EventTime;              // tick, ms, low 32 bits: when the input behind Event was made; 0 = one of ours
    int32_t MenuShownAt;            // tick, ms, low 32 bits: when a popup menu last opened
    int32_t MenuShown;              // flag: 1 once a popup menu has opened
    int32_t SecondaryPressTaken;    // flag: 1 once the press of the secondary button held now was taken
    int32_t MenusStale;             // flag: 1 = the menus no longer show AlertAt; rebuilt before one can open
    int32_t TrayRetryMs;            // ms: the wait before the tray icon is tried again; 0 while the shell holds it
    int64_t NextTrayAddAt;          // tick, ms: when the tray icon is tried again while the shell does not hold it

    // A save that another program's hold on the file turned back.
    int32_t SavePending;            // flag: 1 = the settings in S still wait to be written
    int32_t SaveTries;              // tries in a row turned back, of the save or of the clean-up
    int64_t NextSaveAt;             // tick, ms: when the save or the clean-up is tried again
    int32_t TempLeft;               // flag: 1 = a new file of ours (Nopi.ini.*.new) may lie beside the file
    int64_t DragWatchUntil;         // tick, ms: till then a move of her window at home ends her last drag
    PointI PlacedAt;                // outer left and top that the program, or the user's drag, last gave her window
    int64_t PlaceWatchUntil;        // tick, ms: till then a move of her window to anywhere else is undone
    // A Nopi.ini that is there but could not be read at start-up.
    int32_t SettingsUnread;         // flag: 1 = the file's values are not known yet; S holds defaults for them
    int32_t SettingsGiven;          // GivenSetting bits: values the user set since start-up, which a late read keeps
    int32_t ReadTries;              // late reads of the file turned back in a row
    int64_t NextReadAt;             // tick, ms: when the file is read again

    // The sound device, open only while she needs it.
    int64_t SoundEndsAt;            // tick, ms: when the audio of the last clip played has ended
    int32_t SoundWanted;            // flag: 1 = the device was last asked to be open

    // Her scale, and the rule that keeps her out of the way of fullscreen
    // programs.
    int32_t Dpi;                    // dots per inch of the display she stands on; 96 = 100 %, 0 counts as 96
    int32_t DpiBefore;              // the scale she had before her last change of scale
    int64_t RescaledAt;             // tick, ms: when that change came
    int32_t PictureModel;           // model whose pictures the picture slots hold
    int32_t PictureSet;             // set they come from (assets.h's PictureSet)
    int32_t Hidden;                 // flag: 1 while a program filling its display is in front
    WindowRef FullscreenSeen;       // foreground window that rule looked at last
    int64_t NextFullscreenLookAt;   // tick, ms: when it looks again
    WindowRef LeavingWindow;        // window in front but no longer shown when she was to come back, 0 = none
    int64_t BackAnywayAt;           // tick, ms: she comes back by then though that window is still in front
};

extern MascotState S;

// The values of GreetMode: what her next clip is.
enum GreetModes { GreetByHour = 0, GreetRandom = 1, GreetWelcomeBack = 2 };

// The values of BlinkState: the phase of her blink that comes next.
enum BlinkPhase { BlinkOpen = 0, BlinkClosing = 1, BlinkClosed = 2, BlinkOpening = 3, BlinkPhases = 4 };

// (-1000, -1000): no anchor has been stored yet. Only the pair says so: a
// WinX without its WinY is an anchor, one far above the screen.
enum { NoAnchor = -1000 };
constexpr PointI NoAnchorPoint = {NoAnchor, NoAnchor};
inline bool NoAnchorStored(PointI anchor) { return anchor.x == NoAnchor && anchor.y == NoAnchor; }
