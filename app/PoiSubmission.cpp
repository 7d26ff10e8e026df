#include "app/PoiSubmission.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app/AppState.h"
#include "app/Base64.h"
#include "app/CaptureSession.h"
#include "app/MapFolder.h"
#include "app/MenuTable.h"
#include "app/RunLog.h"
#include "dava/CDesktop.h"
#include "dava/CGOInputReader.h"
#include "dava/CVirtualScreen.h"
#include "dava/MFont.h"
#include "lib/CDurableFile.h"
#include "lib/CFile.h"
#include "lib/DeviceRoot.h"
#include "sdk/SdkCommands.h"

const char KCategoryName[] = "Roadwatchcameras";
const char KPayloadVersion[] = "01";

TPoiTexts gPoiTexts;

namespace
{
// Used only as the last "AddPoiV01" field.
const char KSecondCategoryName[] = "Roadwatchcameras";

const int KPathSize = 512;
const int KCopyChunk = 4096;
const unsigned int KDialogPollMicroseconds = 25000;

char gCommand[KPoiTextSize];

// Formats into a text buffer of aSize bytes; an over-long result is cut there.
void FormatInto(char* aTarget, int aSize, const char* aFormat, ...) __attribute__((format(printf, 3, 4)));

void FormatInto(char* aTarget, int aSize, const char* aFormat, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    vsnprintf(aTarget, aSize, aFormat, tmpArguments);
    va_end(tmpArguments);
    }

// Formats one command line into the 256-byte command buffer (cut there) and
// sends it.
int32_t SendFormatted(MTomTomCommunicationLayerInterface* aLayer, const char* aFormat, ...)
    __attribute__((format(printf, 2, 3)));

int32_t SendFormatted(MTomTomCommunicationLayerInterface* aLayer, const char* aFormat, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    vsnprintf(gCommand, sizeof(gCommand), aFormat, tmpArguments);
    va_end(tmpArguments);
    return SendCommand(gCommand, aLayer);
    }

// Copies reply field aField into aTarget as one safe command-line field.
void TakeReplyField(int aField, char* aTarget, int aSize)
    {
    MakeFieldSafe(ReplyFields[aField], aTarget, aSize);
    }

bool FileExists(const char* aDevicePath)
    {
    FILE* tmpFile = fopen(TDevicePath(aDevicePath).Ptr(), "rb");
    if (tmpFile == nullptr)
        {
        return false;
        }
    fclose(tmpFile);
    return true;
    }

// True when the map folder names a place on the card: an empty or relative
// text would put the category files beside the program's working folder.
bool IsAbsoluteMapFolder()
    {
    if (gMapFolder[0] == '/')
        {
        return true;
        }
    LogLine("%9d Map folder '%s' is not an absolute path, category file and icon skipped\n", LogClock(),
            gMapFolder);
    return false;
    }

// The category's POI file: an empty OV2 file of one deleted record, 8 bytes.
// It is written whole under a temporary name and renamed into place, since a
// file once present is never written again.
void EnsureCategoryFile()
    {
    char tmpPath[KPathSize];
    FormatInto(tmpPath, sizeof(tmpPath), "%s%s.ov2", gMapFolder, KCategoryName);
    if (FileExists(tmpPath))
        {
        return;
        }
    const unsigned char KEmptyOv2[8] = {0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    if (WriteFileDurably(tmpPath, KEmptyOv2, sizeof(KEmptyOv2)) != KErrNone)
        {
        LogLine("%9d Cannot create %s\n", LogClock(), tmpPath);
        return;
        }
    LogLine("%9d Created empty OV2 file\n", LogClock());
    }

// Copies the category icon from the application folder into the map folder
// when it is not there yet, whole or not at all. True when it was copied
// just now.
bool CopyCategoryIcon()
    {
    char tmpTarget[KPathSize];
    FormatInto(tmpTarget, sizeof(tmpTarget), "%s%s.bmp", gMapFolder, KCategoryName);
    if (FileExists(tmpTarget))
        {
        return false;
        }
    char tmpSource[KPathSize];
    FormatInto(tmpSource, sizeof(tmpSource), "%s%s.bmp", KAppIconFolder, KCategoryName);
    LogLine("%9d Copying icon %s to %s\n", LogClock(), tmpSource, tmpTarget);
    FILE* tmpIn = fopen(TDevicePath(tmpSource).Ptr(), "rb");
    if (tmpIn == nullptr)
        {
        return false;
        }
    CDurableFile tmpOut;
    int tmpResult = tmpOut.Open(tmpTarget);
    char tmpChunk[KCopyChunk];
    size_t tmpRead = 0;
    while (tmpResult == KErrNone && (tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), tmpIn)) > 0)
        {
        tmpResult = tmpOut.Write(tmpChunk, tmpRead);
        }
    if (tmpResult == KErrNone && ferror(tmpIn) != 0)
        {
        tmpResult = KErrGeneral;
        }
    fclose(tmpIn);
    if (tmpResult == KErrNone)
        {
        tmpResult = tmpOut.Commit();
        }
    if (tmpResult != KErrNone)
        {
        tmpOut.Abort();
        LogLine("%9d Cannot create %s\n", LogClock(), tmpTarget);
        return false;
        }
    LogLine("%9d Icon copied, restarting\n", LogClock());
    return true;
    }

