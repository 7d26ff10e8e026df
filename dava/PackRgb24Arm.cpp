// The ARM-state routines that pack 24-bit BMP rows into RGB565, four pixels
// from three words.
#include "dava/PackRgb24Arm.h"

#if defined(FIELDMARK_PACK_RGB24_ARM)
// Words w0 = B0 G0 R0 B1, w1 = G1 R1 B2 G2, w2 = R2 B3 G3 R3 (lowest byte
// first). Each pixel: red and green cut by an AND of the shifted word with
// the mask held in r6 (0xF800) or r7 (0x07E0), blue moved to the top of a
// word and back down by 27.
//   r0 row, r1 end, r2 out, r3 step, r9-r11 the words, r12 and lr scratch.
asm(R"(
    .pushsection .text.FmPackRgb24Groups,"ax",%progbits
    .arm
    .syntax unified
    .balign 4
    .global FmPackRgb24Groups
    .type FmPackRgb24Groups, %function
FmPackRgb24Groups:
    cmp     r0, r1
    bxeq    lr
    push    {r6, r7, r9, r10, r11, lr}
    mov     r6, #0xF800
    mov     r7, #0x07E0
1:
    ldmia   r0!, {r9, r10, r11}
    and     r12, r6, r9, lsr #8
    and     lr, r7, r9, lsr #5
    orr     r12, r12, lr
    mov     lr, r9, lsl #24
    orr     r12, r12, lr, lsr #27
    strh    r12, [r2], r3
    and     r12, r6, r10
    and     lr, r7, r10, lsl #3
    orr     r12, r12, lr
    orr     r12, r12, r9, lsr #27
    strh    r12, [r2], r3
    and     r12, r6, r11, lsl #8
    and     lr, r7, r10, lsr #21
    orr     r12, r12, lr
    mov     lr, r10, lsl #8
    orr     r12, r12, lr, lsr #27
    strh    r12, [r2], r3
    and     r12, r6, r11, lsr #16
    and     lr, r7, r11, lsr #13
    orr     r12, r12, lr
    mov     lr, r11, lsl #16
    orr     r12, r12, lr, lsr #27
    strh    r12, [r2], r3
    cmp     r0, r1
    bne     1b
    pop     {r6, r7, r9, r10, r11, lr}
    bx      lr
    .size FmPackRgb24Groups, .-FmPackRgb24Groups
    .popsection
)");

// The same with the key: r8 the key, r4 and r5 twice and three times the
// step; out moves by four steps a group.
asm(R"(
    .pushsection .text.FmPackRgb24GroupsKeyed,"ax",%progbits
    .arm
    .syntax unified
    .balign 4
    .global FmPackRgb24GroupsKeyed
    .type FmPackRgb24GroupsKeyed, %function
FmPackRgb24GroupsKeyed:
    cmp     r0, r1
    bxeq    lr
    push    {r4, r5, r6, r7, r8, r9, r10, r11, lr}
    ldr     r8, [sp, #36]
    mov     r6, #0xF800
    mov     r7, #0x07E0
    add     r4, r3, r3
    add     r5, r4, r3
1:
    ldmia   r0!, {r9, r10, r11}
    and     r12, r6, r9, lsr #8
    and     lr, r7, r9, lsr #5
    orr     r12, r12, lr
    mov     lr, r9, lsl #24
    orr     r12, r12, lr, lsr #27
    cmp     r12, r8
    strhne  r12, [r2]
    and     r12, r6, r10
    and     lr, r7, r10, lsl #3
    orr     r12, r12, lr
    orr     r12, r12, r9, lsr #27
    cmp     r12, r8
    strhne  r12, [r2, r3]
    and     r12, r6, r11, lsl #8
    and     lr, r7, r10, lsr #21
    orr     r12, r12, lr
    mov     lr, r10, lsl #8
    orr     r12, r12, lr, lsr #27
    cmp     r12, r8
    strhne  r12, [r2, r4]
    and     r12, r6, r11, lsr #16
    and     lr, r7, r11, lsr #13
    orr     r12, r12, lr
    mov     lr, r11, lsl #16
    orr     r12, r12, lr, lsr #27
    cmp     r12, r8
    strhne  r12, [r2, r5]
    add     r2, r2, r4, lsl #1
    cmp     r0, r1
    bne     1b
    pop     {r4, r5, r6, r7, r8, r9, r10, r11, lr}
    bx      lr
    .size FmPackRgb24GroupsKeyed, .-FmPackRgb24GroupsKeyed
    .popsection
)");
#endif
