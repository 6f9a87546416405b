#include "platform/render_scene.h"

namespace cf {

const char* PrimitiveMeshName(PrimitiveMesh m) {
  switch (m) {
    case PrimitiveMesh::Box:
      return "Box";
    case PrimitiveMesh::Sphere:
      return "Sphere";
    case PrimitiveMesh::Capsule:
      return "Capsule";
    case PrimitiveMesh::Cylinder:
      return "Cylinder";
    case PrimitiveMesh::Cone:
      return "Cone";
    case PrimitiveMesh::Plane:
      return "Plane";
    case PrimitiveMesh::RoundedPanel:
      return "RoundedPanel";
    case PrimitiveMesh::Count:
      break;
  }
  return "?";
}

// Swap-remove keeps Add / Remove O(1) for crowds of a thousand; draw order of
// opaque meshes does not matter and the transparent pass sorts by depth.
void RenderRegistry::Add(MeshRenderer* r) {
  if (r->registryIndex_ != SIZE_MAX) return;
  r->registryIndex_ = meshes_.size();
  meshes_.push_back(r);
}

void RenderRegistry::Remove(MeshRenderer* r) {
  std::size_t i = r->registryIndex_;
  if (i == SIZE_MAX || i >= meshes_.size() || meshes_[i] != r) return;
  meshes_[i] = meshes_.back();
  meshes_[i]->registryIndex_ = i;
  meshes_.pop_back();
  r->registryIndex_ = SIZE_MAX;
}

namespace {
// Components may be disabled while their world tears down; the registry is
// still alive then (systems go last) but must not be created anew.
RenderRegistry* Existing(const Component& c) { return c.world().FindSystem<RenderRegistry>(); }
}  // namespace

void MeshRenderer::OnEnable() { RenderRegistry::Of(world()).Add(this); }
void MeshRenderer::OnDisable() {
  if (auto* reg = Existing(*this)) reg->Remove(this);
}
void Light::OnEnable() { RenderRegistry::AddTo(RenderRegistry::Of(world()).lightList(), this); }
void Light::OnDisable() {
  if (auto* reg = Existing(*this)) RenderRegistry::RemoveFrom(reg->lightList(), this);
}
void WorldLabel::OnEnable() { RenderRegistry::Of(world()).labelList().Add(this); }
void WorldLabel::OnDisable() {
  if (auto* reg = Existing(*this)) reg->labelList().Remove(this);
}
void WorldBar::OnEnable() { RenderRegistry::Of(world()).barList().Add(this); }
void WorldBar::OnDisable() {
  if (auto* reg = Existing(*this)) reg->barList().Remove(this);
}

void StaticMeshBatch::OnEnable() { RenderRegistry::AddTo(RenderRegistry::Of(world()).batchList(), this); }
void StaticMeshBatch::OnDisable() {
  if (auto* reg = Existing(*this)) RenderRegistry::RemoveFrom(reg->batchList(), this);
}

MeshRenderer* CreatePrimitive(std::string name, PrimitiveMesh mesh, Transform* parent, Vec3 localPosition,
                              Vec3 localScale, Color color) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  go->transform()->SetLocalPosition(localPosition);
  go->transform()->SetLocalScale(localScale);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  return r;
}

}  // namespace cf