void CutBefore(char* aText, const char* aMarker)
    {
    char* tmpFound = strstr(aText, aMarker);
    if (tmpFound != nullptr)
        {
        *tmpFound = '\0';
        }
    }

// The metadata's fields are split at ';' and its payload ends at '!': in a
// text from outside, both become '/' as '|' does in a field.
void MakeMetadataFieldSafe(char* aText)
    {
    for (; *aText != '\0'; ++aText)
        {
        if (*aText == ';' || *aText == '!')
            {
            *aText = '/';
            }
        }
    }

void BuildStandardPoi(MTomTomCommunicationLayerInterface* aLayer)
    {
    if (SendCommand("GetUniqueDeviceIdV01", aLayer) == 0)
        {
        TakeReplyField(1, gPoiTexts.iDeviceId, sizeof(gPoiTexts.iDeviceId));
        MakeMetadataFieldSafe(gPoiTexts.iDeviceId);
        }
    else
        {
        FormatInto(gPoiTexts.iDeviceId, sizeof(gPoiTexts.iDeviceId), "unknown");
        }
    FormatInto(gPoiTexts.iMetadata, sizeof(gPoiTexts.iMetadata), "%s;0%s;%s;G;%s;%d;%d;%d", gGpsFix.iSpeed,
             gGpsFix.iHeading, gPoiTexts.iDeviceId, gGpsFix.iTimestamp, static_cast<int>(gSession.iTypeValue),
             static_cast<int>(gSession.iSpeedValue), static_cast<int>(gSession.iDirectionValue));
    FormatInto(gPoiTexts.iConfirmation, sizeof(gPoiTexts.iConfirmation), "'%s %s' saved ", gSession.iTypeLabel,
             gSession.iSpeedLabel);
    FormatInto(gPoiTexts.iPoiName, sizeof(gPoiTexts.iPoiName), "%s %s !%s%s!", gSession.iTypeLabel,
             gSession.iSpeedLabel, KPayloadVersion, Base64Encode(gPoiTexts.iMetadata));
    FormatInto(gPoiTexts.iAddCategory, sizeof(gPoiTexts.iAddCategory), "%s", KCategoryName);
    }

void BuildCustomPoi(const TMenuEntry& aEntry)
    {
    MakeFieldSafe(aEntry.iLabel, gPoiTexts.iAddCategory, sizeof(gPoiTexts.iAddCategory));
    FormatInto(gPoiTexts.iPoiName, sizeof(gPoiTexts.iPoiName), "%d %s, %s", atoi(gPoiTexts.iPlaceB),
             gPoiTexts.iPlaceA, gPoiTexts.iPlaceC);
    FormatInto(gPoiTexts.iConfirmation, sizeof(gPoiTexts.iConfirmation), "'%s' saved ", gPoiTexts.iAddCategory);
    }

void DrawDialogText(MFrameBuffer& aScreen, const char* aText, unsigned int aX, unsigned int aY, unsigned int aColour)
    {
    if (gFonts.iTitle != nullptr)
        {
        gFonts.iTitle->Render(aScreen, aText, aX, aY, aColour);
        }
    }
}

