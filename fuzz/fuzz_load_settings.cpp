// Fuzzes the settings reader: the input is read as a settings file, and its text is
// converted as one field.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/settings.h"
#include "fuzz_memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file;
    file.Fill(data, size);
    int32_t values[3] = {0, 100, 10};
    LoadSettings(file.Path().c_str(), &values[0], &values[1], &values[2]);
    // The file is closed again: the lowest free number is 1.
    if (FindFreeFileNumber() != 1) std::abort();
    FieldToInteger(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
