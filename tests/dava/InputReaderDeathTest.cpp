// A reader given no device name stops at the diagnostic hook's check.

#include <gtest/gtest.h>

#include "InputFixture.h"
#include "dava/CGOInputReader.h"

TEST(InputReaderDeathTest, NullDeviceNameStopsTheProgram)
    {
    TInputRoot::Get();
    const char* tmpExpected = "Assertion \"__null != aDeviceName\" failed: file \"dava/DAVAUtil\", function \"void "
                              "PrintOSMessage\\(const char\\*, const char\\*, const char\\*, int\\)\"";
    EXPECT_DEATH({ CGOInputReader tmpReader(nullptr, "/dev/no-remote"); }, tmpExpected);
    EXPECT_DEATH({ CGOInputReader tmpReader("/dev/no-ts", nullptr); }, tmpExpected);
    }
