#pragma once

// The board-eye correction libraries, libboardEye.so (second generation) and libboardEye_V1.so
// (first generation), as the program finds their entry points by name. Both are built from the
// same sources; they differ in the init calls below and only the second has `calibrate`.
//
// Coordinates are pixels, (0, 0) at the top-left corner of the first pixel; pictures are rows of
// 3-byte pixels, top row first, and the libraries never look at the channel order. A corrector or
// trimmer is an int handle from its create call; results below 0 are failures (-1 an unknown or
// unprepared handle, -2 a bad argument, -3 a mapping that cannot be inverted). Calls on any handle
// may come from any thread at any time; what a handle holds is freed when the library is unloaded.
//
// correct: removes the lens distortion and maps the undistorted camera picture through the 3x3
// mapping given at init (undistorted camera pixels -> output pixels) into the output picture,
// sampling bilinearly; output pixels whose source lies outside the picture are black. The second
// generation's lens is K1-K4 = fx, fy, cx, cy with D1-D2 = k1, k2; the first generation's is K1-K9,
// a 3x3 camera matrix in row order, with D1-D4 = k1, k2, p1, p2. correct gives 0 on success.
// undistort: the trimmer's view: the second generation renders through the mapping R given at
// init into 1600 x 920, the first the undistorted picture at the source size.
// trim: T, the homography that takes the four corner points (fractions of the view's width and
// height: top left, top right, bottom right, bottom left) onto the corners of the output rectangle;
// renders the view through T and returns T's nine values in row order.
// calibrate: detects nothing: it answers zero distortion, the intrinsics of a 2592 x 1944 picture
// (fx = fy = 2592 and the centre) and the mapping that scales the whole frame onto 1600 x 920.
// A saved mapping T x R thus gives corrected photos equal to the last trimmed view.
extern "C" {

typedef int (*BoardEyeCreateFn)();

typedef int (*BoardEyeInitFullCorrectorFn)(int handle, double scale, int inWidth, int inHeight, int outWidth,
                                           int outHeight, double k1, double k2, double k3, double k4, double k5,
                                           double k6, double k7, double k8, double k9, double d1, double d2,
                                           double d3, double d4, double p1, double p2, double p3, double p4,
                                           double p5, double p6, double p7, double p8, double p9);

typedef int (*BoardEyeInitCorrectorFn)(int handle, int inWidth, int inHeight, int outWidth, int outHeight,
                                       double k1, double k2, double k3, double k4, double d1, double d2, double h1,
                                       double h2, double h3, double h4, double h5, double h6, double h7, double h8,
                                       double h9);

typedef int (*BoardEyeCorrectFn)(int handle, const unsigned char* input, unsigned char* output);

// The two int outputs are always 0.
typedef int (*BoardEyeCalibrateFn)(const unsigned char* picture, int boardSize, int* reserved1, int* reserved2,
                                   double* k1, double* k2, double* k3, double* k4, double* d1, double* d2,
                                   double* h1, double* h2, double* h3, double* h4, double* h5, double* h6,
                                   double* h7, double* h8, double* h9);

// First generation; `scale` is accepted and not used.
typedef int (*BoardEyeInitTrimmerV1Fn)(int handle, double scale, int sourceWidth, int sourceHeight, int outWidth,
                                       int outHeight, double k1, double k2, double k3, double k4, double k5,
                                       double k6, double k7, double k8, double k9, double d1, double d2, double d3,
                                       double d4, const unsigned char* picture);

// Second generation; r1-r9 map undistorted camera pixels into the 1600 x 920 view.
typedef int (*BoardEyeInitTrimmerV2Fn)(int handle, int sourceWidth, int sourceHeight, int outWidth, int outHeight,
                                       double k1, double k2, double k3, double k4, double d1, double d2, double r1,
                                       double r2, double r3, double r4, double r5, double r6, double r7, double r8,
                                       double r9, const unsigned char* picture);

typedef int (*BoardEyeUndistortFn)(int handle, unsigned char* output);

typedef int (*BoardEyeTrimFn)(int handle, double* t1, double* t2, double* t3, double* t4, double* t5, double* t6,
                              double* t7, double* t8, double* t9, unsigned char* output, int outWidth,
                              int outHeight, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                              float y4);
}
