#include "picture/decoder/DecoderSystemCalls.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the decoding helper's system call filter knows no other architecture"
#endif

constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr uint32_t Refuse(int error) { return SECCOMP_RET_ERRNO | static_cast<uint32_t>(error); }
constexpr uint32_t Argument(int index) { return offsetof(seccomp_data, args) + index * sizeof(uint64_t); }

// Allowed as they are: each reads, waits, or acts on the helper's own memory, threads and the
// descriptors it holds.
constexpr long kAllowed[] = {
    // The picture on standard input, the files below the decoding folders, the reply and pixels.
    __NR_read, __NR_pread64, __NR_write, __NR_close, __NR_lseek, __NR_fstat, __NR_newfstatat, __NR_statx,
    __NR_faccessat, __NR_readlinkat, __NR_getdents64, __NR_fstatfs, __NR_fadvise64,
#ifdef __NR_stat
    __NR_stat, __NR_lstat, __NR_access, __NR_readlink,
#endif
    // Memory of its own (mmap and mprotect are checked below).
    __NR_brk, __NR_munmap, __NR_mremap, __NR_madvise,
    // Threads of its own: the image scaler's pool, their waits and names (prctl below).
    __NR_futex, __NR_set_robust_list, __NR_rseq, __NR_sched_yield, __NR_sched_getaffinity, __NR_exit,
    __NR_nanosleep, __NR_clock_nanosleep, __NR_clock_gettime, __NR_gettimeofday,
    // What the libraries ask of the process: ids, memory size, random seeds.
    __NR_getpid, __NR_gettid, __NR_getuid, __NR_geteuid, __NR_getgid, __NR_getegid, __NR_sysinfo, __NR_getrandom,
    // Signal handling of its own (signals to others are refused below).
    __NR_rt_sigaction, __NR_rt_sigprocmask, __NR_rt_sigreturn, __NR_sigaltstack, __NR_restart_syscall,
    // The event dispatcher of the application object an SVG's texts need.
    __NR_eventfd2,
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer checks memory it may read through a pipe of its own.
    __NR_pipe2,
#endif
    __NR_exit_group,
};

// Answered with an error the libraries take for "not here", so that they go another way.
struct Answered {
  long call;
  int error;
};
constexpr Answered kAnswered[] = {
    // clone3's flags lie in memory a filter cannot read: the C library then falls back to clone.
    {__NR_clone3, ENOSYS},
    // No terminal and no device: "not a terminal" to every request, TIOCSTI included.
    {__NR_ioctl, ENOTTY},
};

class Program {
 public:
  Program() {
    Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
    Add(Return(SECCOMP_RET_KILL_PROCESS));
    Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
    // The x32 numbers of the same calls would pass every check below.
    Add(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1));
    Add(Return(Refuse(EPERM)));
#endif
  }

  void Add(sock_filter instruction) { instructions_.push_back(instruction); }
  static sock_filter Return(uint32_t action) { return BPF_STMT(BPF_RET | BPF_K, action); }
  // The low 32 bits of an argument: every value checked is an int or flags within them.
  void LoadArgument(int index) { Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Argument(index))); }

  // `action` for `call`.
  void Answer(long call, uint32_t action) {
    Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    Add(Return(action));
  }
  // For `call`, the checks `block` adds, which end in a return on every path.
  template <typename Block>
  void Check(long call, Block block) {
    const std::size_t jump = instructions_.size();
    Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 0));
    block();
    instructions_[jump].jf = static_cast<uint8_t>(instructions_.size() - jump - 1);
  }
  // The loaded value: allowed when equal to one of `values`, else `otherwise`.
  void AllowValues(std::initializer_list<uint32_t> values, uint32_t otherwise) {
    for (const uint32_t value : values) {
      Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1));
      Add(Return(kAllow));
    }
    Add(Return(otherwise));
  }
  // The loaded value: `whenSet` when any of `bits` is set, else `otherwise`.
  void Bits(uint32_t bits, uint32_t whenSet, uint32_t otherwise) {
    Add(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1));
    Add(Return(whenSet));
    Add(Return(otherwise));
  }

  bool Install() {
    Add(Return(Refuse(EPERM)));
    const sock_fprog filter{static_cast<unsigned short>(instructions_.size()), instructions_.data()};
    return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
  }

 private:
  std::vector<sock_filter> instructions_;
};

}  // namespace

bool DecoderSystemCalls::Filter() {
  const uint32_t self = static_cast<uint32_t>(::getpid());
  Program program;
  for (const long call : kAllowed) {
    program.Answer(call, kAllow);
  }
  for (const Answered& answered : kAnswered) {
    program.Answer(answered.call, Refuse(answered.error));
  }
  // Files open for reading only: nothing is made, written or emptied, wherever it lies.
  constexpr uint32_t kWriting = O_ACCMODE | O_CREAT | O_TRUNC;
  program.Check(__NR_openat, [&] {
    program.LoadArgument(2);
    program.Bits(kWriting, Refuse(EACCES), kAllow);
  });
#ifdef __NR_open
  program.Check(__NR_open, [&] {
    program.LoadArgument(1);
    program.Bits(kWriting, Refuse(EACCES), kAllow);
  });
#endif
  // Libraries are mapped as they load; no memory is writable and executable at once.
  for (const long call : {__NR_mmap, __NR_mprotect}) {
    program.Check(call, [&] {
      program.LoadArgument(2);
      program.Add(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, PROT_WRITE | PROT_EXEC));
      program.Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PROT_WRITE | PROT_EXEC, 0, 1));
      program.Add(Program::Return(Refuse(EACCES)));
      program.Add(Program::Return(kAllow));
    });
  }
  // Descriptors' flags and copies; no owner, signal or lease, and no O_ASYNC, that would have the
  // kernel signal another process.
  program.Check(__NR_fcntl, [&] {
    program.LoadArgument(1);
    program.Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETFL, 0, 4));
    program.LoadArgument(2);
    program.Bits(O_ASYNC, Refuse(EPERM), kAllow);
    program.AllowValues({F_DUPFD, F_GETFD, F_SETFD, F_GETFL, F_DUPFD_CLOEXEC}, Refuse(EPERM));
  });
  // The pool's threads name themselves; the death signal, dumpability and the rest stay as set.
  program.Check(__NR_prctl, [&] {
    program.LoadArgument(0);
    program.AllowValues({PR_SET_NAME, PR_GET_NAME}, Refuse(EPERM));
  });
  // Its own limits only (pid 0): lowered, or read.
  program.Check(__NR_prlimit64, [&] {
    program.LoadArgument(0);
    program.AllowValues({0}, Refuse(EPERM));
  });
  // A thread of this process; anything else would be a new process.
  program.Check(__NR_clone, [&] {
    program.LoadArgument(0);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own helpers share the helper's memory.
    program.Bits(CLONE_THREAD | CLONE_VM, kAllow, Refuse(EPERM));
#else
    program.Bits(CLONE_THREAD, kAllow, Refuse(EPERM));
#endif
  });
  // Signals to itself only (an abort raises one); kill and tgkill name the process first.
  for (const long call : {__NR_kill, __NR_tgkill}) {
    program.Check(call, [&] {
      program.LoadArgument(0);
      program.AllowValues({self}, Refuse(EPERM));
    });
  }
  return program.Install();
}
