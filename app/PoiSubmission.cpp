#include "app/PoiSubmission.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app/AppState.h"
#include "app/CaptureName.h"
#include "app/CaptureSession.h"
#include "app/CKeptCaptures.h"
#include "app/MapFolder.h"
#include "app/MenuTable.h"
#include "app/Ov2PoiScan.h"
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
const unsigned char KEmptyCategoryFile[KEmptyCategoryFileSize] = {0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TPoiTexts gPoiTexts;

namespace
{
// Used only as the last "AddPoiV01" field.
const char KSecondCategoryName[] = "Roadwatchcameras";

const int KPathSize = 512;
const int KDirectionPage = 5;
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
TSendResult SendFormatted(MTomTomCommunicationLayerInterface* aLayer, const char* aFormat, ...)
    __attribute__((format(printf, 2, 3)));

TSendResult SendFormatted(MTomTomCommunicationLayerInterface* aLayer, const char* aFormat, ...)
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

// The category's POI file, made empty when missing; a file once present is
// never written again.
void EnsureCategoryFile()
    {
    char tmpPath[KPathSize];
    FormatInto(tmpPath, sizeof(tmpPath), "%s%s.ov2", gMapFolder, KCategoryName);
    if (FileExists(tmpPath))
        {
        return;
        }
    if (WriteEmptyCategoryFile(tmpPath, false) != KErrNone)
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

void BuildStandardPoi(const TCaptureRecord& aCapture, MTomTomCommunicationLayerInterface* aLayer, bool& aAnswered)
    {
    // A refused id is an answer too: the name then holds "unknown", and is
    // journaled as such.
    const TSendResult tmpResult = SendCommand("GetUniqueDeviceIdV01", aLayer);
    aAnswered = aAnswered && tmpResult.IsAnswered();
    if (tmpResult.IsSuccess())
        {
        TakeReplyField(1, gPoiTexts.iDeviceId, sizeof(gPoiTexts.iDeviceId));
        MakeMetadataFieldSafe(gPoiTexts.iDeviceId);
        }
    else
        {
        FormatInto(gPoiTexts.iDeviceId, sizeof(gPoiTexts.iDeviceId), "unknown");
        }
    FormatCaptureMetadata(gPoiTexts.iMetadata, sizeof(gPoiTexts.iMetadata), aCapture.iSpeed, aCapture.iHeading,
                          gPoiTexts.iDeviceId, aCapture.iTimestamp, static_cast<int>(aCapture.iTypeValue),
                          static_cast<int>(aCapture.iSpeedValue), static_cast<int>(aCapture.iDirectionValue));
    FormatInto(gPoiTexts.iConfirmation, sizeof(gPoiTexts.iConfirmation), "'%s %s' saved ", aCapture.iTypeLabel,
             aCapture.iSpeedLabel);
    FormatCaptureName(gPoiTexts.iPoiName, sizeof(gPoiTexts.iPoiName), aCapture.iTypeLabel, aCapture.iSpeedLabel,
                      gPoiTexts.iMetadata);
    }

void BuildCustomPoi(const TCaptureRecord& aCapture)
    {
    FormatInto(gPoiTexts.iPoiName, sizeof(gPoiTexts.iPoiName), "%d %s, %s", atoi(gPoiTexts.iPlaceB),
             gPoiTexts.iPlaceA, gPoiTexts.iPlaceC);
    FormatInto(gPoiTexts.iConfirmation, sizeof(gPoiTexts.iConfirmation), "'%s' saved ", aCapture.iCategory);
    }

// True when the capture's category file in the map folder already holds its
// POI: a submission whose reply never came may have stored it.
bool AlreadyInCategory(const TCaptureRecord& aCapture)
    {
    int32_t tmpLongitude = 0;
    int32_t tmpLatitude = 0;
    if (!GetMapFolder() || gMapFolder[0] != '/' || aCapture.iCategory[0] == '\0'
        || strchr(aCapture.iCategory, '/') != nullptr || !Ov2Coordinate(aCapture.iLongitude, tmpLongitude)
        || !Ov2Coordinate(aCapture.iLatitude, tmpLatitude))
        {
        return false;
        }
    char tmpPath[KPathSize];
    FormatInto(tmpPath, sizeof(tmpPath), "%s%s.ov2", gMapFolder, aCapture.iCategory);
    return Ov2FileHoldsPoi(tmpPath, tmpLongitude, tmpLatitude, aCapture.iPoiName);
    }

const char* DirectionLabel(int32_t aValue)
    {
    for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
        {
        const TMenuEntry& tmpEntry = MenuEntry(KDirectionPage, tmpButton);
        if (tmpEntry.iNextPage == KChoiceComplete && tmpEntry.iValue == aValue)
            {
            return tmpEntry.iLabel;
            }
        }
    return "";
    }

// The capture kept at the end of the session that is being submitted.
TCaptureRecord* gChosen = nullptr;

void DrawDialogText(MFrameBuffer& aScreen, const char* aText, unsigned int aX, unsigned int aY, unsigned int aColour)
    {
    if (gFonts.iTitle != nullptr)
        {
        gFonts.iTitle->Render(aScreen, aText, aX, aY, aColour);
        }
    }
}

void CaptureFromSession(TCaptureRecord& aCapture)
    {
    memset(&aCapture, 0, sizeof(aCapture));
    FormatInto(aCapture.iLatitude, sizeof(aCapture.iLatitude), "%s", gGpsFix.iLatitude);
    FormatInto(aCapture.iLongitude, sizeof(aCapture.iLongitude), "%s", gGpsFix.iLongitude);
    FormatInto(aCapture.iSpeed, sizeof(aCapture.iSpeed), "%s", gGpsFix.iSpeed);
    FormatInto(aCapture.iHeading, sizeof(aCapture.iHeading), "%s", gGpsFix.iHeading);
    FormatInto(aCapture.iTimestamp, sizeof(aCapture.iTimestamp), "%s", gGpsFix.iTimestamp);
    aCapture.iTypeValue = gSession.iTypeValue;
    FormatInto(aCapture.iTypeLabel, sizeof(aCapture.iTypeLabel), "%s", gSession.iTypeLabel);
    aCapture.iSpeedValue = gSession.iSpeedValue;
    FormatInto(aCapture.iSpeedLabel, sizeof(aCapture.iSpeedLabel), "%s", gSession.iSpeedLabel);
    aCapture.iDirectionValue = gSession.iDirectionValue;
    FormatInto(aCapture.iDirectionLabel, sizeof(aCapture.iDirectionLabel), "%s", DirectionLabel(gSession.iDirectionValue));
    const TMenuEntry& tmpEntry = MenuEntry(gSession.iPage, gSession.iSelection);
    if (tmpEntry.iValue < KValueFirstCustom)
        {
        aCapture.iKind = ECaptureStandard;
        FormatInto(aCapture.iCategory, sizeof(aCapture.iCategory), "%s", KCategoryName);
        }
    else
        {
        aCapture.iKind = ECaptureCustom;
        MakeFieldSafe(tmpEntry.iLabel, aCapture.iCategory, sizeof(aCapture.iCategory));
        }
    aCapture.iState = ECaptureKept;
    }

void KeepChosenCapture()
    {
    TCaptureRecord tmpCapture;
    CaptureFromSession(tmpCapture);
    gChosen = &KeptCaptures().Keep(tmpCapture);
    }

int WriteEmptyCategoryFile(const char* aDevicePath, bool aReplace)
    {
    return WriteFileDurably(aDevicePath, KEmptyCategoryFile, sizeof(KEmptyCategoryFile), aReplace);
    }

TSendResult SubmitPoi(MTomTomCommunicationLayerInterface* aLayer)
    {
    if (gChosen == nullptr)
        {
        KeepChosenCapture();
        }
    TCaptureRecord& tmpCapture = *gChosen;
    gChosen = nullptr;
    return SubmitCapture(tmpCapture, aLayer, false);
    }

namespace
{
// Asks for the place (and the device id of a standard capture) and names
// the POI: with the name it was given before, else with a new one, which
// goes into the journal when every reply it rests on came.
void NameCapture(TCaptureRecord& aCapture, MTomTomCommunicationLayerInterface* aLayer)
    {
    SendCommand("GetSDKVersionInfoV01", aLayer);
    SendCommand("GetApplicationVersionV01", aLayer);
    bool tmpAnswered =
        SendFormatted(aLayer, "GetLocationInfoExV01|%s|%s", aCapture.iLongitude, aCapture.iLatitude).IsAnswered();
    TakeReplyField(4, gPoiTexts.iPlaceA, sizeof(gPoiTexts.iPlaceA));
    TakeReplyField(5, gPoiTexts.iPlaceB, sizeof(gPoiTexts.iPlaceB));
    TakeReplyField(7, gPoiTexts.iPlaceC, sizeof(gPoiTexts.iPlaceC));
    CutBefore(gPoiTexts.iPlaceC, " (");
    if (aCapture.iKind == ECaptureStandard)
        {
        BuildStandardPoi(aCapture, aLayer, tmpAnswered);
        }
    else
        {
        BuildCustomPoi(aCapture);
        }
    FormatInto(gPoiTexts.iAddCategory, sizeof(gPoiTexts.iAddCategory), "%s", aCapture.iCategory);
    if (aCapture.iPoiName[0] != '\0')
        {
        // Named before: the same name again, whatever the replies say now.
        FormatInto(gPoiTexts.iPoiName, sizeof(gPoiTexts.iPoiName), "%s", aCapture.iPoiName);
        FormatInto(gPoiTexts.iConfirmation, sizeof(gPoiTexts.iConfirmation), "%s", aCapture.iConfirmation);
        }
    else if (tmpAnswered)
        {
        FormatInto(aCapture.iPoiName, sizeof(aCapture.iPoiName), "%s", gPoiTexts.iPoiName);
        FormatInto(aCapture.iConfirmation, sizeof(aCapture.iConfirmation), "%s", gPoiTexts.iConfirmation);
        KeptCaptures().Note(aCapture);
        }
    }

// "AddPoiV01" (unless a resubmission finds the POI already in its category
// file), its outcome in the journal and on the screen. A capture that got
// no status stays kept.
void AddCapture(TCaptureRecord& aCapture, MTomTomCommunicationLayerInterface* aLayer, bool aAgain)
    {
    TSendResult tmpAdded = {ESendReplied, 0};
    if (aAgain && aCapture.iPoiName[0] != '\0' && AlreadyInCategory(aCapture))
        {
        LogLine("%9d Capture %u is already in its category file, not added again\n", LogClock(), aCapture.iId);
        }
    else
        {
        tmpAdded = SendFormatted(aLayer, "AddPoiV01|%s|%s|%s|%s|%s", gPoiTexts.iAddCategory, aCapture.iLongitude,
                                 aCapture.iLatitude, gPoiTexts.iPoiName, KSecondCategoryName);
        }
    if (tmpAdded.IsSuccess())
        {
        aCapture.iState = ECaptureStored;
        KeptCaptures().Note(aCapture);
        SendFormatted(aLayer, "FlashMessageV01|%s|3000", gPoiTexts.iConfirmation);
        return;
        }
    if (tmpAdded.IsRefused())
        {
        aCapture.iState = ECaptureFailed;
        FormatInto(aCapture.iReason, sizeof(aCapture.iReason), "status %d", static_cast<int>(tmpAdded.iStatus));
        KeptCaptures().Note(aCapture);
        }
    SendCommand("FlashMessageV01|Failed to add POI! |3000", aLayer);
    }
}

TSendResult SubmitCapture(TCaptureRecord& aCapture, MTomTomCommunicationLayerInterface* aLayer, bool aAgain)
    {
    if (GetMapFolder() && IsAbsoluteMapFolder())
        {
        EnsureCategoryFile();
        if (CopyCategoryIcon())
            {
            // The map is reloaded so that the navigation application sees
            // the new category; the capture stays kept and goes out later.
            SendCommand("FlashMessageV01|Reloading map... |3000", aLayer);
            char tmpFolder[KPoiTextSize];
            MakeFieldSafe(gMapFolder, tmpFolder, sizeof(tmpFolder));
            return SendFormatted(aLayer, "SwitchMapV01|%s", tmpFolder);
            }
        }
    NameCapture(aCapture, aLayer);
    SendFormatted(aLayer, "MakeUserPoiVisibleV01|%s|0", KCategoryName);
    AddCapture(aCapture, aLayer, aAgain);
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
    RedrawPage();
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

bool ClearCategory(MTomTomCommunicationLayerInterface* aLayer)
    {
    if (!ConfirmDeleteAll())
        {
        return false;
        }
    HandScreenBack();
    if (SendFormatted(aLayer, "DeleteAllPoiV01|%s", KCategoryName).IsSuccess())
        {
        SendFormatted(aLayer, "FlashMessageV01|'%s' deleted...|3000", KCategoryName);
        }
    else
        {
        SendFormatted(aLayer, "FlashMessageV01|Failed to delete '%s' ...|3000", KCategoryName);
        }
    EndSession();
    return true;
    }
