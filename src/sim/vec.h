// Small vector and matrix types of the simulation (doubles; world units, radians).
#pragma once

#include <cmath>

namespace sim {

// Provides the value types for points, directions and 3×3 linear maps, with componentwise V3
// arithmetic, most of it usable in constant expressions. A vector stands as a column to the right
// of a matrix, so in (A * B) * v the matrix B acts first. Division is not guarded against a zero
// divisor; normalize does its own test.
struct V3 {
    double x = 0, y = 0, z = 0;

    constexpr V3() = default;
    constexpr V3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    constexpr V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr V3 operator-() const { return {-x, -y, -z}; }
    constexpr V3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr V3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr V3& operator+=(const V3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr V3& operator-=(const V3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr V3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const V3&) const = default;
};

constexpr V3 operator*(double s, const V3& v) { return v * s; }
constexpr double dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the operands sets the sign: x cross y gives +z, y cross x gives -z.
constexpr V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const V3& v) { return std::sqrt(dot(v, v)); }
// A zero vector comes back as zero, and so does one with a NaN component, because NaN > 0 is
// false.
inline V3 normalize(const V3& v) {
    const double l = length(v);
    return l > 0 ? v / l : V3{};
}

// Row-major 3×3 matrix: m[row][column].
struct M3 {
    // Starts as the identity, so a default M3 leaves vectors unchanged.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    constexpr V3 operator*(const V3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    constexpr M3 operator*(const M3& o) const {
        M3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    // For a pure rotation the transpose is also the inverse.
    constexpr M3 transposed() const {
        M3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
        return r;
    }
};

}  // namespace sim
