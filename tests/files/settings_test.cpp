// The settings reader: file contents against the values LoadSettings stores, and the
// text-input layer's file numbers, end test and held-back bytes.
#include "files/settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "non_regular_files.h"
#include "tests/temporary_directory.h"

namespace {

// A start value no file can produce by accident; any case that expects it means LoadSettings left
// that value untouched.
constexpr int32_t kUnset = 0x5A5A5A5A;  // a start value no file can produce by accident

// Each test gets a fresh temporary directory with the settings path inside it. TearDown closes
// every file number before removing the directory, so a test that stops midway with files open
// still leaves number 1 free for the next test's checks.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = testfiles::MakeTemporaryDirectory("kribbelnest-settings");
        ASSERT_FALSE(directory_.empty());
        path_ = directory_ + "/Kribbelnest.ini";
    }
    void TearDown() override {
        CloseAllFileNumbers();
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(directory_, error);
    }
    // Binary mode writes the bytes exactly as given, so CR, LF, 0x1A and NUL reach the file
    // unchanged. Reopening with "wb" truncates the file, which lets one test write new contents
    // after CloseAllFileNumbers.
    void Write(const std::string& bytes) {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }

    std::string directory_;
    std::string path_;
};

// The three expected values are what LoadSettings must leave behind; kUnset means it stored
// nothing.
struct SettingsCase {
    const char* why;
    std::string content;
    int32_t computerMode;
    int32_t targetScore;
    int32_t maxSaves;
};

// The explicit length keeps an embedded NUL, where a plain const char* would end the string at it.
std::string Bytes(const char* text, size_t length) { return std::string(text, length); }

