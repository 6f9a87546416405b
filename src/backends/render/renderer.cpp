#include "backends/render/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "backends/render/effect_geometry.h"
#include "backends/render/primitive_meshes.h"
#include "backends/render/ui_geometry.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/effects.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/render_scene.h"
#include "platform/ui_rect.h"
#include "platform/ui_sprites.h"
#include "platform/world.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace cf {
namespace {

const char* kMeshVs = R"(#version 300 es
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec4 iM0;
layout(location=3) in vec4 iM1;
layout(location=4) in vec4 iM2;
layout(location=5) in vec4 iM3;
layout(location=6) in vec4 iColor;
layout(location=7) in vec2 iParams;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vParams;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = transpose(inverse(mat3(m))) * aNormal;
  vColor = iColor;
  vParams = iParams;
  gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vParams;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec4 uFog;  // start, end, on, unused
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
  vec3 n = normalize(vNormal);
  // Both faces lit alike: the primitives are drawn without culling.
  float ndl = abs(dot(n, -uLightDir));
  vec3 lit = vColor.rgb * (uAmbient + uLightColor * ndl);
  vec3 c = mix(lit, vColor.rgb, clamp(vParams.x, 0.0, 1.0));
  float f = clamp((distance(vWorld, uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFog.z * vParams.y;
  oColor = vec4(mix(c, uFogColor, f), vColor.a);
}
)";

const char* kSkyVs = R"(#version 300 es
out float vT;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vT = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
const char* kSkyFs = R"(#version 300 es
precision mediump float;
in float vT;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 oColor;
void main() { oColor = vec4(mix(uHorizon, uTop, smoothstep(0.0, 1.0, vT)), 1.0); }
)";

const char* kBlobVs = R"(#version 300 es
layout(location=0) in vec2 aCorner;
layout(location=1) in vec4 iBlob;  // centre x, y, z, radius
uniform mat4 uViewProj;
out vec2 vUv;
void main() {
  vUv = aCorner * 2.0;
  gl_Position = uViewProj * vec4(iBlob.x + aCorner.x * 2.0 * iBlob.w, iBlob.y, iBlob.z + aCorner.y * 2.0 * iBlob.w, 1.0);
}
)";
const char* kBlobFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform float uStrength;
out vec4 oColor;
void main() {
  float d = length(vUv);
  oColor = vec4(0.0, 0.0, 0.0, uStrength * (1.0 - smoothstep(0.3, 1.0, d)));
}
)";

const char* kUiVs = R"(#version 300 es
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
layout(location=3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uSprites;
uniform sampler2D uFont;
out vec4 oColor;
void main() {
  if (vMode < 0.5) oColor = texture(uSprites, vUv) * vColor;
  else oColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r);
}
)";

