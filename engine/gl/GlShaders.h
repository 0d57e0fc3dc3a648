// GLSL ES 3.00 sources of the GL backend's programs. Internal to engine/gl.
//
// Conventions shared by all of them: world space is left-handed (y up); `u_viewProj` maps it
// to clip space; light travels along `u_lightDir`; fog blends in linearly with the distance d
// to the eye, by clamp(d * u_fog.x + u_fog.y, 0, 1) (the backend turns the fog's start and
// end into that scale and offset, both 0 without fog, so no pixel divides; meshes and bodies
// work it out per vertex). A mesh's instance (three rows of its model
// matrix, then its colour) comes in per-instance vertex attributes 3 to 6; merged meshes come
// already in world space, with identity rows and a colour per vertex.
#pragma once

namespace engine::glsl {

// What the mesh and body vertex shaders hand the surface shader: the normal and the way to the
// eye (per pixel: the sun's light and highlight), the colour, and what varies slowly enough to
// be worked out per vertex: the colour under the ambient light (or unlit) and the fog amount.
inline constexpr const char* kSurfaceVertex = R"(
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform vec2 u_fog;
uniform float u_unlit;
out vec3 v_normal;
out vec3 v_toEye;
out vec4 v_color;
out vec4 v_base;  // rgb: the colour before the sun; a: the fog amount
void surface(vec3 world, vec3 n, vec4 color) {
    v_normal = n;
    v_toEye = u_cameraPos - world;
    v_color = color;
    float up = n.y * inversesqrt(max(dot(n, n), 1e-20));
    vec3 ambient = mix(u_ambientGround, u_ambientSky, up * 0.5 + 0.5);
    v_base = vec4(u_unlit > 0.5 ? color.rgb : color.rgb * ambient, clamp(length(v_toEye) * u_fog.x + u_fog.y, 0.0, 1.0));
    gl_Position = u_viewProj * vec4(world, 1.0);
}
// A vertex placed by a model matrix given as its first three rows. Normals go through the
// cofactor matrix: right under non-uniform scale, and cheap.
void placedSurface(vec4 row0, vec4 row1, vec4 row2, vec3 position, vec3 normal, vec4 color) {
    vec4 p = vec4(position, 1.0);
    vec3 world = vec3(dot(row0, p), dot(row1, p), dot(row2, p));
    vec3 c0 = vec3(row0.x, row1.x, row2.x), c1 = vec3(row0.y, row1.y, row2.y), c2 = vec3(row0.z, row1.z, row2.z);
    vec3 n = cross(c1, c2) * normal.x + cross(c2, c0) * normal.y + cross(c0, c1) * normal.z;
    surface(world, n * sign(dot(c0, cross(c1, c2))), color);
}
)";

inline constexpr const char* kMeshVertexMain = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 i_row0;  // the instance's model matrix, first three rows
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_color;
void main() { placedSurface(i_row0, i_row1, i_row2, a_position, a_normal, i_color); }
)";

inline constexpr const char* kVertexHead = R"(#version 300 es
precision highp float;
precision highp sampler2D;
)";

// Merged bodies: every vertex follows one bone of its body (a_skin.x) and takes the colour of
// its part (a_skin.y); a body's bones and palette are one row of u_bodies (DrawList.h), the
// row of instance i is u_firstBody + i.
inline constexpr const char* kBodyVertexMain = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_skin;
uniform sampler2D u_bodies;
uniform int u_firstBody;
void main() {
    int row = u_firstBody + gl_InstanceID;
    int bone = int(a_skin.x) * 3;
    placedSurface(texelFetch(u_bodies, ivec2(bone, row), 0), texelFetch(u_bodies, ivec2(bone + 1, row), 0),
                  texelFetch(u_bodies, ivec2(bone + 2, row), 0), a_position, a_normal,
                  texelFetch(u_bodies, ivec2(48 + int(a_skin.y), row), 0));
}
)";

inline constexpr const char* kLighting = R"(
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
// `v`: the unit vector from the surface to the eye.
vec3 shade(vec3 albedo, vec3 n, vec3 v, float smoothness) {
    vec3 l = -u_lightDir;
    float ndl = max(dot(n, l), 0.0);
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), mix(8.0, 128.0, smoothness)) * smoothness * 0.6 * step(0.0, ndl);
    return albedo * (ambient + u_lightColor * ndl) + u_lightColor * spec;
}
vec3 fogAt(vec3 color, float d) {
    float f = clamp(d * u_fog.x + u_fog.y, 0.0, 1.0);
    return mix(color, u_fogColor, f);
}
vec3 fog(vec3 color, vec3 worldPos) { return fogAt(color, distance(u_cameraPos, worldPos)); }
)";