// Each record of three fields overwrites the values, so the last record stands:
// "1,50,5\r\n0,200,20\r\n" leaves 0,200,20, and an empty last line counts as a record of three
// empty fields, giving 0,0,0. Decimal values wrap modulo 2^32 (3000000000 - 4294967296 =
// -1294967296), and reals round ties to even (2.5 gives 2, 3.5 gives 4). A field holds at most 67
// characters: 70 nines become 67 nines, which give -1, then "999" as the second field, with the
// third field empty.
const SettingsCase kSettingsCases[] = {
    {"one record, CR LF", "1,100,10\r\n", 1, 100, 10},
    {"no line end", "1,100,10", 1, 100, 10},
    {"one field per line", "1\r\n100\r\n10\r\n", 1, 100, 10},
    {"blanks separate", "1 100 10", 1, 100, 10},
    {"tabs separate", "1\t100\t10", 1, 100, 10},
    {"blanks and one comma form one separator", " 1 , 100 ,10", 1, 100, 10},
    {"lone CRs end lines", "1\r100\r10", 1, 100, 10},
    {"LF line ends", "1\n100\n10\n", 1, 100, 10},
    {"two records, the last stands", "1,50,5\r\n0,200,20\r\n", 0, 200, 20},
    {"empty file", "", kUnset, kUnset, kUnset},
    {"one field", "1", 1, 0, 0},
    {"one field and a line end", "1\r\n", 1, 0, 0},
    {"an empty last line is a record", "1,100,10\r\n\r\n", 0, 0, 0},
    {"a last line of blanks is a record", "1,100,10\r\n   ", 0, 0, 0},
    {"a trailing blank is used up", "1,100,10 ", 1, 100, 10},
    {"a lone CR as the last byte", "1,100,10\r", 1, 100, 10},
    {"a fourth value begins a record", "1,100,10,7\r\n", 7, 0, 0},
    {"an empty field stores 0", "1,,10", 1, 0, 10},
    {"signs", "-5,-1,0", -5, -1, 0},
    {"plus sign", "+1,+100,+10", 1, 100, 10},
    {"reals round ties to even", "1,2.5,3.5", 1, 2, 4},
    {"100.5 rounds to 100", "1,100.5,10", 1, 100, 10},
    {"101.5 rounds to 102", "1,101.5,10", 1, 102, 10},
    {"negative ties to even", "-2.5,-3.5,-0.4", -2, -4, 0},
    {"exponent e", "1,1e2,10", 1, 100, 10},
    {"exponent E", "1,1E2,10", 1, 100, 10},
    {"exponent d", "1,1d2,10", 1, 100, 10},
    {"exponent D", "1,1D2,10", 1, 100, 10},
    {"hexadecimal and octal", "1,&H64,&O12", 1, 100, 10},
    {"lower-case radix letters", "&h1f,&o17,&b11", 31, 15, 3},
    {"binary, bare octal, no octal digit", "&B101,&17,&X1", 5, 15, 0},
    {"hex digits stop at the first other", "&HFFg,&O78,&B102", 255, 7, 2},
    {"hex wraps modulo 2^32", "&HFFFFFFFF,&H100000001,&H80000000", -1, 1, INT32_MIN},
    {"a radix field is never real", "&H1E,&H1D,&H1.5", 30, 29, 1},
    {"no number at the start", "1,abc,10", 1, 0, 10},
    {"digits up to the first other", "1,12abc,10", 1, 12, 10},
    {"a byte-order mark belongs to the first field",
     "\xEF\xBB\xBF"
     "1,100,10",
     0, 100, 10},
    {"decimal wraps into 32 bits", "1,3000000000,10", 1, -1294967296, 10},
    {"decimal above 4294967295", "1,99999999999,10", 1, -1, 10},
    {"4294967295 and its negation", "4294967295,-4294967295,-4294967296", -1, 1, -1},
    {"-1 and 2147483648", "-1,2147483648,-2147483648", -1, INT32_MIN, INT32_MIN},
    {"a real outside 32 bits", "1,1e10,10", 1, INT32_MIN, 10},
    {"reals at the 32-bit edges", "2147483647.4,-2147483648.0,2147483647.5", 2147483647, INT32_MIN,
     INT32_MIN},
    {"an infinite real", "1e999,-1e999,10", INT32_MIN, INT32_MIN, 10},
    {"a real field without a number", "e,.,10", 0, 0, 10},
    {"a hexadecimal real", "0x1.8p1,1,1", 3, 1, 1},
    {"hexadecimal reals: a point first, a point last, no digit after 0x", "0x.8p1,0X10.,0xg.5", 1, 16, 0},
    {"reals too small for a double are 0", "1e-999,-1e-999,0x1p-99999", 0, 0, 0},
    {"words for infinity and not-a-number", "inf.,-Infinity.5,nan.5", INT32_MIN, INT32_MIN, INT32_MIN},
    {"white space before a real", "\v2.5,\f3.5,1", 2, 4, 1},
    {"marks without digits around them", ".e1,5.e-1,1.5e", 0, 0, 2},
    {"many digits, one value", std::string(59, '0') + "2.5e0,1" + std::string(60, '0') + "e-60,1", 2, 1, 1},
    {"quoted values", "\"1\",\"100\",\"10\"", 1, 100, 10},
    {"a comma inside quotes", "\"1,2\",5,6", 1, 5, 6},
    {"a blank inside quotes", "\" 7 8\",5,6", 7, 5, 6},
    {"a quote inside a field is a character", "1\"2,5,6", 1, 5, 6},
    {"70 nines: 67, then three", std::string(70, '9'), -1, 999, 0},
    {"67 characters then a comma", std::string(67, '9') + ",5,6", -1, 5, 6},
    {"67 characters then blanks and a comma", std::string(67, '9') + "  ,5,6", -1, 5, 6},
    {"0x1A ends the data",
     "1,100,10\x1A"
     "2,200,20\r\n",
     1, 100, 10},
    {"0x1A inside a field",
     "1,10\x1A"
     "0,10",
     1, 10, 0},
    {"CR LF with 0x1A after the CR",
     "1,100,10\r\x1A"
     "9",
     1, 100, 10},
    {"a NUL byte ends the number",
     Bytes("1,1\0"
           "5,10",
           8),
     1, 1, 10},
};

// Each row of the table runs as its own test, with its own directory and file.
class SettingsTable : public SettingsFile, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsTable, StoresTheValuesOfTheLastRecord) {
    const SettingsCase& c = GetParam();
    Write(c.content);
    // Starting from kUnset tells "nothing stored" apart from a stored 0.
    int32_t computerMode = kUnset;
    int32_t targetScore = kUnset;
    int32_t maxSaves = kUnset;
    LoadSettings(path_.c_str(), &computerMode, &targetScore, &maxSaves);
    EXPECT_EQ(computerMode, c.computerMode) << c.why;
    EXPECT_EQ(targetScore, c.targetScore) << c.why;
    EXPECT_EQ(maxSaves, c.maxSaves) << c.why;
    // FindFreeFileNumber returns the lowest free number, so 1 here shows that LoadSettings
    // released the number it used.
    EXPECT_EQ(FindFreeFileNumber(), 1) << "the file is closed again";
}

