// glyphrain, the program hosts and users start: it blocks the end signals before anything
// else, reads the command line and becomes the program that runs it, glyphrain-x11,
// glyphrain-wayland, glyphrain-terminal, glyphrain-settings or glyphrain-idle from its own folder. An end signal
// that comes before that program reads them waits, pending, across the exec.
#include <cstdlib>

#include "platform/unix/end_signals.h"
#include "platform/unix/front_door.h"
#include "platform/unix/linux_options.h"

#if defined(__x86_64__)
// The program's first instructions: the C library's static start-up takes about 0.3 ms before
// main, in which an end signal would still kill it, so the end signals (SIGHUP 1, SIGINT 2,
// SIGTERM 15) are blocked with the bare system call first; then the start-up runs as the kernel
// left it (rdx 0: no exit function to register).
asm(R"(
    .text
    .globl glyphrain_entry
    .type glyphrain_entry, @function
glyphrain_entry:
    mov $14, %eax
    xor %edi, %edi
    lea glyphrain_end_signals(%rip), %rsi
    xor %edx, %edx
    mov $8, %r10d
    syscall
    xor %edx, %edx
    jmp _start
    .size glyphrain_entry, . - glyphrain_entry
    .section .rodata
    .balign 8
glyphrain_end_signals:
    .quad (1 << 0) | (1 << 1) | (1 << 14)
    .text
)");
#endif

int main(int argc, char** argv) {
    unixshared::BlockEndSignals();  // where the entry above is not used, as early as main allows
    unixshared::LaunchPlan plan;
    int answer = 0;
    if (unixshared::ReadCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), &plan,
                                    &answer)) {
        return answer;
    }
    if (unixshared::OpensDialog(plan)) {
        unixshared::ReleaseEndSignals();  // a dialog ends as any program does
        return unixshared::RunSibling("glyphrain-settings", argv);
    }
    if (plan.mode == unixshared::LaunchMode::Terminal) {
        return unixshared::RunSibling("glyphrain-terminal", argv);
    }
    if (plan.mode == unixshared::LaunchMode::Idle) {
        return unixshared::RunSibling("glyphrain-idle", argv);
    }
    if (unixshared::RunsOnWayland(plan)) {
        return unixshared::RunSibling("glyphrain-wayland", argv);
    }
    return unixshared::RunSibling("glyphrain-x11", argv);
}
