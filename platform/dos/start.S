/* start.S — entry of the DOS programs and the run-time's interrupt handlers.
   Real-mode side of the platform boundary. DOS enters with CS at the image,
   DS = ES = the program segment prefix and SS:SP from our MZ header. */

	.code16gcc
	.section .text.start,"ax"
	.globl _start
_start:
	movw	%cs, %ax
	movw	%ax, %ds
	movw	%es, %bx		/* prefix segment, kept below */
	movw	%ax, %es
	movzwl	%sp, %esp		/* compiled code addresses through ESP */
	cld
	movl	$__bss_start, %edi
	movl	$__bss_end, %ecx
	subl	%edi, %ecx
	xorb	%al, %al
	rep stosb
	movw	%bx, g_prefix_segment
	calll	RunProgram
1:	jmp	1b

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
	.code16gcc
	calll	DivideErrorReport

	.bss
exec_saved_sp:	.skip 2
exec_result:	.skip 2
	.section .note.GNU-stack,"",@progbits