INSTANTIATE_TEST_SUITE_P(Contents, SettingsTable, ::testing::ValuesIn(kSettingsCases));

// The same path first reports unreadable and then readable after Write, so only the file's absence
// differs.
TEST_F(SettingsFile, MissingFileLeavesTheValues) {
    EXPECT_FALSE(FileIsReadable(path_.c_str()));
    int32_t values[3] = {kUnset, kUnset, kUnset};
    LoadSettings(path_.c_str(), &values[0], &values[1], &values[2]);
    EXPECT_EQ(values[0], kUnset);
    EXPECT_EQ(values[1], kUnset);
    EXPECT_EQ(values[2], kUnset);
    Write("1,2,3");
    EXPECT_TRUE(FileIsReadable(path_.c_str()));
}

// A settings file that is no regular file is a missing one: the start-up values stand.
class SpecialFiles : public SettingsFile, public ::testing::WithParamInterface<specialfiles::SpecialFile> {};

// c.make creates a non-regular entry derived from path_ and returns its name; an empty name fails
// the test. A failed open must leave number 1 unclaimed, and LoadSettings must store nothing.
TEST_P(SpecialFiles, CountAsMissing) {
    const specialfiles::SpecialFile& c = GetParam();
    std::string name = c.make(path_);
    ASSERT_FALSE(name.empty()) << c.name;
    EXPECT_FALSE(FileIsReadable(name.c_str())) << c.name;
    EXPECT_EQ(OpenForInput(name.c_str(), 1), FileNotFound) << c.name;
    EXPECT_EQ(FindFreeFileNumber(), 1) << c.name << ": the number stays free";
    int32_t values[3] = {kUnset, kUnset, kUnset};
    LoadSettings(name.c_str(), &values[0], &values[1], &values[2]);
    EXPECT_EQ(values[0], kUnset) << c.name;
    EXPECT_EQ(values[1], kUnset) << c.name;
    EXPECT_EQ(values[2], kUnset) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Places, SpecialFiles, ::testing::ValuesIn(specialfiles::kSpecialFiles),
                         specialfiles::Name);

// The link holds the relative name "target.ini", which resolves against the link's own directory.
// The target is deleted before the checks, so the values must have been read during the call.
TEST_F(SettingsFile, LinkToARegularFileIsRead) {
    std::string target = directory_ + "/target.ini";
    std::FILE* file = std::fopen(target.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("1,50,5", file);
    std::fclose(file);
    if (!testfiles::MakeSymbolicLink("target.ini", path_)) GTEST_SKIP() << "no symbolic links here";
    EXPECT_TRUE(FileIsReadable(path_.c_str()));
    int32_t values[3] = {kUnset, kUnset, kUnset};
    LoadSettings(path_.c_str(), &values[0], &values[1], &values[2]);
    std::remove(target.c_str());
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 50);
    EXPECT_EQ(values[2], 5);
}

TEST_F(SettingsFile, RealsIgnoreTheProcessLocale) {
    // A locale with a decimal comma, where one is installed; the C library's own
    // locale stays in force otherwise and the test still checks the result.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer setlocale returns may be overwritten by a later setlocale call, so it is copied
    // before the locale is changed.
    std::string saved = previous ? previous : "C";
    // The first locale that can be set is kept; if none exists, the current one stays in force.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    Write("1,2.5,100.75");
    int32_t values[3] = {kUnset, kUnset, kUnset};
    LoadSettings(path_.c_str(), &values[0], &values[1], &values[2]);
    // The locale is restored before the checks so that it is put back whatever they find. 100.75
    // must give 101: a parser that took the comma as the decimal mark would stop at the point and
    // give 100.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 101);
}

