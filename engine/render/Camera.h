// The camera the world is seen through.
//
// Model: a perspective camera at its object's world pose, looking along its forward axis
// (+z), up along its up axis. `fieldOfView` is vertical, in degrees; the horizontal extent
// follows the screen's aspect. The view space is the camera's own frame (x right, y up,
// z forward, left-handed like the world); the projection maps it to OpenGL clip space.
// The main camera is the first active, enabled camera marked `main`, else the first active,
// enabled camera at all.
// Screen points are in pixels with the origin at the bottom-left corner (as the pointer's);
// their z is the distance in front of the camera along its forward axis (negative behind).
// Authored fields: fieldOfView, nearClip, farClip, clearColor, drawSky, main.
//
// Not here: orthographic projection, viewports smaller than the screen, culling masks.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class World;

class Camera : public Component {
public:
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color clearColor{0.53f, 0.75f, 0.95f, 1.0f};  // used where no sky is drawn
    bool drawSky = true;  // the atmosphere's sky gradient behind everything, else clearColor
    bool main = true;

    static void Describe(TypeBuilder<Camera>& t);

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // At the current screen size (the world's Screen service).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;

    static Camera* Main(const World& world);
};

}  // namespace engine
