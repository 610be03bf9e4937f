#include "ui/ui.h"

std::string PickerFormatFromMask(const char*) { return "'Time: 'HH':'mm 'Date: 'dd.MM.yy"; }
