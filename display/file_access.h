// Opening files for reading without ever waiting on them, and moving in an open stream.
// Only regular files are opened: a pipe, a device, a directory or a socket counts as absent.
#pragma once

#include <cstdint>
#include <cstdio>

// Opens the file for reading as a binary stream (text and binary read alike here) when it is a
// regular file, and stores its size in bytes in size when one is given. nullptr when the file
// cannot be opened or is anything but a regular file; opening never blocks, not even on a named
// pipe without a writer, and a device or pipe is closed again without a byte read.
std::FILE* OpenRegularFile(const char* path, uint64_t* size = nullptr);
// The read position of the stream in bytes; -1 when it cannot be told.
int64_t StreamPosition(std::FILE* stream);
// Moves the read position of the stream to offset bytes from the start; false when it fails.
bool SeekStream(std::FILE* stream, uint64_t offset);
