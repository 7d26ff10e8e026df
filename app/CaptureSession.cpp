// One capture session: the loading screen, the GPS fix, the touch loop over
// the menu pages and the timer, and what the driver's choice ends in.
#include "app/CaptureSession.h"

#include <stdio.h>
#include <string.h>

#include "app/AppState.h"
#include "app/CKeptCaptures.h"
#include "app/CaptureRecord.h"
#include "app/ClearDialog.h"
#include "app/GpsFix.h"
#include "app/MapFolder.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "app/PoiSubmission.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "dava/CDesktop.h"
#include "dava/CGOInputReader.h"
#include "dava/CPictureStore.h"
#include "dava/CVirtualScreen.h"
#include "dava/MFont.h"
#include "dava/MImage.h"
#include "lib/DecimalText.h"
#include "lib/DeviceRoot.h"
#include "lib/TString.h"
#include "lib/UIRegistration.h"
#include "sdk/SdkCommands.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
const int KCommandSize = 256;
// RecordChoice stores only the value for a choice on this page, so DirectionLabel has to come back
// here for the text.
const int KDirectionPage = 5;

// Finds the label for a direction by searching the six buttons of the direction page. Only entries
// that complete a choice count, so a button that leads to another page is passed over even when
// its value happens to match. The first match wins, and a value that no button carries gives "".
const char* DirectionLabel(const TMenuTable& aMenu, int32_t aValue)
    {
    for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
        {
        const TMenuEntry& tmpEntry = MenuEntry(aMenu, KDirectionPage, tmpButton);
        if (tmpEntry.iNextPage == KChoiceComplete && tmpEntry.iValue == aValue)
            {
            return tmpEntry.iLabel;
            }
        }
    return "";
    }


// A run-log line of aParts after the clock stamp, as LogLine's "%9d " and
// "%s" write them, put together without the formatter.
template <typename... TParts>
void LogTexts(TParts... aParts)
    {
    char tmpStamp[KDecimalTextSize + 1];
    // The returned length is the index of the terminator, so the stamp must be written before the
    // NUL can be placed; TextJoinInto then takes it as an ordinary text.
    tmpStamp[PaddedDecimalText(LogClock(), 9, tmpStamp)] = '\0';
    char tmpLine[KLogLineSize];
    WriteLogLine(tmpLine, TextJoinInto(tmpLine, tmpStamp, " ", aParts..., "\n"));
    }

// The text goes between two '|' separators, so it must hold none itself. A text too long for
// KCommandSize is cut together with the field behind it, so keep messages short.
TSendResult FlashMessage(CNavigationLink& aLink, MTomTomCommunicationLayerInterface* aLayer, const char* aText)
    {
    char tmpCommand[KCommandSize];
    snprintf(tmpCommand, sizeof(tmpCommand), "FlashMessageV01|%s|3000", aText);
    return aLink.SendCommand(tmpCommand, aLayer);
    }

bool IsShownButton(const TMenuTable& aMenu, const TSessionState& aSession, int aButton)
    {
    // The range is tested first because the selection may also be 0 (no button) or KCancelButton,
    // and neither is to be looked up in the menu table. An entry whose next page is 0 is an empty
    // button.
    return aButton >= 1 && aButton <= 6 && MenuEntry(aMenu, aSession.iPage, aButton).iNextPage != 0;
    }

// Pen down: the highlight follows the pen.
void FollowPen(CMenuPages& aPages, TSessionState& aSession, const TSettings& aSettings, int aButton,
               CMapFolder& aMapFolder)
    {
    if (aButton == aSession.iSelection)
        {
        // While the pen rests on one button its further records change nothing, so nothing is
        // drawn or presented for them.
        return;
        }
    MFrameBuffer& tmpPage = PageSurface(aPages, aSettings.iRotationMode);
    // Only these buttons change: a turned page is turned again only there.
    aPages.Presenter().TrackChanges();
    if (aButton == KCancelButton)
        {
        if (IsShownButton(aPages.Menu(), aSession, aSession.iSelection))
            {
            DrawButton(aPages, tmpPage, aSession, aSettings, aSession.iSelection, false, aMapFolder);
            }
        DrawCancelButton(aPages, tmpPage, true);
        }
    else
        {
        // The old highlight is taken off before the new one is drawn. With aButton 0, the pen
        // beside the buttons, only the first half happens and no button stays lit.
        if (aSession.iSelection == KCancelButton)
            {
            DrawCancelButton(aPages, tmpPage, false);
            }
        else if (IsShownButton(aPages.Menu(), aSession, aSession.iSelection))
            {
            DrawButton(aPages, tmpPage, aSession, aSettings, aSession.iSelection, false, aMapFolder);
            }
        if (IsShownButton(aPages.Menu(), aSession, aButton))
            {
            DrawButton(aPages, tmpPage, aSession, aSettings, aButton, true, aMapFolder);
            }
        }
    // Set last: until here the old selection tells which button has to lose its highlight.
    aSession.iSelection = aButton;
    // Asks Run only to present the changed buttons; iRedraw stays as it is, so the whole page is
    // not drawn again.
    aSession.iPresent = true;
    }

