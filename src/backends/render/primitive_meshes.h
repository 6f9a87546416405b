// Vertex data of the primitive meshes (positions and normals, indexed
// triangles), generated on the CPU once per renderer. Kept apart from GL so
// the shapes can be checked without a context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render_scene.h"

namespace cf {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

MeshData BuildPrimitiveMesh(PrimitiveMesh kind);

}  // namespace cf
