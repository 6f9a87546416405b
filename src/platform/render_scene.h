// What the game sets so that something can be seen: mesh renderers of
// primitive meshes, a directional light, the sky and fog, world-space labels
// and bars. No GL here — the renderer in backends/render/ is an observer that
// reads these every frame; the headless run keeps them as plain data.
//
// Every renderable registers itself with the RenderRegistry while it is
// active and enabled (OnEnable / OnDisable), so the renderer walks flat
// lists instead of the whole object tree, and an object that is switched off
// or destroyed simply drops out of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/world.h"

namespace cf {

// Unit-sized primitives centred on the origin (Plane and RoundedPanel lie in
// XZ / XY; see each entry). Scale the transform to size them.
enum class PrimitiveMesh : uint8_t {
  Box,           // 1 x 1 x 1
  Sphere,        // diameter 1
  Capsule,       // diameter 1, height 2 along Y (as common engines have it)
  Cylinder,      // diameter 1, height 2 along Y
  Cone,          // base diameter 1 at y = -0.5, tip at y = +0.5
  Plane,         // 1 x 1 in XZ, facing +Y
  RoundedPanel,  // 1 x 1 in XY facing -Z (towards a camera looking down +Z), rounded corners
  Count
};
const char* PrimitiveMeshName(PrimitiveMesh m);

// How a surface is shaded. Patterns are drawn by the shader from the mesh's
// own metric coordinates, so the game ships no textures for them.
enum class SurfaceMaterial : uint8_t {
  Lit,      // plain colour, sun, shadows and hemispheric ambient
  Road,     // asphalt in the colour, kerbs at the edges, lane dashes and bands
            // that stream past; materialParam = distance along the road of the centre
  Pit,      // a Plane that shows a shaft going down materialParam units: walls
            // darkening with depth to a black floor (a hole with depth, drawn on its lid)
  Checker,  // white squares on the colour, materialParam = square size (start and finish lines)
  Tiles,    // stone tiles of materialParam size in the colour, each a touch different
  Count
};

class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Color color = Color::White();  // alpha < 1 draws in the transparent pass
  float emission = 0;            // 0 lit, 1 full colour regardless of light
  bool castShadows = true;       // drawn into the sun's shadow map
  bool contactShadow = false;    // a soft blob on the ground under the object (feet of units)
  bool receiveFog = true;
  SurfaceMaterial material = SurfaceMaterial::Lit;
  float materialParam = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderRegistry;
  std::size_t registryIndex_ = SIZE_MAX;
};

// Directional light: shines along its transform's forward. Ambient is
// hemispheric: `ambient` from above, `groundAmbient` from below, blended by
// the surface's facing, so undersides read darker without going black.
class Light : public Component {
 public:
  Color color = Color::White();
  float intensity = 1.0f;
  Color ambient{0.45f, 0.48f, 0.55f, 1.0f};
  Color groundAmbient{0.30f, 0.28f, 0.26f, 1.0f};

  void OnEnable() override;
  void OnDisable() override;
  Vec3 direction() const { return transform()->forward(); }
};

// Text floating at a world point, facing the screen (unit names, "+5" on gates).
class WorldLabel : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float height = 0.5f;  // world units of a capital letter
  float scale = 1.0f;   // a passing swell on top of the height (a count that just changed)
  Vec3 offset{};        // from the transform's position
  bool outline = true;
  Color outlineColor{0.05f, 0.07f, 0.16f, 0.9f};  // a dark rim, so white reads on pale panels
  Color badge{0, 0, 0, 0};                        // a disc behind the text when opaque (a unit's level on the board)

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderRegistry;
  std::size_t registryIndex_ = SIZE_MAX;
};

// A horizontal bar at a world point, facing the screen (health bars).
class WorldBar : public Component {
 public:
  float fill = 1.0f;  // 0..1
  Color fillColor{0.2f, 0.85f, 0.3f, 1.0f};
  Color backColor{0.1f, 0.1f, 0.1f, 0.8f};
  Vec2 size{1.0f, 0.14f};  // world units
  Vec3 offset{0, 2.2f, 0};

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderRegistry;
  std::size_t registryIndex_ = SIZE_MAX;
};

// Many unmoving pieces (trees, rocks, fences, kerb posts) as one component:
// the scenery of a level is hundreds of primitives that never change, and
// as plain records they cost no objects, no per-frame transform walk and
// nothing at load beyond filling this list. Drawn instanced with the rest.
struct StaticInstance {
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Mat4 matrix;
  Color color = Color::White();
  bool castShadows = true;
  SurfaceMaterial material = SurfaceMaterial::Lit;
  float materialParam = 0;
  float emission = 0;
};