// The current page decides which choice an entry's value belongs to, so this must run before iPage
// moves on. A value of 80 taken on page 4, for example, becomes the speed and leaves type and
// direction alone. Pages outside 1 to 5 record nothing.
void RecordChoice(TSessionState& aSession, const TMenuEntry& aEntry)
    {
    switch (aSession.iPage)
        {
        case 1:
        case 2:
            aSession.iTypeValue = aEntry.iValue;
            SetMenuText(aSession.iTypeLabel, aEntry.iLabel);
            break;
        case 3:
        case 4:
            aSession.iSpeedValue = aEntry.iValue;
            SetMenuText(aSession.iSpeedLabel, aEntry.iLabel);
            break;
        case 5:
            aSession.iDirectionValue = aEntry.iValue;
            break;
        default:
            break;
        }
    }

// The label names what the next tap will do, not the present setting: with the setting at 1 it
// reads "Turn timer off". The entry is changed in the menu table itself, so the next drawing of
// the page shows it.
void ToggleTimer(TSettings& aSettings, TMenuEntry& aEntry)
    {
    ToggleTimerSetting(aSettings);
    SetMenuText(aEntry.iLabel, aSettings.iTimerSetting == 1 ? "Turn timer off" : "Turn timer on");
    }

// Runs once per loop pass, so the count is in passes, not in time. From 200 with a redraw period
// of 40, the page is drawn again at 160, 120, 80 and 40; at 0 the session ends. A pass lasts up to
// 25 ms, which makes about 5 seconds without touches.
void CountDown(TSessionState& aSession, const TSettings& aSettings)
    {
    if (!aSettings.iTimerRunning)
        {
        return;
        }
    aSession.iCountdown = aSession.iCountdown - 1;
    if (aSession.iCountdown % KCountdownRedraw == 0)
        {
        aSession.iRedraw = true;
        }
    if (aSession.iCountdown <= 0)
        {
        // Selection 0 is not KCancelButton, so Run goes on to keep and submit a capture with the
        // choices as they stand.
        aSession.iSelection = 0;
        aSession.iInSession = false;
        }
    }
}

// All six collaborators are held by reference and must outlive the session object. iTouchEvent is
// left unset here; Run uses it only after ReadTouch has filled it.
CCaptureSession::CCaptureSession(CMenuPages& aPages, CGpsFixReader& aGpsFix, CMapFolder& aMapFolder,
                                 CKeptCaptures& aKept, TSettings& aSettings, CNavigationLink& aLink)
    : iPages(aPages), iGpsFix(aGpsFix), iMapFolder(aMapFolder), iKept(aKept), iLink(aLink), iSettings(aSettings),
      iState(InitialSessionState()), iExitChosen(false)
    {
    }

// Pen lifted on aButton: the button is taken.
bool CCaptureSession::TakeButton(int aButton, MTomTomCommunicationLayerInterface* aLayer)
    {
    // Stored before any test, because Run and CaptureFromSession read the selection after the loop
    // has ended.
    iState.iSelection = aButton;
    if (aButton == 0)
        {
        return false;
        }
    if (aButton == KCancelButton)
        {
        iState.iInSession = false;
        return false;
        }
    // A reference that can be written through, since ToggleTimer changes the entry's label in
    // place.
    TMenuEntry& tmpEntry = MenuEntry(iPages.Menu(), iState.iPage, aButton);
    if (tmpEntry.iNextPage == 0)
        {
        return false;
        }
    // Must come before iPage changes below, as the page tells which choice this is.
    RecordChoice(iState, tmpEntry);
    if (tmpEntry.iValue == KValueToggleTimer)
        {
        // No return here: the entry's next page is still taken below, and the redraw that goes
        // with it shows the new label.
        ToggleTimer(iSettings, tmpEntry);
        }
    if (tmpEntry.iValue == KValueClearCategory)
        {
        // The result is dropped on purpose: true there means the user said YES, while true from
        // here would make Run return at once. A cleared category ends the loop through iInSession
        // instead.
        ClearCategory(aLayer);
        return false;
        }
    if (tmpEntry.iValue == KValueExitProgram)
        {
        iExitChosen = true;
        FlashMessage(iLink, aLayer, "Fieldmark terminated. ");
        // Travels through HandleTouch to Run, which returns without keeping a capture.
        return true;
        }
    if (tmpEntry.iNextPage > KLastPage)
        {
        // Page and selection are left on the final entry, because CaptureFromSession looks that
        // entry up again to find the kind and category. Resetting them here would lose the choice.
        iState.iInSession = false;
        return false;
        }
    iState.iPage = tmpEntry.iNextPage;
    // No button of the new page starts out highlighted.
    iState.iSelection = 0;
    iState.iRedraw = true;
    return false;
    }

