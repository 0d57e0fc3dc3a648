/*
 * Turns the state of a world into the draw list of one frame. The enabled components are gathered
 * into parts_, lighting and view are derived from them, and the later steps append bodies, mesh
 * batches, water, particles and text. The view comes before the geometry because culling, level of
 * detail, depth sorting and label sizing measure against it. Bodies come before loose meshes,
 * since refreshing a body claims the renderers that the mesh step leaves out. Scratch vectors are
 * refilled in place, so their capacity carries over between frames.
 */
#include "engine/render/FrameBuilder.h"

#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Font.h"
#include "engine/render/MergedBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {
namespace {

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Both pointers may be null: a fixed downward light replaces a missing sun, and a
// default-constructed Atmosphere supplies the colours and fog. Values are copied into the
// lighting, so the local default need not outlive the call.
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
    // An empty or inverted range turns fog off: start 50 and end 50 gives false even with the flag
    // set.
    l.fog = a->fog && a->fogEnd > a->fogStart;
    l.fogColor = Rgb(a->fogColor);
    l.fogStart = a->fogStart;
    l.fogEnd = a->fogEnd;
}

}  // namespace

void FrameBuilder::Build(World& world, int width, int height, DrawList& out) {
    out.Clear();
    // A target of 0 x 0 becomes 1 x 1, which keeps the aspect ratio in SetUpView free of a
    // division by zero.
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    out.time = static_cast<float>(world.time().time);
    Collect(world);
    FillLighting(parts_.sun, parts_.atmosphere, out.lighting);
    // Lighting and size are already filled in here, but no geometry step may run without a view:
    // the camera members would still describe an earlier frame.
    if (!SetUpView(out)) return;
    AddBodies(out);
    CollectMeshes(out);
    Batch(out);
    AddParticles(out);
    AddText(out);
}

void FrameBuilder::Collect(World& world) {
    // The same rules as Camera::Main and FindFirst: creation order, active objects, enabled
    // components.
    parts_.mainCamera = nullptr;
    Camera* firstCamera = nullptr;
    world.ForEach<Camera>(false, [&](Camera& cam) {
        if (!cam.enabled()) return;
        if (cam.main && !parts_.mainCamera) parts_.mainCamera = &cam;
        if (!firstCamera) firstCamera = &cam;
    });
    // With no enabled camera flagged as main, the first enabled one stands in; the result is null
    // only when there is none.
    if (!parts_.mainCamera) parts_.mainCamera = firstCamera;
    // The component type is deduced from the pointer passed in. The walk goes on after a match, so
    // the test for null is what keeps the first one.
    const auto firstEnabled = [&](auto*& found) {
        found = nullptr;
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(found)>>;
        world.ForEach<T>(false, [&](T& c) { if (!found && c.enabled()) found = &c; });
    };
    firstEnabled(parts_.sun);
    firstEnabled(parts_.atmosphere);
    const auto allEnabled = [&](auto& list) {
        list.clear();
        using T = std::remove_pointer_t<typename std::remove_reference_t<decltype(list)>::value_type>;
        world.ForEach<T>(false, [&](T& c) { if (c.enabled()) list.push_back(&c); });
    };
    allEnabled(parts_.renderers);
    allEnabled(parts_.bodies);
    allEnabled(parts_.effects);
    allEnabled(parts_.labels);
}

bool FrameBuilder::SetUpView(DrawList& out) {
    Camera* cam = parts_.mainCamera;
    if (!cam) {
        out.clearColor = Color(0, 0, 0, 1);
        return false;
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
    cameraPosition_ = out.cameraPosition;
    cameraForward_ = ct.forward();
    // For a perspective projection, element [1][1] is the cotangent of half the vertical field of
    // view, and half the height turns clip units into pixels. At 60 degrees and 1080 pixels this
    // is 1.732 * 540, about 935, so one unit covers about 93.5 pixels at depth 10.
    pixelsPerUnit_ = out.projection[1][1] * float(out.height) * 0.5f;
    const Mat4 vp = out.projection * out.view;
    // Each plane is the w row of the view-projection plus or minus an axis row; glm indexes by
    // column first, hence vp[column][row]. i = 0 gives w + x >= 0, i = 1 gives w - x >= 0, then y
    // and z follow in the same way.
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        Vec4 p(vp[0][3] + sign * vp[0][axis], vp[1][3] + sign * vp[1][axis], vp[2][3] + sign * vp[2][axis],
               vp[3][3] + sign * vp[3][axis]);
        const float len = glm::length(Vec3(p));
        // A unit normal makes the plane test a distance in world units, comparable with a radius.
        // A plane without a direction, as an infinite far plane can give, becomes (0, 0, 0, 1),
        // whose test yields 1 and so rejects nothing.
        frustum_[i] = len > 0.0f ? p / len : Vec4(0, 0, 0, 1);
    }
    return true;
}

