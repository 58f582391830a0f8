#pragma once
// Callback lists.
//
// Subscribers are called synchronously, in subscription order. A raise works on the list as it was
// when the raise began: a subscriber added during the raise is first called by the next raise, and
// one removed during the raise is not called after its removal. Raising allocates nothing.
#include <cstdint>
#include <functional>
#include <utility>
#include <deque>

namespace engine {

using Action = std::function<void()>;

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
};

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Subscription Subscribe(Callback cb) {
    Entry e{++nextId_, std::move(cb), true};
    entries_.push_back(std::move(e));
    return Subscription(entries_.back().id);
  }

  void Unsubscribe(Subscription s) {
    for (auto& e : entries_) {
      if (e.id == s.id() && e.alive) {
        e.alive = false;
        ++dead_;
      }
    }
    Compact();
  }

  void Clear() {
    for (auto& e : entries_) e.alive = false;
    dead_ = entries_.size();
    Compact();
  }

  void Raise(Args... args) {
    if (entries_.empty()) return;
    ++raising_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!entries_[i].alive) continue;
      entries_[i].callback(args...);
    }
    --raising_;
    Compact();
  }

  std::size_t Count() const { return entries_.size() - dead_; }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    std::uint64_t id;
    Callback callback;
    bool alive;
  };

  void Compact() {
    if (raising_ > 0 || dead_ == 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
    dead_ = 0;
  }

  // A deque keeps every entry in place while a subscriber adds to the list mid-raise.
  std::deque<Entry> entries_;
  std::uint64_t nextId_ = 0;
  std::size_t dead_ = 0;
  int raising_ = 0;
};

}  // namespace engine
