/* What her process does to take the foreground or to activate a window,
 * kept where a test harness can read it: a block of shared memory of this
 * name, which she writes into only where one exists already. The harness's
 * probe makes it; on a user's machine there is none, and nothing is kept.
 * Windows lets a process set the foreground only while it is the
 * foreground process, was started by it, received the last input event, or
 * while there is no foreground window (SetForegroundWindow on Microsoft
 * Learn); Wine lets any process, so the harness holds her to that rule by
 * this record. C, for the probe as for her. */
#pragma once

#include <windows.h>

#define ActivationRecordName L"NopiActivations"

enum { ActivationRecordEntries = 512 };

enum ActivationCall {
    ActivationShow = 1,        /* ShowWindow with SW_SHOW, which activates */
    ActivationForeground = 2,  /* SetForegroundWindow */
};

typedef struct ActivationEntry {
    DWORD process;             /* her process */
    DWORD tick;                /* GetTickCount at the call */
    LONG call;                 /* ActivationCall */
    LONG window;               /* the window's number of hers, -1 for another program's */
    LONG front;                /* 1: her process held the foreground, or there was none */
    LONG answering;            /* 1: on the pass that took a press of the user's on her or her tray icon */
    LONG input;                /* 1: her process took a press, a release or a key moments ago, the user's last input */
    LONG first;                /* 1: the first show of her own window, start-up's */
} ActivationEntry;

typedef struct ActivationRecord {
    volatile LONG count;       /* entries written, by every process; those past the end are lost */
    ActivationEntry entries[ActivationRecordEntries];
} ActivationRecord;
