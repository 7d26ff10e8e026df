#ifndef FIELDMARK_LIB_DEVICEPATHS_H
#define FIELDMARK_LIB_DEVICEPATHS_H

// The device contract: every fixed path the program reads or writes on the
// device, named once. The product opens them through the root resolver
// (lib/DeviceRoot.h); the simulator lays out a device tree with the same
// names and tests read and write it with them, so a tree the program does
// not read cannot be laid out.

// Display and input devices.
constexpr char KFrameBufferDevice[] = "/dev/fb";
constexpr char KTouchDevice[] = "/dev/ts";
constexpr char KRemoteDevice[] = "/dev/remote";
// GPS NMEA streams: the pipe first, the raw data stream when it is missing.
constexpr char KGpsPipeDevice[] = "/dev/gpspipe";
constexpr char KGpsDataDevice[] = "/dev/gpsdata";

// The frame buffer's geometry as Linux publishes it for fb0; read when the
// screen-information ioctls fail (a regular file standing in for /dev/fb).
constexpr char KFrameBufferInfoFolder[] = "/sys/class/graphics/fb0/";
constexpr char KFrameBufferVirtualSizeFile[] = "/sys/class/graphics/fb0/virtual_size";
constexpr char KFrameBufferBitsPerPixelFile[] = "/sys/class/graphics/fb0/bits_per_pixel";
// Optional: the bytes of one scan line, padding included, when they are more
// than xres × 2 (a stand-in without it has unpadded scan lines).
constexpr char KFrameBufferStrideFile[] = "/sys/class/graphics/fb0/stride";

// The device's own information files; "modelid" holds the model number.
constexpr char KDeviceInfoFolder[] = "/proc/vivadiviz/";
constexpr char KModelIdFile[] = "/proc/vivadiviz/modelid";

// The SDK message folder and the UI registration word kept in it.
constexpr char KSdkMessageFolder[] = "/var/run/";
constexpr char KUIRegistrationFile[] = "/var/run/uipidshm";
// The end of the block of message ids in use (sdk/MessageIds.h): kept beside
// the messages, since it guards against leftovers of the same boot, and
// hidden, so that a listing of the folder shows only what the exchange holds.
constexpr char KMessageIdMarkFile[] = "/var/run/.Fieldmark.ids";

// The SD card: the navigation application's note of the current map folder
// and the application folder with the program's own files.
constexpr char KSdCardFolder[] = "/mnt/sdcard/";
constexpr char KCurrentMapFile[] = "/mnt/sdcard/CurrentMap.dat";
constexpr char KAppFolder[] = "/mnt/sdcard/Fieldmark/";
constexpr char KAppIconFolder[] = "/mnt/sdcard/Fieldmark/icons/";
constexpr char KSettingsFile[] = "/mnt/sdcard/Fieldmark/Fieldmark.ini";
constexpr char KRunLogFile[] = "/mnt/sdcard/Fieldmark/Fieldmark.log";
constexpr char KFontFile[] = "/mnt/sdcard/Fieldmark/Kestrel.ttf";
// The font file's glyphs at the program's sizes, ready to draw
// (dava/CGlyphAtlas.h); made by the build, or at start-up for another font.
constexpr char KFontAtlasFile[] = "/mnt/sdcard/Fieldmark/Kestrel.glyphs";
// The font check's verdict on the font file, beside its atlas, keyed by the
// font file's size and hash, so that a start-up with a font file checked
// before renders nothing to check it (app/FontChoice.h).
constexpr char KFontVerdictFile[] = "/mnt/sdcard/Fieldmark/Kestrel.verdict";
// The font the package ships, kept under its own name apart from the font
// file (which the user may replace), and its glyph atlas made by the build:
// the menus are drawn with them when the font file cannot serve.
constexpr char KShippedFontFile[] = "/mnt/sdcard/Fieldmark/DejaVuSansCondensed.ttf";
constexpr char KShippedAtlasFile[] = "/mnt/sdcard/Fieldmark/DejaVuSansCondensed.glyphs";
// Pictures decoded once and kept as ready device pixels (dava/CPictureStore.h).
constexpr char KPictureStoreFolder[] = "/mnt/sdcard/Fieldmark/pictures/";
// Every capture and what became of it, one line an event (app/CCaptureJournal.h).
constexpr char KCaptureJournalFile[] = "/mnt/sdcard/Fieldmark/captures.csv";

#endif
