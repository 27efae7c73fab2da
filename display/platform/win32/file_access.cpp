// Opening files for reading on Windows: the UTF-8 name is opened by its UTF-16 form, and the
// handle becomes a stream only when it is a disk file. NUL, CON, pipes and directories count
// as absent, and positions are 64-bit, so files past 2 GiB are read right.
#include "display/file_access.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

namespace {

// The UTF-16 form of a UTF-8 name; empty when the name is empty or not valid UTF-8.
std::wstring WideName(const char* path) {
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length) != length)
        return std::wstring();
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

}  // namespace

std::FILE* OpenRegularFile(const char* path, uint64_t* size) {
    if (!path) return nullptr;
    std::wstring name = WideName(path);
    if (name.empty()) return nullptr;
    // A directory cannot be opened this way (it would need FILE_FLAG_BACKUP_SEMANTICS), and a
    // pipe without a free instance fails at once instead of being waited for. Other programs
    // may go on writing, renaming or deleting the file meanwhile.
    HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length{};
    // Devices (NUL, CON, COM1) are FILE_TYPE_CHAR, pipes FILE_TYPE_PIPE: closed unread.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
        CloseHandle(handle);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (!stream) {
        _close(fd);  // closes the handle too
        return nullptr;
    }
    if (size) *size = length.QuadPart < 0 ? 0 : static_cast<uint64_t>(length.QuadPart);
    return stream;
}

int64_t StreamPosition(std::FILE* stream) {
    long long position = _ftelli64(stream);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

bool SeekStream(std::FILE* stream, uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    return _fseeki64(stream, static_cast<long long>(offset), SEEK_SET) == 0;
}
