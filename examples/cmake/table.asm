; The generated table as read-only data for the C program: 16-bit words
; from wave_table up to wave_table_end.
        global  wave_table
        global  wave_table_end

        section .rodata
wave_table:
%include "wave.inc"
wave_table_end:

        section .note.GNU-stack noalloc noexec nowrite progbits
