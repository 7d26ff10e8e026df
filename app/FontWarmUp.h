#ifndef FIELDMARK_APP_FONTWARMUP_H
#define FIELDMARK_APP_FONTWARMUP_H

#include "app/AppState.h"
#include "app/MenuPages.h"

// Once at start-up, after the fonts, the menu table, the settings and the
// button geometry are made: renders into the three fonts' glyph tables the
// glyphs that the first capture session draws first, so that "Dropmark"
// finds them ready instead of loading the face and rendering them then.
// Those are the loading screen's line and page 1 at the current screen size
// and rotation: its title, its button labels as they are fitted to their
// buttons, its status lines and "Cancel". Nothing is drawn and nothing is
// written. A font that is missing, or whose file does not open now, is left
// as it is: the session then makes its glyphs as it always has. The fonts
// are left as a first session leaves them: glyphs kept, face open until its
// run of table hits closes it. aPages holds the fonts, the layout and the
// menu table, aSession the choices the first page shows, aSettings its save
// timer.
void WarmUpFonts(const CMenuPages& aPages, const TSessionState& aSession, const TSettings& aSettings);

#endif
