// "/mnt/sdcard/CurrentMap.dat" of any content: the map folder is read into
// its fixed buffer, always terminated, never past it.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/AppState.h"
#include "app/MapFolder.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
std::string gRoot;

void MakeRoot()
    {
    char tmpTemplate[] = "/tmp/fieldmark-fuzz-map-XXXXXX";
    if (mkdtemp(tmpTemplate) == nullptr)
        {
        abort();
        }
    gRoot = tmpTemplate;
    SetDeviceRoot(gRoot.c_str());
    mkdir(TDevicePath("/mnt").Ptr(), 0755);
    mkdir(TDevicePath(KSdCardFolder).Ptr(), 0755);
    mkdir(TDevicePath(KAppFolder).Ptr(), 0755);
    // The run log goes to standard output too; keep the fuzzer's output quiet.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        {
        abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (gRoot.empty())
        {
        MakeRoot();
        }
    FILE* tmpFile = fopen(TDevicePath(KCurrentMapFile).Ptr(), "wb");
    if (tmpFile == nullptr)
        {
        abort();
        }
    fwrite(aData, 1, aSize, tmpFile);
    fclose(tmpFile);
    CMapFolder tmpMapFolder;
    if (!tmpMapFolder.Get())
        {
        return 0;
        }
    const char* tmpFolder = tmpMapFolder.Folder();
    if (memchr(tmpFolder, 0, KMapFolderSize) == nullptr)
        {
        abort(); // the folder text must end inside its buffer
        }
    const size_t tmpLength = strlen(tmpFolder);
    if (strchr(tmpFolder, '|') != nullptr || (tmpLength > 0 && tmpFolder[tmpLength - 1] != '/'))
        {
        abort(); // a usable folder ends in '/' and holds no field separator
        }
    return 0;
    }
