// The pose of a scene object: local position, rotation and scale relative to its parent.
//
// Model: world values are derived from the chain of parents (the hierarchies of this game
// are shallow) and cached until the transform or an ancestor changes: a change marks the
// transform and its descendants stale, stopping where the marks already are, so a change
// costs the part of the subtree read since the last one (the world matrix's inverse and each
// transform's own local matrix are kept too). A cached value is the one the chain
// gives when it is read, to the bit, so caching never changes results. Setting a world value
// solves for the local one. Scale is applied before rotation before translation. World
// rotation ignores the shear a non-uniformly scaled parent would add, as game code expects of
// a "rotation".
// `worldVersion()` tells readers that keep their own copy of a world pose (physics) whether it
// may have changed, without walking the chain.
//
// Not here: the hierarchy itself (Object owns parent and children; the hierarchy calls on
// this class forward to it), physics interpolation.
#pragma once

#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) { localPosition_ = p; Touch(); }
    void SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); Touch(); }
    void SetLocalScale(const Vec3& s) { localScale_ = s; Touch(); }
    void SetLocalPose(const Vec3& p, const Quat& q) { localPosition_ = p; localRotation_ = glm::normalize(q); Touch(); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q) { SetPosition(p); SetRotation(q); }

    // Degrees, applied z, x, y (see Math.h).
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetEulerAngles(const Vec3& d) { SetRotation(math::Euler(d)); }
    void SetLocalEulerAngles(const Vec3& d) { SetLocalRotation(math::Euler(d)); }

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    // Rotation only: unaffected by scale.
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    // Turns the object so its forward axis points at `target`.
    void LookAt(const Vec3& target, const Vec3& up = math::kUp);

    // Hierarchy shortcuts (see Object).
    Object& object() const { return *owner_; }
    Transform* parent() const;
    std::size_t childCount() const;
    Transform& GetChild(std::size_t i) const;
    // keepWorldPose: the object keeps its world pose (its local values are recomputed);
    // otherwise its local values are kept and its world pose follows the new parent.
    void SetParent(Transform* parent, bool keepWorldPose = true);

    // Bumped on every local change of this transform (not of its parents).
    uint64_t version() const { return version_; }
    // Differs from every value it returned before once this transform's world pose may have
    // changed since: a local change of it or of an ancestor, or a new parent anywhere on the
    // chain. Several changes between two reads may show as one step. O(1) once read.
    uint64_t worldVersion() const {
        if (stale_) MarkRead();
        return worldVersion_;
    }

private:
    friend class Object;
    friend class World;

    void Touch() {
        ++version_;
        if (!stale_) MarkStale();
    }
    // The parent changed: the world pose of this subtree may have too.
    void ParentChanged() {
        if (!stale_) MarkStale();
    }
    // Marks this transform and its descendants stale (their caches dropped, world versions
    // bumped), stopping at descendants already stale.
    void MarkStale();
    // Marks this transform and its ancestors read, so that their next change marks it stale.
    void MarkRead() const;

    Object* owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    uint64_t version_ = 0;
    // World caches. Invariant: a stale transform has only stale descendants, and holds no
    // cached value; so a change that reaches a stale transform can stop there.
    enum : uint8_t { kCachedMatrix = 1, kCachedRotation = 2, kCachedScale = 4, kCachedInverse = 8 };
    mutable bool stale_ = true;
    mutable uint8_t cached_ = 0;
    uint64_t worldVersion_ = 0;
    mutable Mat4 localToWorld_{1.0f};
    mutable Mat4 worldToLocal_{1.0f};
    // The local matrix, kept while version_ is the one it was made at (every chain product
    // below this transform reads it).
    mutable Mat4 localMatrix_{1.0f};
    mutable uint64_t localMatrixVersion_ = ~0ull;
    mutable Quat rotation_{1, 0, 0, 0};
    mutable Vec3 lossyScale_{1.0f};
};

}  // namespace engine
