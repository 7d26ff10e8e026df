#ifndef FIELDMARK_DAVA_CVIRTUALSCREEN_H
#define FIELDMARK_DAVA_CVIRTUALSCREEN_H

#include "dava/MVirtualScreen.h"

// The off-screen surface over a device frame buffer: same geometry and the
// device's own layout, pixels in ordinary memory, so that UpdateScreen is a
// copy. That layout is the column layout, or on the models whose panel scans
// in landscape the row layout (row y from x = 0, top row first).
class CVirtualScreen : public MVirtualScreen
    {
public:
    CVirtualScreen(MFrameBuffer& aFrameBuffer);
    virtual ~CVirtualScreen();

    virtual char* GetScreenBuffer();
    virtual unsigned int GetWidth();
    virtual unsigned int GetHeight();
    virtual unsigned int GetBitsPerPixel();
    virtual unsigned int GetPixelOffset(unsigned int aX, unsigned int aY);
    virtual bool GetSteps(TSurfaceSteps& aSteps);

    virtual void UpdateScreen(bool aCheckOwner);
    // Copies to the device only the pixels from (aXFrom, aYFrom) to
    // (aXTo, aYTo) (inclusive, cut at the screen's edges), as UpdateScreen
    // copies them: for a caller that knows nothing else changed since the
    // last copy. Whole columns (whole rows on the row layout) go in one
    // copy. The whole screen when the device's memory is in neither layout.
    void UpdateScreenArea(bool aCheckOwner, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                          unsigned int aYTo);
    virtual void CopyFromScreen(bool aCheckOwner);
    virtual char* GetDeviceBuffer();

private:
    CVirtualScreen(const CVirtualScreen&);
    CVirtualScreen& operator=(const CVirtualScreen&);

    unsigned int ScreenSize();
    void CopyWithDevice(bool aToDevice);
    void UpdateRows(bool aCheckOwner, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                    unsigned int aYTo);

private:
    char* m_pVirtualScreen;
    MFrameBuffer& m_FrameBuffer;
    // The device's geometry, read once: its memory is sized from it. When
    // the device places its pixels in the column layout (checked at its
    // corners), offsets are worked out here rather than asked of it.
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iBitsPerPixel;
    // Bytes between the device's columns: a column's pixels, or more when
    // the device pads its scan lines.
    unsigned int iDeviceColumnStep;
    // The pixels are kept row by row, as the device holds them (a row-layout
    // model at 16 bits a pixel): drawing takes the layout from the offsets
    // and steps given here, and the device gets plain copies.
    bool iRowLayout;
    // Otherwise in the column layout, when the device keeps it.
    bool iColumnLayout;
    // The virtual screen keeps its columns back to back; a device that pads
    // its scan lines gets them one by one.
    bool iPaddedColumns;
    };

// The program's one virtual screen over GetFrameBuffer(), made on the first
// call and destroyed at exit before the frame buffer.
CVirtualScreen& GetVirtualScreen();

// Reads one decimal integer from "/proc/vivadiviz/<aName>".
bool GetProcInt(const char* aName, int* aValue);

// The device model from "/proc/vivadiviz/modelid", read once and cached;
// 7 when it cannot be read.
int GetModelId();

// Forgets the cached model so the next GetModelId reads it again (tests and
// host tools that switch device roots).
void ForgetModelId();

// The device models the display code tells apart, numbered as
// "/proc/vivadiviz/modelid" holds them. Every other model keeps the screen
// column by column, as model 7 does.
enum EDeviceModel
    {
    EModelColumns = 7,      // also what a model that cannot be read counts as
    EModelRows320x240 = 121,
    EModelRows = 144,
    EModelRowsWide = 400
    };

// The steps of aWidth x aHeight 16-bit pixels at aPixels in the column
// layout (column x from y = aHeight - 1 down to 0); false without pixels.
bool ColumnLayoutSteps(char* aPixels, unsigned int aWidth, unsigned int aHeight, TSurfaceSteps& aSteps);
// The same in the row layout (row y from x = 0, top row first).
bool RowLayoutSteps(char* aPixels, unsigned int aWidth, unsigned int aHeight, TSurfaceSteps& aSteps);

// True for the models whose memory holds the screen row by row.
bool IsRowLayoutModel(int aModel);

// Converts the column layout (run x holds column x,
// from y = aHeight - 1 down to 0) into the row layout (row y from x = 0,
// top row first), aWidth x aHeight 16-bit pixels.
void ColumnsToRows(const char* aColumns, char* aRows, unsigned int aWidth, unsigned int aHeight);

#endif
