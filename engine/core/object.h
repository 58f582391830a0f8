#pragma once
// Object identity and safe references.
//
// Every scene object, transform and component is an Object with a handle: a slot index plus a
// generation. Removing the object frees the slot and bumps its generation, so a Ref<T> taken earlier
// reads as absent from then on instead of dangling. The null handle is {0, 0}; slot 0 is never used.
#include <cstdint>
#include <type_traits>

namespace engine {

struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Handle GetHandle() const { return handle_; }
  // Looks a handle up: the live object, or null when it was removed (or never existed). Inline: every
  // Ref read in the frame comes through here.
  static Object* Find(Handle h) {
    if (h.index == 0 || h.index >= slotCount_) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.object : nullptr;
  }
  // Number of live objects (tests and leak checks).
  static std::size_t LiveCount();
  // How many objects have been removed so far. Raw pointers looked up through Refs while it read N
  // all still point at their live objects while it reads N: per-frame code that touches many parts
  // every frame keeps them so, and looks its Refs up again only when this has moved on.
  static std::uint64_t Removals() { return removals_; }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  friend struct ObjectTable;
  // The table's slots as Find reads them, kept by object.cpp whenever the table grows. Constant
  // initialised, so objects made while other files' statics start up see an empty table, not garbage.
  static inline const Slot* slots_ = nullptr;
  static inline std::uint32_t slotCount_ = 0;
  static inline std::uint64_t removals_ = 0;

  Handle handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* p) : handle_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!handle_) return nullptr;
    return static_cast<T*>(Object::Find(handle_));
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  Handle handle() const { return handle_; }
  void reset() { handle_ = {}; }

  // Same object (or both absent). A removed object compares equal to absent.
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  Handle handle_;
};

}  // namespace engine
