// Things that can stand where the game expects a settings or picture file but are no regular
// file: the reader must take each for a missing file instead of waiting on it or reading it
// for ever. A reader that does not would hang here, until the time limit of the test.
// Each system has its own table: pipes, devices and directories are made differently there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace specialfiles {

struct SpecialFile {
    const char* name;
    // Makes the thing for the file path where one is made there, and returns the name under
    // which the reader is to find it; "" when it could not be made.
    std::function<std::string(const std::string& path)> make;
};

inline std::string MadeAt(const std::string& path, bool made) { return made ? path : std::string(); }

inline std::string MakeDirectory(const std::string& path) {
    std::error_code error;
    return MadeAt(path, std::filesystem::create_directory(path, error));
}

#ifdef _WIN32
// A named pipe with no one writing to it; its handle stays open until the test program ends.
inline std::string MakeNamedPipe(const std::string&) {
    std::string name = "\\\\.\\pipe\\kribbelnest-test-" + std::to_string(std::random_device()());
    HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    return pipe == INVALID_HANDLE_VALUE ? std::string() : name;
}

inline const SpecialFile kSpecialFiles[] = {
    {"nulDevice", [](const std::string&) { return std::string("NUL"); }},
    {"consoleDevice", [](const std::string&) { return std::string("CON"); }},
    {"nulInAFolder",
     [](const std::string& path) {
         return std::filesystem::path(path).parent_path().generic_string() + "/nul";
     }},
    {"namedPipe", MakeNamedPipe},
    {"directory", MakeDirectory},
};
#else
inline const SpecialFile kSpecialFiles[] = {
    {"namedPipe", [](const std::string& path) { return MadeAt(path, mkfifo(path.c_str(), 0600) == 0); }},
    {"linkToDevZero",
     [](const std::string& path) { return MadeAt(path, symlink("/dev/zero", path.c_str()) == 0); }},
    {"directory", MakeDirectory},
};
#endif

inline std::string Name(const ::testing::TestParamInfo<SpecialFile>& info) { return info.param.name; }

}  // namespace specialfiles