// File numbers run from 1 to 255. Any number outside that range is an IllegalCall, and an unopened
// number reports end of file.
TEST_F(SettingsFile, FileNumbers) {
    Write("1,2,3");
    EXPECT_EQ(FindFreeFileNumber(), 1);
    EXPECT_EQ(OpenForInput(path_.c_str(), 0), IllegalCall);
    EXPECT_EQ(OpenForInput(path_.c_str(), 256), IllegalCall);
    EXPECT_EQ(OpenForInput(path_.c_str(), -1), IllegalCall);
    EXPECT_EQ(OpenForInput((directory_ + "/missing.ini").c_str(), 1), FileNotFound);
    EXPECT_EQ(FindFreeFileNumber(), 1) << "a failed open leaves the number free";
    EXPECT_TRUE(AtEndOfFile(1));
    EXPECT_EQ(CloseFile(1), IllegalCall);
    EXPECT_EQ(BeginInput(1), IllegalCall);

    EXPECT_EQ(OpenForInput(path_.c_str(), 1), Ok);
    // Opening a number that is already in use fails; the same file can still be opened under other
    // numbers.
    EXPECT_EQ(OpenForInput(path_.c_str(), 1), IllegalCall) << "already in use";
    EXPECT_EQ(FindFreeFileNumber(), 2);
    EXPECT_EQ(OpenForInput(path_.c_str(), 255), Ok);
    // Number 255 being taken does not change the lowest free number, which is still 2.
    EXPECT_EQ(FindFreeFileNumber(), 2);
    EXPECT_EQ(CloseFile(0), IllegalCall);
    EXPECT_EQ(CloseFile(1), Ok);
    EXPECT_EQ(CloseFile(1), IllegalCall);
    EXPECT_EQ(FindFreeFileNumber(), 1);

    // Number 255 is still open from above, so opening 1 to 254 uses all 255 numbers.
    for (int32_t number = 1; number <= 254; ++number) ASSERT_EQ(OpenForInput(path_.c_str(), number), Ok);
    EXPECT_EQ(FindFreeFileNumber(), 0) << "all 255 in use";
    CloseAllFileNumbers();
    EXPECT_EQ(FindFreeFileNumber(), 1);
    // After CloseAllFileNumbers, 255 answers like any unopened number.
    EXPECT_TRUE(AtEndOfFile(255));
}

// Each number keeps its own read position. Number 7 gives 4 and then 5, while number 3 still
// starts at 4. A failed BeginInput keeps the earlier current input.
TEST_F(SettingsFile, ReadingFromTwoNumbers) {
    Write("4,5,6");
    ASSERT_EQ(OpenForInput(path_.c_str(), 3), Ok);
    ASSERT_EQ(OpenForInput(path_.c_str(), 7), Ok);
    int32_t value = kUnset;
    ASSERT_EQ(BeginInput(7), Ok);
    EXPECT_EQ(ReadIntegerField(&value), Ok);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(BeginInput(9), IllegalCall) << "the current input file stays 7";
    EXPECT_EQ(ReadIntegerField(&value), Ok);
    EXPECT_EQ(value, 5);
    ASSERT_EQ(BeginInput(3), Ok);
    EXPECT_EQ(ReadIntegerField(&value), Ok);
    EXPECT_EQ(value, 4);
    ASSERT_EQ(CloseFile(3), Ok);
    value = kUnset;
    // Once the current input's number is closed, a read fails and leaves the target untouched.
    EXPECT_EQ(ReadIntegerField(&value), IllegalCall) << "the current input file was closed";
    EXPECT_EQ(value, kUnset);
}

// After the 7 is read, the blank and the CR LF are used up as its separator, so the data has
// ended. A further read still returns Ok and stores 0.
TEST_F(SettingsFile, EndOfFileCountsSeparatorsAsData) {
    Write("7 \r\n");
    ASSERT_EQ(OpenForInput(path_.c_str(), 1), Ok);
    ASSERT_EQ(BeginInput(1), Ok);
    EXPECT_FALSE(AtEndOfFile(1));
    int32_t value = 0;
    ASSERT_EQ(ReadIntegerField(&value), Ok);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(AtEndOfFile(1)) << "the blank and the line end belonged to the separator";
    ASSERT_EQ(ReadIntegerField(&value), Ok);
    EXPECT_EQ(value, 0) << "a field at the end of the data is empty";

    CloseAllFileNumbers();
    // A comma ends the separator, so the CR LF after it stays unread and the file is not at its
    // end.
    Write("7,\r\n");
    ASSERT_EQ(OpenForInput(path_.c_str(), 1), Ok);
    ASSERT_EQ(BeginInput(1), Ok);
    ASSERT_EQ(ReadIntegerField(&value), Ok);
    EXPECT_FALSE(AtEndOfFile(1)) << "the line end after the comma is still unread";

    CloseAllFileNumbers();
    Write(
        "\x1A"
        "1,2,3");
    // 0x1A as the first byte ends the data, so the end shows right after opening, before any
    // BeginInput.
    ASSERT_EQ(OpenForInput(path_.c_str(), 1), Ok);
    EXPECT_TRUE(AtEndOfFile(1)) << "0x1A first: no data at all";
}

