/* What the probe and its hook DLL share: the name of the memory block the
 * question and answer pass through, and the registered message that makes
 * the hook look. One probe asks at a time. */
#pragma once

#define ProbeSharedName L"NopiProbeShared"
#define ProbeQueryMessageName L"NopiProbeQuery"

enum ProbeAsk {
    ProbeAskMenu = 1,        /* subject: an open "#32768" popup menu window */
    ProbeAskMenuHandle = 2,  /* subject: a menu handle of the target's process */
    ProbeAskDateTime = 3,    /* subject: a date and time picker */
    ProbeAskResources = 4,   /* subject: any window; its process's live GDI
                                objects, windows, menus and working set */
};

typedef struct ProbeShared {
    volatile LONG kind;
    unsigned long long subject;
    long arg;
    volatile LONG answered;
    char answer[60000];      /* JSON members, without the braces around them */
} ProbeShared;
