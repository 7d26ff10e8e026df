// Renders, once at start-up, the glyphs the first capture session draws
// first, so that its first pages do not wait for FreeType.
#include "app/FontWarmUp.h"

#include <stdio.h>

#include "app/AppState.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "dava/MFont.h"

namespace
{
// The page the session opens on.
const int KFirstPage = 1;

// A count that holds every digit the timer's status line can show.
const int KEveryDigit = 1234567890;

// False when there is no font or its file does not open now.
bool Prepare(MFont* aFont, const char* aText)
    {
    return aFont != nullptr && aFont->PrepareString(aText);
    }
}

void WarmUpFonts(const CMenuPages& aPages, const TSessionState& aSession, const TSettings& aSettings)
    {
    const TFonts& tmpFonts = aPages.Fonts();
    Prepare(tmpFonts.iTitle, KLoadingText);
    Prepare(tmpFonts.iTitle, aPages.Menu().iPageTitles[KFirstPage]);
    // Fitting a label measures it, as the draw does, in the button and the
    // status font, which would take a character for one without a glyph if
    // the file were away: they are asked only once their face is open.
    const bool tmpLabelFontsReady = Prepare(tmpFonts.iButton, KCancelText) && Prepare(tmpFonts.iStatus, KVersionText);
    for (int tmpButton = 1; tmpLabelFontsReady && tmpButton <= 6; ++tmpButton)
        {
        const TMenuEntry& tmpEntry = MenuEntry(aPages.Menu(), KFirstPage, tmpButton);
        if (tmpEntry.iNextPage == 0)
            {
            continue;
            }
        const TButtonLabel tmpLabel = FitButtonLabel(aPages.Layout(), tmpFonts, tmpEntry.iLabel);
        Prepare(tmpLabel.iFont, tmpLabel.iText);
        }
    if (aSettings.iTimerSetting == 1)
        {
        char tmpCountdown[64];
        FormatCountdown(tmpCountdown, sizeof(tmpCountdown), KEveryDigit);
        Prepare(tmpFonts.iStatus, tmpCountdown);
        }
    char tmpLine[2 * KMenuTextSize + 2];
    snprintf(tmpLine, sizeof(tmpLine), "%s %s", aSession.iTypeLabel, aSession.iSpeedLabel);
    Prepare(tmpFonts.iStatus, tmpLine);
    }
