// The Options dialog's portable half: what Save makes of the dialog's
// controls, and which colours the palette pick takes.
#include "ui/ui.h"

#include "app/state.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/convert.h"
#include "runtime/sys.h"

int32_t AwayTimeFromText(const char* text) {
    int32_t n = TextToInt(text);
    if (n < 5)
        return 5;
    if (n > 60)
        return 60;
    return n;
}

// Black is the palette's frame, and a negative value is the system's answer
// for a pixel it could not read.
int32_t IsPickableColor(int32_t colour, int32_t picked) {
    return colour != picked && colour > 0 ? 1 : 0;
}

void SaveOptions(const OptionsChoice& c) {
    S.ClothColor = c.pickedColor;
    // The lists select nothing only when the settings file held a number
    // outside them; that number then stays as it was rather than becoming
    // -1, which would leave her without a model or a talk interval.
    if (c.distance >= 0)
        S.VoiceDist = c.distance;
    S.Snap = c.snap == 1 ? 1 : 0;
    S.AwayTime = AwayTimeFromText(c.awayText.c_str());
    if (c.model >= 0 && c.model != S.Model)
        SwitchModel(c.model);     // she changes model standing on the same anchor point
    SaveSettings();               // after Snap, whose new value decides the anchor update
    SysSetRunEntry(c.runAtStartup == 1 ? 1 : 0);   // written or deleted on every Save
    S.TalkInterval = TalkIntervalFor(S.VoiceDist);
}
