// The settings file and its text-input layer: numbered file slots read in text
// form through a buffered stream, a field reader and the integer conversions.
#include "files/settings.h"

#include <locale.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/file_access.h"

namespace {

constexpr int32_t kFirstFileNumber = 1;
constexpr int32_t kLastFileNumber = 255;
constexpr size_t kStreamBufferSize = 8192;
constexpr int kHeldBackLimit = 4;
constexpr size_t kFieldLimit = 67;

// A byte of the data, or kEnd when nothing is left.
constexpr int kEnd = -1;
// The raw look-ahead slot is empty.
constexpr int kNoRawByte = -2;

// One open file number: the stream, the look-ahead that joins CR LF into LF,
// and the bytes a reader has put back.
struct TextInputFile {
    std::FILE* stream = nullptr;
    std::unique_ptr<char[]> streamBuffer;
    int rawAhead = kNoRawByte;  // a byte already taken from the stream but not yet handed out
    bool dataEnded = false;     // the end of the file, a read error or 0x1A has been met
    uint8_t heldBack[kHeldBackLimit] = {};
    int heldBackCount = 0;

    ~TextInputFile() {
        if (stream) std::fclose(stream);
    }

    // The next byte of the file as stored; kEnd at the end of the file or on a read error.
    int TakeRawByte() {
        if (rawAhead != kNoRawByte) {
            int c = rawAhead;
            rawAhead = kNoRawByte;
            return c;
        }
        int c = std::getc(stream);
        return c == EOF ? kEnd : c;
    }

    // The next byte of the data in text form: CR LF reads as LF, the first 0x1A ends the data.
    int TakeDataByte() {
        if (dataEnded) return kEnd;
        int c = TakeRawByte();
        if (c == kEnd || c == 0x1A) {
            dataEnded = true;
            return kEnd;
        }
        if (c == '\r') {
            int next = TakeRawByte();
            if (next == '\n') return '\n';
            rawAhead = next;  // a lone CR; the byte after it (or the end) is read next
        }
        return c;
    }

    // True when no byte of the data is left to read.
    bool NothingLeft() {
        if (dataEnded) return true;
        if (rawAhead == kNoRawByte) rawAhead = TakeRawByte();
        if (rawAhead == kEnd || rawAhead == 0x1A) {
            dataEnded = true;
            rawAhead = kNoRawByte;
            return true;
        }
        return false;
    }
};

std::unique_ptr<TextInputFile> fileSlots[kLastFileNumber + 1];
int32_t currentInputFile = 0;

bool IsOpenNumber(int32_t number) {
    return number >= kFirstFileNumber && number <= kLastFileNumber && fileSlots[number] != nullptr;
}

// The field buffer of ReadNextField.
struct Field {
    char text[kFieldLimit + 1] = {};
    size_t length = 0;
    bool isReal = false;
};

// Taking the next byte: the byte put back last, else the next byte of the data.
int TakeByte(TextInputFile& file) {
    if (file.heldBackCount > 0) return file.heldBack[--file.heldBackCount];
    return file.TakeDataByte();
}

ResultCode HoldBack(TextInputFile& file, int byte) {
    if (file.heldBackCount >= kHeldBackLimit) return FileIoError;
    file.heldBack[file.heldBackCount++] = static_cast<uint8_t>(byte);
    return Ok;
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// After a CR has ended a field: an LF right after it belongs to the line end,
// the end of the data is left alone, any other byte begins the next field.
void FinishCarriageReturn(TextInputFile& file) {
    int c = TakeByte(file);
    if (c != '\n' && c != kEnd) HoldBack(file, c);
}

// The separator after a field that ended at a blank or tab or at its length limit.
void SkipSeparator(TextInputFile& file, int c) {
    while (IsBlank(c)) c = TakeByte(file);
    if (c == '\n' || c == ',' || c == kEnd) return;
    if (c == '\r') {
        FinishCarriageReturn(file);
        return;
    }
    HoldBack(file, c);
}

// Reads the next field of the file: split at commas, line ends and blanks, with
// quotes, real-number marks and a limit of 67 characters.
void ReadNextField(TextInputFile& file, Field& field) {
    field = Field{};
    int c = TakeByte(file);
    while (IsBlank(c)) c = TakeByte(file);
    if (c == kEnd) return;

    bool quoted = false;
    bool radixMark = false;
    auto store = [&field](int byte) { field.text[field.length++] = static_cast<char>(byte); };
    for (;;) {
        switch (c) {
            case ' ':
            case '\t':
                if (!quoted) {
                    SkipSeparator(file, c);
                    return;
                }
                store(c);
                break;
            case '\n':
                return;
            case '\r':
                FinishCarriageReturn(file);
                return;
            case '"':
                if (quoted)
                    quoted = false;
                else if (field.length == 0)
                    quoted = true;
                else
                    store(c);
                break;
            case ',':
                if (!quoted) return;
                store(c);
                break;
            case '&':
                store(c);
                radixMark = true;
                break;
            case '.':
            case 'E':
            case 'e':
                store(c);
                if (!radixMark) field.isReal = true;
                break;
            case 'D':
            case 'd':
                if (!radixMark) {
                    field.isReal = true;
                    store(c == 'D' ? 'E' : 'e');
                } else {
                    store(c);
                }
                break;
            default:
                store(c);
                break;
        }
        c = TakeByte(file);
        if (c == kEnd) return;
        if (field.length == kFieldLimit) {
            SkipSeparator(file, c);
            return;
        }
    }
}

// The "C" locale for strtod, so that the point is the decimal separator whatever
// the process locale says.
locale_t NumberLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// A real number rounded to the nearest integer, ties to even; -2147483648 outside the 32-bit range.
int32_t RealFieldToInteger(const char* text) {
    double value = strtod_l(text, nullptr, NumberLocale());
    int savedMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(value);
    std::fesetround(savedMode);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The base-10 conversion of a 32-bit strtoul: white space, a sign, digits; a number above
// 4294967295 gives 4294967295, otherwise a '-' negates it modulo 2^32.
uint32_t DecimalToUnsigned32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!overflow) {
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            if (value > UINT32_MAX) overflow = true;
        }
    }
    if (overflow) return UINT32_MAX;
    uint32_t result = static_cast<uint32_t>(value);
    return negative ? 0u - result : result;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 99;
}

}  // namespace

