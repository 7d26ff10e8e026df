/*
 * Builds log lines in the shared buffer gLogLine and writes them out. LogLine formats the text and
 * WriteLogLine sends whatever the buffer then holds to standard output and to the file at
 * RunLogPath, so each line replaces the one before it.
 */
#include "app/RunLog.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "lib/DeviceRoot.h"

namespace
{
char gRunLogPath[KMapFolderSize];
}

const char* RunLogPath()
    {
    if (gRunLogPath[0] == '\0')
        {
        snprintf(gRunLogPath, sizeof(gRunLogPath), "%s", KRunLogFile);
        }
    return gRunLogPath;
    }

void ClearRunLog()
    {
    FILE* tmpFile = fopen(TDevicePath(RunLogPath()).Ptr(), "w");
    if (tmpFile != nullptr)
        {
        fclose(tmpFile);
        }
    }

int LogClock()
    {
    return static_cast<int>(clock());
    }

void WriteLogLine()
    {
    // Every line ends in a line feed; one cut at the buffer keeps its end.
    const size_t tmpLength = strlen(gLogLine);
    // A full buffer means that the line may have been cut, so its last character gives way to the
    // line feed.
    if (tmpLength == sizeof(gLogLine) - 1 && gLogLine[tmpLength - 1] != '\n')
        {
        gLogLine[tmpLength - 1] = '\n';
        }
    // Printed and flushed first, so the line still appears when the log file cannot be opened.
    printf("%s", gLogLine);
    fflush(stdout);
    FILE* tmpFile = fopen(TDevicePath(RunLogPath()).Ptr(), "a+");
    if (tmpFile == nullptr)
        {
        return;
        }
    fprintf(tmpFile, "%s", gLogLine);
    fclose(tmpFile);
    }

void LogLine(const char* aFormat, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    vsnprintf(gLogLine, sizeof(gLogLine), aFormat, tmpArguments);
    va_end(tmpArguments);
    WriteLogLine();
    }
