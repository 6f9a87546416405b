/*
 * Draws one frame of a World into whichever framebuffer the caller has bound, using GLES 3. Init
 * builds the programs, meshes and textures once; Render then gathers instances, uploads them in
 * one buffer and runs its passes in a fixed order: shadow map, sky and ground, opaque, contact
 * blobs, transparent, overlay, UI. Each pass relies on the depth and blend state left by the one
 * before. Impl owns the GL objects and the per-frame lists, so a current context is needed from
 * Init to destruction. ReadPixels and WritePng turn the result into an image.
 */
#include "backends/render/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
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

// Locations 2 to 5 carry the instance matrix by columns, and the normal goes through the inverse
// transpose so that uneven scaling keeps it perpendicular. Surface patterns are measured in world
// units: a box scaled to 6 wide has vLocal.x from -3 to 3 and vHalf.x of 3. The camera is brought
// into object space only for material 2, as the matrix inverse is wasted work for the others.
const char* kMeshVs = R"(#version 300 es
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec4 iM0;
layout(location=3) in vec4 iM1;
layout(location=4) in vec4 iM2;
layout(location=5) in vec4 iM3;
layout(location=6) in vec4 iColor;
layout(location=7) in vec4 iParams;  // emission, fog, material, material parameter
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform vec3 uCamPos;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec4 vParams;
out vec3 vLocal;     // object coordinates in world units (unit mesh times scale)
out vec3 vHalf;      // half the object's size
out vec3 vCamLocal;  // the camera in the same coordinates (pits only)
out highp vec4 vShadow;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = transpose(inverse(mat3(m))) * aNormal;
  vColor = iColor;
  vParams = iParams;
  vec3 scale = vec3(length(iM0.xyz), length(iM1.xyz), length(iM2.xyz));
  vLocal = aPos * scale;
  vHalf = scale * 0.5;
  vCamLocal = vec3(0.0);
  if (iParams.z > 1.5 && iParams.z < 2.5) vCamLocal = (inverse(m) * vec4(uCamPos, 1.0)).xyz * scale;
  vShadow = uShadowMat * w;
  gl_Position = uViewProj * w;
}
)";

// Shared by the mesh and the ground shaders: the sun's shadow map, sampled
// four times with hardware comparison for soft edges.
#define CF_SHADOW_GLSL                                                                 \
  "uniform highp sampler2DShadow uShadowMap;\n"                                        \
  "uniform vec4 uShadow;  // on, texel size, bias, darkness\n"                         \
  "float ShadowAt(highp vec4 s, float ndl) {\n"                                        \
  "  if (uShadow.x < 0.5) return 1.0;\n"                                               \
  "  highp vec3 p = s.xyz / s.w;\n"                                                    \
  "  if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0 || p.z > 1.0) return 1.0;\n" \
  "  highp float z = p.z - uShadow.z * (1.0 + 3.0 * (1.0 - ndl));\n"                   \
  "  highp float t = uShadow.y * 0.9;\n"                                               \
  "  float lit = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), z));\n"                 \
  "  lit += texture(uShadowMap, vec3(p.xy + vec2(t, -t), z));\n"                       \
  "  lit += texture(uShadowMap, vec3(p.xy + vec2(-t, t), z));\n"                       \
  "  lit += texture(uShadowMap, vec3(p.xy + vec2(t, t), z));\n"                        \
  "  return 1.0 - uShadow.w * (1.0 - lit * 0.25);\n"                                   \
  "}\n"

// The material numbers tested here must agree with the values of SurfaceMaterial, which
// MakeInstance passes as a float. A road 6 wide has vHalf.x = 3, so its dashed lines sit 1 unit
// either side of the middle and split it into three lanes. The pit follows the view ray to the
// nearest wall or the floor and skips sunlight: halfway down, k is 0.5 and the wall keeps 0.08 +
// 0.92 * 0.25 = 0.31 of its colour. Emission 1 shows the plain instance colour, without pattern or
// light; fog is mixed in last.
const char* kMeshFs =
    "#version 300 es\n"
    "precision mediump float;\n" CF_SHADOW_GLSL R"(
in vec3 vNormal;
in highp vec3 vWorld;
in vec4 vColor;
in vec4 vParams;
in highp vec3 vLocal;
in vec3 vHalf;
in highp vec3 vCamLocal;
in highp vec4 vShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform highp vec3 uCamPos;
uniform vec4 uFog;  // start, end, on, unused
uniform vec3 uFogColor;
out vec4 oColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
// 1 inside a band of half width w around 0, smoothed over a pixel.
float Band(float d, float w) {
  float aa = max(fwidth(d), 1e-4);
  return 1.0 - smoothstep(w - aa, w + aa, abs(d));
}

vec3 RoadColor(vec3 base) {
  float u = vLocal.x, v = vLocal.z + vParams.w;
  float edge = vHalf.x - abs(u);
  vec3 c = base * (0.95 + 0.07 * step(2.0, mod(v, 4.0)));  // bands that stream past
  float dash = step(mod(v, 2.6), 1.4);
  c = mix(c, vec3(0.96, 0.96, 0.92), Band(abs(u) - vHalf.x / 3.0, 0.07) * dash);
  float kerb = 1.0 - smoothstep(0.36, 0.36 + max(fwidth(edge), 1e-4), edge);
  vec3 kerbColor = mod(floor(v / 0.9), 2.0) < 1.0 ? vec3(0.90, 0.16, 0.14) : vec3(0.97);
  c = mix(c * (1.0 - 0.35 * Band(edge - 0.42, 0.05)), kerbColor, kerb);
  return c;
}

