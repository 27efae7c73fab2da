// The settings file and its text-input layer: numbered file slots read in text
// form through a buffered stream, a field reader and the integer conversions.
#include "files/settings.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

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

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((text[i] | 0x20) != word[i]) return false;
    return true;
}

bool IsDigitOfBase(char c, int base) {
    if (c >= '0' && c <= '9') return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// A number that std::from_chars found too large or too small for a double: true when it is too
// large. Its size is told by the digits before the point and the exponent after the mark (e for
// decimal, p for hexadecimal numbers, whose exponent counts bits).
bool BeyondDoubleRange(std::string_view number, int base) {
    int64_t digitWeight = base == 16 ? 4 : 1;
    int64_t magnitude = 0;
    size_t i = 0;
    while (i < number.size() && number[i] == '0') ++i;
    bool integerDigits = false;
    for (; i < number.size() && IsDigitOfBase(number[i], base); ++i) {
        integerDigits = true;
        magnitude += digitWeight;
    }
    if (i < number.size() && number[i] == '.') {
        ++i;
        if (!integerDigits)
            for (; i < number.size() && number[i] == '0'; ++i) magnitude -= digitWeight;
        while (i < number.size() && IsDigitOfBase(number[i], base)) ++i;
    }
    if (i < number.size() && (number[i] | 0x20) == (base == 16 ? 'p' : 'e')) {
        ++i;
        bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        int64_t exponent = 0;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
            exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), int64_t{1} << 40);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

// The number at the start of text (no sign, no blanks, no 0x) in the given format, as
// std::from_chars reads it: out of range when it is too large or too small for a double.
std::errc ParseDouble(std::string_view number, std::chars_format format, double& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(number.data(), number.data() + number.size(), value, format).ec;
#else
    // A C library without from_chars for double (WebAssembly's libc++): strtod in its only
    // locale, "C", rounds the same way. A too small number that is not zero is kept, as
    // from_chars keeps a subnormal one.
    std::string text(format == std::chars_format::hex ? "0x" : "");
    text.append(number);
    errno = 0;
    char* end = nullptr;
    double result = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::errc::invalid_argument;
    if (errno == ERANGE && (std::isinf(result) || result == 0.0)) return std::errc::result_out_of_range;
    value = result;
    return std::errc();
#endif
}

// The white space and the one sign that start a number, as the C library's conversions pass
// over them: the index of what follows.
size_t SkipBlanksAndSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// The conversion of the C standard's strtod in the "C" locale, whatever the process locale
// says: white space, a sign, then the longest decimal number, hexadecimal number after 0x, or
// infinity or not-a-number word at the start, correctly rounded; 0 without one.
double TextToDouble(std::string_view text) {
    bool negative = false;
    size_t i = SkipBlanksAndSign(text, negative);
    std::string_view number = text.substr(i);
    double value = 0.0;
    if (StartsWithWord(number, "inf")) {
        value = std::numeric_limits<double>::infinity();
    } else if (StartsWithWord(number, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        int base = 10;
        std::chars_format format = std::chars_format::general;
        // After 0x only a hexadecimal digit or a point with one after it makes a hexadecimal
        // number; otherwise the number is the 0 before the x.
        if (number.size() > 2 && number[0] == '0' && (number[1] | 0x20) == 'x' &&
            (IsDigitOfBase(number[2], 16) ||
             (number[2] == '.' && number.size() > 3 && IsDigitOfBase(number[3], 16)))) {
            number.remove_prefix(2);
            base = 16;
            format = std::chars_format::hex;
        }
        // from_chars takes neither a sign nor blanks here: both were dealt with above.
        if (!number.empty() && (number[0] == '.' || IsDigitOfBase(number[0], base))) {
            std::errc error = ParseDouble(number, format, value);
            if (error == std::errc::result_out_of_range)
                value = BeyondDoubleRange(number, base) ? std::numeric_limits<double>::infinity() : 0.0;
            else if (error != std::errc())
                value = 0.0;
        }
    }
    return negative ? -value : value;
}

// A real number rounded to the nearest integer, ties to even; -2147483648 outside the 32-bit range.
int32_t RealFieldToInteger(std::string_view text) {
    double value = TextToDouble(text);
    int savedMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(value);
    std::fesetround(savedMode);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

// The base-10 conversion of a 32-bit strtoul: white space, a sign, digits; a number above
// 4294967295 gives 4294967295, otherwise a '-' negates it modulo 2^32.
uint32_t DecimalToUnsigned32(std::string_view text) {
    bool negative = false;
    size_t i = SkipBlanksAndSign(text, negative);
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
    int32_t value = field.isReal ? RealFieldToInteger(std::string_view(field.text, field.length))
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
