#ifndef FIELDMARK_LIB_CONTRACTCHECK_H
#define FIELDMARK_LIB_CONTRACTCHECK_H

// Contract checks: a precondition that does not hold ends the program,
// naming the condition as written, the source file under its folder
// ("dava/CImage") and the function's full signature. The device build
// (FM_CONTRACT_CHECK_LINES) names the line of the check instead: the
// signatures' text would take about 4 KB of the device program.
//
//   FM_CHECK(__null != aString);                 // text is the condition itself
//   FM_CHECK_TEXT(aPtr % 4 != 0, "reinterpret_cast< int >( tmpBuffer ) % 4");
//
// Write conditions exactly as they must read ("__null != aFontFile",
// "aSize > 4"): the condition is stringized as it stands. That is the one
// place null is written __null; everywhere else it is nullptr.

[[noreturn]] void FailContractCheck(const char* aCondition, const char* aSourceFile,
                                    const char* aFunction);
[[noreturn]] void FailContractCheckAt(const char* aCondition, const char* aSourceFile, int aLine);

// "dava/CImage" from "/any/path/dava/CImage.cpp": the folder and the file name
// without its extension. Writes into aOut (aSize bytes, zero-terminated).
const char* ContractSourceName(const char* aFile, char* aOut, int aSize);

#if defined(FM_CONTRACT_CHECK_LINES)
#define FM_CHECK_FAIL(aText) FailContractCheckAt(aText, __FILE__, __LINE__)
#else
#define FM_CHECK_FAIL(aText) FailContractCheck(aText, __FILE__, __PRETTY_FUNCTION__)
#endif

#define FM_CHECK_TEXT(aCondition, aText)                                     \
    do                                                                       \
        {                                                                    \
        if (!(aCondition))                                                   \
            {                                                                \
            FM_CHECK_FAIL(aText);                                            \
            }                                                                \
        } while (0)

#define FM_CHECK(aCondition) FM_CHECK_TEXT(aCondition, #aCondition)

#endif