// A shaft under the lid: walls to depth d, darker the deeper, and a black floor.
vec3 PitColor(vec3 base) {
  float depth = max(vParams.w, 0.2);
  vec3 P = vLocal;
  vec3 d = P - vCamLocal;
  if (d.y > -1e-4) return base * 0.1;
  float tx = abs(d.x) > 1e-5 ? ((d.x > 0.0 ? vHalf.x : -vHalf.x) - P.x) / d.x : 1e9;
  float tz = abs(d.z) > 1e-5 ? ((d.z > 0.0 ? vHalf.z : -vHalf.z) - P.z) / d.z : 1e9;
  float ty = (-depth - P.y) / d.y;
  float t = min(ty, min(tx, tz));
  vec3 h = P + d * t;
  float k = clamp(1.0 + h.y / depth, 0.0, 1.0);  // 1 at the rim, 0 at the floor
  vec3 wall = base * (tx < tz ? 0.7 : 1.0) * (0.08 + 0.92 * k * k);
  wall *= 0.9 + 0.1 * step(0.5, fract(h.y * 1.3));  // layers of earth
  return t >= ty ? base * 0.04 : wall;
}

vec3 CheckerColor(vec3 base) {
  vec2 q = floor(vLocal.xz / max(vParams.w, 0.05));
  return mod(q.x + q.y, 2.0) < 1.0 ? base : vec3(0.96);
}

vec3 TileColor(vec3 base, vec3 n) {
  vec2 uv = abs(n.y) > 0.5 ? vLocal.xz : vec2(vLocal.x + vLocal.z, vLocal.y);
  vec2 g = uv / max(vParams.w, 0.05);
  vec2 f = fract(g);
  float line = min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y));
  vec3 c = base * (0.9 + 0.16 * Hash(floor(g)));
  return c * (1.0 - 0.3 * (1.0 - smoothstep(0.0, 0.05 + fwidth(g.x), line)));
}