void FrameBuilder::AddBodies(DrawList& out) {
    drawnBodies_.clear();
    for (MergedBody* b : parts_.bodies) {
        // Refresh rescans when needed and updates which renderers the body claims, so it must run
        // even for a body that is culled below; otherwise CollectMeshes would work from stale
        // claims. Null means the body has no parts.
        const MergedBody::Baked* baked = b->Refresh();
        if (!baked) continue;
        // A bake exists only for at least one part, and a part brings its bone, so bone 0 is
        // present here.
        const Mat4& root = b->bones()[0]->localToWorld();
        const Vec3 centre(root[3]);
        // The baked radius is in bone 0's units. The longest axis of its matrix bounds any
        // stretching: radius 1 under scales 1, 2, 1 becomes 2.
        const float scale = std::max({glm::length(Vec3(root[0])), glm::length(Vec3(root[1])), glm::length(Vec3(root[2]))});
        const float radius = baked->radius * scale;
        bool inside = true;
        // The sphere stays while its centre is at most one radius outside every plane: with radius
        // 2, a centre 1.5 outside passes and one 2.5 outside does not. A NaN centre fails the
        // comparison and is dropped.
        for (const Vec4& p : frustum_) inside = inside && glm::dot(Vec3(p), centre) + p.w >= -radius;
        if (!inside) continue;
        const float depth = DepthOf(centre);
        const float onScreen = radius * pixelsPerUnit_;  // times 1 / depth
        // Thresholds are multiplied by depth rather than the size divided by it, so no division by
        // zero can arise. With radius 1, 935 pixels per unit and detailPixels at 60, depth 10
        // compares 935 with 600 and keeps level 0, while depth 20 compares it with 1200 and moves
        // on. At or behind the eye, level 0 stays.
        int level = 0;
        if (depth > 0.0f)
            level = onScreen >= b->detailPixels * depth ? 0
                    : onScreen >= b->coarsePixels * depth ? 1
                    : onScreen >= b->farPixels * depth    ? 2
                                                           : 3;
        const MeshPtr& mesh = baked->levels[std::size_t(level)];
        if (!mesh || mesh->indices.empty()) continue;
        // The entry holds plain pointers into the bake, which the body keeps alive until it is
        // rescanned or released.
        drawnBodies_.push_back({b, mesh.get(), &mesh, depth});
    }
    // Rows in batch order: by mesh, then near to far.
    std::stable_sort(drawnBodies_.begin(), drawnBodies_.end(), [](const Body& a, const Body& b) {
        // Shading leads the key so that bodies sharing a mesh but not a shading model do not
        // interleave, which would split their batches. DepthOf returns no NaN, so the order stays
        // consistent.
        return std::tuple(a.body->shading(), a.mesh, a.depth) < std::tuple(b.body->shading(), b.mesh, b.depth);
    });
    // Kept between frames (DrawList::Clear leaves it), so only new rows are filled in.
    out.bodyTexels.resize(drawnBodies_.size() * kBodyRowTexels);
    for (std::size_t i = 0; i < drawnBodies_.size(); ++i) {
        const MergedBody& b = *drawnBodies_[i].body;
        // Bone k fills texels 3k to 3k + 2, so bone 2 takes 6, 7 and 8. Texels past the last bone
        // keep older values, which does no harm because baked vertices refer only to the body's
        // own bones and parts.
        Vec4* row = &out.bodyTexels[i * kBodyRowTexels];
        const std::vector<Transform*>& bones = b.bones();
        for (std::size_t k = 0; k < bones.size(); ++k) {
            // Only the three matrix rows are used; the colour is a filler argument.
            const DrawInstance d = DrawInstance::From(bones[k]->localToWorld(), Color());
            row[3 * k] = d.row0;
            row[3 * k + 1] = d.row1;
            row[3 * k + 2] = d.row2;
        }
        // The palette runs in part order, matching the part number stored in each baked vertex.
        // Keeping colours here rather than in the mesh lets differently coloured bodies share one
        // bake.
        std::copy(b.palette().begin(), b.palette().end(), row + kBodyPaletteTexel);
        // Comparing with the last batch is enough because the rows are sorted. Meshes A, A, B with
        // one shading give a batch with first row 0 and count 2, then one with first row 2 and
        // count 1.
        const bool joins = !out.bodyBatches.empty() && out.bodyBatches.back().mesh.get() == drawnBodies_[i].mesh &&
                           out.bodyBatches.back().shading == b.shading();
        if (joins) {
            ++out.bodyBatches.back().bodyCount;
        } else {
            out.bodyBatches.push_back({*drawnBodies_[i].meshPtr, b.shading(), uint32_t(i), 1});
        }
    }
    // The batch of the nearest body first.
    std::sort(out.bodyBatches.begin(), out.bodyBatches.end(), [&](const BodyBatch& a, const BodyBatch& b) {
        return drawnBodies_[a.firstBody].depth < drawnBodies_[b.firstBody].depth;
    });
}

