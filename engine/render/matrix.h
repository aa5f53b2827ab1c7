// 4x4 matrices for the drawing pass, column-major as GL expects.
#pragma once

namespace eng {

struct Mat4 {
    float m[16];

    static Mat4 identity();
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Mat4 translation(float x, float y, float z);
    // The 2D affine transform (a b c d tx ty) as x' = a*x + c*y + tx,
    // y' = b*x + d*y + ty, with z left alone.
    static Mat4 affine(float a, float b, float c, float d, float tx, float ty);

    Mat4 operator*(const Mat4& o) const;
    // `*this * affine(a, b, c, d, tx, ty)` without the products by the
    // affine matrix's constant zeros and ones: the same values as the full
    // product for finite matrices (a zero may differ in its sign).
    Mat4 timesAffine(float a, float b, float c, float d, float tx, float ty) const {
        Mat4 r;
        for (int row = 0; row < 4; ++row) {
            const float x = m[row], y = m[4 + row], z = m[8 + row], w = m[12 + row];
            r.m[row] = x * a + y * b;
            r.m[4 + row] = x * c + y * d;
            r.m[8 + row] = z;
            r.m[12 + row] = x * tx + y * ty + w;
        }
        return r;
    }
    // Transforms the point (x, y, 0, 1); writes the resulting x and y.
    void apply(float x, float y, float* outX, float* outY) const;
};

}  // namespace eng