bool FileIsReadable(const char* name) {
    // Only a regular file can be opened: a pipe, a device or a directory counts as absent.
    std::FILE* file = OpenRegularFile(name);
    if (!file) return false;
    std::fclose(file);
    return true;
}

int32_t FindFreeFileNumber() {
    for (int32_t number = kFirstFileNumber; number <= kLastFileNumber; ++number)
        if (!fileSlots[number]) return number;
    return 0;
}

ResultCode OpenForInput(const char* name, int32_t number) {
    if (number < kFirstFileNumber || number > kLastFileNumber || fileSlots[number]) return IllegalCall;
    // Opened in binary form: the text-form rules are applied byte by byte as the data is read.
    // Anything but a regular file is not opened, as if it were not there: reading a pipe or a
    // device could wait for ever or never end.
    std::FILE* stream = OpenRegularFile(name);
    if (!stream) return FileNotFound;
    auto file = std::make_unique<TextInputFile>();
    file->stream = stream;
    file->streamBuffer = std::make_unique<char[]>(kStreamBufferSize);
    std::setvbuf(stream, file->streamBuffer.get(), _IOFBF, kStreamBufferSize);
    fileSlots[number] = std::move(file);
    return Ok;
}

bool AtEndOfFile(int32_t number) {
    if (!IsOpenNumber(number)) return true;
    TextInputFile& file = *fileSlots[number];
    if (file.heldBackCount > 0) return false;
    return file.NothingLeft();
}

ResultCode HoldBackByte(int32_t number, uint8_t byte) {
    if (!IsOpenNumber(number)) return IllegalCall;
    return HoldBack(*fileSlots[number], byte);
}

ResultCode BeginInput(int32_t number) {
    if (!IsOpenNumber(number)) return IllegalCall;
    currentInputFile = number;
    return Ok;
}

ResultCode ReadIntegerField(int32_t* target) {
    // The current input file may have been closed since BeginInput chose it.
    if (!IsOpenNumber(currentInputFile)) return IllegalCall;
    Field field;
    ReadNextField(*fileSlots[currentInputFile], field);
    int32_t value = field.isReal ? RealFieldToInteger(field.text)
                                 : FieldToInteger(std::string_view(field.text, field.length));
    if (target) *target = value;
    return Ok;
}

int32_t FieldToInteger(std::string_view field) {
    size_t start = 0;
    while (start < field.size() && field[start] == ' ') ++start;
    field.remove_prefix(start);
    if (field.empty()) return 0;

    if (field.size() >= 2 && field[0] == '&') {
        uint32_t base = 8;
        size_t digits = 1;
        switch (field[1]) {
            case 'H':
            case 'h':
                base = 16;
                digits = 2;
                break;
            case 'O':
            case 'o':
                base = 8;
                digits = 2;
                break;
            case 'B':
            case 'b':
                base = 2;
                digits = 2;
                break;
            default:
                break;
        }
        uint32_t value = 0;
        for (size_t i = digits; i < field.size(); ++i) {
            int digit = DigitValue(field[i]);
            if (digit >= static_cast<int>(base)) break;
            value = value * base + static_cast<uint32_t>(digit);
        }
        return static_cast<int32_t>(value);
    }
    return static_cast<int32_t>(DecimalToUnsigned32(field));
}

ResultCode CloseFile(int32_t number) {
    if (!IsOpenNumber(number)) return IllegalCall;
    fileSlots[number].reset();
    return Ok;
}

void CloseAllFileNumbers() {
    for (auto& slot : fileSlots) slot.reset();
}

void LoadSettings(const char* name, int32_t* computerMode, int32_t* targetScore, int32_t* maxSaves) {
    int32_t number = FindFreeFileNumber();
    OpenForInput(name, number);
    while (!AtEndOfFile(number)) {
        BeginInput(number);
        ReadIntegerField(computerMode);
        ReadIntegerField(targetScore);
        ReadIntegerField(maxSaves);
    }
    CloseFile(number);
}
