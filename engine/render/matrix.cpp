/*
 * Builds and combines column-major 4x4 matrices: row r of column c sits at m[c * 4 + r], which
 * puts translation in m[12] to m[14]. In a product the right-hand matrix acts on a point first.
 */
#include "engine/render/matrix.h"

namespace eng {

Mat4 Mat4::identity() {
    Mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Maps each range onto -1 to 1: with left 0 and right 800, x = 800 gives 800 * 2/800 - 1 = 1.
// Opposite bounds must differ, since their difference is a divisor.
Mat4 Mat4::ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 r = identity();
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (farZ - nearZ);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::affine(float a, float b, float c, float d, float tx, float ty) {
    Mat4 r = identity();
    r.m[0] = a;
    r.m[1] = b;
    r.m[4] = c;
    r.m[5] = d;
    r.m[12] = tx;
    r.m[13] = ty;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = s;
        }
    return r;
}

void Mat4::apply(float x, float y, float* outX, float* outY) const {
    float w = m[3] * x + m[7] * y + m[15];
    float px = m[0] * x + m[4] * y + m[12];
    float py = m[1] * x + m[5] * y + m[13];
    // Affine matrices give w = 1 and skip the divide; w = 0 leaves x and y undivided.
    if (w != 0.0f && w != 1.0f) {
        px /= w;
        py /= w;
    }
    if (outX) *outX = px;
    if (outY) *outY = py;
}

}  // namespace eng