GLuint Compile(GLenum type, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

struct Instance {
  float m[16];
  float color[4];
  float params[2];
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

}  // namespace

struct Renderer::Impl {
  GLuint meshProg = 0, skyProg = 0, blobProg = 0, uiProg = 0;
  GLuint uiVao = 0, uiVbo = 0, spriteTex = 0, fontTex = 0;
  uint64_t fontVersion = ~uint64_t(0);
  const Font* fontUploaded = nullptr;
  std::vector<UiVertex> ui;
  std::array<GpuMesh, std::size_t(PrimitiveMesh::Count)> meshes{};
  GLuint instanceVbo = 0;
  GLuint blobVao = 0, blobQuad = 0, blobInstances = 0;
  GLuint skyVao = 0;
  std::array<std::vector<Instance>, std::size_t(PrimitiveMesh::Count)> opaque;
  struct Transparent {
    float depth;
    PrimitiveMesh mesh;
    Instance inst;
  };
  std::vector<Transparent> transparent;
  std::vector<Instance> staging;
  std::vector<float> blobs;
  std::vector<UiVertex> overlay;
  std::vector<ParticleQuad> particles;
  std::vector<TrailSegment> trailSegments;
  bool warnedNoCamera = false;

  ~Impl() {
    for (auto& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    GLuint bufs[] = {instanceVbo, blobQuad, blobInstances};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {blobVao, skyVao};
    glDeleteVertexArrays(2, vaos);
    for (GLuint p : {meshProg, skyProg, blobProg, uiProg}) glDeleteProgram(p);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    GLuint tex[] = {spriteTex, fontTex};
    glDeleteTextures(2, tex);
  }
};

Renderer::Renderer() = default;
Renderer::~Renderer() { delete impl_; }

bool Renderer::Init(std::string& error) {
  delete impl_;
  impl_ = new Impl;
  ready_ = false;
  Impl& r = *impl_;
  r.meshProg = Link(kMeshVs, kMeshFs, error);
  if (r.meshProg) r.skyProg = Link(kSkyVs, kSkyFs, error);
  if (r.skyProg) r.blobProg = Link(kBlobVs, kBlobFs, error);
  if (r.blobProg) r.uiProg = Link(kUiVs, kUiFs, error);
  if (!r.uiProg) return false;

  // The UI: one vertex stream, the sprite atlas (RGBA) and the font atlas (coverage).
  glGenVertexArrays(1, &r.uiVao);
  glGenBuffers(1, &r.uiVbo);
  glBindVertexArray(r.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, mode)));
  glBindVertexArray(0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const SpriteAtlas& atlas = SpriteAtlas::Get();
  glGenTextures(1, &r.spriteTex);
  glBindTexture(GL_TEXTURE_2D, r.spriteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width(), atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               atlas.pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenTextures(1, &r.fontTex);
  glBindTexture(GL_TEXTURE_2D, r.fontTex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenBuffers(1, &r.instanceVbo);
  for (int k = 0; k < int(PrimitiveMesh::Count); ++k) {
    MeshData d = BuildPrimitiveMesh(PrimitiveMesh(k));
    GpuMesh& g = r.meshes[std::size_t(k)];
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint16_t)), d.indices.data(),
                 GL_STATIC_DRAW);
    g.count = GLsizei(d.indices.size());
    // Instance attributes: pointers are set per batch (their offset moves).
    for (GLuint a = 2; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }

  const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &r.blobVao);
  glGenBuffers(1, &r.blobQuad);
  glGenBuffers(1, &r.blobInstances);
  glBindVertexArray(r.blobVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.blobQuad);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, r.blobInstances);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glVertexAttribDivisor(1, 1);

  glGenVertexArrays(1, &r.skyVao);
  glBindVertexArray(0);
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "GL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  ready_ = true;
  return true;
}

namespace {

Instance MakeInstance(const MeshRenderer& mr) {
  Instance in;
  std::memcpy(in.m, mr.transform()->localToWorldMatrix().m, sizeof in.m);
  in.color[0] = mr.color.r;
  in.color[1] = mr.color.g;
  in.color[2] = mr.color.b;
  in.color[3] = mr.color.a;
  in.params[0] = mr.emission;
  in.params[1] = mr.receiveFog ? 1.0f : 0.0f;
  return in;
}

}  // namespace

