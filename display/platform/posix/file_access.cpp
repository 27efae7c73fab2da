// Opening files for reading without ever waiting on them: the file is opened non-blocking,
// looked at through its descriptor, and handed on as a stream only when it is a regular file.
#include "display/file_access.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <limits>

std::FILE* OpenRegularFile(const char* path, uint64_t* size) {
    if (!path) return nullptr;
    // O_NONBLOCK: a named pipe opens at once even without a writer; O_NOCTTY: a terminal
    // named here never becomes the program's controlling terminal.
    int fd;
    do {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;

    struct stat status {};
    // Of the status flags only O_NONBLOCK was set, so setting O_RDONLY alone clears it.
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular || fcntl(fd, F_SETFL, O_RDONLY) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "rb");
    if (!stream) {
        close(fd);
        return nullptr;
    }
    if (size) *size = status.st_size < 0 ? 0 : static_cast<uint64_t>(status.st_size);
    return stream;
}

int64_t StreamPosition(std::FILE* stream) {
    off_t position = ftello(stream);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

bool SeekStream(std::FILE* stream, uint64_t offset) {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}
