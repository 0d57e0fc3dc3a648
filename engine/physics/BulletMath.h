// Conversions between our maths types and Bullet's (internal to engine/physics).
#pragma once

#include "engine/math/Math.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine::detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
// Bullet's constructor takes w last, while Quat's takes it first, so the order differs between the
// two directions; mixing them up would still compile and give wrong rotations.
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
// btTransform takes the rotation before the origin, the reverse of this function's parameters.
inline btTransform ToBt(const Vec3& position, const Quat& rotation) { return btTransform(ToBt(rotation), ToBt(position)); }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine::detail
