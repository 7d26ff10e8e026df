#ifndef FIELDMARK_TOOLS_SIM_SHOTSHEET_H
#define FIELDMARK_TOOLS_SIM_SHOTSHEET_H

#include <string>
#include <vector>

// Every screen the application draws, in every layout: the loading screen,
// the seven menu pages and the "Clear cameras" dialog at 320 x 240 and
// 480 x 272, landscape and portrait, each as a PNG as the driver sees it
// (portrait pages upright), and one contact sheet of them all.

// One picture: aWidth x aHeight pixels of 8-bit red, green, blue.
struct TShotFrame
    {
    std::string iName; // file name without ".png", e.g. "480x272-portrait-dialog"
    unsigned int iWidth = 0;
    unsigned int iHeight = 0;
    std::vector<unsigned char> iRgb;
    };

// One layout of the sheet: a screen size and the settings file's rotation
// digit (0 landscape, 1 portrait).
struct TShotLayout
    {
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iRotation;
    };
extern const TShotLayout KShotLayouts[4];
const int KShotLayoutCount = 4;

// The frames of every layout, in sheet order (a row a layout: loading,
// pages 1 to 7, dialog). Each layout is drawn in a child process on a
// device root of its own under aWork (laid out with aAppFolder's pictures
// and font), which is removed afterwards. False with a one-line reason.
bool DrawAllFrames(const std::string& aWork, const std::string& aAppFolder, std::vector<TShotFrame>& aFrames,
                   std::string& aError);

// The contact sheet of aFrames (KShotLayoutCount rows of equal length),
// captioned in the font at aFontPath (host path; no captions without it).
TShotFrame ContactSheet(const std::vector<TShotFrame>& aFrames, const std::string& aFontPath);

// Writes aFrame to aPngPath; false with a one-line reason.
bool WriteShotFrame(const TShotFrame& aFrame, const std::string& aPngPath, std::string& aError);

#endif
