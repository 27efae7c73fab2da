// Opening files for reading: names in any script, regular files only, and read positions past
// 2 GiB, the same on every system.
#include "display/file_access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/settings.h"
#include "tests/temporary_directory.h"

namespace {

// Gives every test its own temporary directory, then closes any file numbers the code under test
// left open and removes the directory.
class FileAccess : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = testfiles::MakeTemporaryDirectory("kribbelnest-files");
        // An ASSERT in SetUp ends the test before its body runs when no directory could be made.
        ASSERT_FALSE(directory_.empty());
    }
    void TearDown() override {
        CloseAllFileNumbers();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::u8path(directory_), error);
    }
    // Writes the bytes to the UTF-8 path.
    void Write(const std::string& path, const std::string& bytes) {
        // u8path hands the UTF-8 bytes to the file system as UTF-8 on every system. Binary mode
        // writes the bytes without any line-end translation.
        std::ofstream file(std::filesystem::u8path(path), std::ios::binary);
        file << bytes;
        ASSERT_TRUE(file.good()) << path;
    }
    std::string directory_;
};

struct NameCase {
    const char* why;
    const char* folder;  // UTF-8
    const char* file;
};

// The names are spelt as UTF-8 byte escapes, so the source file's encoding cannot change them.
// Each folder name differs because create_directory reports false for a folder that already
// exists.
const NameCase kNames[] = {
    {"umlauts",
     "W\xC3\xBC"
     "rfel",
     "Spielst\xC3\xA4nde.ini"},
    {"Greek and Cyrillic", "\xCE\xBA\xCF\x8D\xCE\xB2\xCE\xBF\xCF\x82",
     "\xD0\xBA\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C.ini"},
    {"Chinese and an emoji", "\xE9\xAA\xB0\xE5\xAD\x90", "\xF0\x9F\x8E\xB2.ini"},
    {"blanks", "mit Leerzeichen", "Kribbelnest Einstellungen.ini"},
};

// Each name is reached three ways: the readability check, LoadSettings, which must give 77 from
// the middle of "1,77,3", and OpenRegularFile, which must report that text's 6 bytes.
TEST_F(FileAccess, NamesInAnyScriptAreRead) {
    for (const NameCase& c : kNames) {
        std::string folder = directory_ + "/" + c.folder;
        std::error_code error;
        ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(folder), error)) << c.why;
        std::string path = folder + "/" + c.file;
        Write(path, "1,77,3");
        EXPECT_TRUE(FileIsReadable(path.c_str())) << c.why;
        // The values start at zero, so a load that reads nothing shows 0 instead of 77.
        int32_t values[3] = {};
        LoadSettings(path.c_str(), &values[0], &values[1], &values[2]);
        EXPECT_EQ(values[1], 77) << c.why;
        uint64_t size = 0;
        std::FILE* stream = OpenRegularFile(path.c_str(), &size);
        ASSERT_NE(stream, nullptr) << c.why;
        EXPECT_EQ(size, 6u) << c.why;
        std::fclose(stream);
    }
}

TEST_F(FileAccess, NamesThatAreNoUtf8OrEmptyAreMissing) {
    EXPECT_EQ(OpenRegularFile(""), nullptr);
    EXPECT_EQ(OpenRegularFile(nullptr), nullptr);
    EXPECT_EQ(OpenRegularFile((directory_ + "/missing.ini").c_str()), nullptr);
#ifdef _WIN32
    // A lone continuation byte cannot be a Windows name.
    EXPECT_EQ(OpenRegularFile((directory_ + "/\x80.ini").c_str()), nullptr);
#endif
}

TEST_F(FileAccess, PositionsPast2GiBStayRight) {
    // A sparse file of 3 GiB and a few bytes: only its last bytes are written.
    constexpr uint64_t kFar = (uint64_t{3} << 30) + 5;
    std::string path = directory_ + "/large.bin";
    Write(path, "");
    std::error_code error;
    // The error_code form turns a file system that cannot hold this file into a skip instead of an
    // exception.
    std::filesystem::resize_file(std::filesystem::u8path(path), kFar, error);
    if (error) GTEST_SKIP() << "no file of 3 GiB here: " << error.message();
    {
        // in | out opens the file without truncating it, so the size from resize_file is kept. The
        // write then lands at kFar, and the file becomes kFar + 3 bytes long.
        std::fstream file(std::filesystem::u8path(path), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(kFar));
        file << "XYZ";
        ASSERT_TRUE(file.good());
    }
    uint64_t size = 0;
    std::FILE* stream = OpenRegularFile(path.c_str(), &size);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(size, kFar + 3);
    ASSERT_TRUE(SeekStream(stream, kFar));
    EXPECT_EQ(StreamPosition(stream), static_cast<int64_t>(kFar));
    EXPECT_EQ(std::getc(stream), 'X');
    EXPECT_EQ(std::getc(stream), 'Y');
    EXPECT_EQ(StreamPosition(stream), static_cast<int64_t>(kFar + 2));
    // 2^31 + 1 is 2,147,483,649, one past the largest 32-bit signed offset. The byte there lies in
    // the unwritten part and reads as 0.
    ASSERT_TRUE(SeekStream(stream, (uint64_t{1} << 31) + 1));
    EXPECT_EQ(StreamPosition(stream), static_cast<int64_t>((uint64_t{1} << 31) + 1));
    EXPECT_EQ(std::getc(stream), 0);
    // UINT64_MAX has no signed 64-bit offset, so the seek must report failure.
    EXPECT_FALSE(SeekStream(stream, UINT64_MAX));
    std::fclose(stream);
}

}  // namespace