class StaticMeshBatch : public Component {
 public:
  std::vector<StaticInstance> items;

  StaticInstance& Add(PrimitiveMesh mesh, Vec3 position, Quat rotation, Vec3 scale, Color color) {
    items.push_back({mesh, Mat4::TRS(position, rotation, scale), color});
    return items.back();
  }
  void OnEnable() override;
  void OnDisable() override;
};

// The look of the whole view: a sky gradient by elevation, a ground plane
// to the horizon (drawn by the sky pass, so it costs no geometry and has no
// edge), distance fog, the sun's shadow map and the strength of contact
// blobs. One per world, set by scene builders (themes in presentation/).
struct RenderSettings {
  Color skyTop{0.35f, 0.62f, 0.95f, 1.0f};
  Color skyHorizon{0.80f, 0.90f, 1.00f, 1.0f};
  Color fogColor{0.80f, 0.90f, 1.00f, 1.0f};
  float fogStart = 30.0f;
  float fogEnd = 90.0f;
  bool fog = true;
  bool ground = false;  // the endless ground plane
  float groundY = -3.0f;
  Color groundColor{0.45f, 0.68f, 0.35f, 1.0f};  // patches of two shades
  Color groundColor2{0.38f, 0.60f, 0.30f, 1.0f};
  float groundPatch = 6.0f;      // world size of a patch
  bool shadows = true;           // the sun's shadow map
  float shadowDarkness = 0.55f;  // share of sunlight a shadow takes away
  float shadowRange = 34.0f;     // half size of the shadowed square around the view's focus
  float shadowStrength = 0.35f;  // darkening at a contact blob's centre
  float shadowGroundY = 0.0f;    // blobs lie on this plane
};

class RenderRegistry : public System {
 public:
  static RenderRegistry& Of(World& w) { return w.GetSystem<RenderRegistry>(); }

  const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<WorldLabel*>& labels() const { return labels_.Read(); }
  const std::vector<WorldBar*>& bars() const { return bars_.Read(); }
  const std::vector<StaticMeshBatch*>& staticBatches() const { return batches_; }
  // The first registered light, or nullptr (the renderer then uses a default sun).
  Light* mainLight() const { return lights_.empty() ? nullptr : lights_.front(); }

  RenderSettings settings;

  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  template <class T>
  static void AddTo(std::vector<T*>& v, T* p) {
    v.push_back(p);
  }
  template <class T>
  static void RemoveFrom(std::vector<T*>& v, T* p) {
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i] == p) {
        v.erase(v.begin() + long(i));  // order kept: the first light stays the main one
        return;
      }
  }
  std::vector<Light*>& lightList() { return lights_; }
  std::vector<StaticMeshBatch*>& batchList() { return batches_; }

  // Labels and bars are drawn in the order they came (a later one over an
  // earlier one), and a battle's start or end hides hundreds of them in one
  // frame: each keeps its place in its list, a removal leaves a hole, and the
  // holes close up in one pass when the list is next read.
  template <class T>
  class DrawList {
   public:
    void Add(T* p) {
      if (p->registryIndex_ != SIZE_MAX) return;
      p->registryIndex_ = items_.size();
      items_.push_back(p);
    }
    void Remove(T* p) {
      std::size_t i = p->registryIndex_;
      if (i == SIZE_MAX || i >= items_.size() || items_[i] != p) return;
      items_[i] = nullptr;
      ++holes_;
      p->registryIndex_ = SIZE_MAX;
    }
    const std::vector<T*>& Read() const {
      if (holes_ > 0) {
        std::erase(items_, nullptr);
        for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->registryIndex_ = i;
        holes_ = 0;
      }
      return items_;
    }

   private:
    mutable std::vector<T*> items_;
    mutable std::size_t holes_ = 0;
  };
  DrawList<WorldLabel>& labelList() { return labels_; }
  DrawList<WorldBar>& barList() { return bars_; }

 private:
  std::vector<MeshRenderer*> meshes_;
  std::vector<Light*> lights_;
  DrawList<WorldLabel> labels_;
  DrawList<WorldBar> bars_;
  std::vector<StaticMeshBatch*> batches_;
};

// Convenience for template builders: a child object with one mesh renderer.
MeshRenderer* CreatePrimitive(std::string name, PrimitiveMesh mesh, Transform* parent, Vec3 localPosition,
                              Vec3 localScale, Color color);

}  // namespace cf
