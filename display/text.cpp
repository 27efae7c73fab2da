// Text output on the 8 x 8 character grid: colours, the text cursor, byte strings with
// their control bytes, wrapping and scrolling, and numbers through a picture format.
// Text always lands in its grid cell, whatever the view.
#include "display/text.h"

#include <algorithm>
#include <cstring>

#include "display/font.h"
#include "display/platform.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kCursorMark = 255;

bool IsControl(uint8_t byte) {
    return byte == kBell || byte == kBackspace || byte == kTab || byte == kLineFeed ||
           byte == kCarriageReturn;
}

// Moves the text area's rows up by rowCount text rows over the text columns, fills the rows
// freed at the bottom with the background and leaves the cursor on the bottom row.
void ScrollTextArea(DisplaySurface& s, int64_t rowCount) {
    const int32_t areaRows = s.textBottom - s.textTop + 1;
    const int32_t shift = static_cast<int32_t>(std::min<int64_t>(rowCount, areaRows));
    const size_t spanWidth = static_cast<size_t>(s.textColumns) * 8;
    const int32_t firstY = s.textTop * 8, endY = (s.textBottom + 1) * 8;
    const size_t stride = static_cast<size_t>(s.width);
    uint32_t* base = s.pixels.data();
    for (int32_t y = firstY; y + shift * 8 < endY; ++y)
        std::memcpy(base + static_cast<size_t>(y) * stride,
                    base + static_cast<size_t>(y + shift * 8) * stride, spanWidth * sizeof(uint32_t));
    for (int32_t y = std::max(firstY, endY - shift * 8); y < endY; ++y)
        std::fill_n(base + static_cast<size_t>(y) * stride, spanWidth, s.background);
    MarkRowsChanged(firstY, endY - 1);
    s.cursorRow = s.textBottom;
}

// Scrolls when the cursor stands below the text area's bottom row.
void ScrollIfBelow(DisplaySurface& s) {
    if (s.cursorRow > s.textBottom) ScrollTextArea(s, int64_t{s.cursorRow} - s.textBottom);
}

void DrawCell(DisplaySurface& s, uint8_t character, bool cursorMarkOnly) {
    const size_t stride = static_cast<size_t>(s.width);
    const int32_t top = s.cursorRow * 8;
    uint32_t* cell =
        s.pixels.data() + static_cast<size_t>(top) * stride + static_cast<size_t>(s.cursorColumn) * 8;
    if (cursorMarkOnly) {
        std::fill_n(cell + 7 * stride, 8, s.foreground);
        MarkRowsChanged(top + 7, top + 7);
        return;
    }
    const uint8_t* glyph = kFont8x8[character];
    for (int j = 0; j < 8; ++j, cell += stride)
        for (int b = 0; b < 8; ++b) cell[b] = (glyph[j] >> b) & 1 ? s.foreground : s.background;
    MarkRowsChanged(top, top + 7);
}

// Draws one character at the cursor and moves it right, wrapping after the last column.
// A row below the text area is scrolled into it first.
void PutCharacter(DisplaySurface& s, uint8_t character, bool cursorMarkOnly) {
    ScrollIfBelow(s);
    DrawCell(s, character, cursorMarkOnly);
    if (++s.cursorColumn >= s.textColumns) {
        s.cursorColumn = 0;
        ++s.cursorRow;
    }
}

// Sounds the bell without holding up the window thread for the length of the tone.
void Bell() {
    SurfaceUnlock unlock;
    PlatformBeep(1000, 250);
}

