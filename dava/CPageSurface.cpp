// An off-screen surface in the screen's column layout, on which turned
// layouts' menu pages are drawn before they are shown.
#include "dava/CPageSurface.h"

#include <new>
#include <string.h>

#include "dava/CVirtualScreen.h"

CPageSurface::CPageSurface(unsigned int aWidth, unsigned int aHeight)
    : iWidth(aWidth), iHeight(aHeight), iPixels(nullptr)
    {
    // Two 16-bit pixels share a cell, rounded up: 3 x 3 pixels take (9 + 1) / 2 = 5 cells.
    const unsigned int tmpCells = (aWidth * aHeight + 1) / 2;
    iPixels = new (std::nothrow) unsigned int[tmpCells == 0 ? 1 : tmpCells];
    if (iPixels == nullptr)
        {
        // With no size left, CPagePresenter::Surface finds a mismatch with any non-empty layout
        // and tries the allocation again at its next call.
        iWidth = 0;
        iHeight = 0;
        return;
        }
    // new[] leaves the cells unset; cleared, pixels no draw reaches are 0.
    memset(iPixels, 0, (tmpCells == 0 ? 1 : tmpCells) * sizeof(unsigned int));
    }

CPageSurface::~CPageSurface()
    {
    delete[] iPixels;
    }

char* CPageSurface::GetScreenBuffer()
    {
    // Null after a failed allocation, so callers ask IsReady first.
    return reinterpret_cast<char*>(iPixels);
    }

unsigned int CPageSurface::GetWidth()
    {
    return iWidth;
    }

unsigned int CPageSurface::GetHeight()
    {
    return iHeight;
    }

unsigned int CPageSurface::GetBitsPerPixel()
    {
    return 16;
    }

unsigned int CPageSurface::GetPixelOffset(unsigned int aX, unsigned int aY)
    {
    // The 2 is the bytes of a pixel and must agree with GetBitsPerPixel.
    return ColumnLayoutOffset(aX, aY, iHeight, 2);
    }

bool CPageSurface::GetSteps(TSurfaceSteps& aSteps)
    {
    return ColumnLayoutSteps(reinterpret_cast<char*>(iPixels), iWidth, iHeight, aSteps);
    }
