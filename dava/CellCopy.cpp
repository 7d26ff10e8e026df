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

// FmCopyCellsBody: one line or run of cells, copied as FmCopyCells copies
// them after its odd-target and empty cases: r0 target, r1 source (left
// past the cells), r2 cells; r3-r7 and r12 are used; it ends at \done.
// The macro and the two routines that use it are one block, so that it is
// always defined before its uses in the same assembler input.
//
// FmCopyLines: r0 target, r1 target step, r2 source, r3 source step
// (cells); on the stack the cells a line and the lines. r8 the line's
// target, r9 the target step, r10 the cells a line, r11 the lines left, lr
// the line's source, the source step in bytes at [sp]. Each line is copied
// by the macro (its odd-target and empty cases are the caller's).
//
// FmCopyRuns: r0 target, r1 target step, r2 first run, r3 the index of the
// next line's first run; on the stack the lines, the pixels and the first
// run of all. r8 the line's target, r9 the target step, r10 the run, r11
// the index, lr the lines left; at [sp] the line's end run, at [sp, #4] the
// first run of all. A run (start in its low half, cells in its high half)
// is copied by the macro, r1 the pixels, moving on past each run's.
asm(R"(
    .macro FmCopyCellsBody done
    tst     r0, #2
    beq     2f
    ldrh    r3, [r1], #2
    strh    r3, [r0], #2
    subs    r2, r2, #1
    beq     \done
2:
    tst     r1, #2
    bne     5f
    subs    r2, r2, #8
    blt     4f
3:
    ldmia   r1!, {r3, r4, r5, r12}
    stmia   r0!, {r3, r4, r5, r12}
    subs    r2, r2, #8
    bge     3b
4:
    tst     r2, #4
    ldmiane r1!, {r3, r4}
    stmiane r0!, {r3, r4}
    tst     r2, #2
    ldrne   r3, [r1], #4
    strne   r3, [r0], #4
    tst     r2, #1
    ldrhne  r3, [r1], #2
    strhne  r3, [r0]
    b       \done
5:
    ldr     r12, [r1, #-2]
    add     r1, r1, #2
    subs    r2, r2, #9
    blt     7f
6:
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
    bge     6b
7:
    adds    r2, r2, #6
    blt     8f
71:
    ldr     r4, [r1], #4
    mov     r3, r12, lsr #16
    orr     r3, r3, r4, lsl #16
    str     r3, [r0], #4
    mov     r12, r4
    subs    r2, r2, #2
    bge     71b
8:
    mov     r3, r12, lsr #16
    strh    r3, [r0]
    cmn     r2, #1
    ldrheq  r3, [r1], #2
    strheq  r3, [r0, #2]
    .endm
    .pushsection .text.FmCopyLines,"ax",%progbits
    .arm
    .syntax unified
    .balign 4
    .global FmCopyLines
    .type FmCopyLines, %function
FmCopyLines:
    push    {r4, r5, r6, r7, r8, r9, r10, r11, lr}
    ldr     r10, [sp, #36]
    ldr     r11, [sp, #40]
    mov     r8, r0
    mov     r9, r1
    mov     lr, r2
    mov     r3, r3, lsl #1
    push    {r3}
1:
    mov     r0, r8
    mov     r1, lr
    mov     r2, r10
    FmCopyCellsBody 9f
9:
    ldr     r3, [sp]
    add     r8, r8, r9
    add     lr, lr, r3
    subs    r11, r11, #1
    bne     1b
    add     sp, sp, #4
    pop     {r4, r5, r6, r7, r8, r9, r10, r11, lr}
    bx      lr
    .size FmCopyLines, .-FmCopyLines
    .popsection
    .pushsection .text.FmCopyRuns,"ax",%progbits
    .arm
    .syntax unified
    .balign 4
    .global FmCopyRuns
    .type FmCopyRuns, %function
FmCopyRuns:
    push    {r4, r5, r6, r7, r8, r9, r10, r11, lr}
    mov     r8, r0
    mov     r9, r1
    mov     r10, r2
    mov     r11, r3
    ldr     lr, [sp, #36]
    ldr     r1, [sp, #40]
    ldr     r3, [sp, #44]
    sub     sp, sp, #8
    str     r3, [sp, #4]
10:
    ldr     r2, [r11], #4
    ldr     r3, [sp, #4]
    add     r2, r3, r2, lsl #2
    str     r2, [sp]
    b       12f
11:
    ldr     r2, [r10], #4
    mov     r3, r2, lsl #16
    add     r0, r8, r3, lsr #15
    mov     r2, r2, lsr #16
    FmCopyCellsBody 12f
12:
    ldr     r3, [sp]
    cmp     r10, r3
    bne     11b
    add     r8, r8, r9
    subs    lr, lr, #1
    bne     10b
    add     sp, sp, #8
    pop     {r4, r5, r6, r7, r8, r9, r10, r11, lr}
    bx      lr
    .size FmCopyRuns, .-FmCopyRuns
    .popsection
)");
#endif
