#include "engine/render/FrameBuilder.h"

#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Font.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace engine {
namespace {

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

void FillLighting(DirectionalLight* sun, const Atmosphere* a, FrameLighting& l) {
    if (sun) {
        l.lightDirection = math::SafeNormalize(sun->transform().forward());
        l.lightColor = Rgb(sun->color) * sun->intensity;
    } else {
        l.lightDirection = glm::normalize(Vec3(0.35f, -0.85f, 0.4f));
        l.lightColor = Vec3(0.85f, 0.82f, 0.78f);
    }
    Atmosphere def;
    if (!a) a = &def;
    l.ambientSky = Rgb(a->ambientColor);
    l.ambientGround = Rgb(a->groundAmbientColor);
    l.skyTop = Rgb(a->skyTopColor);
    l.skyHorizon = Rgb(a->skyHorizonColor);
    l.skyBottom = Rgb(a->skyBottomColor);
    l.fog = a->fog && a->fogEnd > a->fogStart;
    l.fogColor = Rgb(a->fogColor);
    l.fogStart = a->fogStart;
    l.fogEnd = a->fogEnd;
}

}  // namespace

FrameBuilder::Kind FrameBuilder::KindOf(Component& c) {
    auto [it, added] = kinds_.try_emplace(typeid(c), Kind::other);
    if (added) {
        if (dynamic_cast<MeshRenderer*>(&c)) it->second = Kind::renderer;
        else if (dynamic_cast<ParticleEffect*>(&c)) it->second = Kind::effect;
        else if (dynamic_cast<TextLabel*>(&c)) it->second = Kind::label;
        else if (dynamic_cast<Camera*>(&c)) it->second = Kind::camera;
        else if (dynamic_cast<DirectionalLight*>(&c)) it->second = Kind::sun;
        else if (dynamic_cast<Atmosphere*>(&c)) it->second = Kind::atmosphere;
    }
    return it->second;
}

void FrameBuilder::Collect(World& world) {
    parts_.mainCamera = nullptr;
    parts_.sun = nullptr;
    parts_.atmosphere = nullptr;
    parts_.renderers.clear();
    parts_.effects.clear();
    parts_.labels.clear();
    Camera* firstCamera = nullptr;
    // The same rules as Camera::Main and FindFirst, in creation order, active objects only.
    for (Component* c : world.FindAll<Component>()) {
        Kind k = KindOf(*c);
        if (k == Kind::other || !c->enabled()) continue;
        switch (k) {
            case Kind::renderer: parts_.renderers.push_back(static_cast<MeshRenderer*>(c)); break;
            case Kind::effect: parts_.effects.push_back(static_cast<ParticleEffect*>(c)); break;
            case Kind::label: parts_.labels.push_back(static_cast<TextLabel*>(c)); break;
            case Kind::camera: {
                auto* cam = static_cast<Camera*>(c);
                if (cam->main && !parts_.mainCamera) parts_.mainCamera = cam;
                if (!firstCamera) firstCamera = cam;
                break;
            }
            case Kind::sun: if (!parts_.sun) parts_.sun = static_cast<DirectionalLight*>(c); break;
            case Kind::atmosphere: if (!parts_.atmosphere) parts_.atmosphere = static_cast<Atmosphere*>(c); break;
            default: break;
        }
    }
    if (!parts_.mainCamera) parts_.mainCamera = firstCamera;
}

