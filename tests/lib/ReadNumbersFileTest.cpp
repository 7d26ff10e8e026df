// The small device information files ("320,240", "16", a model number) read
// as the frame buffer and the model check read them.

#include <gtest/gtest.h>

#include <errno.h>

#include "TestSupport.h"
#include "lib/DescriptorIo.h"

TEST(ReadNumbersFile, ReadsTheLeadingNumbersAsScanfWould)
    {
    TTempRoot tmpRoot;
    const struct
        {
        const char* iText;
        int iRead;
        int iFirst;
        int iSecond;
        } KCases[] = {
        {"320,240\n", 2, 320, 240},
        {" 480,272", 2, 480, 272},
        {"320, 240", 2, 320, 240},
        {"320 240", 1, 320, 0},
        {"-5\n", 1, -5, 0},
        {"+7,", 1, 7, 0},
        {"x144\n", 0, 0, 0},
        {"", 0, 0, 0},
        {"-", 0, 0, 0},
        {"--5", 0, 0, 0}, // two signs: no number (it was read as 0)
        {"99999999999,1", 0, 0, 0},
        };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iText);
        tmpRoot.WriteFile("/proc/numbers", tmpCase.iText);
        int tmpValues[2] = {0, 0};
        EXPECT_EQ(tmpCase.iRead, ReadNumbersFile("/proc/numbers", ',', tmpValues, 2));
        EXPECT_EQ(tmpCase.iFirst, tmpValues[0]);
        EXPECT_EQ(tmpCase.iSecond, tmpValues[1]);
        }
    int tmpValue = 0;
    EXPECT_EQ(-1, ReadNumbersFile("/proc/none", ',', &tmpValue, 1));
    EXPECT_EQ(ENOENT, errno);
    }
