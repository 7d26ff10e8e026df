// The request sequence of one capture, from the category files to the
// category's visibility.
#include "app/PoiSubmission.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/AppState.h"
#include "app/CaptureName.h"
#include "app/CaptureRecord.h"
#include "app/MapFolder.h"
#include "app/RunLog.h"
#include "lib/CDurableFile.h"
#include "lib/DeviceFiles.h"
#include "lib/DeviceRoot.h"
#include "lib/TString.h"
#include "sdk/SdkCommands.h"

const char KCategoryName[] = "Roadwatchcameras";
const unsigned char KEmptyCategoryFile[KEmptyCategoryFileSize] = {0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

namespace
{
// Used only as the last "AddPoiV01" field.
const char KSecondCategoryName[] = "Roadwatchcameras";

const int KPathSize = 512;
const int KCopyChunk = 4096;

// Formats into a text buffer of aSize bytes; an over-long result is cut there.
void FormatInto(char* aTarget, int aSize, const char* aFormat, ...) __attribute__((format(printf, 3, 4)));

void FormatInto(char* aTarget, int aSize, const char* aFormat, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    vsnprintf(aTarget, aSize, aFormat, tmpArguments);
    va_end(tmpArguments);
    }

// The requests of one submission: each command line put together in one
// 256-byte buffer (cut there) and sent with the submission's wait break.
// Once a request gave way, the rest of the sequence is not sent.
class TSequence
    {
public:
    TSequence(const TSubmitRequest& aRequest) : iRequest(aRequest), iGaveWay(false) {}

    // Sends the command line made of aParts, one text after the other.
    template <typename... TParts>
    TSendResult Send(TParts... aParts)
        {
        const char* const tmpParts[] = {aParts...};
        return SendParts(tmpParts, static_cast<int>(sizeof...(aParts)));
        }

    TSendResult SendParts(const char* const* aParts, int aCount)
        {
        if (iGaveWay)
            {
            return TSendResult{ESendGaveWay, 0};
            }
        TextJoin(iCommand, sizeof(iCommand), aParts, aCount);
        const TSendResult tmpResult = iRequest.iLink.SendCommand(iCommand, iRequest.iLayer, iRequest.iBreak);
        iGaveWay = tmpResult.iOutcome == ESendGaveWay;
        return tmpResult;
        }

    bool GaveWay() const { return iGaveWay; }
    bool Again() const { return iRequest.iAgain; }

    // Copies field aField of the last reply into aTarget as one safe
    // command-line field.
    void TakeReplyField(int aField, char* aTarget, int aSize) const
        {
        MakeFieldSafe(iRequest.iLink.ReplyFields()[aField], aTarget, aSize);
        }

private:
    const TSubmitRequest& iRequest;
    bool iGaveWay;
    char iCommand[KPoiTextSize];
    };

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
bool IsAbsoluteMapFolder(const char* aFolder)
    {
    if (aFolder[0] == '/')
        {
        return true;
        }
    LogLine("%9d Map folder '%s' is not an absolute path, category file and icon skipped\n", LogClock(),
            aFolder);
    return false;
    }

// The category's POI file, made empty when missing; a file once present is
// never written again.
void EnsureCategoryFile(const char* aFolder)
    {
    char tmpPath[KPathSize];
    TextJoinInto(tmpPath, aFolder, KCategoryName, ".ov2");
    if (FileExists(tmpPath))
        {
        return;
        }
    if (WriteEmptyCategoryFile(tmpPath, false) != EFileOk)
        {
        LogLine("%9d Cannot create %s\n", LogClock(), tmpPath);
        return;
        }
    LogLine("%9d Created empty OV2 file\n", LogClock());
    }

// Copies the category icon from the application folder into the map folder
// when it is not there yet, whole or not at all. True when it was copied
// just now.
bool CopyCategoryIcon(const char* aFolder)
    {
    char tmpTarget[KPathSize];
    TextJoinInto(tmpTarget, aFolder, KCategoryName, ".bmp");
    if (FileExists(tmpTarget))
        {
        return false;
        }
    char tmpSource[KPathSize];
    TextJoinInto(tmpSource, KAppIconFolder, KCategoryName, ".bmp");
    LogLine("%9d Copying icon %s to %s\n", LogClock(), tmpSource, tmpTarget);
    FILE* tmpIn = fopen(TDevicePath(tmpSource).Ptr(), "rb");
    if (tmpIn == nullptr)
        {
        return false;
        }
    CDurableFile tmpOut;
    EFileResult tmpResult = tmpOut.Open(tmpTarget);
    char tmpChunk[KCopyChunk];
    size_t tmpRead = 0;
    while (tmpResult == EFileOk && (tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), tmpIn)) > 0)
        {
        tmpResult = tmpOut.Write(tmpChunk, tmpRead);
        }
    if (tmpResult == EFileOk && ferror(tmpIn) != 0)
        {
        tmpResult = EFileRefused;
        }
    fclose(tmpIn);
    if (tmpResult == EFileOk)
        {
        tmpResult = tmpOut.Commit();
        }
    if (tmpResult != EFileOk)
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

void BuildStandardPoi(const TCaptureRecord& aCapture, TSequence& aSequence, TPoiTexts& aTexts, bool& aAnswered)
    {
    // A refused id is an answer too: the name then holds "unknown", and is
    // journaled as such.
    const TSendResult tmpResult = aSequence.Send("GetUniqueDeviceIdV01");
    aAnswered = aAnswered && tmpResult.IsAnswered();
    if (tmpResult.IsSuccess())
        {
        aSequence.TakeReplyField(1, aTexts.iDeviceId, sizeof(aTexts.iDeviceId));
        MakeMetadataFieldSafe(aTexts.iDeviceId);
        }
    else
        {
        TextCopyCut(aTexts.iDeviceId, sizeof(aTexts.iDeviceId), "unknown");
        }
    FormatCaptureMetadata(aTexts.iMetadata, sizeof(aTexts.iMetadata), aCapture.iSpeed, aCapture.iHeading,
                          aTexts.iDeviceId, aCapture.iTimestamp, static_cast<int>(aCapture.iTypeValue),
                          static_cast<int>(aCapture.iSpeedValue), static_cast<int>(aCapture.iDirectionValue));
    TextJoinInto(aTexts.iConfirmation, "'", aCapture.iTypeLabel, " ", aCapture.iSpeedLabel, "' saved ");
    FormatCaptureName(aTexts.iPoiName, sizeof(aTexts.iPoiName), aCapture.iTypeLabel, aCapture.iSpeedLabel,
                      aTexts.iMetadata);
    }

void BuildCustomPoi(const TCaptureRecord& aCapture, TPoiTexts& aTexts)
    {
    FormatInto(aTexts.iPoiName, sizeof(aTexts.iPoiName), "%d %s, %s", atoi(aTexts.iPlaceB), aTexts.iPlaceA,
               aTexts.iPlaceC);
    FormatInto(aTexts.iConfirmation, sizeof(aTexts.iConfirmation), "'%s' saved ", aCapture.iCategory);
    }

// Asks for the place (and the device id of a standard capture) and names
// the POI: with the name it was given before, else with a new one, which
// is kept in the record when every reply it rests on came.
void NameCapture(TCaptureRecord& aCapture, TSequence& aSequence, TPoiTexts& aTexts)
    {
    aSequence.Send("GetSDKVersionInfoV01");
    aSequence.Send("GetApplicationVersionV01");
    bool tmpAnswered =
        aSequence.Send("GetLocationInfoExV01|", aCapture.iLongitude, "|", aCapture.iLatitude).IsAnswered();
    aSequence.TakeReplyField(4, aTexts.iPlaceA, sizeof(aTexts.iPlaceA));
    aSequence.TakeReplyField(5, aTexts.iPlaceB, sizeof(aTexts.iPlaceB));
    aSequence.TakeReplyField(7, aTexts.iPlaceC, sizeof(aTexts.iPlaceC));
    CutBefore(aTexts.iPlaceC, " (");
    if (aCapture.iKind == ECaptureStandard)
        {
        BuildStandardPoi(aCapture, aSequence, aTexts, tmpAnswered);
        }
    else
        {
        BuildCustomPoi(aCapture, aTexts);
        }
    TextCopyCut(aTexts.iAddCategory, sizeof(aTexts.iAddCategory), aCapture.iCategory);
    if (aCapture.iPoiName[0] != '\0')
        {
        // Named before: the same name again, whatever the replies say now.
        TextCopyCut(aTexts.iPoiName, sizeof(aTexts.iPoiName), aCapture.iPoiName);
        TextCopyCut(aTexts.iConfirmation, sizeof(aTexts.iConfirmation), aCapture.iConfirmation);
        }
    else if (tmpAnswered)
        {
        TextCopyCut(aCapture.iPoiName, sizeof(aCapture.iPoiName), aTexts.iPoiName);
        TextCopyCut(aCapture.iConfirmation, sizeof(aCapture.iConfirmation), aTexts.iConfirmation);
        }
    }

// "AddPoiV01" (unless the POI is already stored) and the message the driver
// sees.
void AddCapture(TCaptureRecord& aCapture, TSequence& aSequence, const TPoiTexts& aTexts, bool aAlreadyStored,
                TSubmitResult& aResult)
    {
    if (aAlreadyStored)
        {
        aResult.iOutcome = ESubmitAlreadyStored;
        aSequence.Send("FlashMessageV01|", aTexts.iConfirmation, "|3000");
        return;
        }
    aResult.iAdd = aSequence.Send("AddPoiV01|", aTexts.iAddCategory, "|", aCapture.iLongitude, "|", aCapture.iLatitude,
                                  "|", aTexts.iPoiName, "|", KSecondCategoryName);
    if (aResult.iAdd.IsSuccess())
        {
        aResult.iOutcome = ESubmitStored;
        aSequence.Send("FlashMessageV01|", aTexts.iConfirmation, "|3000");
        return;
        }
    aResult.iOutcome = aResult.iAdd.IsRefused()                ? ESubmitRefused
                       : aResult.iAdd.iOutcome == ESendGaveWay ? ESubmitGaveWay
                                                               : ESubmitUnconfirmed;
    if (!aSequence.Again())
        {
        // The driver just made this capture; a capture sent again later
        // fails quietly.
        aSequence.Send("FlashMessageV01|Failed to add POI! |3000");
        }
    }

// True when the request may have reached the peer.
bool MayHaveArrived(const TSendResult& aResult)
    {
    return aResult.iOutcome != ESendLinkDown && aResult.iOutcome != ESendNotWritten
           && aResult.iOutcome != ESendGaveWay;
    }
}

