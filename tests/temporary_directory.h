// A fresh folder for one test, made in the system's folder for temporary files (/tmp, or the
// user's Temp folder on Windows). Paths use '/', which both systems take.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testfiles {

// Makes a new, empty folder whose name begins with prefix; "" when none could be made.
inline std::string MakeTemporaryDirectory(const std::string& prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path = base / (prefix + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(path, error)) return path.generic_string();
    }
    return std::string();
}

// Makes a symbolic link at path to target; false where the system or the user may not make
// one (Windows without the right to, older Wine), so that a test can skip.
inline bool MakeSymbolicLink(const std::string& target, const std::string& path) {
    std::error_code error;
    std::filesystem::create_symlink(target, path, error);
    return !error;
}

}  // namespace testfiles
