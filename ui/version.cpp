// The version reader: the string fields of a file's version resource, read
// through the seam's version services, and the About line's form of it.
#include "ui/ui.h"

#include <stdio.h>

#include "runtime/sys.h"

// A year after a full stop shows with two digits only: "V1.6.2009" reads
// "V1.6.09".
std::string ReplaceDot20(const std::string& version) {
    std::string out;
    for (size_t i = 0; i < version.size();) {
        if (version.compare(i, 3, ".20") == 0) {
            out += '.';
            i += 3;
        } else {
            out += version[i++];
        }
    }
    return out;
}

// In the order in which the fields are appended; bit 4096, the language,
// comes last and is not a string field.
static const struct {
    uint32_t bit;
    const char* name;
} VersionFields[] = {
    {1, "FileVersion"},
    {2, "FileDescription"},
    {4, "LegalCopyright"},
    {8, "InternalName"},
    {16, "OriginalFilename"},
    {32, "ProductName"},
    {64, "ProductVersion"},
    {128, "CompanyName"},
    {256, "LegalTrademarks"},
    {512, "SpecialBuild"},
    {1024, "PrivateBuild"},
    {2048, "Comments"},
};
static const uint32_t LanguageField = 4096;
enum { LanguageNameSize = 128 };

static void AppendEntry(std::string& result, int32_t labels, const char* name, const std::string& value) {
    if (!result.empty())
        result += '\n';
    if (labels == 1) {
        result += name;
        result += ":\t";
    }
    result += value;
}

std::string ReadVersionInfo(const char* path, uint32_t fields, int32_t labels) {
    std::string result;
    // Without a translation table no string field can be found, and the
    // language's name stays these blanks.
    std::string languageName(LanguageNameSize, ' ');
    char key[16] = "";
    if (path == 0 || SysOpenVersion(path) != 1)
        return result;
    int32_t language = 0, codePage = 0;
    if (SysVersionTranslation(&language, &codePage) == 1) {
        snprintf(key, sizeof key, "%04X%04X", (unsigned)(language & 0xFFFF), (unsigned)(codePage & 0xFFFF));
        SysLanguageName(language, &languageName);
    }
    // The query paths double every separator; the version services skip
    // the empty path components that makes.
    for (auto& f : VersionFields) {
        if ((fields & f.bit) == 0)
            continue;
        std::string value;
        if (SysVersionValue((std::string("\\\\StringFileInfo\\\\") + key + "\\\\" + f.name).c_str(), &value) == 1)
            AppendEntry(result, labels, f.name, value);
    }
    if (fields & LanguageField)
        AppendEntry(result, labels, "Language", languageName);
    SysCloseVersion();
    return result;
}