// Reads the current fix and the page and selection the session ended on, so it must run before the
// next Run resets them. Texts longer than their field are cut.
void CCaptureSession::CaptureFromSession(TCaptureRecord& aCapture)
    {
    const TGpsFix& tmpFix = iGpsFix.Fix();
    // Also makes the POI name, confirmation, reason and map folder "" and the number of tries 0,
    // which is how the record marks them as not known yet.
    memset(&aCapture, 0, sizeof(aCapture));
    TextCopyCut(aCapture.iLatitude, sizeof(aCapture.iLatitude), tmpFix.iLatitude);
    TextCopyCut(aCapture.iLongitude, sizeof(aCapture.iLongitude), tmpFix.iLongitude);
    TextCopyCut(aCapture.iSpeed, sizeof(aCapture.iSpeed), tmpFix.iSpeed);
    TextCopyCut(aCapture.iHeading, sizeof(aCapture.iHeading), tmpFix.iHeading);
    TextCopyCut(aCapture.iTimestamp, sizeof(aCapture.iTimestamp), tmpFix.iTimestamp);
    aCapture.iTypeValue = iState.iTypeValue;
    TextCopyCut(aCapture.iTypeLabel, sizeof(aCapture.iTypeLabel), iState.iTypeLabel);
    aCapture.iSpeedValue = iState.iSpeedValue;
    TextCopyCut(aCapture.iSpeedLabel, sizeof(aCapture.iSpeedLabel), iState.iSpeedLabel);
    aCapture.iDirectionValue = iState.iDirectionValue;
    TextCopyCut(aCapture.iDirectionLabel, sizeof(aCapture.iDirectionLabel),
                DirectionLabel(iPages.Menu(), iState.iDirectionValue));
    const TMenuEntry& tmpEntry = MenuEntry(iPages.Menu(), iState.iPage, iState.iSelection);
    // The final entry's value separates the kinds: below KValueFirstCustom it is a camera in the
    // fixed category, from there on the button's own label names the category. That label becomes
    // a field of a '|' separated command, hence MakeFieldSafe.
    if (tmpEntry.iValue < KValueFirstCustom)
        {
        aCapture.iKind = ECaptureStandard;
        TextCopyCut(aCapture.iCategory, sizeof(aCapture.iCategory), KCategoryName);
        }
    else
        {
        aCapture.iKind = ECaptureCustom;
        MakeFieldSafe(tmpEntry.iLabel, aCapture.iCategory, sizeof(aCapture.iCategory));
        }
    aCapture.iState = ECaptureKept;
    // The map it was made in: a reply lost there is looked for there, even
    // once another map is the current one.
    if (iMapFolder.Get())
        {
        // When the folder cannot be had, the field keeps the "" from the memset.
        TextCopyCut(aCapture.iMapFolder, sizeof(aCapture.iMapFolder), iMapFolder.Folder());
        }
    }

TCaptureRecord& CCaptureSession::KeepChosenCapture()
    {
    TCaptureRecord tmpCapture;
    CaptureFromSession(tmpCapture);
    return iKept.Keep(tmpCapture);
    }

// Keeps and submits in one go. Run makes the same two calls itself, because it hands the screen
// back between them.
TSubmitResult CCaptureSession::SubmitPoi(MTomTomCommunicationLayerInterface* aLayer)
    {
    return iKept.SubmitFirst(KeepChosenCapture(), aLayer);
    }

EClearAnswer CCaptureSession::ConfirmDeleteAll()
    {
    const EClearAnswer tmpAnswer = AskClearCameras(iPages, iSettings.iRotationMode, KCategoryName,
                                                   PageSurface(iPages, iSettings.iRotationMode), GetInputReader());
    LogLine("%9d Clear cameras: %s\n", LogClock(), DescribeClearAnswer(tmpAnswer));
    // The dialog was drawn over the page, so this is needed after each answer; when the session
    // ends anyway, the request for a redraw simply goes unused.
    RedrawPage();
    return tmpAnswer;
    }

