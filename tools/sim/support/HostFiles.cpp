// Whole host files read, written, and replaced through a file beside them.
#include "tools/sim/support/HostFiles.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

std::string ReadHostFile(const std::string& aPath)
    {
    std::string tmpText;
    FILE* tmpFile = fopen(aPath.c_str(), "rb");
    if (tmpFile == nullptr)
        {
        return tmpText;
        }
    char tmpChunk[4096];
    size_t tmpRead;
    while ((tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), tmpFile)) > 0)
        {
        tmpText.append(tmpChunk, tmpRead);
        }
    fclose(tmpFile);
    return tmpText;
    }

bool WriteHostFile(const std::string& aPath, const std::string& aContent)
    {
    FILE* tmpFile = fopen(aPath.c_str(), "wb");
    if (tmpFile == nullptr)
        {
        return false;
        }
    const bool tmpWritten = fwrite(aContent.data(), 1, aContent.size(), tmpFile) == aContent.size();
    return fclose(tmpFile) == 0 && tmpWritten;
    }

bool ReplaceHostFile(const std::string& aPath, const std::string& aContent, const char* aSuffix)
    {
    const std::string tmpBeside = aPath + aSuffix;
    if (WriteHostFile(tmpBeside, aContent) && rename(tmpBeside.c_str(), aPath.c_str()) == 0)
        {
        return true;
        }
    const int tmpError = errno;
    unlink(tmpBeside.c_str());
    errno = tmpError;
    return false;
    }
