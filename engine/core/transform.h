#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
//
// Local values are the truth; world values are derived from the parent chain and cached. A write
// only marks its own transform stale: a reader finds out by walking up (each transform remembers
// the version of its parent it was derived from), so moving an object with many parts, or turning
// a leaf every frame, costs one write, and parts nobody reads are never recomputed. version() moves
// on whenever the world placement may have changed, which is how physics knows what code moved.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {

class GameObject;

class Transform final : public Object {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  ~Transform() override;

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  // Reparents; with worldPositionStays the object keeps its world placement.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<std::size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  // Finds a descendant by a path of child names, "Anchors/Head".
  Transform* Find(std::string_view path) const;
  Transform* root();

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  // Inline, with the other local writes: the poses, the eyes and the walks make hundreds a frame.
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
  }
  void SetLocalRotation(const Quaternion& r) {
    localRotation_ = glm::normalize(r);
    MarkDirty();
  }
  // SetLocalRotation of a rotation that is glm::normalize's result already, stored as it is (a pose
  // that writes one turn to many parts normalises it once; normalising again could move a last bit).
  void SetNormalizedLocalRotation(const Quaternion& unit) {
    localRotation_ = unit;
    MarkDirty();
  }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
  }
  Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r) {
    localPosition_ = p;
    localRotation_ = glm::normalize(r);
    MarkDirty();
  }

  Vector3 position() const { return Vector3(localToWorld()[3]); }
  Quaternion rotation() const {
    Fresh();
    return worldRotation_;
  }
  Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& r);
  void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& r);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
  void LookAt(const Vector3& worldTarget);

  const Matrix4& localToWorld() const {
    Fresh();
    return world_;
  }
  Matrix4 worldToLocal() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;

  std::uint32_t version() const {
    Fresh();
    return version_;
  }

 private:
  friend class GameObject;
  // Children are not told: they see the parent's version move when they are next read.
  void MarkDirty() { dirty_ = true; }
  // Inline for the common case, a top-level transform nobody wrote: nothing to derive, no call.
  void Fresh() const {
    if (dirty_ || parent_) Update();
  }
  void Update() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1.0f};
  mutable Matrix4 world_{1.0f};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;           // the local placement or the parent changed since world_
  mutable std::uint32_t version_ = 1;   // moves on each time world_ is derived afresh
  mutable std::uint32_t parentSeen_ = 0;  // the parent's version world_ was derived from
};

}  // namespace engine
