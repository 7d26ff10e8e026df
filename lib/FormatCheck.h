#ifndef FIELDMARK_LIB_FORMATCHECK_H
#define FIELDMARK_LIB_FORMATCHECK_H

// printf's format check on the project's printf-like functions.
#if defined(__GNUC__)
#define FM_FORMAT_CHECK(aFormatIndex, aFirstArgument) \
    __attribute__((format(printf, aFormatIndex, aFirstArgument)))
#else
#define FM_FORMAT_CHECK(aFormatIndex, aFirstArgument)
#endif

#endif
