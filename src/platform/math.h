// Small vector / quaternion / matrix kit shared by every runtime module.
//
// Conventions: left-handed, Y up, Z forward (the frame the game's authored
// positions use), angles in degrees at the API and radians inside. Rotations
// compose as in common engines: Euler (x, y, z) applies Z, then X, then Y.
// Everything is header-only and constexpr-friendly so hot loops inline it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cf {

// Supplies the value types that positions, colours, rotations and transforms are computed with,
// all passed by value and sharing no mutable state. Rotations are normally built with Euler,
// AngleAxis or LookRotation, blended with Slerp or RotateTowards, and turned into a matrix by TRS.
// Matrices multiply column vectors, so in a product of matrices or quaternions the right-hand
// factor acts first. The rotation code expects unit quaternions, and near-zero lengths and
// determinants fall back to a fixed value instead of dividing.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

// Equality is exact, component by component; ApproxEqual is the tolerant comparison for computed
// values.
struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // Indices are not range-checked: 0 is x, 1 is y and any other value gives z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  float SqrLength() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(SqrLength()); }
  // A vector too short to have a usable direction comes back as zero, not NaN. LookRotation relies
  // on this to detect a missing forward.
  Vec3 Normalized() const {
    float l = Length();
    return l > 1e-12f ? *this / l : Vec3{};
  }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, since swapping the arguments flips the sign. Right x Up gives Forward: (1,0,0) x
