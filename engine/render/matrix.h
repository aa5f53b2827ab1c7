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
    // Transforms the point (x, y, 0, 1); writes the resulting x and y.
    void apply(float x, float y, float* outX, float* outY) const;
};

}  // namespace eng
