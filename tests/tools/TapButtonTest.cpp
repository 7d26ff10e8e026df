// fieldmark-sim tap --button: the point it taps is the one the application's
// own hit test takes for that button, in both layouts and every rotation of
// the settings file, by number and by label.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "app/Settings.h"
#include "dava/CGOInputReader.h"
#include "lib/DevicePaths.h"
#include "tools/sim/SimCommands.h"

namespace
{
struct TTapped
    {
    int iX;
    int iY;
    };

// Reads a signed 16-bit number stored low byte first; aAt + 1 must lie inside aBytes. The bytes
// pass through unsigned char so that a low byte of 0x80 or more does not spread its sign over the
// high one: FF FF gives 65535, then -1.
int Signed16(const std::string& aBytes, size_t aAt)
    {
    return static_cast<int16_t>(static_cast<unsigned char>(aBytes[aAt]) | (static_cast<unsigned char>(aBytes[aAt + 1]) << 8));
    }

class TapButton : public testing::Test
    {
protected:
    // A root with the screen (as the frame buffer's column layout gives it)
    // and a settings file turning the pages aRotation, naming "Fuel".
    void Lay(int aWidth, int aHeight, int aRotation)
        {
        iRoot.MakeDir(KFrameBufferInfoFolder);
        // The height goes first: a 320x240 screen is written as "240,320".
        iRoot.WriteFile(KFrameBufferVirtualSizeFile, std::to_string(aHeight) + "," + std::to_string(aWidth) + "\n");
        iRoot.WriteFile(KFrameBufferBitsPerPixelFile, "16\n");
        // Three lines ending in CR LF, the rotation first. The text is kept in iSettings so that
        // HitButton parses the very bytes the command finds in the file.
        iSettings = std::to_string(aRotation) + "\r\n0\r\nFuel\r\n";
        iRoot.WriteFile(KSettingsFile, iSettings);
        iRoot.WriteFile(KTouchDevice, "");
        iWidth = aWidth;
        iHeight = aHeight;
        }

    // Taps aButton; the press it wrote, or (-1, -1).
    TTapped Tap(const std::string& aButton)
        {
        // Emptied before each tap, so the size check below counts the records of this tap alone.
        iRoot.WriteFile(KTouchDevice, "");
        EXPECT_EQ(0, RunWithArguments(SimTap, {"--root", iRoot.Path(), "--button", aButton})) << aButton;
        const std::string tmpRecords = iRoot.ReadFile(KTouchDevice);
        // One tap is a press record and a release record. Any other size is reported here and
        // gives (-1, -1), which keeps the reads below inside the string.
        if (tmpRecords.size() != 2u * KInputRecordSize)
            {
            ADD_FAILURE() << aButton << ": " << tmpRecords.size() << " bytes";
            return {-1, -1};
            }
        EXPECT_EQ(0, Signed16(tmpRecords, KInputRecordSize)) << "then a release";
        // In a record the first 16-bit field is the press state, zero for a release; x is at byte
        // 2 and y at byte 4.
        return {Signed16(tmpRecords, 2), Signed16(tmpRecords, 4)};
        }

    // The button the application takes the screen point for, its layout
    // made afresh as at start-up.
    int HitButton(const TTapped& aPoint)
        {
        CMenuPages tmpPages;
        BuildMenuTable(tmpPages.Menu());
        ComputeScreenLayout(tmpPages.Layout(), iWidth, iHeight);
        TSettings tmpSettings = {};
        ApplySettings(ParseSettings(reinterpret_cast<const unsigned char*>(iSettings.data()),
                                    static_cast<int>(iSettings.size())),
                      tmpSettings, tmpPages.Layout(), tmpPages.Menu());
        // Works on the layout that the settings were just applied to, so it has to come after
        // ApplySettings and before the hit test.
        ComputeButtonGeometry(tmpPages.Layout());
        return HitTest(tmpPages.Layout(), aPoint.iX, aPoint.iY, tmpSettings.iRotationMode);
        }

    TTempRoot iRoot;
    std::string iSettings;
    int iWidth = 0;
    int iHeight = 0;
    };

// A round trip: the command turns a button number into a point, and the application's hit test
// must turn that point back into the same number.
TEST_F(TapButton, EveryButtonInEveryLayoutAndRotation)
    {
    const int KSizes[][2] = {{320, 240}, {480, 272}};
    for (const auto& tmpSize : KSizes)
        {
        for (int tmpRotation = 0; tmpRotation < 4; ++tmpRotation)
            {
            Lay(tmpSize[0], tmpSize[1], tmpRotation);
            for (int tmpButton = 1; tmpButton <= KCancelButton; ++tmpButton)
                {
                const TTapped tmpPoint = Tap(std::to_string(tmpButton));
                // The bounds are those of the unturned screen in every rotation, because the
                // records hold screen points, not points of the turned page.
                EXPECT_GE(tmpPoint.iX, 0);
                EXPECT_LT(tmpPoint.iX, tmpSize[0]);
                EXPECT_GE(tmpPoint.iY, 0);
                EXPECT_LT(tmpPoint.iY, tmpSize[1]);
                EXPECT_EQ(tmpButton, HitButton(tmpPoint))
                    << tmpSize[0] << "x" << tmpSize[1] << " rotation " << tmpRotation << " button " << tmpButton;
                }
            }
        }
    }

// Labels match whatever their case, and those of different pages can share a button: "Gatso" and
// "Fuel" are both 1. "Fuel" is the name that Lay wrote into the settings file, so the command must
// read that file to find it.
TEST_F(TapButton, ByLabel)
    {
    Lay(480, 272, 3);
    const struct
        {
        const char* iLabel;
        int iButton;
        } KCases[] = {{"Gatso", 1}, {"gatso", 1}, {"70 mph", 2}, {"Other side", 2}, {"Cancel", KCancelButton},
                      {"Fuel", 1}, {"Preferences", 5}};
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iButton, HitButton(Tap(tmpCase.iLabel))) << tmpCase.iLabel;
        }
    }

// Refuses a number that is no button, a label that no button has, and a button given together with
// a point.
TEST_F(TapButton, UnknownButtonsAndMixedArgumentsAreRefused)
    {
    Lay(320, 240, 0);
    EXPECT_EQ(KSimExitUsage, RunWithArguments(SimTap, {"--root", iRoot.Path(), "--button", "8"}));
    EXPECT_EQ(KSimExitUsage, RunWithArguments(SimTap, {"--root", iRoot.Path(), "--button", "Speedy"}));
    EXPECT_EQ(KSimExitUsage, RunWithArguments(SimTap, {"--root", iRoot.Path(), "--button", "1", "10", "10"}));
    // The touch file is still as empty as Lay left it, so each refusal came before a record was
    // written.
    EXPECT_EQ("", iRoot.ReadFile(KTouchDevice));
    }
}
