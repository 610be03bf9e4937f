#include "ui/ui.h"

#include "app/state.h"
#include "behaviour/behaviour.h"
#include "runtime/convert.h"
#include "runtime/sys.h"

void LoadSettings() {
    S.Model = 0;
    S.ClothColor = 10843246;
    S.VoiceDist = 0;
    S.AwayTime = 5;
    S.Snap = 0;
    S.Anchor = PointI{NoAnchor, NoAnchor};
}

void SaveSettings() {
    if (S.Snap == 0 || S.OnTaskbar == 1)
        AnchorFromWindow();
    std::string text;
    const struct { const char* key; int32_t value; } lines[] = {
        {"NopiModel", S.Model}, {"ClothColor", S.ClothColor}, {"VoiceDist", S.VoiceDist},
        {"AwayTime", S.AwayTime}, {"Snap", S.Snap}, {"WinX", S.Anchor.x}, {"WinY", S.Anchor.y}};
    for (auto& l : lines)
        text += std::string(l.key) + " = " + IntToText(l.value) + "\r\n";
    SysWriteSettingsFile(text.data(), text.size());
}
