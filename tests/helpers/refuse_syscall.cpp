// Runs a program with one system call refused, as a seccomp profile or an
// older kernel refuses it:
//
//   refuse_syscall NAME ERRNO PROGRAM [ARGUMENT...]
//
// NAME is one of the calls below; the call then fails with ERRNO.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct Call {
  std::string_view name;
  long number;
};

constexpr Call kCalls[] = {
    {"pidfd_open", SYS_pidfd_open},
    {"ppoll", SYS_ppoll},
    {"sigaltstack", SYS_sigaltstack},
    {"rt_sigaction", SYS_rt_sigaction},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: refuse_syscall NAME ERRNO PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  long number = -1;
  for (const Call& call : kCalls) {
    if (call.name == argv[1]) number = call.number;
  }
  if (number < 0) {
    std::fprintf(stderr, "refuse_syscall: unknown call %s\n", argv[1]);
    return 2;
  }
  const auto error = static_cast<unsigned>(std::atoi(argv[2]));
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("refuse_syscall: seccomp");
    return 2;
  }
  execvp(argv[3], argv + 3);
  std::perror("refuse_syscall: exec");
  return 127;
}
