#include "ui/ui.h"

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