// The result refers to a pointer inside the mesh's own chain, or to the argument itself, so it
// lasts only as long as they do.
const MeshPtr& FrameBuilder::LevelOfDetail(const MeshPtr& mesh, const Mat4& model) const {
    if (!mesh->coarser) return mesh;
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    // Half the diagonal of the bounds, scaled by the longest axis: a cube of side 2 at scale 1
    // gives about 1.73.
    const float radius = glm::length(mesh->bounds.size()) * 0.5f * scale;
    const float depth = DepthOf(Vec3(model * Vec4(mesh->bounds.center(), 1.0f)));
    if (!(depth > 0.0f)) return mesh;  // at or behind the eye (or not a number): keep the detail
    // The stand-ins keep the shape's bounds, so one measure serves the whole chain.
    const float onScreen = radius * pixelsPerUnit_;
    const MeshPtr* m = &mesh;
    while ((*m)->coarser && onScreen < (*m)->coarserBelowPixels * depth) m = &(*m)->coarser;
    return *m;
}

// The result is signed, negative behind the eye, which is why callers that scale by it first test
// for a depth above zero.
float FrameBuilder::DepthOf(const Vec3& p) const {
    // A NaN position (a broken transform) counts as 0, since a NaN key would break the sort.
    float d = glm::dot(p - cameraPosition_, cameraForward_);
    return std::isnan(d) ? 0.0f : d;
}

