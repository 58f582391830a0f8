/*
 * Each Object takes a slot in one shared table when constructed and returns it when destroyed. The
 * slot freed last is reused first.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {

struct ObjectTable {
  std::vector<Object::Slot> slots{Object::Slot{}};  // slot 0 is the null handle
  std::vector<std::uint32_t> free;
  std::size_t live = 0;

  // Growing the vector may move its storage, so the pointer and count that Find reads must be
  // renewed after every push.
  void Publish() {
    Object::slots_ = slots.data();
    Object::slotCount_ = static_cast<std::uint32_t>(slots.size());
  }
};

namespace {

ObjectTable& Objects() {
  static ObjectTable t;
  return t;
}

}  // namespace

Object::Object() {
  ObjectTable& t = Objects();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Object::Slot{});
    t.Publish();
  }
  t.slots[index].object = this;
  handle_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  ObjectTable& t = Objects();
  Slot& s = t.slots[handle_.index];
  s.object = nullptr;
  // If slot 5 is freed at generation 1, its next object gets {5, 2}, and Find rejects an old {5,
  // 1}.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // never hand out generation 0 again
  t.free.push_back(handle_.index);
  --t.live;
  ++removals_;
}

std::size_t Object::LiveCount() { return Objects().live; }

}  // namespace engine