void Renderer::Render(World& w, int width, int height) {
  stats_ = {};
  if (!ready_ || width <= 0 || height <= 0) return;
  Impl& r = *impl_;
  RenderRegistry& reg = RenderRegistry::Of(w);
  const RenderSettings& rs = reg.settings;

  glViewport(0, 0, width, height);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glClearColor(rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // 1. Sky.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(r.skyProg);
  glUniform3f(glGetUniformLocation(r.skyProg, "uTop"), rs.skyTop.r, rs.skyTop.g, rs.skyTop.b);
  glUniform3f(glGetUniformLocation(r.skyProg, "uHorizon"), rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b);
  glBindVertexArray(r.skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  Camera* cam = Camera::main();
  if (!cam) {
    // Screens without a 3D view (the loading screen) are UI only.
    if (!r.warnedNoCamera) Log::Warning("Renderer: no active camera; drawing the sky and the UI only");
    r.warnedNoCamera = true;
    RenderUi(w, width, height);
    glBindVertexArray(0);
    return;
  }
  r.warnedNoCamera = false;
  // The camera's aspect follows the Screen; the target may differ (a screenshot size).
  float savedAspect = cam->aspectOverride;
  if (savedAspect <= 0) cam->aspectOverride = float(width) / float(height);
  Mat4 viewProj = cam->projectionMatrix() * cam->viewMatrix();
  cam->aspectOverride = savedAspect;
  Vec3 camPos = cam->transform()->position();
  Vec3 camFwd = cam->transform()->forward();

  // Gather.
  for (auto& v : r.opaque) v.clear();
  r.transparent.clear();
  r.blobs.clear();
  for (MeshRenderer* mr : reg.meshRenderers()) {
    if (mr->color.a <= 0.0f) continue;
    Instance in = MakeInstance(*mr);
    if (mr->color.a < 1.0f)
      r.transparent.push_back({Dot(mr->transform()->position() - camPos, camFwd), mr->mesh, in});
    else
      r.opaque[std::size_t(mr->mesh)].push_back(in);
    if (mr->castShadows) {
      Vec3 p = mr->transform()->position();
      Vec3 s = mr->transform()->lossyScale();
      float radius = 0.6f * std::max(std::fabs(s.x), std::fabs(s.z));
      r.blobs.insert(r.blobs.end(), {p.x, rs.shadowGroundY + 0.02f, p.z, radius});
    }
  }

  // Effects join the transparent pass: particles as small glowing spheres,
  // trail segments as thin stretched boxes (low-poly, and instanced like the rest).
  r.particles.clear();
  r.trailSegments.clear();
  if (EffectsSystem* fx = w.FindSystem<EffectsSystem>()) {
    for (const auto& ref : fx->emitters())
      if (ParticleEmitter* e = ref.get()) BuildParticles(*e, r.particles);
    double now = w.time().time;
    for (const auto& ref : fx->trails())
      if (TrailRenderer* t = ref.get(); t && t->gameObject()->activeInHierarchy()) BuildTrail(*t, now, r.trailSegments);
  }
  auto pushEffect = [&](Vec3 pos, Quat rot, Vec3 scale, Color c, PrimitiveMesh mesh) {
    Instance in;
    std::memcpy(in.m, Mat4::TRS(pos, rot, scale).m, sizeof in.m);
    in.color[0] = c.r;
    in.color[1] = c.g;
    in.color[2] = c.b;
    in.color[3] = std::min(c.a, 0.999f);  // always blended
    in.params[0] = 0.7f;
    in.params[1] = 1.0f;
    r.transparent.push_back({Dot(pos - camPos, camFwd), mesh, in});
  };
  for (const ParticleQuad& p : r.particles)
    pushEffect(p.position, Quat{}, Vec3::One() * p.size, p.color, PrimitiveMesh::Sphere);
  for (const TrailSegment& s : r.trailSegments) {
    Vec3 d = s.to - s.from;
    float len = d.Length();
    if (len < 1e-5f) continue;
    pushEffect((s.from + s.to) * 0.5f, Quat::LookRotation(d / len), {s.width, s.width * 0.25f, len}, s.color,
               PrimitiveMesh::Box);
  }
  stats_.particles = int(r.particles.size());
  stats_.trailSegments = int(r.trailSegments.size());

  Light* light = reg.mainLight();
  Vec3 ld = light ? light->direction() : Vec3{0.3f, -1.0f, 0.4f}.Normalized();
  Color lc = light ? light->color : Color::White();
  float li = light ? light->intensity : 1.0f;
  Color amb = light ? light->ambient : Color{0.45f, 0.48f, 0.55f};

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glUseProgram(r.meshProg);
  glUniformMatrix4fv(glGetUniformLocation(r.meshProg, "uViewProj"), 1, GL_FALSE, viewProj.m);
  glUniform3f(glGetUniformLocation(r.meshProg, "uLightDir"), ld.x, ld.y, ld.z);
  glUniform3f(glGetUniformLocation(r.meshProg, "uLightColor"), lc.r * li, lc.g * li, lc.b * li);
  glUniform3f(glGetUniformLocation(r.meshProg, "uAmbient"), amb.r, amb.g, amb.b);
  glUniform3f(glGetUniformLocation(r.meshProg, "uCamPos"), camPos.x, camPos.y, camPos.z);
  glUniform4f(glGetUniformLocation(r.meshProg, "uFog"), rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f, 0);
  glUniform3f(glGetUniformLocation(r.meshProg, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);

  // All instances of the frame go into one buffer; batches point into it.
  r.staging.clear();
  struct Batch {
    PrimitiveMesh mesh;
    std::size_t first, count;
  };
  std::vector<Batch> opaqueBatches, transparentBatches;
  for (int k = 0; k < int(PrimitiveMesh::Count); ++k) {
    auto& v = r.opaque[std::size_t(k)];
    if (v.empty()) continue;
    opaqueBatches.push_back({PrimitiveMesh(k), r.staging.size(), v.size()});
    r.staging.insert(r.staging.end(), v.begin(), v.end());
  }
  std::stable_sort(r.transparent.begin(), r.transparent.end(),
                   [](const Impl::Transparent& a, const Impl::Transparent& b) { return a.depth > b.depth; });
  for (const auto& t : r.transparent) {
    if (!transparentBatches.empty() && transparentBatches.back().mesh == t.mesh)
      ++transparentBatches.back().count;
    else
      transparentBatches.push_back({t.mesh, r.staging.size(), 1});
    r.staging.push_back(t.inst);
  }
  stats_.meshInstances = int(r.staging.size());
  glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r.staging.size() * sizeof(Instance)), r.staging.data(), GL_STREAM_DRAW);

  auto drawBatch = [&](const Batch& b) {
    const GpuMesh& g = r.meshes[std::size_t(b.mesh)];
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
    std::size_t base = b.first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr, GLsizei(b.count));
    ++stats_.drawCalls;
  };

  // 2. Opaque.
  for (const Batch& b : opaqueBatches) drawBatch(b);

  // 3. Blob shadows: blended, depth-tested, not written.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!r.blobs.empty()) {
    glUseProgram(r.blobProg);
    glUniformMatrix4fv(glGetUniformLocation(r.blobProg, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform1f(glGetUniformLocation(r.blobProg, "uStrength"), rs.shadowStrength);
    glBindVertexArray(r.blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.blobInstances);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r.blobs.size() * sizeof(float)), r.blobs.data(), GL_STREAM_DRAW);
    stats_.shadowBlobs = int(r.blobs.size() / 4);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(stats_.shadowBlobs));
    ++stats_.drawCalls;
  }

  // 4. Transparent, back to front.
  if (!transparentBatches.empty()) {
    glUseProgram(r.meshProg);
    for (const Batch& b : transparentBatches) drawBatch(b);
  }

  // 5. Overlay: bars and labels over everything, projected through the camera.
  r.overlay.clear();
  auto toScreen = [&](Vec3 p, float& sx, float& sy) {
    float v[4] = {p.x, p.y, p.z, 1};
    float o[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row)
      for (int c = 0; c < 4; ++c) o[row] += viewProj.at(row, c) * v[c];
    if (o[3] <= 1e-4f) return false;
    sx = (o[0] / o[3] * 0.5f + 0.5f) * float(width);
    sy = (o[1] / o[3] * 0.5f + 0.5f) * float(height);
    return true;
  };
  // World size to pixels at a point: the projected height of one unit.
  auto pixelsPerUnit = [&](Vec3 p) {
    float x0, y0, x1, y1;
    Vec3 up = cam->transform()->up();
    if (!toScreen(p, x0, y0) || !toScreen(p + up, x1, y1)) return 0.0f;
    return std::hypot(x1 - x0, y1 - y0);
  };
  for (WorldBar* bar : reg.bars()) {
    Vec3 p = bar->transform()->position() + bar->offset;
    float sx, sy;
    if (!toScreen(p, sx, sy)) continue;
    float ppu = pixelsPerUnit(p);
    float hw = bar->size.x * ppu * 0.5f, hh = std::max(2.0f, bar->size.y * ppu * 0.5f);
    float f = Clamp01(bar->fill);
    AppendSolidQuad(r.overlay, sx - hw, sy - hh, sx + hw, sy + hh, bar->backColor);
    if (f > 0)
      AppendSolidQuad(r.overlay, sx - hw + 1, sy - hh + 1, sx - hw + 1 + (2 * hw - 2) * f, sy + hh - 1, bar->fillColor);
  }
  for (WorldLabel* label : reg.labels()) {
    if (label->text.empty()) continue;
    Vec3 p = label->transform()->position() + label->offset;
    float sx, sy;
    if (!toScreen(p, sx, sy)) continue;
    float cap = std::max(4.0f, label->height * pixelsPerUnit(p));
    AppendWorldLabel(r.overlay, label->text, sx, sy, cap, label->color, label->outline, label->outlineColor);
  }
  if (!r.overlay.empty()) {
    DrawUiStream(r.overlay, width, height);
    stats_.overlayQuads = int(r.overlay.size() / 6);
  }
  RenderUi(w, width, height);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void Renderer::RenderUi(World& w, int width, int height) {
  Impl& r = *impl_;
  r.ui.clear();
  float scale = CanvasSpace::Current().scale * float(width) / float(std::max(1, Screen::width()));
  BuildUiGeometry(w, scale, r.ui);
  if (r.ui.empty()) return;
  DrawUiStream(r.ui, width, height);
  stats_.uiTriangles = int(r.ui.size() / 3);
}

