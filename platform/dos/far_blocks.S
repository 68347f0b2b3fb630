/* far_blocks.S — the block moves of backend_far.h, one copy for all their
   call sites. Real-mode side of the platform boundary.

   FarMoveBlock is called from inline asm with its operands in the
   registers the string instructions take: a call costs the caller (a text
   line copied, on every line drawn) little more than the inlined loop did.
   FarMove is called as compiled code calls (regparm 3: EAX, EDX, ECX; a
   far address offset low, segment high), which its callers, choosing
   source and destination, set up in fewer bytes. Double words first, then
   the odd bytes; only the 16-bit halves of the registers count (16-bit
   addresses). */

	.code16gcc

/* FarMoveBlock: CX bytes from BX:SI to AX:DI, ascending (correct for a
   destination below the source). Changes CX, DX, SI and DI. */
	.section .text.FarMoveBlock,"ax"
	.globl	FarMoveBlock
FarMoveBlock:
	pushw	%ds
	pushw	%es
	movw	%ax, %es
	movw	%bx, %ds
MoveAndPop:			/* the caller's DS and ES pushed */
	movw	%cx, %dx
	shrw	$2, %cx
	cld
	rep movsl
	movw	%dx, %cx
	andw	$3, %cx
	rep movsb
	popw	%es
	popw	%ds
	retl

/* FarMove(dst EAX, src EDX, n ECX) and NearToFar(dst EAX, src near EDX,
   n ECX), the same moves. SI and DI are the callee's to change in the
   compiled code (-fcall-used-esi -fcall-used-edi). */
	.section .text.FarMove,"ax"
	.globl	NearToFar
NearToFar:
	pushw	%ds
	pushw	%dx
	popl	%edx			/* EDX = DS:src */
	.globl	FarMove
FarMove:
	pushw	%ds
	pushw	%es
	pushl	%eax
	popw	%di
	popw	%es			/* ES:DI = dst */
	pushl	%edx
	popw	%si
	popw	%ds			/* DS:SI = src */
	jmp	MoveAndPop

	.section .note.GNU-stack,"",@progbits
