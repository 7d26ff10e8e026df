#ifndef FIELDMARK_TOOLS_HOSTFILES_H
#define FIELDMARK_TOOLS_HOSTFILES_H

// Whole files on the host, as the host tool's subcommands read and write
// them (paths are host paths: a device path goes through TDevicePath first).

#include <string>

// The whole file; empty when it cannot be read.
std::string ReadHostFile(const std::string& aPath);

// Writes aContent as the file aPath; false when it cannot be written whole.
bool WriteHostFile(const std::string& aPath, const std::string& aContent);

// Writes aContent beside aPath (aPath + aSuffix) and renames it into place,
// so that a reader sees the old file or the whole new one, never half of it.
// False when that fails; the file beside is then removed, and errno tells
// what failed.
bool ReplaceHostFile(const std::string& aPath, const std::string& aContent, const char* aSuffix);

#endif