void FrameBuilder::CollectMeshes(DrawList& out) {
    entries_.clear();
    for (MeshRenderer* r : parts_.renderers) {
        if (!r->visible || r->drawnByBody()) continue;
        const MeshPtr& drawn = r->DrawMesh();
        if (!drawn || drawn->indices.empty()) continue;
        const Material& m = *r->sharedMaterial();
        Mat4 model = r->transform().localToWorld();
        const MeshPtr& mesh = LevelOfDetail(drawn, model);
        Color c = r->EffectiveColor();
        // Water bypasses the entries and so is not batched. A colour property the material lacks
        // falls back to its main colour, and a missing float to the number given here.
        if (m.shading == Shading::water) {
            WaterDraw w;
            w.mesh = mesh;
            w.instance = DrawInstance::From(model, c);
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
        Entry e;
        e.mesh = mesh;
        e.instance = DrawInstance::From(model, c);
        e.shading = m.shading;
        // This is the same limit that MergedBody::Scan uses to leave a part out of a body, so such
        // parts arrive here as loose transparent meshes.
        e.transparent = c.a < 0.999f;
        // Batches sort by draw state: a NaN would break the order, and -0 would split from 0.
        const float smoothness = std::isnan(m.smoothness) ? 0.0f : m.smoothness + 0.0f;
        // Opaque surfaces carry their smoothness in the colour's alpha, not in the state.
        e.smoothness = e.transparent ? smoothness : -1.0f;
        if (!e.transparent) e.instance.color.w = smoothness;
        // Depth is taken at the object's origin, not at the centre of its bounds.
        e.depth = DepthOf(Vec3(model[3]));
        entries_.push_back(std::move(e));
    }
}

void FrameBuilder::Batch(DrawList& out) {
    // Groups: within one draw state, a mesh used by two or more renderers is instanced, and
    // the meshes used once are merged. Entries sorted by state, then mesh, then position give
    // each state's meshes as runs, each run in entry order.
    const auto stateLess = [](const Entry& a, const Entry& b) {
        return std::tie(a.shading, a.transparent, a.smoothness) < std::tie(b.shading, b.transparent, b.smoothness);
    };
    const auto sameState = [](const Entry& a, const Entry& b) {
        return a.shading == b.shading && a.transparent == b.transparent && a.smoothness == b.smoothness;
    };
    // Indices are sorted instead of entries, so an index still tells the entry's place in scene
    // order.
    order_.resize(entries_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const Entry &ea = entries_[a], &eb = entries_[b];
        if (stateLess(ea, eb)) return true;
        if (stateLess(eb, ea)) return false;
        // The index breaks ties, so a run of one mesh starts with its earliest entry and order_[r]
        // can serve as the group's first.
        return std::pair(ea.mesh.get(), a) < std::pair(eb.mesh.get(), b);
    });
    groups_.clear();
    members_.clear();
    // Each pass handles one draw state, order_[s] up to stateEnd. Meshes A, B, A, C in one state
    // give an instanced group of entries 0 and 2 and a merged group of entries 1 and 3, leaving
    // members_ as 0, 2, 1, 3.
    for (std::size_t s = 0; s < order_.size();) {
        std::size_t stateEnd = s;
        while (stateEnd < order_.size() && sameState(entries_[order_[s]], entries_[order_[stateEnd]])) ++stateEnd;
        singles_.clear();
        for (std::size_t r = s; r < stateEnd;) {
            const Mesh* mesh = entries_[order_[r]].mesh.get();
            std::size_t runEnd = r;
            while (runEnd < stateEnd && entries_[order_[runEnd]].mesh.get() == mesh) ++runEnd;
            if (runEnd - r == 1) {
                singles_.push_back(order_[r]);
            } else {
                // The group stores an offset into members_, not an iterator, because later inserts
                // may reallocate the vector.
                groups_.push_back({mesh, order_[r], static_cast<uint32_t>(members_.size()), static_cast<uint32_t>(runEnd - r), 0.0f});
                members_.insert(members_.end(), order_.begin() + std::ptrdiff_t(r), order_.begin() + std::ptrdiff_t(runEnd));
            }
            r = runEnd;
        }
        if (!singles_.empty()) {
            // Runs arrive in order of mesh address; sorting the indices restores scene order and
            // puts the earliest entry in front.
            std::sort(singles_.begin(), singles_.end());
            groups_.push_back({nullptr, singles_.front(), static_cast<uint32_t>(members_.size()),
                               static_cast<uint32_t>(singles_.size()), 0.0f});
            members_.insert(members_.end(), singles_.begin(), singles_.end());
        }
        s = stateEnd;
    }
    // Opaque before transparent; opaque groups near to far, by their nearest entry (instanced
    // ones sorted so), transparent ones in order of first appearance, each far to near.
    for (Group& g : groups_) {
        auto begin = members_.begin() + g.begin, end = begin + g.count;
        if (entries_[g.first].transparent) {
            std::sort(begin, end, [&](uint32_t a, uint32_t b) { return entries_[a].depth > entries_[b].depth; });
            // For transparent groups the key is an entry index, not a depth. A float holds such
            // integers exactly up to 2^24.
            g.nearest = float(g.first);
        } else if (g.mesh) {
            std::stable_sort(begin, end, [&](uint32_t a, uint32_t b) { return entries_[a].depth < entries_[b].depth; });
            g.nearest = entries_[*begin].depth;
        } else {
            // A merged opaque group keeps scene order, so its nearest entry can be anywhere and
            // has to be searched for.
            g.nearest = entries_[*begin].depth;
            for (auto m = begin; m != end; ++m) g.nearest = std::min(g.nearest, entries_[*m].depth);
        }
    }
    std::sort(groups_.begin(), groups_.end(), [&](const Group& a, const Group& b) {
        // The transparent flag is compared first, so a depth key is not weighed against an index
        // key.
        return std::pair(entries_[a.first].transparent, a.nearest) < std::pair(entries_[b.first].transparent, b.nearest);
    });

    for (const Group& g : groups_) {
        auto begin = members_.begin() + g.begin, end = begin + g.count;
        const Entry& first = entries_[g.first];
        MeshBatch b;
        b.shading = first.shading;
        b.transparent = first.transparent;
        b.smoothness = first.smoothness;
        // A state with a lone single also has a null mesh, but with a count of 1 it is drawn as
        // one ordinary instance.
        b.merged = g.mesh == nullptr && g.count > 1;
        b.firstMesh = static_cast<uint32_t>(out.meshes.size());
        b.firstInstance = static_cast<uint32_t>(out.instances.size());
        b.instanceCount = g.count;
        if (b.merged) {
            // Meshes and instances are appended in the same member order, so the k-th mesh of a
            // merged batch belongs to its k-th instance.
            for (auto m = begin; m != end; ++m) out.meshes.push_back(entries_[*m].mesh);
        } else {
            out.meshes.push_back(first.mesh);
        }
        b.meshCount = static_cast<uint32_t>(out.meshes.size()) - b.firstMesh;
        for (auto m = begin; m != end; ++m) out.instances.push_back(entries_[*m].instance);
        out.batches.push_back(b);
    }
}

