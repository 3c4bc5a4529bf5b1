// Preloaded into rumo by the bench (LD_PRELOAD): counts its ppoll calls and
// records each of its writes in the call log that RUMO_BENCH_CALL_LOG names.
// rumo reaches both through the C library, which it links dynamically, so
// every call of its own passes here; each then runs as it would have, after a
// count and, for a write, one getrusage. What the C library writes for
// itself (stdio) is not seen: rumo's screen never goes that way.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "call_log.h"

namespace {

using rumo_bench::CallLog;
using rumo_bench::WriteRecord;

using WriteCall = ssize_t (*)(int, const void*, size_t);
using PpollCall = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
using PpollCheckedCall = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*, size_t);

// An interposer has no caller to be handed its state: it is set up once,
// before rumo's main, and only read after that.
struct Counter {
  WriteCall write = nullptr;
  PpollCall ppoll = nullptr;
  PpollCheckedCall ppoll_checked = nullptr;
  CallLog* log = nullptr;
};
Counter counter;

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void start_counting() {
  counter.write = next<WriteCall>("write");
  counter.ppoll = next<PpollCall>("ppoll");
  counter.ppoll_checked = next<PpollCheckedCall>("__ppoll_chk");
  const char* path = std::getenv(rumo_bench::kCallLogVariable);
  if (path == nullptr) return;
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  void* mapped = mmap(nullptr, sizeof(CallLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (mapped != MAP_FAILED) counter.log = static_cast<CallLog*>(mapped);
}

void count_ppoll() {
  if (counter.log != nullptr) counter.log->ppolls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t size) {
  CallLog* const log = counter.log;
  if (log == nullptr) return counter.write(fd, bytes, size);
  const int saved_errno = errno;
  const std::uint64_t index = log->writes.fetch_add(1, std::memory_order_relaxed);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const std::uint64_t ppolls = log->ppolls.load(std::memory_order_relaxed);
  errno = saved_errno;
  const ssize_t result = counter.write(fd, bytes, size);
  if (index < CallLog::kCapacity) log->records[index] = WriteRecord{fd, result, ppolls, usage.ru_nvcsw};
  return result;
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  count_ppoll();
  return counter.ppoll(fds, count, timeout, mask);
}

// What a fortified build calls where it knows the size of the descriptors' array.
int __ppoll_chk(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask, size_t fds_size) {
  count_ppoll();
  return counter.ppoll_checked(fds, count, timeout, mask, fds_size);
}

}  // extern "C"
