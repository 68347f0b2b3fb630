/* far_blocks.S — block fills and moves between segments with string
   instructions, double words first, then the odd bytes. One copy each for
   all call sites (see backend_far.h). Real-mode side of the platform
   boundary.

   Arguments as the compiled code passes them (regparm 3): EAX, EDX, ECX; a
   far address is offset low, segment high. EBX, ESI, EDI and EBP are the
   caller's: the string instructions use SI and DI only (16-bit addresses),
   so saving those halves keeps the registers whole. */

	.code16gcc

/* Each in its own section, so that the link drops what a program does not
   call. */
	.section .text.NearToFar,"ax"
/* NearToFar(dst far EAX, src near EDX, n ECX): src is in our data segment. */
	.globl	_Z9NearToFar6FarPtrPKvt
_Z9NearToFar6FarPtrPKvt:
	pushw	%ds
	pushw	%dx
	popl	%edx			/* EDX = DS:src */
	jmp	_Z7FarMove6FarPtrS_t

	.section .text.FarMove,"ax"
/* FarToNear(dst near EAX, src far EDX, n ECX): dst is in our data segment. */
	.globl	_Z9FarToNearPv6FarPtrt
_Z9FarToNearPv6FarPtrt:
	pushw	%ds
	pushw	%ax
	popl	%eax			/* EAX = DS:dst */
	/* fall through */

/* FarMove(dst EAX, src EDX, n ECX): ascending, so correct for dst below src. */
	.globl	_Z7FarMove6FarPtrS_t
_Z7FarMove6FarPtrS_t:
	pushw	%si
	pushw	%di
	pushw	%ds
	pushw	%es
	pushl	%eax
	popw	%di
	popw	%es			/* ES:DI = dst */
	pushl	%edx
	popw	%si
	popw	%ds			/* DS:SI = src */
	movw	%cx, %dx
	shrw	$2, %cx
	cld
	rep movsl
	movw	%dx, %cx
	andw	$3, %cx
	rep movsb
	popw	%es
	popw	%ds
	popw	%di
	popw	%si
	retl

	.section .text.FarFill,"ax"
/* FarFill(dst EAX, v DL, n ECX). */
	.globl	_Z7FarFill6FarPtrht
_Z7FarFill6FarPtrht:
	pushw	%di
	pushw	%es
	pushl	%eax
	popw	%di
	popw	%es			/* ES:DI = dst */
	movb	%dl, %dh
	movw	%dx, %ax
	shll	$16, %eax
	movw	%dx, %ax		/* v in all four bytes of EAX */
	movw	%cx, %dx
	shrw	$2, %cx
	cld
	rep stosl
	movw	%dx, %cx
	andw	$3, %cx
	rep stosb
	popw	%es
	popw	%di
	retl

	.section .note.GNU-stack,"",@progbits
