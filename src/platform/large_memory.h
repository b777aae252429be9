#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace rpo {

// Memory for arrays of many megabytes that are filled soon after they are taken. Where the system
// gives them, whole 2 MiB pages back it: on virtual machines every fresh 4 KiB page costs microseconds
// (its fault, its zeroing, its page-table entry), and a file of hundreds of megabytes has tens of
// thousands of them. Small sizes come from the ordinary heap. Nothing is touched here; a refusal
// throws std::bad_alloc.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* data, size_t bytes);

// A growable array of trivially copyable elements in such memory. Copies are deep.
template <typename T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  LargeArray() = default;
  explicit LargeArray(size_t size) { resize(size); }
  LargeArray(const LargeArray& other) { *this = other; }
  LargeArray(LargeArray&& other) noexcept { swap(other); }
  LargeArray& operator=(const LargeArray& other) {
    if (this != &other) {
      LargeArray copy;
      copy.reserve(other.size_);
      if (other.size_ != 0) std::memcpy(copy.data_, other.data_, other.size_ * sizeof(T));
      copy.size_ = other.size_;
      swap(copy);
    }
    return *this;
  }
  LargeArray& operator=(LargeArray&& other) noexcept {
    LargeArray moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~LargeArray() {
    if (data_ != nullptr) FreeLarge(data_, capacity_ * sizeof(T));
  }
  void swap(LargeArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& back() { return data_[size_ - 1]; }

  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    T* fresh = static_cast<T*>(AllocateLarge(capacity * sizeof(T)));
    if (size_ != 0) std::memcpy(fresh, data_, size_ * sizeof(T));
    if (data_ != nullptr) FreeLarge(data_, capacity_ * sizeof(T));
    data_ = fresh;
    capacity_ = capacity;
  }
  // New elements are value-initialised (zero).
  void resize(size_t size) {
    reserve(size);
    if (size > size_) std::memset(static_cast<void*>(data_ + size_), 0, (size - size_) * sizeof(T));
    size_ = size;
  }
  // New elements are left as the memory has them: for buffers about to be overwritten.
  void resize_for_overwrite(size_t size) {
    reserve(size);
    size_ = size;
  }
  void push_back(const T& value) {
    if (size_ == capacity_) reserve(std::max<size_t>(capacity_ * 2, 64));
    data_[size_++] = value;
  }
  void clear() { size_ = 0; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace rpo
