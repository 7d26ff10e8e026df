#ifndef FIELDMARK_LIB_DEVICE_AEABIDIVISION_H
#define FIELDMARK_LIB_DEVICE_AEABIDIVISION_H

#include <stdint.h>

// Integer division for ARM cores without a divide instruction, in the names
// the ARM run-time ABI gives them. The compiler calls these for every '/'
// and '%'; libgcc's own versions use clz, which ARMv4T lacks.
//
// Division by zero does not trap: the quotient is 0 and the remainder the
// dividend. INT_MIN / -1 gives INT_MIN (and remainder 0), as the hardware
// divide of later cores does.
extern "C"
{
unsigned int __aeabi_uidiv(unsigned int aDividend, unsigned int aDivisor);
int __aeabi_idiv(int aDividend, int aDivisor);
// Quotient in the low 32 bits (r0), remainder in the high 32 bits (r1).
uint64_t __aeabi_uidivmod(unsigned int aDividend, unsigned int aDivisor);
uint64_t __aeabi_idivmod(int aDividend, int aDivisor);
}

// The 64-bit division behind __aeabi_uldivmod and __aeabi_ldivmod (whose
// register convention, quotient in r0:r1 and remainder in r2:r3, is kept by
// small assembly entries on ARM). Same rules for zero and the minimum value.
uint64_t UnsignedDivMod64(uint64_t aDividend, uint64_t aDivisor, uint64_t* aRemainder);
int64_t SignedDivMod64(int64_t aDividend, int64_t aDivisor, int64_t* aRemainder);

#endif