void FrameBuilder::AddParticles(DrawList& out) {
    for (ParticleEffect* fx : parts_.effects) {
        for (const Particle& p : fx->particles()) {
            float a = p.alpha();
            float s = p.size();
            if (a <= 0.0f || s <= 0.0f) continue;
            out.particles.push_back({Vec4(p.position, s), Vec4(p.color.r, p.color.g, p.color.b, a),
                                     Vec4(p.rotation, p.roundness, 0, 0)});
        }
    }
    // The sort spans the particles of all effects together, so overlapping effects blend by depth
    // and not one effect after another.
    std::sort(out.particles.begin(), out.particles.end(), [&](const ParticleDraw& a, const ParticleDraw& b) {
        return DepthOf(Vec3(a.positionSize)) > DepthOf(Vec3(b.positionSize));
    });
}

Mat4 FrameBuilder::LabelMatrix(const TextLabel& label, float depth, float screenHeight) const {
    Mat4 model = label.transform().localToWorld();
    // Without a requested screen height, or at or behind the eye where a size in pixels has no
    // meaning, the label keeps its world size.
    if (label.screenHeight <= 0.0f || !(depth > 0.0f)) return model;
    const float worldEm = label.fontSize * TextLabel::kUnitsPerSize * glm::length(Vec3(model[1]));
    const float pixels = worldEm * pixelsPerUnit_ / depth;  // the em on screen at world size
    // A zero font size or scale gives zero pixels, which the division below could not take.
    if (!(pixels > 0.0f)) return model;
    // std::clamp requires lo <= hi, so a maximum set below the minimum is raised to it.
    const float lo = label.minScreenScale, hi = std::max(label.minScreenScale, label.maxScreenScale);
    // screenHeight is a fraction of the target's height: 0.05 of 1080 asks for 54 pixels, and an
    // em that covers 46.75 is scaled by about 1.155 before clamping.
    const float f = std::clamp(label.screenHeight * screenHeight / pixels, lo, hi);
    // Multiplying on the right scales in the label's own space, so its origin stays where it is.
    return model * glm::scale(Mat4(1.0f), Vec3(f));
}