EFileResult WriteEmptyCategoryFile(const char* aDevicePath, bool aReplace)
    {
    return WriteFileDurably(aDevicePath, KEmptyCategoryFile, sizeof(KEmptyCategoryFile), aReplace);
    }


const char* DescribeSubmitOutcome(ESubmitOutcome aOutcome)
    {
    switch (aOutcome)
        {
        case ESubmitStored:
            return "stored";
        case ESubmitAlreadyStored:
            return "already stored";
        case ESubmitRefused:
            return "refused";
        case ESubmitUnconfirmed:
            return "not confirmed";
        case ESubmitGaveWay:
            return "gave way to a command";
        case ESubmitMapReloading:
            return "map reloading";
        }
    return "unknown outcome";
    }

bool BeginSubmission(TCaptureRecord& aCapture, const TSubmitRequest& aRequest, CMapFolder& aMapFolder,
                     TPoiTexts& aTexts, TSubmitResult& aResult)
    {
    // Every text empty: each is written whole (and terminated) when it is made.
    aTexts.iPlaceA[0] = '\0';
    aTexts.iPlaceB[0] = '\0';
    aTexts.iPlaceC[0] = '\0';
    aTexts.iDeviceId[0] = '\0';
    aTexts.iMetadata[0] = '\0';
    aTexts.iPoiName[0] = '\0';
    aTexts.iConfirmation[0] = '\0';
    aTexts.iAddCategory[0] = '\0';
    aResult.iOutcome = ESubmitUnconfirmed;
    aResult.iAdd = TSendResult{ESendNotWritten, 0};
    aResult.iCategoryHidden = false;
    aResult.iCategoryShown = false;
    TSequence tmpSequence(aRequest);
    if (aMapFolder.Get() && IsAbsoluteMapFolder(aMapFolder.Folder()))
        {
        EnsureCategoryFile(aMapFolder.Folder());
        if (CopyCategoryIcon(aMapFolder.Folder()))
            {
            // The map is reloaded so that the navigation application sees
            // the new category; the capture stays kept and goes out later.
            tmpSequence.Send("FlashMessageV01|Reloading map... |3000");
            char tmpFolder[KPoiTextSize];
            MakeFieldSafe(aMapFolder.Folder(), tmpFolder, sizeof(tmpFolder));
            tmpSequence.Send("SwitchMapV01|", tmpFolder);
            aResult.iOutcome = ESubmitMapReloading;
            return false;
            }
        }
    NameCapture(aCapture, tmpSequence, aTexts);
    aResult.iCategoryHidden = MayHaveArrived(tmpSequence.Send("MakeUserPoiVisibleV01|", KCategoryName, "|0"));
    if (tmpSequence.GaveWay())
        {
        aResult.iOutcome = ESubmitGaveWay;
        return false;
        }
    return true;
    }