bool CCaptureSession::ClearCategory(MTomTomCommunicationLayerInterface* aLayer)
    {
    const EClearAnswer tmpAnswer = ConfirmDeleteAll();
    if (tmpAnswer == EClearAnswerNo)
        {
        // NO is the one answer that leaves iInSession set, so the touch loop carries on with the
        // page.
        return false;
        }
    if (tmpAnswer != EClearAnswerYes)
        {
        // Unanswered or the screen taken back: the session ends as Cancel
        // ends it, and nothing is deleted.
        EndSession();
        return false;
        }
    HandScreenBack();
    DeleteAllCameras(iLink, aLayer);
    // Leaves KCancelButton as the selection; otherwise Run would take the end of the loop for a
    // complete choice and submit a capture.
    EndSession();
    return true;
    }

void HandScreenBack()
    {
    // The test makes repeated calls harmless: after a YES in the dialog, ClearCategory calls this
    // first and Run calls it again on its way out.
    if (GetUIOwner() != 0)
        {
        SetUIOwner(0);
        }
    }

void PrepareLoadingScreen(CMenuPages& aPages)
    {
    aPages.Presenter().ForgetShown();
    char tmpPath[512];
    PageBackgroundPath(aPages.Layout(), tmpPath, sizeof(tmpPath));
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    // Folder, path and image request must stay the same as in DrawLoadingScreen, which looks for
    // the picture prepared here.
    CPictureStore::Prepare(KPictureStoreFolder, TDevicePath(tmpPath).Ptr(), PageImageRequest(tmpScreen, true),
                           tmpScreen);
    }

void DrawLoadingScreen(CMenuPages& aPages)
    {
    aPages.Presenter().ForgetShown();
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    char tmpPath[512];
    PageBackgroundPath(aPages.Layout(), tmpPath, sizeof(tmpPath));
    // Drawn once a session, keeping no picture: from its stored device
    // pixels (PrepareLoadingScreen makes them), else straight from the file.
    const bool tmpDrawn = CPictureStore::DrawPicture(KPictureStoreFolder, TDevicePath(tmpPath).Ptr(),
                                                     PageImageRequest(tmpScreen, true), tmpScreen, 0, 0, nullptr);
    if (!tmpDrawn)
        {
        // A quarter-turned layout does not fit the unturned screen: fill
        // the screen itself then.
        int tmpWidth = aPages.Layout().iLayoutWidth;
        int tmpHeight = aPages.Layout().iLayoutHeight;
        // One side too large is enough to replace both. A 240 x 320 layout on a 320 x 240 screen
        // is too high, so 320 x 240 is filled.
        if (tmpWidth > static_cast<int>(tmpScreen.GetWidth()) || tmpHeight > static_cast<int>(tmpScreen.GetHeight()))
            {
            tmpWidth = static_cast<int>(tmpScreen.GetWidth());
            tmpHeight = static_cast<int>(tmpScreen.GetHeight());
            }
        // The far corner is inclusive, so 1 is subtracted from each size; a size of 0 would turn
        // into a huge unsigned coordinate without this test.
        if (tmpWidth > 0 && tmpHeight > 0)
            {
            CDesktop::FillRect(tmpScreen, 0, 0, static_cast<unsigned int>(tmpWidth - 1),
                               static_cast<unsigned int>(tmpHeight - 1), KMidBlue, 4);
            }
        }
    TPageHeld& tmpHeld = aPages.Held();
    DrawPageText(tmpScreen, aPages.Fonts().iTitle, KLoadingText, 50, 114, KBlack, nullptr, &tmpHeld.iLines[0].iInk);
    // The first page, drawn on the screen itself, need not draw the
    // background again.
    const TLayout& tmpLayout = aPages.Layout();
    // The background counts as held only when the picture itself was drawn and the layout has
    // exactly the screen's size. After the plain fill, or with a turned layout, the first page has
    // to draw its own background.
    const bool tmpWhole = tmpDrawn && tmpLayout.iLayoutWidth == static_cast<int>(tmpScreen.GetWidth()) &&
                          tmpLayout.iLayoutHeight == static_cast<int>(tmpScreen.GetHeight());
    tmpHeld.iHeld = tmpWhole ? EPageHeldBackground : EPageHeldNothing;
    tmpHeld.iSurface = &tmpScreen;
    tmpHeld.iVersion = aPages.Presenter().SurfaceVersion();
    aPages.Presenter().Present(tmpScreen, 0);
    }