void FrameBuilder::AddText(DrawList& out) {
    labels_.clear();
    Font& font = Font::Default();
    const Mat4 viewProj = out.projection * out.view;
    const Vec2 screen(float(out.width), float(out.height));
    for (TextLabel* t : parts_.labels) {
        if (t->text.empty()) continue;
        Label l{t, DepthOf(t->transform().position()), Mat4(1.0f), &t->Layout(font)};
        l.model = LabelMatrix(*t, l.depth, screen.y);
        // Projected bounds of the block's rectangle (centred on the object), where it is wholly
        // in front of the eye.
        const Vec2 half = l.block->size * 0.5f;
        Vec2 lo(1e30f), hi(-1e30f);
        bool inFront = true;
        for (Vec2 corner : {Vec2(-half.x, -half.y), Vec2(half.x, -half.y), Vec2(half.x, half.y), Vec2(-half.x, half.y)}) {
            Vec4 clip = viewProj * (l.model * Vec4(corner, 0.0f, 1.0f));
            // Dividing by a w near or below zero would throw the corner to a false place. One such
            // corner leaves the whole rectangle empty; the label is still drawn but takes no part
            // in fading.
            if (!(clip.w > 1e-4f)) { inFront = false; break; }
            // Clip to pixels: x / w of -0.5 on a width of 1920 becomes (-0.25 + 0.5) * 1920 = 480.
            Vec2 p = (Vec2(clip) / clip.w * 0.5f + 0.5f) * screen;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        if (inFront) { l.screenMin = lo; l.screenMax = hi; }
        labels_.push_back(l);
    }
    // A label under a label of a higher layer fades with the share of its area under it.
    constexpr float kFullFadeShare = 0.25f;
    for (Label& low : labels_) {
        const Vec2 size = low.screenMax - low.screenMin;
        const float area = size.x * size.y;
        if (!(area > 0.0f)) continue;
        float share = 0.0f;
        for (const Label& high : labels_) {
            if (high.label->layer <= low.label->layer) continue;
            const Vec2 a = glm::max(low.screenMin, high.screenMin), b = glm::min(low.screenMax, high.screenMax);
            // The largest single overlap counts, not the sum: two covers of 10% each give 0.1. An
            // empty rectangle at the origin cannot pass the test against a low one.
            if (b.x > a.x && b.y > a.y) share = std::max(share, (b.x - a.x) * (b.y - a.y) / area);
        }
        if (share <= 0.0f) continue;
        const float fade = std::min(share / kFullFadeShare, 1.0f);
        // fadeUnder is the opacity left at full fade. With fadeUnder 0.2, a share of 0.1 gives
        // fade 0.4 and opacity 1 - 0.8 * 0.4 = 0.68; from a share of 0.25 on it is 0.2.
        low.opacity = 1.0f - (1.0f - std::clamp(low.label->fadeUnder, 0.0f, 1.0f)) * fade;
    }
    // A faded label joins the second run even at layer 0, where sorting by layer puts it before
    // the labels that cover it.
    for (Label& l : labels_) l.over = l.label->layer > 0 || l.opacity < 1.0f;
    std::sort(labels_.begin(), labels_.end(), [](const Label& a, const Label& b) {
        if (a.over != b.over) return !a.over;
        if (a.over && a.label->layer != b.label->layer) return a.label->layer < b.label->layer;
        return a.depth > b.depth;
    });
    out.overTextBegin = 0;
    for (const Label& l : labels_) {
        // The start of the second run moves past each first-run label before its vertices are
        // added: labels of 3 and 2 glyphs give 12, then 20. This relies on Quads holding four
        // vertices per glyph. With no first-run label it stays 0.
        if (!l.over) out.overTextBegin = out.textVertices.size() + 4 * l.block->glyphs.size();
        // Kept quads carry neither screen scaling nor fading, so a label that needs either is
        // rebuilt below.
        if (l.label->screenHeight <= 0.0f && l.opacity >= 1.0f) {
            // Drawn as laid out in the world: the label's kept quads.
            const std::vector<TextVertex>& quads = l.label->Quads(font);
            out.textVertices.insert(out.textVertices.end(), quads.begin(), quads.end());
            continue;
        }
        const Mat4& model = l.model;
        // The layout has its top left at zero with y going up, so a block of 4 x 2 shifts by (-2,
        // 1) and spans -2 to 2 and -1 to 1.
        Vec2 origin(-l.block->size.x * 0.5f, l.block->size.y * 0.5f);  // centre the block on the object
        for (const PlacedGlyph& g : l.block->glyphs) {
            Vec2 lo = g.min + origin, hi = g.max + origin;
            Vec4 c = g.color.ToVec4();
            c.a *= l.opacity;
            // Corners go lower left, lower right, upper right, upper left. The lower edge takes
            // uvMax.y because v grows downwards in the glyph's rectangle.
            out.textVertices.push_back({Vec3(model * Vec4(lo.x, lo.y, 0, 1)), Vec2(g.uvMin.x, g.uvMax.y), c});
            out.textVertices.push_back({Vec3(model * Vec4(hi.x, lo.y, 0, 1)), Vec2(g.uvMax.x, g.uvMax.y), c});
            out.textVertices.push_back({Vec3(model * Vec4(hi.x, hi.y, 0, 1)), Vec2(g.uvMax.x, g.uvMin.y), c});
            out.textVertices.push_back({Vec3(model * Vec4(lo.x, hi.y, 0, 1)), Vec2(g.uvMin.x, g.uvMin.y), c});
        }
    }
}

}  // namespace engine