void EndSubmission(TCaptureRecord& aCapture, const TSubmitRequest& aRequest, const TPoiTexts& aTexts,
                   bool aAlreadyStored, TSubmitResult& aResult)
    {
    TSequence tmpSequence(aRequest);
    AddCapture(aCapture, tmpSequence, aTexts, aAlreadyStored, aResult);
    aResult.iCategoryShown = tmpSequence.Send("MakeUserPoiVisibleV01|", KCategoryName, "|1").IsAnswered();
    aResult.iCategoryHidden = aResult.iCategoryHidden && !aResult.iCategoryShown;
    if (aResult.iOutcome == ESubmitUnconfirmed && tmpSequence.GaveWay())
        {
        aResult.iOutcome = ESubmitGaveWay;
        }
    }

bool ShowCategoryAgain(CNavigationLink& aLink, MTomTomCommunicationLayerInterface* aLayer, MReplyWaitBreak* aBreak)
    {
    char tmpCommand[KPoiTextSize];
    TextJoinInto(tmpCommand, "MakeUserPoiVisibleV01|", KCategoryName, "|1");
    return aLink.SendCommand(tmpCommand, aLayer, aBreak).IsAnswered();
    }

TSendResult DeleteAllCameras(CNavigationLink& aLink, MTomTomCommunicationLayerInterface* aLayer)
    {
    char tmpCommand[KPoiTextSize];
    FormatInto(tmpCommand, sizeof(tmpCommand), "DeleteAllPoiV01|%s", KCategoryName);
    const TSendResult tmpResult = aLink.SendCommand(tmpCommand, aLayer);
    if (tmpResult.IsSuccess())
        {
        FormatInto(tmpCommand, sizeof(tmpCommand), "FlashMessageV01|'%s' deleted...|3000", KCategoryName);
        }
    else
        {
        FormatInto(tmpCommand, sizeof(tmpCommand), "FlashMessageV01|Failed to delete '%s' ...|3000", KCategoryName);
        }
    aLink.SendCommand(tmpCommand, aLayer);
    return tmpResult;
    }
