/*
 * Derives world poses on demand from the local values along the parent chain and caches them.
 * Reading a cached world value clears stale_ up the chain, while MarkStale drops the caches
 * downwards. World-space setters convert through the parent and store local values only.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/Object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Transform* Transform::parent() const {
    return owner_->parent() ? &owner_->parent()->transform() : nullptr;
}

std::size_t Transform::childCount() const { return owner_->children().size(); }

Transform& Transform::GetChild(std::size_t i) const { return owner_->children().at(i)->transform(); }

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    owner_->SetParent(parent ? &parent->object() : nullptr, keepWorldPose);
}

// Scale applies first, then rotation, then translation: point (1,0,0) with scale 2, a 90 degree
// turn about z and offset (5,0,0) lands on (5,2,0).
Mat4 Transform::localMatrix() const {
    if (localMatrixVersion_ != version_) {
        Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
        m *= glm::mat4_cast(localRotation_);
        localMatrix_ = glm::scale(m, localScale_);
        localMatrixVersion_ = version_;
    }
    return localMatrix_;
}

void Transform::MarkStale() {
    stale_ = true;
    cached_ = 0;
    ++worldVersion_;
    // A stale child can be skipped with its whole subtree: caching a value anywhere below would
    // have cleared its flag through MarkRead, so nothing there is cached.
    for (Object* child : owner_->children())
        if (!child->transform_.stale_) child->transform_.MarkStale();
}

// Stops at the first ancestor that is not stale, because those above it are then not stale either.
void Transform::MarkRead() const {
    for (const Transform* t = this; t && t->stale_; t = t->parent()) t->stale_ = false;
}

// Each world value is computed from the local values of the whole chain, in the same order
// as without a cache (a parent's cached value is not reused, since float products regrouped
// would round differently), then kept until the chain changes.
Mat4 Transform::localToWorld() const {
    if (!(cached_ & kCachedMatrix)) {
        Mat4 m = localMatrix();
        for (Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
        MarkRead();
        localToWorld_ = m;
        cached_ |= kCachedMatrix;
    }
    return localToWorld_;
}

Mat4 Transform::worldToLocal() const {
    if (!(cached_ & kCachedInverse)) {
        // No MarkRead is needed here, as localToWorld has already done it for this chain.
        worldToLocal_ = glm::inverse(localToWorld());
        cached_ |= kCachedInverse;
    }
    return worldToLocal_;
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? Vec3(p->localToWorld() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

Quat Transform::rotation() const {
    if (!(cached_ & kCachedRotation)) {
        Quat q = localRotation_;
        for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
        MarkRead();
        rotation_ = q;
        cached_ |= kCachedRotation;
    }
    return rotation_;
}

Vec3 Transform::lossyScale() const {
    if (!(cached_ & kCachedScale)) {
        Vec3 s = localScale_;
        // A per-axis product that ignores rotation, so under a rotated, unevenly scaled chain it
        // only approximates the true stretch.
        for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
        MarkRead();
        lossyScale_ = s;
        cached_ |= kCachedScale;
    }
    return lossyScale_;
}

void Transform::SetPosition(const Vec3& p) {
    Transform* par = parent();
    // With a parent at (10,0,0) and scale 2, world (14,0,0) is stored as local (2,0,0).
    localPosition_ = par ? Vec3(par->worldToLocal() * Vec4(p, 1.0f)) : p;
    Touch();
}

void Transform::SetRotation(const Quat& q) {
    Transform* par = parent();
    // Normalizing keeps rounding errors from building up over repeated sets.
    localRotation_ = glm::normalize(par ? glm::inverse(par->rotation()) * q : q);
    Touch();
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    // A target at this position gives no direction, so the rotation is left unchanged.
    if (glm::length(d) > 1e-9f) SetRotation(math::LookRotation(d, up));
}

}  // namespace engine
