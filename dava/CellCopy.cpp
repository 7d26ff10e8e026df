// Short pixel-run copies: an ARM-state routine on the device, fixed-size
// pieces elsewhere.
#include "dava/CellCopy.h"

#if defined(FIELDMARK_COPY_CELLS_ARM)
// r0 target, r1 source, r2 cells left. A target on an odd address goes
// to memcpy (bytes: twice the cells). A target 2 bytes past a word
// boundary gets one cell first. Then, with the source on a word boundary
// too, eight cells a load-multiple and a store-multiple, the rest as two
// words, a word and a cell. With the source 2 bytes past a boundary, whole
// source words are read and each target word is the high half of one and
// the low half of the next (r12 the word read last): eight cells a pass
// while nine are left, pairs while three are, then the last one or two
// cells. No word is read past the source's last cell.
asm(R"(
    .pushsection .text.FmCopyCells,"ax",%progbits
    .arm
    .syntax unified
    .balign 4
    .global FmCopyCells
    .type FmCopyCells, %function
FmCopyCells:
    tst     r0, #1
    movne   r2, r2, lsl #1
    bne     memcpy
    cmp     r2, #0
    bxeq    lr
    tst     r0, #2
    beq     1f
    ldrh    r3, [r1], #2
    strh    r3, [r0], #2
    subs    r2, r2, #1
    bxeq    lr
1:
    tst     r1, #2
    bne     4f
    push    {r4, r5}
    subs    r2, r2, #8
    blt     3f
2:
    ldmia   r1!, {r3, r4, r5, r12}
    stmia   r0!, {r3, r4, r5, r12}
    subs    r2, r2, #8
    bge     2b
3:
    tst     r2, #4
    ldmiane r1!, {r3, r4}
    stmiane r0!, {r3, r4}
    tst     r2, #2
    ldrne   r3, [r1], #4
    strne   r3, [r0], #4
    tst     r2, #1
    ldrhne  r3, [r1]
    strhne  r3, [r0]
    pop     {r4, r5}
    bx      lr
4:
    push    {r4, r5, r6, r7}
    ldr     r12, [r1, #-2]
    add     r1, r1, #2
    subs    r2, r2, #9
    blt     6f
5:
    ldmia   r1!, {r4, r5, r6, r7}
    mov     r3, r12, lsr #16
    orr     r3, r3, r4, lsl #16
    mov     r4, r4, lsr #16
    orr     r4, r4, r5, lsl #16
    mov     r5, r5, lsr #16
    orr     r5, r5, r6, lsl #16
    mov     r6, r6, lsr #16
    orr     r6, r6, r7, lsl #16
    mov     r12, r7
    stmia   r0!, {r3, r4, r5, r6}
    subs    r2, r2, #8
    bge     5b
6:
    adds    r2, r2, #6
    blt     8f
7:
    ldr     r4, [r1], #4
    mov     r3, r12, lsr #16
    orr     r3, r3, r4, lsl #16
    str     r3, [r0], #4
    mov     r12, r4
    subs    r2, r2, #2
    bge     7b
8:
    mov     r3, r12, lsr #16
    strh    r3, [r0]
    cmn     r2, #1
    ldrheq  r3, [r1]
    strheq  r3, [r0, #2]
    pop     {r4, r5, r6, r7}
    bx      lr
    .size FmCopyCells, .-FmCopyCells
    .popsection
)");
#endif