// Ending as a Cancel means that Run hands the screen back and keeps no capture.
void CCaptureSession::EndSession()
    {
    iState.iSelection = KCancelButton;
    iState.iInSession = false;
    }

void CCaptureSession::RedrawPage()
    {
    // Called after something else drew on the screen.
    iPages.Presenter().ForgetShown();
    iState.iRedraw = true;
    }

bool CCaptureSession::HandleTouch(const TTouchEvent& aEvent, MTomTomCommunicationLayerInterface* aLayer)
    {
    // Pen down and pen up both stop the timer, and before the button is taken: CountDown still
    // runs later in the same pass, and a running timer reaching 0 there would overwrite the
    // selection with 0.
    StopAutomaticSave(iSettings);
    const int tmpButton = HitTest(iPages.Layout(), aEvent.iX, aEvent.iY, iSettings.iRotationMode);
    if (aEvent.iPressure != 0)
        {
        FollowPen(iPages, iState, iSettings, tmpButton, iMapFolder);
        return false;
        }
    // The button under the lifted pen counts, not the one first pressed: a driver can slide to
    // another button, or off the buttons to take none.
    return TakeButton(tmpButton, aLayer);
    }

// Waits for the fix first, then loops over draw, present, wait, touch and countdown until
// iInSession is cleared. The selection left behind decides the ending: KCancelButton keeps
// nothing, any other value keeps and submits a capture.
void CCaptureSession::Run(MTomTomCommunicationLayerInterface* aLayer)
    {
    DrawLoadingScreen(iPages);
    // Drops the previous session's fix, so that a failed read cannot pass off an old position as
    // the present one.
    iGpsFix.ForgetFix();
    LogTexts("Getting RMC data");
    iGpsFix.Read();
    LogTexts("Have RMC data");
    // Reset only after the fix was read, so waiting for it does not use up the countdown. Type,
    // speed and direction are not reset: a session ended by the timer uses those last chosen.
    iState.iPage = 1;
    iState.iSelection = 0;
    iState.iCountdown = KCountdownPasses;
    iState.iRedraw = true;
    const TGpsFix& tmpFix = iGpsFix.Fix();
    if (!tmpFix.iHaveFix)
        {
        HandScreenBack();
        FlashMessage(iLink, aLayer, "No valid GPS signal! ");
        return;
        }
    LogTexts("Lat ", tmpFix.iLatitude, "  Lon ", tmpFix.iLongitude, "  Speed ", tmpFix.iSpeed, "  Heading ",
             tmpFix.iHeading);
    iState.iInSession = true;
    CGOInputReader& tmpInput = GetInputReader();
    bool tmpScreenLent = false;
    while (iState.iInSession)
        {
        if (iState.iRedraw)
            {
            DrawPage(iPages, PageSurface(iPages, iSettings.iRotationMode), iState, iSettings, iMapFolder);
            iState.iRedraw = false;
            // A drawn page is not visible yet; this leads straight into the present step below.
            iState.iPresent = true;
            }
        if (iState.iPresent)
            {
            PresentPageChanges(iPages, iSettings.iRotationMode);
            iState.iPresent = false;
            }
        // The pass's time waits for the pen: a record there ends it at once,
        // so a tap is taken (and its page drawn) without waiting out a pass.
        tmpInput.WaitForInput(CGOInputReader::KTouchDevice, KPassMicroseconds / 1000);
        // While another program has the screen it may draw on it: once the
        // screen is back the page is drawn and shown whole.
        tmpScreenLent = tmpScreenLent || !tmpInput.OwnedAtLastWait();
        if (tmpScreenLent && tmpInput.OwnedAtLastWait())
            {
            tmpScreenLent = false;
            RedrawPage();
            }
        // At most one touch record is taken per pass; further ones wait for the next pass, after
        // any page change has been drawn.
        if (tmpInput.ReadTouch(iTouchEvent) && HandleTouch(iTouchEvent, aLayer))
            {
            return;
            }
        CountDown(iState, iSettings);
        }
    // Also reached after a cleared category, an unanswered dialog or a screen taken back, since
    // EndSession sets the same selection.
    if (iState.iSelection == KCancelButton)
        {
        HandScreenBack();
        return;
        }
    // On the card before the driver is back on the map: from here on the
    // capture is never lost.
    TCaptureRecord& tmpCapture = KeepChosenCapture();
    HandScreenBack();
    // Submits the record Keep returned, not a fresh one, so the outbox entry and the request are
    // about the same capture.
    iKept.SubmitFirst(tmpCapture, aLayer);
    }
