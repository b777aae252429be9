// Large memory on Windows: whole reservations of their own, committed at once.
#include <cstdlib>
#include <new>

#include "platform/large_memory.h"
#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace rpo {

namespace {

// Below this the heap serves.
constexpr size_t kLargeFrom = size_t{1} << 20;

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeFrom) {
    void* data = std::malloc(bytes == 0 ? 1 : bytes);
    if (data == nullptr) throw std::bad_alloc();
    return data;
  }
  void* data = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (data == nullptr) throw std::bad_alloc();
  return data;
}

void FreeLarge(void* data, size_t bytes) {
  if (bytes < kLargeFrom) {
    std::free(data);
    return;
  }
  ::VirtualFree(data, 0, MEM_RELEASE);
}

// Large pages need a privilege that ordinary users lack: nothing to do.
void AdviseLargeBuffer(const void*, size_t) {}

}  // namespace rpo
