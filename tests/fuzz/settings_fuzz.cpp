// libFuzzer target for the reader of Nopi.ini and the number conversion,
// built with AddressSanitizer and UndefinedBehaviorSanitizer by
// tests/fuzz/checks.cmake. Any input must read without a fault, and what
// it reads must survive a save and a load unchanged.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "base/convert.h"
#include "base/state.h"
#include "behaviour/behaviour.h"
#include "runtime/sys.h"
#include "ui/ui.h"

// The reader reaches none of these; they only satisfy the linker for the
// rest of the settings store.
void AnchorFromWindow() {}
bool StandsAtAnchor() { return true; }
int32_t SysReadSettingsFile(std::string*) { return 0; }
int32_t SysReplaceSettingsFile(const char*, size_t) { return FileDone; }
int32_t SysRewriteSettingsFile(const char*, size_t) { return FileDone; }
int32_t SysRemoveSettingsTemp() { return FileDone; }
int64_t SysTick() { return 0; }
void SysSleep(int32_t) {}
void SysHideWindow(int32_t) {}
int32_t TalkIntervalFor(int32_t) { return 0; }
void ShowNewLook(int32_t, int32_t, PointI) {}

static void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

static std::string Values() {
    return IntToText(S.Model) + " " + IntToText(S.ClothColor) + " " + IntToText(S.VoiceDist) + " " +
           IntToText(S.AwayTime) + " " + IntToText(S.Snap) + " " + IntToText(S.Anchor.x) + " " +
           IntToText(S.Anchor.y);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = (const char*)data;

    // The whole input as one value text; its decimal form reads back as
    // the same number.
    int32_t n = TextToInt(text, size);
    std::string decimal = IntToText(n);
    Check(TextToInt(decimal.c_str()) == n);
    Check(decimal.size() <= 11);

    // The whole input as a settings file.
    S = MascotState();
    SettingsFromText(text, size);
    Check(S.Model == 0 || S.Model == 1);
    std::string read = Values();

    // Saving what was read and reading that again changes nothing.
    std::string file = SettingsFileText();
    S = MascotState();
    SettingsFromText(file.data(), file.size());
    Check(Values() == read);
    return 0;
}