void main() {
  vec3 n = normalize(vNormal);
  vec3 toCam = uCamPos - vWorld;
  if (dot(n, toCam) < 0.0) n = -n;  // primitives are drawn without culling
  float fog = clamp((length(toCam) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFog.z * vParams.y;
  vec3 base = vColor.rgb;
  int material = int(vParams.z + 0.5);
  if (material == 2) {
    oColor = vec4(mix(PitColor(base), uFogColor, fog), vColor.a);
    return;
  }
  if (material == 1) base = RoadColor(base);
  else if (material == 3) base = CheckerColor(base);
  else if (material == 4) base = TileColor(base, n);
  float ndl = max(dot(n, -uLightDir), 0.0);
  float sun = ndl * ShadowAt(vShadow, ndl);
  vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
  vec3 lit = base * (ambient + uLightColor * sun);
  // A faint rim keeps silhouettes apart from what stands behind them.
  float rim = pow(1.0 - max(dot(n, normalize(toCam)), 0.0), 3.0);
  lit += uAmbient * rim * 0.22;
  vec3 c = mix(lit, vColor.rgb, clamp(vParams.x, 0.0, 1.0));
  oColor = vec4(mix(c, uFogColor, fog), vColor.a);
}
)";

// Uses the same attribute locations as the mesh shader, so drawBatch can feed either program from
// the same vertex arrays.
const char* kDepthVs = R"(#version 300 es
layout(location=0) in vec3 aPos;
layout(location=2) in vec4 iM0;
layout(location=3) in vec4 iM1;
layout(location=4) in vec4 iM2;
layout(location=5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";
// The colour goes nowhere, since the shadow framebuffer has its draw buffer set to none; only
// depth is kept.
const char* kDepthFs = R"(#version 300 es
precision mediump float;
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// The sky and the endless ground in one full-screen pass: each pixel's view
// ray either meets the ground plane (shaded, shadowed, fogged, and its depth
// written so the scene sorts against it) or shows the sky by its elevation.
const char* kSkyVs = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
// The view ray comes from unprojecting the pixel on the near and far planes. Ground is drawn only
// for rays pointing down from a camera above it; other pixels keep depth 1, the farthest value, so
// that later geometry passes in front of the sky. Ground depth is computed with the same matrix as
// the meshes and mapped to 0..1, for example 0.9 to 0.95, or objects would sink into or float over
// the ground.
const char* kSkyFs =
    "#version 300 es\n"
    "precision highp float;\n" CF_SHADOW_GLSL R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uGround;
uniform vec3 uGround2;
uniform vec4 uGroundParams;  // height, on, patch size, far distance
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 oColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 p0 = a.xyz / a.w;
  vec3 d = normalize(b.xyz / b.w - p0);
  float e = clamp(d.y, 0.0, 1.0);
  vec3 c = mix(uHorizon, uTop, smoothstep(0.0, 0.55, e));
  float sun = max(dot(d, -uSunDir), 0.0);
  c += uSunColor * (pow(sun, 600.0) * 0.7 + pow(sun, 10.0) * 0.10);
  float depth = 1.0;
  if (uGroundParams.y > 0.5 && d.y < -1e-4 && uCamPos.y > uGroundParams.x) {
    float t = (uGroundParams.x - uCamPos.y) / d.y;
    vec3 h = uCamPos + d * t;
    vec2 q = h.xz / uGroundParams.z;
    float n = Noise(q) * 0.55 + Noise(mat2(0.8, 0.6, -0.6, 0.8) * q * 2.3) * 0.3 + Noise(q * 6.1) * 0.15;
    vec3 g = mix(uGround2, uGround, smoothstep(0.38, 0.62, n));
    float ndl = max(-uSunDir.y, 0.0);
    vec3 lit = g * (uAmbient + uSunColor * ndl * ShadowAt(uShadowMat * vec4(h, 1.0), ndl));
    // The far ground melts into the horizon with fog or without.
    float f = clamp((t - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFog.z;
    f = max(f, smoothstep(0.25, 1.0, t / uGroundParams.w));
    c = mix(lit, uFogColor, f);
    vec4 clip = uViewProj * vec4(h, 1.0);
    depth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
  }
  gl_FragDepth = depth;
  oColor = vec4(c, 1.0);
}
)";

// Corners run from -0.5 to 0.5, so doubling them and scaling by the radius gives a square lying
// flat in XZ, with vUv reaching 1 at the radius.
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
// Darkness is full within 0.3 of the radius and gone at 1, so the corners of the square stay
// invisible.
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

// Positions are in pixels with the origin at the bottom left: 0 maps to -1 and uScreen to 1.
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
// The mode lets sprites and glyphs share one draw call, which keeps their stacking order. Glyphs
// take only coverage from the font's red channel and their colour from the vertex.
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

// Returns 0 on failure and leaves the compiler's message in error, cut to the log buffer; the
// failed shader is already deleted.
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

// Returns 0 with a reason in error if either stage or the link fails, leaving no GL object behind.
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
  // Deleting attached shaders only marks them; GL frees them together with the program.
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

// Uploaded byte for byte: 24 floats, 96 bytes. The attribute pointers in drawBatch and the shader
// inputs depend on this layout, so the three must change together.
struct Instance {
  float m[16];
  float color[4];
  float params[4];  // emission, fog, material, material parameter
};

// 1024 texels over the shadowed square (about 7 cm each at the default
// range): crisp enough for soldiers and trees, a quarter of the memory and
// fill of a 2048 map on a phone.
constexpr int kShadowMapSize = 1024;

// The count is the number of indices, as glDrawElementsInstanced expects, not of vertices.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

}  // namespace

// Owns the GL names and the working lists. The lists are members so that their capacity survives
// from frame to frame; Render and RenderUi clear them before refilling.
struct Renderer::Impl {
  GLuint meshProg = 0, skyProg = 0, blobProg = 0, uiProg = 0, depthProg = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint uiVao = 0, uiVbo = 0, spriteTex = 0, fontTex = 0;
  uint64_t fontVersion = ~uint64_t(0);
  // The null pointer matches no font, so the first DrawUiStream uploads the atlas whatever its
  // version is.
  const Font* fontUploaded = nullptr;
  std::vector<UiVertex> ui;
  std::array<GpuMesh, std::size_t(PrimitiveMesh::Count)> meshes{};
  GLuint instanceVbo = 0;
  GLuint blobVao = 0, blobQuad = 0, blobInstances = 0;
  GLuint skyVao = 0;
  // Opaque instances per mesh: shadow casters first, then the rest.
  std::array<std::vector<Instance>, std::size_t(PrimitiveMesh::Count)> opaque, opaqueNoCast;
  // Carries its mesh along, because these are sorted by depth across all shapes instead of being
  // grouped per mesh.
  struct Transparent {
    float depth;
    PrimitiveMesh mesh;
    Instance inst;
  };
  std::vector<Transparent> transparent;
  std::vector<Instance> staging;
  // Four floats per blob: centre x, y, z and radius, as kBlobVs reads them.
  std::vector<float> blobs;
  std::vector<UiVertex> overlay;
  std::vector<ParticleQuad> particles;
  std::vector<TrailSegment> trailSegments;
  bool warnedNoCamera = false;

  // Needs the context current. GL ignores the name 0 when deleting, so an Impl whose setup stopped
  // half way can be destroyed too.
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
    for (GLuint p : {meshProg, skyProg, blobProg, uiProg, depthProg}) glDeleteProgram(p);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    GLuint tex[] = {spriteTex, fontTex};
    glDeleteTextures(2, tex);
  }
};

Renderer::Renderer() = default;
Renderer::~Renderer() { delete impl_; }

