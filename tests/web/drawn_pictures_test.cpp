// The board and dice pictures the page draws with the picture tool's code, compiled as
// WebAssembly, against the files of the native build: byte for byte the same.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/temporary_directory.h"
#include "tools/pictures/picture_files.h"

namespace {

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> PictureNames() {
    std::vector<std::string> names = {"Logo3.wurfl"};
    for (const char* side : {"M", "C"}) {
        for (int face = 1; face <= 6; ++face) names.push_back(side + std::to_string(face) + ".wurfl");
        for (int face : {2, 3, 6}) names.push_back(side + std::to_string(face) + "-1.wurfl");
    }
    return names;
}

TEST(DrawnPictures, equalTheNativeFiles) {
    std::string folder = testfiles::MakeTemporaryDirectory("kribbelnest-drawn");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(pictures::WritePictureFiles(folder));
    for (const std::string& name : PictureNames()) {
        std::vector<char> native = FileBytes(std::string(KRIBBELNEST_NATIVE_PICTURES) + "/" + name);
        ASSERT_FALSE(native.empty()) << name << " is missing from the native build";
        EXPECT_TRUE(FileBytes(folder + "/" + name) == native) << name << " differs from the native file";
    }
}

}  // namespace