int32_t SubmitPoi(MTomTomCommunicationLayerInterface* aLayer)
    {
    if (GetMapFolder() && IsAbsoluteMapFolder())
        {
        EnsureCategoryFile();
        if (CopyCategoryIcon())
            {
            SendCommand("FlashMessageV01|Reloading map... |3000", aLayer);
            char tmpFolder[KPoiTextSize];
            MakeFieldSafe(gMapFolder, tmpFolder, sizeof(tmpFolder));
            return SendFormatted(aLayer, "SwitchMapV01|%s", tmpFolder);
            }
        }
    SendCommand("GetSDKVersionInfoV01", aLayer);
    SendCommand("GetApplicationVersionV01", aLayer);
    SendFormatted(aLayer, "GetLocationInfoExV01|%s|%s", gGpsFix.iLongitude, gGpsFix.iLatitude);
    TakeReplyField(4, gPoiTexts.iPlaceA, sizeof(gPoiTexts.iPlaceA));
    TakeReplyField(5, gPoiTexts.iPlaceB, sizeof(gPoiTexts.iPlaceB));
    TakeReplyField(7, gPoiTexts.iPlaceC, sizeof(gPoiTexts.iPlaceC));
    CutBefore(gPoiTexts.iPlaceC, " (");
    const TMenuEntry& tmpEntry = MenuEntry(gSession.iPage, gSession.iSelection);
    if (tmpEntry.iValue < KValueFirstCustom)
        {
        BuildStandardPoi(aLayer);
        }
    else
        {
        BuildCustomPoi(tmpEntry);
        }
    SendFormatted(aLayer, "MakeUserPoiVisibleV01|%s|0", KCategoryName);
    const int32_t tmpAdded = SendFormatted(aLayer, "AddPoiV01|%s|%s|%s|%s|%s", gPoiTexts.iAddCategory,
                                           gGpsFix.iLongitude, gGpsFix.iLatitude, gPoiTexts.iPoiName,
                                           KSecondCategoryName);
    if (tmpAdded == 0)
        {
        SendFormatted(aLayer, "FlashMessageV01|%s|3000", gPoiTexts.iConfirmation);
        }
    else
        {
        SendCommand("FlashMessageV01|Failed to add POI! |3000", aLayer);
        }
    return SendFormatted(aLayer, "MakeUserPoiVisibleV01|%s|1", KCategoryName);
    }

bool ConfirmDeleteAll()
    {
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    // The dialog is drawn and shown unturned, over the whole screen, in every
    // rotation mode; so are the coordinates of the pen that answers it.
    const unsigned int tmpWidth = tmpScreen.GetWidth();
    const unsigned int tmpHeight = tmpScreen.GetHeight();
    CDesktop::FillRect(tmpScreen, 0, 0, tmpWidth - 1, tmpHeight - 1, MakeRGB565(102, 0, 0), 4);
    DrawDialogText(tmpScreen, "Delete POI Category", 60, 40, KYellow);
    DrawDialogText(tmpScreen, "Are you sure you want to delete", 32, 70, KWhite);
    char tmpQuestion[KPoiTextSize];
    FormatInto(tmpQuestion, sizeof(tmpQuestion), "'%s'?", KCategoryName);
    DrawDialogText(tmpScreen, tmpQuestion, 50, 100, KWhite);
    CDesktop::FillRect(tmpScreen, 16, 176, 142, 222, KRed, 4);
    DrawDialogText(tmpScreen, "NO", 67, 192, KYellow);
    CDesktop::FillRect(tmpScreen, 176, 176, 302, 222, KRed, 4);
    DrawDialogText(tmpScreen, "YES", 221, 192, KYellow);
    tmpScreen.UpdateScreen(true);
    gSession.iRedraw = true;
    CGOInputReader& tmpInput = GetInputReader();
    for (;;)
        {
        TTouchEvent tmpEvent;
        if (tmpInput.ReadTouch(tmpEvent) && tmpEvent.iPressure == 0)
            {
            return tmpEvent.iX > static_cast<int>(tmpWidth / 2);
            }
        usleep(KDialogPollMicroseconds);
        }
    }

int32_t ClearCategory(MTomTomCommunicationLayerInterface* aLayer)
    {
    if (!ConfirmDeleteAll())
        {
        return 0;
        }
    HandScreenBack();
    int32_t tmpStatus = SendFormatted(aLayer, "DeleteAllPoiV01|%s", KCategoryName);
    if (tmpStatus == 0)
        {
        tmpStatus = SendFormatted(aLayer, "FlashMessageV01|'%s' deleted...|3000", KCategoryName);
        }
    else
        {
        tmpStatus = SendFormatted(aLayer, "FlashMessageV01|Failed to delete '%s' ...|3000", KCategoryName);
        }
    gSession.iSelection = 7;
    gSession.iInSession = false;
    return tmpStatus;
    }