void Renderer::DrawUiStream(const std::vector<UiVertex>& v, int width, int height) {
  Impl& r = *impl_;
  // Glyphs are rasterised on first use while the geometry is built; upload
  // the atlas after, and only when it changed.
  Font& font = Font::Default();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (&font != r.fontUploaded || font.atlasVersion() != r.fontVersion) {
    glBindTexture(GL_TEXTURE_2D, r.fontTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.atlasPixels().empty() ? nullptr : font.atlasPixels().data());
    r.fontUploaded = &font;
    r.fontVersion = font.atlasVersion();
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(r.uiProg);
  glUniform2f(glGetUniformLocation(r.uiProg, "uScreen"), float(width), float(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, r.spriteTex);
  glUniform1i(glGetUniformLocation(r.uiProg, "uSprites"), 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, r.fontTex);
  glUniform1i(glGetUniformLocation(r.uiProg, "uFont"), 1);
  glBindVertexArray(r.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
  glActiveTexture(GL_TEXTURE0);
  ++stats_.drawCalls;
}

std::vector<uint8_t> Renderer::ReadPixels(int width, int height) {
  std::vector<uint8_t> px(std::size_t(width) * std::size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL's rows start at the bottom; images start at the top.
  std::vector<uint8_t> row(std::size_t(width) * 4);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = px.data() + std::size_t(y) * row.size();
    uint8_t* b = px.data() + std::size_t(height - 1 - y) * row.size();
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
  return px;
}

bool Renderer::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                        std::string& error) {
  if (rgba.size() < std::size_t(width) * std::size_t(height) * 4 || width <= 0 || height <= 0) {
    error = "no pixels to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace cf