// Needs a current context. It may be called again: the earlier Impl and its GL objects are dropped
// first, and ready_ stays false until the last step succeeds, which makes Render return without
// drawing.
bool Renderer::Init(std::string& error) {
  delete impl_;
  impl_ = new Impl;
  ready_ = false;
  Impl& r = *impl_;
  // Each program is linked only if the one before it succeeded, so error keeps the first failure
  // and a non-zero depthProg means that all five exist.
  r.meshProg = Link(kMeshVs, kMeshFs, error);
  if (r.meshProg) r.skyProg = Link(kSkyVs, kSkyFs, error);
  if (r.skyProg) r.blobProg = Link(kBlobVs, kBlobFs, error);
  if (r.blobProg) r.uiProg = Link(kUiVs, kUiFs, error);
  if (r.uiProg) r.depthProg = Link(kDepthVs, kDepthFs, error);
  if (!r.depthProg) return false;

  // The sun's shadow map: a depth texture compared in the shader (linear
  // filtering of the comparison gives soft edges for free).
  glGenTextures(1, &r.shadowTex);
  glBindTexture(GL_TEXTURE_2D, r.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Needed by sampler2DShadow: a lookup returns how much of the sample is lit, 1 where the
  // compared depth is at most the stored one, instead of the depth itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &r.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r.shadowTex, 0);
  // There is no colour attachment, so drawing and reading colour are switched off for this
  // framebuffer.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!shadowOk) {
    // Still a picture without them: the scene draws unshadowed.
    Log::Warning("Renderer: no depth-texture framebuffer for the shadow map; shadows are off");
    glDeleteFramebuffers(1, &r.shadowFbo);
    // Zero doubles as the flag that Render tests before running the shadow pass.
    r.shadowFbo = 0;
  }

  // The UI: one vertex stream, the sprite atlas (RGBA) and the font atlas (coverage).
  glGenVertexArrays(1, &r.uiVao);
  glGenBuffers(1, &r.uiVbo);
  glBindVertexArray(r.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
  glEnableVertexAttribArray(0);
  // The null offset means that the position comes first in UiVertex; the locations here must match
  // the inputs of kUiVs.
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
  // Only the parameters are set here; DrawUiStream allocates the image once glyphs exist. A filter
  // without mipmaps is required, as the default one would leave a single-level texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenBuffers(1, &r.instanceVbo);
  // Fills one slot per PrimitiveMesh value, so the enum value can index meshes directly when
  // drawing.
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
    // The vertex array remembers its index buffer, so this must happen while g.vao is bound;
    // drawBatch then needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint16_t)), d.indices.data(),
                 GL_STATIC_DRAW);
    g.count = GLsizei(d.indices.size());
    // Instance attributes: pointers are set per batch (their offset moves).
    for (GLuint a = 2; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      // A divisor of 1 moves to the next value once per instance instead of once per vertex.
      glVertexAttribDivisor(a, 1);
    }
  }

  // Two triangles covering a unit square centred on the origin, six corners without indices.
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
  // This records blobInstances as the source. Render refills that same buffer, so the pointer
  // never needs setting again.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glVertexAttribDivisor(1, 1);

  // Has no attributes: the sky shader makes its corners from gl_VertexID alone.
  glGenVertexArrays(1, &r.skyVao);
  glBindVertexArray(0);
  // GL keeps an error until it is read, so one check here covers the calls above.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "GL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  ready_ = true;
  return true;
}

namespace {

// The order of params is the order of iParams in the mesh shader; fog becomes a 0 or 1 factor
// there.
Instance MakeInstance(const Mat4& m, Color c, float emission, bool fog, SurfaceMaterial material, float param) {
  Instance in;
  std::memcpy(in.m, m.m, sizeof in.m);
  in.color[0] = c.r;
  in.color[1] = c.g;
  in.color[2] = c.b;
  in.color[3] = c.a;
  in.params[0] = emission;
  in.params[1] = fog ? 1.0f : 0.0f;
  in.params[2] = float(material);
  in.params[3] = param;
  return in;
}

Instance MakeInstance(const MeshRenderer& mr) {
  return MakeInstance(mr.transform()->localToWorldMatrix(), mr.color, mr.emission, mr.receiveFog, mr.material,
                      mr.materialParam);
}

// The sun's view: an orthographic box around the point the camera looks at
// on the ground, snapped to whole shadow-map texels so edges do not crawl
// while the camera follows the crowd.
Mat4 SunViewProj(Vec3 focus, Vec3 lightDir, float range) {
  // With the light almost vertical, Up would be nearly parallel to the view direction and give no
  // usable sideways axis, so Z takes its place.
  Quat rot = Quat::LookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3::Up());
  Mat4 toWorld = Mat4::TRS({}, rot, Vec3::One());
  Mat4 toLight = toWorld.Inverse();
  Vec3 f = toLight.MultiplyPoint(focus);
  // With range 32 a texel is 64 / 1024 = 0.0625 units, and a focus at 10.1 snaps to 10.0625.
  float texel = 2 * range / float(kShadowMapSize);
  f.x = std::floor(f.x / texel) * texel;
  f.y = std::floor(f.y / texel) * texel;
  // Casters up to 90 units either side of the focus along the light are kept; those beyond are
  // clipped and throw no shadow.
  constexpr float kDepth = 90.0f;
  return Mat4::Ortho(f.x - range, f.x + range, f.y - range, f.y + range, f.z - kDepth, f.z + kDepth) * toLight;
}

}  // namespace

