// Fixed-size memory blocks kept for reuse, for things made and ended by the
// hundred a frame (a battle's tweens and their books): a freed block goes on
// its thread's list and the next request of that size takes it back, so the
// churn never reaches malloc. Fresh blocks are cut 64 at a time. Chunks are
// never given back (the most alive at once bounds them) and stay listed, so
// leak checkers see them held. Under the address sanitizer a block on a
// list is poisoned, so a use after free is still caught.
//
// BlockList<Size, Align> is the list of one block size; BlockAllocator<T>
// hands single objects (a container's nodes, a one-element array) out of
// the list of T's size and leaves longer arrays to operator new.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace cf {

template <std::size_t Size, std::size_t Align>
class BlockList {
 public:
  static void* Take() {
    Free*& head = Head();
    if (!head) Cut(head);
    Free* b = head;
    ASAN_UNPOISON_MEMORY_REGION(b, kStride);
    head = b->next;
    return b;
  }
  static void Give(void* p) {
    Free*& head = Head();
    Free* b = static_cast<Free*>(p);
    b->next = head;
    head = b;
    ASAN_POISON_MEMORY_REGION(b, kStride);
  }

 private:
  struct Free {
    Free* next;
  };
  static constexpr std::size_t kAlign = Align > alignof(Free) ? Align : alignof(Free);
  static constexpr std::size_t kStride = ((Size > sizeof(Free) ? Size : sizeof(Free)) + kAlign - 1) / kAlign * kAlign;
  static constexpr std::size_t kPerChunk = 64;
  static_assert(kAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  static Free*& Head() {
    thread_local Free* head = nullptr;
    return head;
  }
  static void Cut(Free*& head) {
    constexpr std::size_t kBytes = kPerChunk * kStride;
    auto* chunk = static_cast<unsigned char*>(::operator new(kBytes));
    {
      static std::mutex m;
      static auto* chunks = new std::vector<void*>;  // never destroyed: held until exit
      std::lock_guard<std::mutex> lock(m);
      chunks->push_back(chunk);
    }
    for (std::size_t i = kPerChunk; i-- > 0;) {
      Free* b = reinterpret_cast<Free*>(chunk + i * kStride);
      b->next = head;
      head = b;
      ASAN_POISON_MEMORY_REGION(b, kStride);
    }
  }
};

template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) {}  // NOLINT: rebinding, as containers need
  T* allocate(std::size_t n) {
    if (n == 1) return static_cast<T*>(BlockList<sizeof(T), alignof(T)>::Take());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1)
      BlockList<sizeof(T), alignof(T)>::Give(p);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace cf