// Per pixel only the sun: its light on the normal and a Blinn-Phong highlight of power
// p = mix(8, 128, smoothness) and strength 0.6 smoothness, x^p taken as (1 - (p / 8)(1 - x))^8
// by three squarings (exact at p = 8, within a few hundredths of the power near the peak up
// to p = 128, where the highlight lives). Opaque surfaces bring their smoothness in the
// colour's alpha (u_smoothness < 0) and are drawn with alpha 1; see-through ones take it from
// u_smoothness.
inline constexpr const char* kSurfaceFragment = R"(#version 300 es
precision highp float;
in vec3 v_normal;
in vec3 v_toEye;
in vec4 v_color;
in vec4 v_base;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_fogColor;
uniform float u_smoothness;
uniform float u_unlit;
out vec4 o_color;
void main() {
    vec3 c = v_base.rgb;
    bool opaque = u_smoothness < 0.0;
    float s = opaque ? v_color.a : u_smoothness;
    if (u_unlit < 0.5) {
        vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
        vec3 l = -u_lightDir;
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + normalize(v_toEye));
        float t = max(1.0 - (1.0 + 15.0 * s) * (1.0 - max(dot(n, h), 0.0)), 0.0);
        t *= t;
        t *= t;
        t *= t;
        c += u_lightColor * (v_color.rgb * ndl + t * (0.6 * s) * step(0.0, ndl));
    }
    o_color = vec4(mix(c, u_fogColor, v_base.a), opaque ? 1.0 : v_color.a);
}
)";

inline constexpr const char* kWaterVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform float u_time;
uniform vec3 u_wave;  // height, waves per unit, speed
uniform vec3 u_cameraPos;
out vec3 v_toEye;         // linear in the position, so exact when interpolated
flat out vec3 v_normal;   // the water is a sheet: one normal per triangle
out vec4 v_phase;  // the ripples' four phases, linear in the position so exact when interpolated
void main() {
    vec3 world = (u_model * vec4(a_position, 1.0)).xyz;
    float k = u_wave.y * 6.2831853;
    float t = u_time * u_wave.z;
    float s1 = sin(world.x * k * 0.8 + world.z * k * 0.6 + t * 1.3);
    float s2 = sin(world.x * k * -0.5 + world.z * k * 1.1 + t * 0.9);
    // Ripples: a moving normal perturbation that catches the sun, on the undisplaced surface.
    float rk = max(u_wave.y, 0.01) * 6.2831853 * 3.0;
    vec2 p = world.xz;
    v_phase = vec4(p.x * rk + t * 2.1, (p.x + p.y) * rk * 0.7 - t * 1.7, p.y * rk * 1.1 + t * 1.9,
                   (p.x - p.y) * rk * 0.6 + t * 1.3);
    world.y += u_wave.x * (s1 + 0.5 * s2);
    v_toEye = u_cameraPos - world;
    v_normal = normalize(mat3(u_model) * a_normal);
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kWaterFragmentHead = R"(#version 300 es
precision highp float;
in vec3 v_toEye;
flat in vec3 v_normal;
in vec4 v_phase;
uniform vec4 u_shallow;
uniform vec4 u_deep;
uniform vec4 u_horizon;
// The ramp's two smooth steps run over clamp(d * u_rampScale + u_rampOffset): x from shallow
// to deep, y from deep to the horizon colour.
uniform vec2 u_rampScale;
uniform vec2 u_rampOffset;
out vec4 o_color;
)";

// Per pixel: the colour ramp by distance, the rippled normal, a sharp highlight (x^90 by
// squaring) and fog, with the distance to the eye worked out once. The ripples are parabolic
// waves, within 6 % of cosines and a fraction of their cost.
inline constexpr const char* kWaterFragmentMain = R"(
vec4 wave(vec4 phase) {
    vec4 t = abs(fract(phase * 0.15915494) - 0.5) * 4.0 - 1.0;  // a triangle wave, -1 at phase 0
    return -t * (2.0 - abs(t));
}
void main() {
    vec3 toEye = v_toEye;
    float d = length(toEye);
    vec2 r = clamp(d * u_rampScale + u_rampOffset, 0.0, 1.0);
    r = r * r * (3.0 - 2.0 * r);
    // The horizon step starts where the deep one ends, so the two mixes are two steps.
    vec3 c = u_shallow.rgb + (u_deep.rgb - u_shallow.rgb) * r.x + (u_horizon.rgb - u_deep.rgb) * r.y;
    float alpha = u_shallow.a + (u_deep.a - u_shallow.a) * r.x + (u_horizon.a - u_deep.a) * r.y;
    vec4 w = wave(v_phase) * vec4(0.6, 0.4, 0.6, 0.4);
    vec3 n = normalize(v_normal + vec3(w.x + w.y, 0.0, w.z + w.w) * 0.12 * (1.0 - r.y));
    vec3 l = -u_lightDir;
    vec3 h = normalize(l + toEye * (1.0 / d));
    float x = max(dot(n, h), 0.0);
    float x2 = x * x, x8 = x2 * x2 * x2 * x2, x16 = x8 * x8, x64 = x16 * x16 * x16 * x16;
    float spec = x64 * x16 * x8 * x2 * 0.8;
    float lightAmount = 0.75 + 0.25 * max(dot(n, l), 0.0);
    vec3 color = c * lightAmount + u_lightColor * spec * (1.0 - r.y * 0.7);
    o_color = vec4(fogAt(color, d), alpha);
}
)";