// Writes a byte string at the cursor with surfaceLock held from its first to its last cell.
void WriteBytes(std::string_view text) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s || s->textColumns <= 0 || s->textBottom < s->textTop) return;

    if (s->scrollPending) {
        s->scrollPending = 0;
        s->cursorColumn = 0;
        ++s->cursorRow;
        ScrollIfBelow(*s);
    }

    // Whether characters (as against a line feed or carriage return) were the last thing that moved
    // the cursor, and whether the next character starts a run after a control byte or a wrap.
    bool charactersLast = false;
    bool runStart = true;
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = static_cast<uint8_t>(text[i]);
        switch (byte) {
            case kBell:
                Bell();
                s = ActiveSurface();
                if (!s) return;
                runStart = true;
                break;
            case kBackspace:
                if (s->cursorColumn > 0) --s->cursorColumn;
                runStart = true;
                break;
            case kTab:
                do {
                    PutCharacter(*s, ' ', false);
                } while (s->cursorColumn % 8 != 0);
                charactersLast = true;
                runStart = true;
                break;
            case kLineFeed:
                s->cursorColumn = 0;
                // Far below the area the excess only clears it; the row count cannot run away.
                if (s->cursorRow <= s->textBottom + s->textRows) ++s->cursorRow;
                charactersLast = false;
                runStart = true;
                break;
            case kCarriageReturn:
                s->cursorColumn = 0;
                charactersLast = false;
                runStart = true;
                break;
            default: {
                // A run that is the single byte 255 alone only sets the cell's bottom pixel row.
                const bool wrapsAfter = s->cursorColumn == s->textColumns - 1;
                const bool runEnds =
                    wrapsAfter || i + 1 == length || IsControl(static_cast<uint8_t>(text[i + 1]));
                const bool mark = byte == kCursorMark && runStart && runEnds;
                PutCharacter(*s, byte, mark);
                charactersLast = true;
                runStart = wrapsAfter;
                break;
            }
        }
    }

    if (s->cursorRow > s->textBottom) {
        if (charactersLast) {
            // Text that ended exactly at the end of the bottom row: the scroll waits for the next print.
            s->scrollPending = 1;
            s->cursorRow = s->textBottom;
            s->cursorColumn = s->textColumns - 1;
        } else {
            ScrollIfBelow(*s);
        }
    }
}

struct FormattedNumber {
    std::string head;  // literal text before the field and the number's field
    std::string tail;  // literal text after the field
};

std::string Digits(uint64_t magnitude) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return digits;
}

// The field is the first run of '#'; characters before it and after it up to any further
// field are literal text. n positions hold the digits right-aligned, a minus sign taking one
// of them; a number that does not fit is written whole after a "%".
FormattedNumber BuildNumber(std::string_view format, int64_t value) {
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = Digits(magnitude);
    const std::string sign = negative ? "-" : "";

    FormattedNumber result;
    const size_t fieldStart = format.find('#');
    if (fieldStart == std::string_view::npos) {
        // No field: the literal text, then the number in plain digits.
        result.head = std::string(format) + sign + digits;
        return result;
    }
    size_t fieldEnd = format.find_first_not_of('#', fieldStart);
    if (fieldEnd == std::string_view::npos) fieldEnd = format.size();
    const size_t positions = fieldEnd - fieldStart;
    const size_t digitPositions = negative ? positions - 1 : positions;

    result.head = std::string(format.substr(0, fieldStart));
    if (digits.size() <= digitPositions) {
        result.head += std::string(positions - sign.size() - digits.size(), ' ') + sign + digits;
    } else {
        result.head += "%" + sign + digits;
    }
    std::string_view rest = format.substr(fieldEnd);
    result.tail = std::string(rest.substr(0, rest.find('#')));
    return result;
}

}  // namespace

Colour SetColour(Colour foreground, Colour background, int32_t flags) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return 0xFFFFFFFF;
    const Colour previous = s->foreground;
    if (!(flags & kForegroundNotGiven)) s->foreground = foreground;
    if (!(flags & kBackgroundNotGiven)) s->background = background;
    return previous;
}

void MoveTextCursor(int32_t row, int32_t column) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return;
    s->scrollPending = 0;
    const bool rowValid = row == 0 || (row >= s->textTop + 1 && row <= s->textBottom + 1);
    const bool columnValid = column == 0 || (column >= 1 && column <= s->textColumns);
    if (!rowValid || !columnValid) return;
    if (column != 0) s->cursorColumn = column - 1;
    if (row != 0) s->cursorRow = row - 1;
}

void PrintText(std::string_view text, int32_t flags) {
    if (!text.empty()) WriteBytes(text);
    if (flags & kLineEnd) WriteBytes("\r\n");
}

void PrintFormattedNumber(std::string_view format, int64_t value, int32_t flags) {
    FormattedNumber number = BuildNumber(format, value);
    WriteBytes(number.head);
    if (!number.tail.empty()) WriteBytes(number.tail);
    if (flags & kLineEnd) WriteBytes("\r\n");
}

std::string FormatNumber(std::string_view format, int64_t value) {
    FormattedNumber number = BuildNumber(format, value);
    return number.head + number.tail;
}
