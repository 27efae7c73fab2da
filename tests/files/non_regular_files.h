// Things that can stand where the game expects a settings or picture file but are no regular
// file: the reader must take each for a missing file instead of waiting on it or reading it
// for ever. A reader that does not would hang here, until the time limit of the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace specialfiles {

struct SpecialFile {
    const char* name;
    std::function<int(const std::string& path)> make;  // makes it at path; 0 on success
};

inline const SpecialFile kSpecialFiles[] = {
    {"namedPipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }},
    {"linkToDevZero", [](const std::string& path) { return symlink("/dev/zero", path.c_str()); }},
    {"directory", [](const std::string& path) { return mkdir(path.c_str(), 0700); }},
};

inline std::string Name(const ::testing::TestParamInfo<SpecialFile>& info) { return info.param.name; }

}  // namespace specialfiles
