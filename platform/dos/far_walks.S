/* far_walks.S — the row walks of backend_framebuffer.h: rows of bytes copied or
   filled through a framebuffer, each row's next worked out in the layout.
   Real-mode side of the platform boundary.

   One entry a way of walking, each in its own section, so that a stub
   links only the ways it uses: both sides (a scroll), the source only (a
   save), the destination only (a restore), and the fill. They share one
   set-up. Called from inline asm with EAX the destination and, for a
   copy, EDX the source (each a far address: offset low, segment high),
   for the fill DL the value; CX the bytes a row, BX the rows (0: 65536),
   DI the offset of the layout's last bank. The source is read through
   GS, so that DS stays the program's. Change EAX, EBX, ECX,
   EDX, ESI, EDI and GS; BP and ES are kept. Per row: the string moves or
   stores, then each walking side steps to its next row with three numbers
   worked out once (with o the offset behind the row: o + past when
   o >= limit, else o + below). */

	.code16gcc

	.section .bss.WalkSteps,"aw",@nobits
	.p2align 1
WalkLimit:	.space 2	/* last + n: the row began in the last bank */
WalkPast:	.space 2	/* 80 - limit: back to bank 0, one 80-byte row on */
WalkBelow:	.space 2	/* 8192 - n: one bank on */

/* The steps; then ES:DI the destination, BP the rows, DX the double words
   and BX the odd bytes of a row. Called with BP and ES pushed. */
	.section .text.WalkSetUp,"ax"
WalkSetUp:
	addw	%cx, %di
	movw	%di, WalkLimit
	negw	%di
	addw	$80, %di
	movw	%di, WalkPast
	movw	$8192, %di
	subw	%cx, %di
	movw	%di, WalkBelow
	movw	%bx, %bp
	movw	%cx, %dx
	shrw	$2, %dx
	movw	%cx, %bx
	andw	$3, %bx
	pushl	%eax
	popw	%di
	popw	%es
	cld
	retl

/* An entry's start: EDX kept on the stack across the set-up. */
.macro	WALK_START
	pushw	%bp
	pushw	%es
	pushl	%edx
	calll	WalkSetUp
.endm

/* One row: double words, then the odd bytes. */
.macro	MOVE_ROW
	movw	%dx, %cx
	rep movsl %gs:(%si), %es:(%di)
	movw	%bx, %cx
	rep movsb %gs:(%si), %es:(%di)
.endm

/* The next row of the side in \reg. */
.macro	STEP reg
	cmpw	WalkLimit, \reg
	jb	7f
	addw	WalkPast, \reg
	jmp	8f
7:	addw	WalkBelow, \reg
8:
.endm

.macro	WALK_END
	decw	%bp
	jnz	1b
	popw	%es
	popw	%bp
	retl
.endm

	.section .text.FarWalkBoth,"ax"
	.globl	FarWalkBoth
FarWalkBoth:
	WALK_START
	popw	%si
	popw	%gs
1:	MOVE_ROW
	STEP	%si
	STEP	%di
	WALK_END

	.section .text.FarWalkSource,"ax"
	.globl	FarWalkSource
FarWalkSource:
	WALK_START
	popw	%si
	popw	%gs
1:	MOVE_ROW
	STEP	%si
	WALK_END

	.section .text.FarWalkDestination,"ax"
	.globl	FarWalkDestination
FarWalkDestination:
	WALK_START
	popw	%si
	popw	%gs
1:	MOVE_ROW
	STEP	%di
	WALK_END

	.section .text.FarWalkFill,"ax"
	.globl	FarWalkFill
FarWalkFill:
	WALK_START
	popw	%ax		/* the value, four times */
	movb	%al, %ah
	pushw	%ax
	pushw	%ax
	popl	%eax
	popw	%cx		/* EDX's high half */
1:	movw	%dx, %cx
	rep stosl %eax, %es:(%di)
	movw	%bx, %cx
	rep stosb %al, %es:(%di)
	STEP	%di
	WALK_END

	.section .note.GNU-stack,"",@progbits