void FrameBuilder::Build(World& world, int width, int height, DrawList& out) {
    out.Clear();
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    out.time = static_cast<float>(world.time().time);
    Collect(world);
    FillLighting(parts_.sun, parts_.atmosphere, out.lighting);

    Camera* cam = parts_.mainCamera;
    if (!cam) {
        out.clearColor = Color(0, 0, 0, 1);
        return;
    }
    out.hasCamera = true;
    out.drawSky = cam->drawSky;
    out.clearColor = cam->clearColor;
    out.view = cam->ViewMatrix();
    out.projection = cam->ProjectionMatrix(float(out.width) / float(out.height));
    const Transform& ct = cam->transform();
    out.cameraPosition = ct.position();
    out.cameraRight = ct.right();
    out.cameraUp = ct.up();
    const Vec3 camForward = ct.forward();

    // ---- mesh renderers ----
    entries_.clear();
    for (MeshRenderer* r : parts_.renderers) {
        if (!r->visible) continue;
        const MeshPtr& mesh = r->DrawMesh();
        if (!mesh || mesh->indices.empty()) continue;
        const Material& m = *r->sharedMaterial();
        Mat4 model = r->transform().localToWorld();
        if (m.shader == "water") {
            WaterDraw w;
            w.mesh = mesh;
            w.instance = DrawInstance::From(model, r->EffectiveColor());
            w.shallow = m.GetColor("_ShallowColor").ToVec4();
            w.deep = m.GetColor("_DeepColor").ToVec4();
            w.horizon = m.GetColor("_HorizonColor").ToVec4();
            w.deepDistance = m.GetFloat("_DeepDistance", 25.0f);
            w.horizonDistance = m.GetFloat("_HorizonDistance", 120.0f);
            w.waveHeight = m.GetFloat("_WaveHeight", 0.08f);
            w.waveScale = m.GetFloat("_WaveScale", 0.35f);
            w.waveSpeed = m.GetFloat("_WaveSpeed", 1.0f);
            out.water.push_back(std::move(w));
            continue;
        }
        Color c = r->EffectiveColor();
        Entry e;
        e.mesh = mesh;
        e.instance = DrawInstance::From(model, c);
        e.shading = m.shader == "unlit" ? Shading::unlit : Shading::lit;
        e.transparent = c.a < 0.999f;
        e.smoothness = m.smoothness;
        e.depth = glm::dot(Vec3(model[3]) - out.cameraPosition, camForward);
        entries_.push_back(std::move(e));
    }

    // How many renderers of the same draw state share each mesh.
    struct Key {
        const Mesh* mesh;
        Shading shading;
        bool transparent;
        float smoothness;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<const void*>()(k.mesh);
            h ^= std::hash<float>()(k.smoothness) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            return h ^ (std::size_t(k.shading) << 1) ^ std::size_t(k.transparent);
        }
    };
    auto keyOf = [](const Entry& e, const Mesh* mesh) { return Key{mesh, e.shading, e.transparent, e.smoothness}; };
    std::unordered_map<Key, int, KeyHash> uses;
    uses.reserve(entries_.size());
    for (const Entry& e : entries_) ++uses[keyOf(e, e.mesh.get())];

    // Groups in order of first appearance: shared meshes instanced, single uses merged per state.
    struct Group { const Mesh* mesh; bool transparent; std::vector<uint32_t> members; };
    std::vector<Group> groups;
    std::unordered_map<Key, std::size_t, KeyHash> groupOf;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const Mesh* mesh = uses[keyOf(e, e.mesh.get())] >= 2 ? e.mesh.get() : nullptr;
        auto [it, added] = groupOf.try_emplace(keyOf(e, mesh), groups.size());
        if (added) groups.push_back(Group{mesh, e.transparent, {}});
        groups[it->second].members.push_back(i);
    }
    std::stable_partition(groups.begin(), groups.end(), [](const Group& g) { return !g.transparent; });

    for (Group& g : groups) {
        if (g.transparent)
            std::sort(g.members.begin(), g.members.end(),
                      [&](uint32_t a, uint32_t b) { return entries_[a].depth > entries_[b].depth; });
        MeshBatch b;
        const Entry& first = entries_[g.members.front()];
        b.shading = first.shading;
        b.transparent = first.transparent;
        b.smoothness = first.smoothness;
        b.merged = g.mesh == nullptr && g.members.size() > 1;
        b.firstMesh = static_cast<uint32_t>(out.meshes.size());
        b.firstInstance = static_cast<uint32_t>(out.instances.size());
        b.instanceCount = static_cast<uint32_t>(g.members.size());
        if (b.merged) {
            for (uint32_t m : g.members) out.meshes.push_back(entries_[m].mesh);
        } else {
            out.meshes.push_back(first.mesh);
        }
        b.meshCount = static_cast<uint32_t>(out.meshes.size()) - b.firstMesh;
        for (uint32_t m : g.members) out.instances.push_back(entries_[m].instance);
        out.batches.push_back(b);
    }

    // ---- particles ----
    for (ParticleEffect* fx : parts_.effects) {
        for (const Particle& p : fx->particles()) {
            float a = p.alpha();
            float s = p.size();
            if (a <= 0.0f || s <= 0.0f) continue;
            out.particles.push_back({Vec4(p.position, s), Vec4(p.color.r, p.color.g, p.color.b, a),
                                     Vec4(p.rotation, p.roundness, 0, 0)});
        }
    }
    std::sort(out.particles.begin(), out.particles.end(), [&](const ParticleDraw& a, const ParticleDraw& b) {
        return glm::dot(Vec3(a.positionSize) - out.cameraPosition, camForward) >
               glm::dot(Vec3(b.positionSize) - out.cameraPosition, camForward);
    });

    // ---- text in the scene ----
    struct Label { TextLabel* label; float depth; };
    std::vector<Label> labels;
    for (TextLabel* t : parts_.labels) {
        if (t->text.empty()) continue;
        labels.push_back({t, glm::dot(t->transform().position() - out.cameraPosition, camForward)});
    }
    std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.depth > b.depth; });
    Font& font = Font::Default();
    for (const Label& l : labels) {
        TextBlock block = LayoutText(l.label->Runs(), font, TextLabel::kUnitsPerSize, l.label->alignment);
        Mat4 model = l.label->transform().localToWorld();
        Vec2 origin(-block.size.x * 0.5f, block.size.y * 0.5f);  // centre the block on the object
        for (const PlacedGlyph& g : block.glyphs) {
            Vec2 lo = g.min + origin, hi = g.max + origin;
            Vec4 c = g.color.ToVec4();
            out.textVertices.push_back({Vec3(model * Vec4(lo.x, lo.y, 0, 1)), Vec2(g.uvMin.x, g.uvMax.y), c});
            out.textVertices.push_back({Vec3(model * Vec4(hi.x, lo.y, 0, 1)), Vec2(g.uvMax.x, g.uvMax.y), c});
            out.textVertices.push_back({Vec3(model * Vec4(hi.x, hi.y, 0, 1)), Vec2(g.uvMax.x, g.uvMin.y), c});
            out.textVertices.push_back({Vec3(model * Vec4(lo.x, hi.y, 0, 1)), Vec2(g.uvMin.x, g.uvMin.y), c});
        }
    }
}

}  // namespace engine