// The sky: a grid over the screen at the far plane, its colour worked out exactly at each
// grid point and interpolated between them (the gradient is smooth, so the eye cannot tell),
// which leaves the fragment shader nothing to do but write it.
inline constexpr const char* kSkyVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyBottom;
out vec3 v_color;
void main() {
    vec4 far = u_invViewProj * vec4(a_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_cameraPos);
    float e = dir.y;
    v_color = e >= 0.0 ? mix(u_skyHorizon, u_skyTop, pow(e, 0.55)) : mix(u_skyHorizon, u_skyBottom, pow(-e, 0.55));
    gl_Position = vec4(a_ndc, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

inline constexpr const char* kParticleVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_positionSize;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
out float v_roundness;
out vec3 v_worldPos;
void main() {
    float c = cos(a_shape.x), s = sin(a_shape.x);
    vec2 r = vec2(a_corner.x * c - a_corner.y * s, a_corner.x * s + a_corner.y * c) * a_positionSize.w;
    vec3 world = a_positionSize.xyz + u_right * r.x + u_up * r.y;
    v_corner = a_corner * 2.0;
    v_color = a_color;
    v_roundness = a_shape.y;
    v_worldPos = world;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragmentHead = R"(#version 300 es
precision highp float;
in vec2 v_corner;
in vec4 v_color;
in float v_roundness;
in vec3 v_worldPos;
out vec4 o_color;
)";

inline constexpr const char* kParticleFragmentMain = R"(
void main() {
    float d = length(v_corner);
    float disc = 1.0 - smoothstep(0.75, 1.0, d);
    float a = v_color.a * mix(1.0, disc, v_roundness);
    if (a <= 0.003) discard;
    o_color = vec4(fog(v_color.rgb, v_worldPos), a);
}
)";

inline constexpr const char* kTextVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_worldPos;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_worldPos = a_position;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

inline constexpr const char* kTextFragmentHead = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_worldPos;
uniform sampler2D u_atlas;
out vec4 o_color;
)";

// The glyph over a dark outline: the fill's edge is the field's 0.5, the outline's is
// u_outlineWidth below it (field units: 0.1 is one atlas texel), composited as the fill over the
// outline. A depth-only draw (u_depthOnly) keeps the fragments where the glyph with its
// outline is at least half covered, so what lies behind a label's letters is hidden and its
// soft edges still blend.
inline constexpr const char* kTextFragmentMain = R"(
uniform vec4 u_outline;       // colour and opacity
uniform float u_outlineWidth; // field units
uniform int u_depthOnly;
void main() {
    float d = texture(u_atlas, v_uv).r;
    float w = max(fwidth(d) * 0.7, 0.0001);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = 0.5 - u_outlineWidth;
    float outline = smoothstep(edge - w, edge + w, d) * u_outline.a;
    float cover = fill + outline * (1.0 - fill);
    if (u_depthOnly != 0) {
        if (cover < 0.5) discard;
        o_color = vec4(0.0);
        return;
    }
    float a = v_color.a * cover;
    if (a <= 0.003) discard;
    vec3 rgb = (v_color.rgb * fill + u_outline.rgb * outline * (1.0 - fill)) / max(cover, 0.0001);
    o_color = vec4(fog(rgb, v_worldPos), a);
}
)";

inline constexpr const char* kOverlayVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_sdf;
out vec4 o_color;
void main() {
    if (u_sdf != 0) {
        float d = texture(u_texture, v_uv).r;
        float w = max(fwidth(d) * 0.7, 0.0001);
        o_color = vec4(v_color.rgb, v_color.a * smoothstep(0.5 - w, 0.5 + w, d));
    } else {
        o_color = v_color * texture(u_texture, v_uv);
    }
}
)";

}  // namespace engine::glsl
