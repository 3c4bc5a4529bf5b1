// Preloaded into rumo by the desktop tests (LD_PRELOAD): appends each write
// it makes to a terminal to the file RUMO_WRITE_LOG names, as a record of the
// bytes that went out, a 4-byte length in the machine's order and then the
// bytes, so that a test can play them write by write on a terminal model.
// rumo reaches write through the C library, which it links dynamically; each
// write runs as it would have, and is then recorded with one writev, which
// appends whole, from a signal handler too.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

// Set up once, before rumo's main, and only read after that.
WriteCall g_write = nullptr;
int g_log = -1;

__attribute__((constructor)) void open_log() {
  g_write = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
  if (const char* path = std::getenv("RUMO_WRITE_LOG")) {
    g_log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  const ssize_t written = g_write(fd, bytes, size);
  if (written <= 0 || g_log < 0) return written;
  const int saved_errno = errno;
  if (isatty(fd)) {
    std::uint32_t length = static_cast<std::uint32_t>(written);
    iovec record[] = {{&length, sizeof length}, {const_cast<void*>(bytes), static_cast<size_t>(written)}};
    // A record that cannot be appended is the test's loss, not rumo's.
    if (writev(g_log, record, 2) < 0) errno = saved_errno;
  }
  errno = saved_errno;
  return written;
}
