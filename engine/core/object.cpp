#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

Table& Objects() {
  static Table t;
  return t;
}

}  // namespace

Object::Object() {
  Table& t = Objects();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = this;
  handle_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = Objects();
  Slot& s = t.slots[handle_.index];
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // never hand out generation 0 again
  t.free.push_back(handle_.index);
  --t.live;
}

Object* Object::Find(Handle h) {
  Table& t = Objects();
  if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() { return Objects().live; }

}  // namespace engine
