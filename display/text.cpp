// Text output (being written).
#include "display/text.h"

Colour SetColour(Colour, Colour, int32_t) { return 0; }
void MoveTextCursor(int32_t, int32_t) {}
void PrintText(std::string_view, int32_t) {}
void PrintFormattedNumber(std::string_view, int64_t, int32_t) {}
std::string FormatNumber(std::string_view, int64_t) { return {}; }
