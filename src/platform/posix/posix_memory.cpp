// Large memory on Linux: anonymous mappings aligned to 2 MiB and advised to take transparent huge pages.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/large_memory.h"
#include "platform/platform.h"

namespace rpo {

namespace {

constexpr size_t kHuge = size_t{2} << 20;
// Below this the heap serves: a mapping of its own would waste most of a huge page.
constexpr size_t kLargeFrom = size_t{1} << 20;

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeFrom) {
    void* data = std::malloc(bytes == 0 ? 1 : bytes);
    if (data == nullptr) throw std::bad_alloc();
    return data;
  }
  if (bytes > SIZE_MAX - kHuge) throw std::bad_alloc();
  const size_t rounded = (bytes + kHuge - 1) & ~(kHuge - 1);
  // One huge page more, to find an aligned start in; what lies outside the aligned part goes back.
  void* mapped = ::mmap(nullptr, rounded + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto address = reinterpret_cast<uintptr_t>(mapped);
  const size_t lead = ((address + kHuge - 1) & ~uintptr_t{kHuge - 1}) - address;
  char* const data = static_cast<char*>(mapped) + lead;
  if (lead > 0) ::munmap(mapped, lead);
  if (kHuge - lead > 0) ::munmap(data + rounded, kHuge - lead);
  ::madvise(data, rounded, MADV_HUGEPAGE);
  return data;
}

void FreeLarge(void* data, size_t bytes) {
  if (bytes < kLargeFrom) {
    std::free(data);
    return;
  }
  ::munmap(data, (bytes + kHuge - 1) & ~(kHuge - 1));
}

void AdviseLargeBuffer(const void* data, size_t bytes) {
  // Transparent huge pages cover whole 2 MiB pages inside the buffer.
  const auto address = reinterpret_cast<uintptr_t>(data);
  const uintptr_t begin = (address + kHuge - 1) & ~uintptr_t{kHuge - 1};
  const uintptr_t end = (address + bytes) & ~uintptr_t{kHuge - 1};
  if (end <= begin) return;
  // The advice writes nothing: the buffer stays as the caller has it.
  char* first = const_cast<char*>(static_cast<const char*>(data)) + (begin - address);
  ::madvise(first, end - begin, MADV_HUGEPAGE);
}

}  // namespace rpo