// Expects a current context and the target framebuffer bound. The stats are cleared first, so a
// call that returns early reports zeros rather than the last frame's numbers.
void Renderer::Render(World& w, int width, int height) {
  stats_ = {};
  if (!ready_ || width <= 0 || height <= 0) return;
  auto started = std::chrono::steady_clock::now();
  Impl& r = *impl_;
  RenderRegistry& reg = RenderRegistry::Of(w);
  const RenderSettings& rs = reg.settings;
  GLint target = 0;  // the caller's framebuffer: the shadow pass binds its own
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

  // A scene without a light falls back to a slanted white sun. The direction is the way the light
  // travels, which is why the shaders negate it.
  Light* light = reg.mainLight();
  Vec3 ld = light ? light->direction() : Vec3{0.3f, -1.0f, 0.4f}.Normalized();
  Color lc = light ? light->color : Color::White();
  float li = light ? light->intensity : 1.0f;
  Color amb = light ? light->ambient : Color{0.45f, 0.48f, 0.55f};
  Color gamb = light ? light->groundAmbient : Color{0.30f, 0.28f, 0.26f};

  Camera* cam = Camera::main();
  Mat4 viewProj;
  Vec3 camPos{}, camFwd{0, 0, 1};
  if (cam) {
    // The camera's aspect follows the Screen; the target may differ (a screenshot size).
    float savedAspect = cam->aspectOverride;
    // An aspect already forced on the camera wins; otherwise the target's is lent for this one
    // matrix and put back below, so that game code does not see it change.
    if (savedAspect <= 0) cam->aspectOverride = float(width) / float(height);
    viewProj = cam->projectionMatrix() * cam->viewMatrix();
    // Moving the world by the negative offset equals moving the camera by the offset. camPos gets
    // the same offset, so fog and view rays agree with the matrix.
    if (!(cam->shakeOffset == Vec3{})) viewProj = viewProj * Mat4::TRS(-cam->shakeOffset, Quat{}, Vec3::One());
    cam->aspectOverride = savedAspect;
    camPos = cam->transform()->position() + cam->shakeOffset;
    camFwd = cam->transform()->forward();
    // Re-arms the warning, so it is logged once for each stretch without a camera and not once per
    // frame.
    r.warnedNoCamera = false;
  } else {
    // Screens without a 3D view (the loading screen) are UI only, over a
    // sky seen level from the horizon.
    if (!r.warnedNoCamera) Log::Warning("Renderer: no active camera; drawing the sky and the UI only");
    r.warnedNoCamera = true;
    // The view matrix is the inverse of the camera's pose.
    viewProj = Mat4::Perspective(60, float(width) / float(height), 0.3f, 1000) *
               Mat4::TRS({0, 0, 0}, Quat::Euler(-25, 0, 0), Vec3::One()).Inverse();
  }

  // Gather.
  for (auto& v : r.opaque) v.clear();
  for (auto& v : r.opaqueNoCast) v.clear();
  r.transparent.clear();
  r.blobs.clear();
  if (cam) {
    for (MeshRenderer* mr : reg.meshRenderers()) {
      if (mr->color.a <= 0.0f) continue;
      Instance in = MakeInstance(*mr);
      // Any alpha below 1 goes to the sorted list, keyed by distance along the camera's forward
      // axis. These instances never enter the shadow map.
      if (mr->color.a < 1.0f)
        r.transparent.push_back({Dot(mr->transform()->position() - camPos, camFwd), mr->mesh, in});
      else
        (mr->castShadows ? r.opaque : r.opaqueNoCast)[std::size_t(mr->mesh)].push_back(in);
      if (mr->contactShadow) {
        Vec3 p = mr->transform()->position();
        Vec3 sc = mr->transform()->lossyScale();
        // Based on the wider horizontal scale: at scale 1 the radius is 0.6, slightly more than
        // the shape's half width of 0.5, so the blob shows around its foot.
        float radius = 0.6f * std::max(std::fabs(sc.x), std::fabs(sc.z));
        // Raised by 0.02 so that the blob does not fight with the ground for the same depth.
        r.blobs.insert(r.blobs.end(), {p.x, rs.shadowGroundY + 0.02f, p.z, radius});
      }
    }
    for (StaticMeshBatch* b : reg.staticBatches())
      for (const StaticInstance& si : b->items) {
        if (si.color.a <= 0.0f) continue;
        // Static instances carry no fog switch here and are always fogged.
        Instance in = MakeInstance(si.matrix, si.color, si.emission, true, si.material, si.materialParam);
        if (si.color.a < 1.0f) {
          // Elements 12 to 14 hold the translation of a column-major matrix, and so the instance's
          // position.
          Vec3 p{si.matrix.m[12], si.matrix.m[13], si.matrix.m[14]};
          r.transparent.push_back({Dot(p - camPos, camFwd), si.mesh, in});
        } else {
          (si.castShadows ? r.opaque : r.opaqueNoCast)[std::size_t(si.mesh)].push_back(in);
        }
      }
  }

  // Effects join the transparent pass: particles as small glowing spheres,
  // trail segments as thin stretched boxes (low-poly, and instanced like the rest).
  r.particles.clear();
  r.trailSegments.clear();
  // Without a camera the function returns before the transparent pass, so no effects are gathered.
  if (EffectsSystem* fx = cam ? w.FindSystem<EffectsSystem>() : nullptr) {
    for (const auto& ref : fx->emitters())
      if (ParticleEmitter* e = ref.get()) BuildParticles(*e, r.particles);
    double now = w.time().time;
    for (const auto& ref : fx->trails())
      if (TrailRenderer* t = ref.get(); t && t->gameObject()->activeInHierarchy()) BuildTrail(*t, now, r.trailSegments);
  }
  auto pushEffect = [&](Vec3 pos, Quat rot, Vec3 scale, Color c, PrimitiveMesh mesh) {
    c.a = std::min(c.a, 0.999f);  // always blended
    // Emission 0.7 lets the effect's own colour dominate, so sparks stay bright on the side away
    // from the sun.
    Instance in = MakeInstance(Mat4::TRS(pos, rot, scale), c, 0.7f, true, SurfaceMaterial::Lit, 0);
    r.transparent.push_back({Dot(pos - camPos, camFwd), mesh, in});
  };
  for (const ParticleQuad& p : r.particles)
    pushEffect(p.position, Quat{}, Vec3::One() * p.size, p.color, PrimitiveMesh::Sphere);
  for (const TrailSegment& sg : r.trailSegments) {
    Vec3 d = sg.to - sg.from;
    float len = d.Length();
    // Dividing by a length near zero would give no usable direction for the box.
    if (len < 1e-5f) continue;
    // The unit box is centred on the segment's middle and stretched along Z by its length: from z
    // = 0 to z = 2 gives centre 1 and scale 2. Its thickness is a quarter of its width.
    pushEffect((sg.from + sg.to) * 0.5f, Quat::LookRotation(d / len), {sg.width, sg.width * 0.25f, len}, sg.color,
               PrimitiveMesh::Box);
  }
  stats_.particles = int(r.particles.size());
  stats_.trailSegments = int(r.trailSegments.size());

  // All instances of the frame go into one buffer; batches point into it.
  r.staging.clear();
  // A range of staging. The first casters entries throw shadows, so the shadow pass can draw just
  // the start of the range.
  struct Batch {
    PrimitiveMesh mesh;
    std::size_t first, count, casters;
  };
  std::vector<Batch> opaqueBatches, transparentBatches;
  for (int k = 0; k < int(PrimitiveMesh::Count); ++k) {
    auto& cast = r.opaque[std::size_t(k)];
    auto& rest = r.opaqueNoCast[std::size_t(k)];
    if (cast.empty() && rest.empty()) continue;
    // The offset must be read before the inserts below. With 3 casters and 2 others, count is 5
    // and casters is 3: the shadow pass draws 3 instances and the opaque pass all 5.
    opaqueBatches.push_back({PrimitiveMesh(k), r.staging.size(), cast.size() + rest.size(), cast.size()});
    r.staging.insert(r.staging.end(), cast.begin(), cast.end());
    r.staging.insert(r.staging.end(), rest.begin(), rest.end());
    stats_.shadowCasters += int(cast.size());
  }
  // Farthest first, as blending needs. Being stable, the sort keeps equally distant instances in
  // gathering order.
  std::stable_sort(r.transparent.begin(), r.transparent.end(),
                   [](const Impl::Transparent& a, const Impl::Transparent& b) { return a.depth > b.depth; });
  for (const auto& t : r.transparent) {
    // Only neighbours in the sorted order are merged, which keeps it intact: sphere, sphere, box,
    // sphere becomes three batches.
    if (!transparentBatches.empty() && transparentBatches.back().mesh == t.mesh)
      ++transparentBatches.back().count;
    else
      transparentBatches.push_back({t.mesh, r.staging.size(), 1, 0});
    r.staging.push_back(t.inst);
  }
  // Counts transparent instances and effects as well as the opaque ones.
  stats_.meshInstances = int(r.staging.size());
  glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
  // Uploaded once, before any pass, because the shadow, opaque and transparent passes all read
  // from it. An empty frame uploads zero bytes.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r.staging.size() * sizeof(Instance)), r.staging.data(), GL_STREAM_DRAW);

  // GLES 3.0 has no first-instance argument, so a batch is selected by moving the attribute
  // pointers: first = 5 starts at byte 480. The program is left alone, so the caller must bind it
  // beforehand.
  auto drawBatch = [&](PrimitiveMesh mesh, std::size_t first, std::size_t count) {
    const GpuMesh& g = r.meshes[std::size_t(mesh)];
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
    std::size_t base = first * sizeof(Instance);
    // A mat4 takes four attribute slots, one per column, each 16 bytes after the last.
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr, GLsizei(count));
    ++stats_.drawCalls;
  };

  // 1. The sun's shadow map: opaque casters around the view's focus.
  Mat4 shadowMat;  // world to shadow-map texture space
  // With no casters the map would come out empty, so the pass is skipped and the shaders are told
  // that shadows are off.
  bool shadowed = cam && rs.shadows && r.shadowFbo && stats_.shadowCasters > 0;
  if (shadowed) {
    Vec3 focus = camPos + camFwd * 20.0f;
    // Follows the view down to the ground: from 10 units up with camFwd.y = -0.5 that is 20 units
    // ahead. The cap of 60 keeps a shallow view from pushing the shadowed square far away; a level
    // view uses the fixed 20.
    if (camFwd.y < -0.05f) focus = camPos + camFwd * std::min(60.0f, (camPos.y - rs.shadowGroundY) / -camFwd.y);
    Mat4 sunViewProj = SunViewProj(focus, ld, rs.shadowRange);
    Mat4 bias;
    // Maps clip coordinates from -1..1 to the 0..1 of texture space and stored depth: -1 gives 0,
    // 0 gives 0.5.
    bias.at(0, 0) = bias.at(1, 1) = bias.at(2, 2) = 0.5f;
    bias.at(0, 3) = bias.at(1, 3) = bias.at(2, 3) = 0.5f;
    shadowMat = bias * sunViewProj;
    glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Must come before the clear, which respects the depth mask; DrawUiStream left it off on the
    // previous frame.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the sun, so that surfaces do not shadow
    // themselves. The bias in shadowParams works towards the same end on the reading side.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(r.depthProg);
    glUniformMatrix4fv(glGetUniformLocation(r.depthProg, "uLightViewProj"), 1, GL_FALSE, sunViewProj.m);
    for (const Batch& b : opaqueBatches)
      if (b.casters > 0) drawBatch(b.mesh, b.first, b.casters);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Back to the caller's framebuffer, which need not be 0 when drawing offscreen.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  }
  // In the order the shaders read uShadow: on, texel size, bias, darkness.
  const float shadowParams[4] = {shadowed ? 1.0f : 0.0f, 1.0f / float(kShadowMapSize), 0.0004f, rs.shadowDarkness};
  // Unit 2 belongs to the shadow map in both the sky and mesh programs. Unit 0 is made active
  // again because later texture binds act on the active unit.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, r.shadowTex);
  glActiveTexture(GL_TEXTURE0);

  // Set after the shadow pass, which changes the viewport to the size of its map.
  glViewport(0, 0, width, height);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glClearColor(rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // 2. Sky and ground: every pixel, writing the ground's depth.
  glEnable(GL_DEPTH_TEST);
  // GL writes depth only while the depth test is enabled, so the test stays on and is told to pass
  // everywhere.
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_BLEND);
  glUseProgram(r.skyProg);
  {
    GLuint p = r.skyProg;
    Mat4 inv = viewProj.Inverse();
    // Names the compiler dropped give location -1, which GL silently ignores.
    glUniformMatrix4fv(glGetUniformLocation(p, "uInvViewProj"), 1, GL_FALSE, inv.m);
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, viewProj.m);
    // Holds no real projection when shadows are off; the shader returns before using it.
    glUniformMatrix4fv(glGetUniformLocation(p, "uShadowMat"), 1, GL_FALSE, shadowMat.m);
    glUniform3f(glGetUniformLocation(p, "uCamPos"), camPos.x, camPos.y, camPos.z);
    glUniform3f(glGetUniformLocation(p, "uTop"), rs.skyTop.r, rs.skyTop.g, rs.skyTop.b);
    glUniform3f(glGetUniformLocation(p, "uHorizon"), rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b);
    glUniform3f(glGetUniformLocation(p, "uSunDir"), ld.x, ld.y, ld.z);
    glUniform3f(glGetUniformLocation(p, "uSunColor"), lc.r * li, lc.g * li, lc.b * li);
    glUniform3f(glGetUniformLocation(p, "uAmbient"), amb.r, amb.g, amb.b);
    glUniform3f(glGetUniformLocation(p, "uGround"), rs.groundColor.r, rs.groundColor.g, rs.groundColor.b);
    glUniform3f(glGetUniformLocation(p, "uGround2"), rs.groundColor2.r, rs.groundColor2.g, rs.groundColor2.b);
    float far = cam ? cam->farClipPlane : 1000.0f;
    // The clamps keep the shader's divisions sound: a patch of 0 becomes 0.5, and the distance at
    // which the ground fades lies between 50 and 400, so a far plane of 1000 counts as 400.
    glUniform4f(glGetUniformLocation(p, "uGroundParams"), rs.groundY, cam && rs.ground ? 1.0f : 0.0f,
                std::max(0.5f, rs.groundPatch), std::max(50.0f, std::min(far, 400.0f)));
    glUniform4f(glGetUniformLocation(p, "uFog"), rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f, 0);
    glUniform3f(glGetUniformLocation(p, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform4fv(glGetUniformLocation(p, "uShadow"), 1, shadowParams);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 2);
  }
  glBindVertexArray(r.skyVao);
  // One oversized triangle, with corners (-1,-1), (3,-1) and (-1,3), covers the screen without a
  // diagonal seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  // From here on nearer things win, tested against the depth the ground has just written.
  glDepthFunc(GL_LEQUAL);

  // The mesh passes need a real camera, so this path ends with the UI and still records its time.
  if (!cam) {
    RenderUi(w, width, height);
    glBindVertexArray(0);
    stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return;
  }

  glUseProgram(r.meshProg);
  glUniformMatrix4fv(glGetUniformLocation(r.meshProg, "uViewProj"), 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(glGetUniformLocation(r.meshProg, "uShadowMat"), 1, GL_FALSE, shadowMat.m);
  glUniform3f(glGetUniformLocation(r.meshProg, "uLightDir"), ld.x, ld.y, ld.z);
  glUniform3f(glGetUniformLocation(r.meshProg, "uLightColor"), lc.r * li, lc.g * li, lc.b * li);
  glUniform3f(glGetUniformLocation(r.meshProg, "uAmbient"), amb.r, amb.g, amb.b);
  glUniform3f(glGetUniformLocation(r.meshProg, "uGroundAmbient"), gamb.r, gamb.g, gamb.b);
  glUniform3f(glGetUniformLocation(r.meshProg, "uCamPos"), camPos.x, camPos.y, camPos.z);
  glUniform4f(glGetUniformLocation(r.meshProg, "uFog"), rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f, 0);
  glUniform3f(glGetUniformLocation(r.meshProg, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform4fv(glGetUniformLocation(r.meshProg, "uShadow"), 1, shadowParams);
  glUniform1i(glGetUniformLocation(r.meshProg, "uShadowMap"), 2);

  // 3. Opaque.
  for (const Batch& b : opaqueBatches) drawBatch(b.mesh, b.first, b.count);

  // 4. Contact blobs: blended, depth-tested, not written.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blobs and transparent surfaces are hidden by opaque ones but must not hide each other, so
  // depth is tested and not written.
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

  // 5. Transparent, back to front.
  if (!transparentBatches.empty()) {
    // The blob pass may have switched programs. The uniforms set before the opaque pass stay with
    // meshProg and need no second upload.
    glUseProgram(r.meshProg);
    for (const Batch& b : transparentBatches) drawBatch(b.mesh, b.first, b.count);
  }

  // 6. Overlay: bars and labels over everything, projected through the camera.
  r.overlay.clear();
  // Gives pixels from the bottom left: clip x = 0.5 with w = 2 is 0.25, which lands at 0.625 *
  // 1280 = 800. Returns false for points at or behind the camera, leaving sx and sy unset, so the
  // result must be checked first.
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
    // Measured along the camera's up axis, so tilting the view does not shorten the unit. Gives 0
    // if either end cannot be projected.
    Vec3 up = cam->transform()->up();
    if (!toScreen(p, x0, y0) || !toScreen(p + up, x1, y1)) return 0.0f;
    return std::hypot(x1 - x0, y1 - y0);
  };
  for (WorldBar* bar : reg.bars()) {
    Vec3 p = bar->transform()->position() + bar->offset;
    float sx, sy;
    if (!toScreen(p, sx, sy)) continue;
    float ppu = pixelsPerUnit(p);
    // A distant bar keeps at least 4 pixels of height so that it stays readable; its width shrinks
    // freely.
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
    // Capitals never get smaller than 4 pixels, however far away the label is.
    float cap = std::max(4.0f, label->height * label->scale * pixelsPerUnit(p));
    if (label->badge.a > 0) {
      // A ringed disc centred on the capitals' middle.
      float rad = cap * 0.95f, rim = cap * 0.14f, cy = sy + cap * 0.5f;
      // The larger disc in the outline colour goes first and the badge covers its middle, leaving
      // a ring: a cap height of 20 gives radius 19 and rim 2.8. The text is appended last so that
      // it lies on top.
      AppendSpriteQuad(r.overlay, "Circle", sx - rad - rim, cy - rad - rim, sx + rad + rim, cy + rad + rim,
                       label->outlineColor);
      AppendSpriteQuad(r.overlay, "Circle", sx - rad, cy - rad, sx + rad, cy + rad, label->badge);
    }
    AppendWorldLabel(r.overlay, label->text, sx, sy, cap, label->color, label->outline, label->outlineColor);
  }
  if (!r.overlay.empty()) {
    DrawUiStream(r.overlay, width, height);
    // Two triangles per quad make six vertices.
    stats_.overlayQuads = int(r.overlay.size() / 6);
  }
  // Drawn after the overlay so that screens and buttons cover the bars and labels.
  RenderUi(w, width, height);
  // DrawUiStream switched depth writes off; they are restored for the caller.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void Renderer::RenderUi(World& w, int width, int height) {
  Impl& r = *impl_;
  r.ui.clear();
  // Rescales the canvas when the target differs from the Screen: a 540 wide target for a 1080 wide
  // Screen halves it. The lower bound of 1 avoids dividing by zero.
  float scale = CanvasSpace::Current().scale * float(width) / float(std::max(1, Screen::width()));
  BuildUiGeometry(w, scale, r.ui);
  if (r.ui.empty()) return;
  DrawUiStream(r.ui, width, height);
  stats_.uiTriangles = int(r.ui.size() / 3);
}

// Shared by the overlay and the UI, and expects triangles in pixel coordinates, already in
// painting order. It leaves the depth test and depth writes off and blending on, so it has to run
// after the 3D passes.
void Renderer::DrawUiStream(const std::vector<UiVertex>& v, int width, int height) {
  Impl& r = *impl_;
  // Glyphs are rasterised on first use while the geometry is built; upload
  // the atlas after, and only when it changed.
  Font& font = Font::Default();
  // The font atlas has one byte per texel; with GL's default alignment of 4, rows of other widths
  // would be read as padded.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The pointer is compared too, since another font could happen to carry the same version number.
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
  // Alpha is blended with a source factor of one, so the target's coverage is kept: 0.5 over 1
  // stays 1, where the factors used for colour would give 0.75 and a see-through spot in a saved
  // image.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(r.uiProg);
  glUniform2f(glGetUniformLocation(r.uiProg, "uScreen"), float(width), float(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, r.spriteTex);
  glUniform1i(glGetUniformLocation(r.uiProg, "uSprites"), 0);
  // Unit 1 for the font, since 0 holds the sprites and 2 the shadow map.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, r.fontTex);
  glUniform1i(glGetUniformLocation(r.uiProg, "uFont"), 1);
  glBindVertexArray(r.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
  // Texture binds elsewhere, the atlas upload above among them, expect unit 0 to be active.
  glActiveTexture(GL_TEXTURE0);
  ++stats_.drawCalls;
}

// Reads the framebuffer bound for reading and waits until the GPU has finished drawing it, so this
// is too slow for every frame. The size must be positive.
std::vector<uint8_t> Renderer::ReadPixels(int width, int height) {
  std::vector<uint8_t> px(std::size_t(width) * std::size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL's rows start at the bottom; images start at the top.
  std::vector<uint8_t> row(std::size_t(width) * 4);
  // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 trade places, and the middle
  // one stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = px.data() + std::size_t(y) * row.size();
    uint8_t* b = px.data() + std::size_t(height - 1 - y) * row.size();
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
  return px;
}

// Uses no GL, so it works without a context. It expects rows from the top down, as ReadPixels
// returns them.
bool Renderer::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                        std::string& error) {
  // A buffer that is too small is refused, as the encoder would read past its end; extra bytes are
  // ignored.
  if (rgba.size() < std::size_t(width) * std::size_t(height) * 4 || width <= 0 || height <= 0) {
    error = "no pixels to write";
    return false;
  }
  // Four channels per pixel, with rows exactly width * 4 bytes apart.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace cf