// Each open number holds back up to four bytes, returned last in first out ahead of the file's own
// bytes. Pushing 4, 3, 2 and 1 and then reading the file's 9 gives 12349. A push on an unopened
// number is an IllegalCall, and a fifth push returns FileIoError.
TEST_F(SettingsFile, HeldBackBytesComeFirstLastInFirstOut) {
    Write("9");
    ASSERT_EQ(OpenForInput(path_.c_str(), 1), Ok);
    ASSERT_EQ(BeginInput(1), Ok);
    EXPECT_EQ(HoldBackByte(2, '5'), IllegalCall);
    EXPECT_EQ(HoldBackByte(1, '4'), Ok);
    EXPECT_EQ(HoldBackByte(1, '3'), Ok);
    EXPECT_EQ(HoldBackByte(1, '2'), Ok);
    EXPECT_EQ(HoldBackByte(1, '1'), Ok);
    EXPECT_EQ(HoldBackByte(1, '0'), FileIoError) << "a fifth byte is dropped";
    int32_t value = 0;
    ASSERT_EQ(ReadIntegerField(&value), Ok);
    EXPECT_EQ(value, 12349);
    EXPECT_TRUE(AtEndOfFile(1));

    CloseAllFileNumbers();
    Write("");
    ASSERT_EQ(OpenForInput(path_.c_str(), 1), Ok);
    EXPECT_TRUE(AtEndOfFile(1));
    ASSERT_EQ(HoldBackByte(1, ','), Ok);
    EXPECT_FALSE(AtEndOfFile(1)) << "a held-back byte is data";
}

TEST_F(SettingsFile, LongFileReadsEveryRecord) {
    // More than one stream buffer of records.
    std::string content;
    // The last record, i = 2999, has 2999 % 2 = 1, so the expected values are 1, 2999 and 7.
    for (int i = 0; i < 3000; ++i) content += std::to_string(i % 2) + "," + std::to_string(i) + ",7\r\n";
    Write(content);
    int32_t values[3] = {kUnset, kUnset, kUnset};
    LoadSettings(path_.c_str(), &values[0], &values[1], &values[2]);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2999);
    EXPECT_EQ(values[2], 7);
}

struct ConversionCase {
    std::string field;
    int32_t value;
};

// FieldToInteger takes digits up to the first other character and does not round: "1.5" gives 1,
// while LoadSettings rounds reals. A blank between sign and digits gives 0, as does "&8", since 8
// is no octal digit. "&H-1" gives 0 too, because a sign after the radix mark is no digit. Values
// above 4294967295 give -1.
TEST(FieldToInteger, Forms) {
    const ConversionCase cases[] = {
        {"", 0},
        {"   ", 0},
        {"  42", 42},
        {"\t42", 42},
        {"-5", -5},
        {"+7", 7},
        {"- 5", 0},
        {"3000000000", -1294967296},
        {"4294967296", -1},
        {"-0", 0},
        {"12abc", 12},
        {"&", 0},
        {"&H", 0},
        {"&HfF", 255},
        {"&O777", 511},
        {"&B11111111111111111111111111111111", -1},
        {"&17", 15},
        {"&8", 0},
        {" &H10", 16},
        {"&H-1", 0},
        {"1.5", 1},
        {"abc", 0},
    };
    // The field is printed in quotes so that an empty or blank field is visible in a failure.
    for (const ConversionCase& c : cases)
        EXPECT_EQ(FieldToInteger(c.field), c.value) << '"' << c.field << '"';
}

}  // namespace
