/*
 * Turns a camera's pose and lens fields into view and projection matrices, and chains the two to
 * place world points on the screen. Also picks the scene's main camera.
 */
#include "engine/render/Camera.h"

#include "engine/render/Screen.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("clearColor", &Camera::clearColor)
        .Field("drawSky", &Camera::drawSky)
        .Field("main", &Camera::main);
}

Mat4 Camera::ViewMatrix() const {
    // The rigid inverse of the camera's pose; scale on the camera's object is ignored.
    const Transform& t = transform();
    Mat4 pose = glm::mat4_cast(t.rotation());
    pose[3] = Vec4(t.position(), 1.0f);
    return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    float fov = math::Clamp(fieldOfView, 1.0f, 179.0f) * math::kDegToRad;
    // Keeps near above zero and far beyond near, or the projection would divide by zero: near 0.3
    // forces far to at least 0.3003.
    float n = std::max(nearClip, 1e-4f);
    float f = std::max(farClip, n * 1.001f);
    return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), n, f);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Screen* screen = this->world().FindService<Screen>();
    return WorldToScreenPoint(world, screen ? screen->size() : Vec2(540, 960));
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p, Vec2 screenSize) const {
    Vec4 view = ViewMatrix() * Vec4(p, 1.0f);
    Vec4 clip = ProjectionMatrix(screenSize.x / std::max(screenSize.y, 1.0f)) * view;
    // A point on the camera's plane has no projection; keep it finite.
    float w = std::abs(clip.w) < 1e-6f ? (clip.w < 0 ? -1e-6f : 1e-6f) : clip.w;
    Vec2 ndc(clip.x / w, clip.y / w);
    // Normalised coordinates run from -1 to 1, so (0, 0) on a 540 x 960 screen gives (270, 480). z
    // comes from view space, before projection, and so stays in world units.
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, view.z};
}

Camera* Camera::Main(const World& world) {
    Camera* first = nullptr;
    for (Camera* c : world.FindAll<Camera>()) {
        if (!c->enabled()) continue;
        // A marked camera wins even after unmarked ones. FrameBuilder::Collect repeats this rule,
        // so change both together.
        if (c->main) return c;
        if (!first) first = c;
    }
    return first;
}

}  // namespace engine
