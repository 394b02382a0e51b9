// Files beside the program. Paths are ANSI texts. Failures are return values: a read
// that fails is an empty byte set, a write that fails is false.
#pragma once

#include "platform/types.h"

// The directory of the running program, without a trailing backslash ("C:\Kestow"; a
// program in a drive's root gives "C:"), so that callers append "\name".
Text ProgramDirectory();

// The whole file. Missing, unreadable, a directory, or larger than the process can hold:
// an empty byte set.
ByteSet ReadFileBytes(const Text& path);

// Creates or replaces the file with exactly these bytes. The new content is written
// beside the file first and then put in its place, so a failed write leaves the old
// file as it was.
bool WriteFileBytes(const Text& path, const ByteSet& bytes);

// Adds bytes at the end of the file, creating it when it does not exist. The existing
// bytes are never read back or rewritten, so nothing of them can be lost; a write that
// fails part-way is cut back to the old length, and the result is false.
bool AppendFileBytes(const Text& path, const ByteSet& bytes);
