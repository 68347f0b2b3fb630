/* start.S — entry of the DOS programs and the run-time's interrupt handlers.
   Real-mode side of the platform boundary. DOS enters with CS at the image,
   DS = ES = the program segment prefix and SS:SP from our MZ header. */

	.section .text.start,"ax"
	.globl _start

/* The processor check comes first, in code an 8086 runs as intended: the
   rest is 386 code, which hangs an 8086 or a 286. FLAGS bit 15 sticks at 1
   on an 8086 or 186; a 286 in real mode clears bits 12 to 15; only a 386 or
   later keeps bit 14 set and bit 15 clear. Below that: one line on standard
   output and exit code 0, with nothing else changed. */
	.code16
_start:
	pushfw				/* the caller's flags, put back below */
	movw	$0x4000, %ax
	pushw	%ax
	popfw
	pushfw
	popw	%ax
	popfw
	andb	$0xC0, %ah
	cmpb	$0x40, %ah
	je	1f
	pushw	%cs
	popw	%ds
	movw	$cpu_refusal, %dx
	movb	$0x09, %ah		/* write the $-terminated line */
	int	$0x21
	movw	$0x4C00, %ax		/* exit code 0 */
	int	$0x21
1:
	.code16gcc
	movw	%cs, %ax
	movw	%ax, %ds
	movw	%es, %bx		/* prefix segment, kept below */
	movw	%ax, %es
	movzwl	%sp, %esp		/* compiled code addresses through ESP */
	cld
	movw	$__bss_start, %di	/* string moves take DI and CX here */
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	movw	%bx, g_prefix_segment
	calll	RunProgram
2:	jmp	2b

/* DosExecRaw(path, parameter block): INT 21h AX=4B00h. DOS 2 lost SS:SP and
   other registers across EXEC, so everything is saved and put back here.
   Returns 0, or the DOS error code. */
	.text
	.globl	DosExecRaw
DosExecRaw:
	pushal
	pushw	%ds
	pushw	%es
	movl	40(%esp), %edx
	movl	44(%esp), %ebx
	movw	%sp, exec_saved_sp
	movw	$0x4B00, %ax
	int	$0x21
	movw	%cs, %bx
	movw	%bx, %ss
	movw	%cs:exec_saved_sp, %sp
	movzwl	%sp, %esp
	movw	%bx, %ds
	jc	2f
	xorw	%ax, %ax
2:	movw	%ax, exec_result
	popw	%es
	popw	%ds
	popal
	movzwl	exec_result, %eax
	retl

/* Interrupt handlers: plain 16-bit code. */
	.code16
	.globl	BreakIgnoreEntry
BreakIgnoreEntry:		/* INT 23h and 1Bh: Ctrl-C / Ctrl-Break do nothing */
	iret

	.globl	CriticalErrorEntry
CriticalErrorEntry:		/* INT 24h: fail the call; DOS returns an error */
	movb	$3, %al
	iret

	.globl	DivideErrorEntry
DivideErrorEntry:		/* INT 00h: run-time error 200 */
	movw	%cs, %ax
	movw	%ax, %ds
	movw	%ax, %es
	movw	%ax, %ss
	movw	$__segment_bytes, %sp
	movzwl	%sp, %esp
	movw	$200, %ax		/* RunError(200): the code in AL */
	.code16gcc
	calll	RunError

	.section .rodata.cpu_refusal,"a"
cpu_refusal:	.ascii "This program needs an 80386 or later processor !!\r\n$"

	.bss
exec_saved_sp:	.skip 2
exec_result:	.skip 2
	.section .note.GNU-stack,"",@progbits
