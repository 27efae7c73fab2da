// The settings file and the small text-input layer it is read through:
// numbered file slots, an end test, a field reader and the integer conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/result.h"

// True when the file can be opened for reading; a pipe, a device or a directory cannot.
bool FileIsReadable(const char* name);
// The lowest free file number, 1 to 255; 0 when all are in use.
int32_t FindFreeFileNumber();
// Opens the file for text input under the number. FileNotFound, with the number left free, when
// it cannot be opened or is anything but a regular file.
ResultCode OpenForInput(const char* name, int32_t number);
// True when no byte of the file's data is left to read (or the number is not open).
bool AtEndOfFile(int32_t number);
// Puts a byte back into the open number's input; it is read again before anything else, the byte
// put back last first. At most 4 bytes wait at a time: one more gives FileIoError and is dropped.
ResultCode HoldBackByte(int32_t number, uint8_t byte);
// Makes the number the current input file.
ResultCode BeginInput(int32_t number);
// Reads the next field of the current input file and converts it into target.
ResultCode ReadIntegerField(int32_t* target);
// Converts a field's text to an integer (decimal, &H, &O, &B forms).
int32_t FieldToInteger(std::string_view field);
// Closes the number.
ResultCode CloseFile(int32_t number);
// Closes every number still open; registered to run when the program ends.
void CloseAllFileNumbers();
// Reads records of three integers into the three settings for as long as data is left.
void LoadSettings(const char* name, int32_t* computerMode, int32_t* targetScore, int32_t* maxSaves);
