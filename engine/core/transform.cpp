/*
 * Keeps a tree of local poses and derives world poses from them. Setters given world values
 * convert them into the parent's space and store only local ones. Update brings the ancestors up
 * to date first, then rebuilds this matrix only when its own values or its parent's version have
 * changed. Parent and child links are raw pointers held on both sides, so SetParent and the
 * destructor must change them together.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

Transform::~Transform() {
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  // Without this a child's next Update would follow a pointer to a freed parent.
  for (Transform* c : children_) c->parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  // Read before the links change, since afterwards the same calls would go through the new parent.
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      Vector3 ps = parent_->lossyScale();
      // A world scale of 6 under a parent scale of 2 gives a local 3; a parent axis of 0 gives 0
      // instead of a division by zero.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  MarkDirty();
  if (owner_) owner_->ParentChanged();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

bool Transform::IsChildOf(const Transform* other) const {
  // The walk starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  // For "a/b" this takes the first direct child named a, then that one's first child named b. An
  // empty path returns this transform.
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_ && c->owner_->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::Update() const {
  if (parent_) {
    parent_->Update();
    // If the parent's version is 5 and parentSeen_ is 4, the parent has been rebuilt since, so
    // this one must be too, even with unchanged local values.
    if (!dirty_ && parent_->version_ == parentSeen_) return;
    parentSeen_ = parent_->version_;
    world_ = parent_->world_ * math::Compose(localPosition_, localRotation_, localScale_);
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
  } else {
    if (!dirty_) return;
    world_ = math::Compose(localPosition_, localRotation_, localScale_);
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
  // Tells the children, at their own next Update, that their world matrices are out of date.
  ++version_;
}

Matrix4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vector3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  // Multiplied axis by axis without regard to rotation: 2 over 3 on x gives 6.
  return parent_->lossyScale() * localScale_;
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}

void Transform::SetRotation(const Quaternion& r) {
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : glm::normalize(r);
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
  SetPosition(p);
  SetRotation(r);
}

Vector3 Transform::forward() const { return rotation() * math::kForward; }
Vector3 Transform::right() const { return rotation() * math::kRight; }
Vector3 Transform::up() const { return rotation() * math::kUp; }

void Transform::LookAt(const Vector3& worldTarget) {
  SetRotation(math::LookRotation(worldTarget - position()));
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorld() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocal() * Vector4(p, 1.0f));
}
// Uses rotation alone, so position and scale have no effect and the length is kept.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

}  // namespace engine
