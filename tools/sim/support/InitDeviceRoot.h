#ifndef FIELDMARK_TOOLS_INITDEVICEROOT_H
#define FIELDMARK_TOOLS_INITDEVICEROOT_H

#include <string>

// What `fieldmark-sim init` lays out.
struct TInitOptions
    {
    std::string iRoot;      // the device root folder, made when missing
    int iWidth = 320;       // frame-buffer geometry
    int iHeight = 240;
    int iModel = 7;         // "/proc/vivadiviz/modelid"
    std::string iAppFolder; // the generated application folder to copy
    std::string iGpsStream; // what "/dev/gpspipe" holds; "" for KInitGpsStream
    };

// The generated application folder: FIELDMARK_APPFOLDER when set, else the
// one this build wrote.
std::string DefaultAppFolder();

// Lays out a ready device tree under aOptions.iRoot: the frame buffer, its
// geometry files, the touch and remote FIFOs, a GPS stream with a fix, the
// model file, the message folder, the application folder (without a
// settings file; an existing one is kept) and "CurrentMap.dat" naming the
// existing folder "/mnt/sdcard/Map/". Returns false with a one-line message
// in aError when something cannot be made.
bool InitDeviceRoot(const TInitOptions& aOptions, std::string& aError);

// The map folder that "CurrentMap.dat" names.
extern const char KInitMapFolder[];
// The GPS stream written to "/dev/gpspipe".
extern const char KInitGpsStream[];

#endif
