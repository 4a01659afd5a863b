#include "XlsSandbox.h"

#include <fcntl.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace netinfo {
namespace {

// Read by the handler of trapped calls; set once before the filter goes in.
int g_workbook = -1;
const char* g_path = nullptr;
bool g_opened = false;

// The trapped call's arguments and result in the interrupted context.
#if defined(__x86_64__)
greg_t& CallArgument(ucontext_t& context, int i) {
    static const int kRegisters[] = {REG_RDI, REG_RSI, REG_RDX, REG_R10, REG_R8, REG_R9};
    return context.uc_mcontext.gregs[kRegisters[i]];
}
greg_t& CallResult(ucontext_t& context) { return context.uc_mcontext.gregs[REG_RAX]; }
#elif defined(__aarch64__)
unsigned long long& CallArgument(ucontext_t& context, int i) { return context.uc_mcontext.regs[i]; }
unsigned long long& CallResult(ucontext_t& context) { return context.uc_mcontext.regs[0]; }
#else
#error "the .xls reader's sandbox needs the system call registers of this processor"
#endif

// Opens and stats by path cannot be judged by the filter (it sees the
// pointer, not the text), so they come here. Only what the filter allows
// runs from here, so a handler that the confined code replaces gains it
// nothing.
void OnTrappedCall(int, siginfo_t* info, void* raw) {
    auto& context = *static_cast<ucontext_t*>(raw);
    const auto text = [&](int i) { return reinterpret_cast<const char*>(CallArgument(context, i)); };
    const int dir = static_cast<int>(CallArgument(context, 0));
    if (info->si_syscall == __NR_openat && dir == AT_FDCWD && !g_opened &&
        std::strcmp(text(1), g_path) == 0) {
        g_opened = true;  // a second opening would share the first one's position
        CallResult(context) = g_workbook;
        return;
    }
    if (info->si_syscall == __NR_newfstatat && dir == g_workbook && *text(1) == '\0' &&
        (CallArgument(context, 3) & AT_EMPTY_PATH)) {
        const long result = syscall(__NR_fstat, g_workbook, CallArgument(context, 2));
        CallResult(context) = result < 0 ? -errno : result;
        return;
    }
    _exit(kXlsSandboxRefused);
}

void CloseAllBut(int a, int b) {
    const int low = std::min(a, b), high = std::max(a, b);
    bool ok = (low == 0 || close_range(0, low - 1, 0) == 0) &&
              (high == low + 1 || close_range(low + 1, high - 1, 0) == 0) &&
              close_range(high + 1, ~0u, 0) == 0;
    if (ok) return;
    rlimit limit{};  // a kernel without close_range
    const int top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                        ? static_cast<int>(limit.rlim_cur)
                        : 65536;
    for (int fd = 0; fd < top; ++fd)
        if (fd != a && fd != b) close(fd);
}

bool LoadFilter(int workbook, int out) {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter) filter = seccomp_init(SCMP_ACT_KILL);  // a kernel older than 4.14
    if (!filter) return false;
    // The library's SCMP_A* macros leave a field to its default, which
    // warnings refuse.
    const auto is = [](unsigned argument, int fd) {
        return scmp_arg_cmp{argument, SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd), 0};
    };
    const scmp_arg_cmp notExecutable{2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0};
    const struct Rule {
        uint32_t action;
        int call;
        unsigned count;
        scmp_arg_cmp argument;
    } rules[] = {
        {SCMP_ACT_ALLOW, SCMP_SYS(read), 1, is(0, workbook)},
        {SCMP_ACT_ALLOW, SCMP_SYS(lseek), 1, is(0, workbook)},
        {SCMP_ACT_ALLOW, SCMP_SYS(fstat), 1, is(0, workbook)},
        {SCMP_ACT_ALLOW, SCMP_SYS(close), 1, is(0, workbook)},
        {SCMP_ACT_ALLOW, SCMP_SYS(write), 1, is(0, out)},
        // Memory: the allocator's and the sanitizers' runtimes; never executable.
        {SCMP_ACT_ALLOW, SCMP_SYS(mmap), 1, notExecutable},
        {SCMP_ACT_ALLOW, SCMP_SYS(mprotect), 1, notExecutable},
        {SCMP_ACT_ALLOW, SCMP_SYS(munmap), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(mremap), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(brk), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(madvise), 0, {}},
        // AddressSanitizer asks, before every call that does not return,
        // whether it runs on a signal stack.
        {SCMP_ACT_ALLOW, SCMP_SYS(sigaltstack), 1, is(0, 0)},
        // Waiting and ending; the time limit is the parent's.
        {SCMP_ACT_ALLOW, SCMP_SYS(futex), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(sched_yield), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(nanosleep), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(clock_nanosleep), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(clock_gettime), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(rt_sigreturn), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(exit), 0, {}},
        {SCMP_ACT_ALLOW, SCMP_SYS(exit_group), 0, {}},
        {SCMP_ACT_TRAP, SCMP_SYS(openat), 0, {}},
        {SCMP_ACT_TRAP, SCMP_SYS(newfstatat), 0, {}},
    };
    bool ok = seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 1) == 0;
    for (const Rule& r : rules) {
        if (!ok) break;
        ok = (r.count == 0 ? seccomp_rule_add(filter, r.action, r.call, 0)
                           : seccomp_rule_add(filter, r.action, r.call, 1, r.argument)) == 0;
    }
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

}  // namespace

bool EnterXlsSandbox(int workbook, int out, const char* path) {
    CloseAllBut(workbook, out);
    g_workbook = workbook;
    g_path = path;
    g_opened = false;
    struct sigaction action {};
    action.sa_sigaction = OnTrappedCall;
    action.sa_flags = SA_SIGINFO;
    sigfillset(&action.sa_mask);
    sigset_t trapped;
    sigemptyset(&trapped);
    sigaddset(&trapped, SIGSYS);
    return sigaction(SIGSYS, &action, nullptr) == 0 &&
           sigprocmask(SIG_UNBLOCK, &trapped, nullptr) == 0 &&
           prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && LoadFilter(workbook, out);
}

}  // namespace netinfo