// (0,1,0) = (0,0,1).
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
// t is not clamped, so 1.5 lands halfway beyond b. Pass it through Clamp01 first where overshoot
// is unwanted.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Steps at most maxDelta along the straight line and lands exactly on the target instead of
// passing it. From (0,0,0) towards (10,0,0) with maxDelta 3 the result is (3,0,0); from (8,0,0) it
// is the target itself.
inline Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
  Vec3 d = target - cur;
  float l = d.Length();
  // The second test keeps the division below from seeing a zero length even if maxDelta is
  // negative.
  if (l <= maxDelta || l < 1e-9f) return target;
  return cur + d / l * maxDelta;
}
// The tolerance applies to each axis separately, so two equal vectors may lie slightly further
// apart than eps.
inline bool ApproxEqual(Vec3 a, Vec3 b, float eps = 1e-4f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
// Signed difference b - a wrapped to (-180, 180].
inline float DeltaAngle(float a, float b) {
  // fmod keeps the sign of its input and yields a value inside (-360, 360), so one correction is
  // enough. From 350 to 10 the difference is -340, which becomes 20, the short way round.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// A default colour is opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // "#rrggbb" or "#rrggbbaa"; returns false (and leaves out untouched) when malformed.
  static bool FromHex(const char* hex, Color& out);
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline bool Color::FromHex(const char* hex, Color& out) {
  if (!hex || hex[0] != '#') return false;
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Counts the characters after '#', and the length check comes before any pair is read, so the
  // loop below stays inside the string.
  int len = 0;
  while (hex[1 + len]) ++len;
  if (len != 6 && len != 8) return false;
  // Alpha stays 1 when only six digits are given.
  float v[4] = {1, 1, 1, 1};
  for (int i = 0; i < len / 2; ++i) {
    // Pair i starts at index 1 + 2i, after the '#'. For "#ff8000", i = 1 reads "80", which is 8 *
    // 16 + 0 = 128 and is stored as about 0.502.
    int hi = nib(hex[1 + 2 * i]), lo = nib(hex[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    v[i] = float(hi * 16 + lo) / 255.0f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// The default is the identity rotation. q and its negation describe the same rotation, which Slerp
// and Angle both account for.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }

  // The product applies q first and then this rotation; swapping the operands generally changes
  // the result.
  Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Rotates v with two cross products instead of building a matrix. The shortcut holds only for a
  // unit quaternion; another length would distort the result.
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
  }
  Quat Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
  Quat Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Identity();
  }
  // Quaternions store the half angle, hence the 0.5. 90 degrees about Up gives about (0, 0.707, 0,
  // 0.707), which turns Forward into Right. The axis may have any length except zero, which leaves
  // no axis part and so no unit quaternion.
  static Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Z, then X, then Y (the common engine order).
  static Quat Euler(Vec3 deg) {
    // The rightmost factor acts first, so the Z rotation is written last. EulerAngles undoes
    // exactly this order and must change with it.
    return AngleAxis(deg.y, Vec3::Up()) * AngleAxis(deg.x, Vec3::Right()) * AngleAxis(deg.z, Vec3::Forward());
  }
  static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
  // Degrees in [0, 360), inverse of Euler().
  Vec3 EulerAngles() const;
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  static Quat Slerp(Quat a, Quat b, float t);
  static float Angle(Quat a, Quat b);
  static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
};

inline Vec3 Quat::EulerAngles() const {
  // Inverse of R = Ry * Rx * Rz.
  float sinx = 2.0f * (w * x - y * z);
  // Rounding can push the value slightly past 1, where asin would return NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex, ey, ez;
  ex = std::asin(sinx);
  // Within about 0.8 degrees of straight up or down, yaw and roll turn about nearly the same axis
  // and cannot be separated. The other branch then sets roll to 0 and lets yaw carry the combined
  // turn.
  if (std::fabs(sinx) < 0.9999f) {
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  } else {
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  }
  // Brings an angle into [0, 360): -30 becomes 330. A tiny negative angle would round to 360 after
  // the addition, so values that close to a full turn are returned as 0.
  auto wrap = [](float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9999f) d = 0;
    return d;
  };
  return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

// Builds an orthonormal right, up, forward basis and converts it to a quaternion. The result's
// forward matches the given one exactly, while up is only a hint: it is re-derived as the
// perpendicular direction nearest to it.
inline Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-12f) return Identity();
  Vec3 r = Cross(up, f);
  // When up is parallel to forward their cross product vanishes, so another reference axis is
  // used: Z, or X if forward is exactly Z. Looking straight up with the default up gives r =
  // (-1,0,0) and u = (0,0,1).
  if (r.SqrLength() < 1e-12f) r = Cross(Vec3{0, 0, 1} == f ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, f);
  r = r.Normalized();
  Vec3 u = Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // Each branch solves for a component known to be large and divides by it, which keeps s well
  // away from zero. A half turn about Y has diagonal (-1, 1, -1) and trace -1, so the m11 branch
  // runs with s = 4 and gives (0, 1, 0, 0).
  float tr = m00 + m11 + m22;
  Quat q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

// Turns at a constant rate from a to b. t is not clamped here; RotateTowards caps it at 1 before
// calling.
inline Quat Quat::Slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A negative dot product means the two lie on opposite halves of the sphere. Negating b keeps
  // its rotation but makes the blend take the shorter arc.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // For nearly equal rotations sin(th) approaches zero and the weights below would be unstable. A
  // straight blend is accurate at this distance, but it shortens the quaternion, so it is
  // normalised.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// The dot product is the cosine of half the angle between the rotations, hence the factor 2.
// Taking its absolute value treats q and -q as equal and limits the result to 0..180; the clamp
// keeps rounding from giving acos a value above 1.
inline float Quat::Angle(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

// Converts a step in degrees into a fraction of the remaining angle: 30 degrees out of 90 gives t
// = 1/3. The cap at 1 prevents overshoot, and the early return avoids dividing by an angle of
// zero.
inline Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
  float ang = Angle(from, to);
  if (ang < 1e-4f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / ang));
}

// Column-major 4x4 matrix (GL layout): m[col * 4 + row].
struct Mat4 {
  // A new matrix starts as the identity, so builders that set only some elements, such as Ortho,
  // rely on the rest being in place.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Identity() { return {}; }
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  // The product applies o first, then this matrix.
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vec3 MultiplyPoint(Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Only a projective matrix needs the divide. For w close to zero the point has no finite
    // image, and the undivided coordinates are returned.
    if (std::fabs(w) > 1e-12f && w != 1.0f) return {x / w, y / w, z / w};
    return {x, y, z};
  }
  // Leaves out the translation column, so this suits directions and offsets; use MultiplyPoint for
  // positions.
  Vec3 MultiplyVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
  }
  // The resulting matrix scales first, then rotates, then translates. Each of the first three
  // columns is a rotated axis times its own scale factor, and q must be of unit length.
  static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
    // Rotation matrix straight from the quaternion, columns scaled.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    float* m = r.m;
    m[0] = (1 - 2 * (yy + zz)) * s.x; m[1] = 2 * (xy + wz) * s.x;       m[2] = 2 * (xz - wy) * s.x;       m[3] = 0;
    m[4] = 2 * (xy - wz) * s.y;       m[5] = (1 - 2 * (xx + zz)) * s.y; m[6] = 2 * (yz + wx) * s.y;       m[7] = 0;
    m[8] = 2 * (xz + wy) * s.z;       m[9] = 2 * (yz - wx) * s.z;       m[10] = (1 - 2 * (xx + yy)) * s.z; m[11] = 0;
    m[12] = t.x; m[13] = t.y; m[14] = t.z; m[15] = 1;
    return r;
  }
  // a * b for two affine matrices (last rows 0 0 0 1): the transform tree's product.
  static Mat4 MulAffine(const Mat4& a, const Mat4& b) {
    Mat4 r;
    const float* A = a.m;
    const float* B = b.m;
    float* R = r.m;
    for (int c = 0; c < 4; ++c) {
      float b0 = B[c * 4 + 0], b1 = B[c * 4 + 1], b2 = B[c * 4 + 2];
      // This is b's bottom row, taken as known instead of read: 0 for the three axis columns and 1
      // for the translation column. So a's translation enters only the last column, and a
      // projection matrix must go through operator* instead.
      float w = c == 3 ? 1.0f : 0.0f;
      R[c * 4 + 0] = A[0] * b0 + A[4] * b1 + A[8] * b2 + A[12] * w;
      R[c * 4 + 1] = A[1] * b0 + A[5] * b1 + A[9] * b2 + A[13] * w;
      R[c * 4 + 2] = A[2] * b0 + A[6] * b1 + A[10] * b2 + A[14] * w;
      R[c * 4 + 3] = w;
    }
    return r;
  }
  // Left-handed perspective looking down +Z, depth mapped to GL's [-1, 1].
  static Mat4 Perspective(float fovYDeg, float aspect, float zn, float zf) {
    Mat4 r;
    float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    // Clears the identity's diagonal too; its last 1 would otherwise be added to w, which has to
    // equal the view depth alone.
    for (float& v : r.m) v = 0;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (zf + zn) / (zf - zn);
    r.at(2, 3) = -2.0f * zf * zn / (zf - zn);
    r.at(3, 2) = 1.0f;
    return r;
  }
  // Maps the box linearly onto [-1, 1] on each axis, with w staying 1. For l = 0 and r_ = 200 the
  // scale is 0.01 and the offset -1, so x = 0 lands on -1 and x = 200 on 1. The two bounds of each
  // axis must differ.
  static Mat4 Ortho(float l, float r_, float b, float t, float zn, float zf) {
    Mat4 r;
    r.at(0, 0) = 2 / (r_ - l);
    r.at(1, 1) = 2 / (t - b);
    r.at(2, 2) = 2 / (zf - zn);
    r.at(0, 3) = -(r_ + l) / (r_ - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(zf + zn) / (zf - zn);
    return r;
  }
  // Inverse of a rigid transform with uniform or non-uniform scale (general 4x4 inverse).
  Mat4 Inverse() const;
};

// Computes the matrix of cofactors, already transposed, and divides it by the determinant. It
// assumes nothing about the last row, so projections can be inverted too.
inline Mat4 Mat4::Inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses four cofactors computed above to get the determinant.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix treated as singular yields the identity, with no signal to the caller. Very small
  // scales count as well: a uniform scale of 1e-7 has determinant 1e-21 and falls below the limit.
  if (std::fabs(det) < 1e-20f) return r;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

}  // namespace cf

namespace cf {
// GetPoint's argument is a true distance only while direction has unit length; nothing here
// normalises it, so whoever fills the ray must.
struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float d) const { return origin + direction * d; }
};
}  // namespace cf
