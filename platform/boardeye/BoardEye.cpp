// The entry points of both board-eye libraries; BOARDEYE_V1 selects the first generation's.
#include "platform/boardeye/BoardEye.h"

#include <array>
#include <type_traits>
#include <vector>

#include "platform/boardeye/HandleTable.h"
#include "platform/boardeye/PictureWarp.h"

#define BOARDEYE_API __attribute__((visibility("default")))

namespace {

constexpr int kUnknownHandle = -1;
constexpr int kBadArgument = -2;
constexpr int kSingular = -3;
constexpr int kMaxSide = 16384;
constexpr int kCalibrationWidth = 2592;
constexpr int kCalibrationHeight = 1944;
constexpr int kBoardWidth = 1600;
constexpr int kBoardHeight = 920;

struct CorrectorSetup {
  int inWidth, inHeight, outWidth, outHeight;
  LensModel lens;
  Matrix3 outputToCamera;
};

struct TrimmerSetup {
  int sourceWidth, sourceHeight, viewWidth, viewHeight;
  LensModel lens;
  Matrix3 viewToCamera;
  std::vector<unsigned char> picture;
};

HandleTable<CorrectorSetup>& Correctors() {
  static HandleTable<CorrectorSetup> table;
  return table;
}

HandleTable<TrimmerSetup>& Trimmers() {
  static HandleTable<TrimmerSetup> table;
  return table;
}

bool SizeOk(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

LensModel LensV2(double fx, double fy, double cx, double cy, double k1, double k2) {
  LensModel lens;
  lens.fx = fx;
  lens.fy = fy;
  lens.cx = cx;
  lens.cy = cy;
  lens.k1 = k1;
  lens.k2 = k2;
  return lens;
}

#ifdef BOARDEYE_V1
LensModel LensV1(const double (&k)[9], const double (&d)[4]) {
  LensModel lens = LensV2(k[0], k[4], k[2], k[5], d[0], d[1]);
  lens.skew = k[1];
  lens.p1 = d[2];
  lens.p2 = d[3];
  return lens;
}
#endif

Matrix3 RowMatrix(const double (&v)[9]) {
  Matrix3 r;
  for (int i = 0; i < 9; ++i) r.m[i] = v[i];
  return r;
}

// Stores a corrector's setup: the lens and the inverse of its camera-to-output mapping.
int InitCorrectorSetup(int handle, int inWidth, int inHeight, int outWidth, int outHeight, const LensModel& lens,
                       const Matrix3& cameraToOutput) {
  if (!SizeOk(inWidth, inHeight) || !SizeOk(outWidth, outHeight) || !lens.IsUsable()) return kBadArgument;
  auto setup = std::make_shared<CorrectorSetup>(CorrectorSetup{inWidth, inHeight, outWidth, outHeight, lens, {}});
  if (!cameraToOutput.Inverse(&setup->outputToCamera)) return kSingular;
  return Correctors().Set(handle, std::move(setup)) ? 0 : kUnknownHandle;
}

int InitTrimmerSetup(int handle, int sourceWidth, int sourceHeight, int viewWidth, int viewHeight,
                     const LensModel& lens, const Matrix3& cameraToView, const unsigned char* picture) {
  if (picture == nullptr || !SizeOk(sourceWidth, sourceHeight) || !SizeOk(viewWidth, viewHeight) ||
      !lens.IsUsable()) {
    return kBadArgument;
  }
  auto setup = std::make_shared<TrimmerSetup>();
  setup->sourceWidth = sourceWidth;
  setup->sourceHeight = sourceHeight;
  setup->viewWidth = viewWidth;
  setup->viewHeight = viewHeight;
  setup->lens = lens;
  if (!cameraToView.Inverse(&setup->viewToCamera)) return kSingular;
  setup->picture.assign(picture, picture + static_cast<std::size_t>(sourceWidth) * sourceHeight * 3);
  return Trimmers().Set(handle, std::move(setup)) ? 0 : kUnknownHandle;
}

PictureWarp TrimmerWarp(const TrimmerSetup& setup, const Matrix3& outputToView) {
  return PictureWarp{setup.picture.data(), setup.sourceWidth, setup.sourceHeight, setup.lens,
                     setup.viewToCamera * outputToView};
}

}  // namespace

extern "C" {

BOARDEYE_API int createCorrector() { return Correctors().Create(); }

BOARDEYE_API int createTrimmer() { return Trimmers().Create(); }

BOARDEYE_API int correct(int handle, const unsigned char* input, unsigned char* output) {
  const auto setup = Correctors().Get(handle);
  if (setup == nullptr) return kUnknownHandle;
  if (input == nullptr || output == nullptr) return kBadArgument;
  PictureWarp{input, setup->inWidth, setup->inHeight, setup->lens, setup->outputToCamera}.Render(
      output, setup->outWidth, setup->outHeight);
  return 0;
}

BOARDEYE_API int undistort(int handle, unsigned char* output) {
  const auto setup = Trimmers().Get(handle);
  if (setup == nullptr) return kUnknownHandle;
  if (output == nullptr) return kBadArgument;
  TrimmerWarp(*setup, Matrix3::Identity()).Render(output, setup->viewWidth, setup->viewHeight);
  return 0;
}

BOARDEYE_API int trim(int handle, double* t1, double* t2, double* t3, double* t4, double* t5, double* t6,
                      double* t7, double* t8, double* t9, unsigned char* output, int outWidth, int outHeight,
                      float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  const auto setup = Trimmers().Get(handle);
  if (setup == nullptr) return kUnknownHandle;
  double* t[9] = {t1, t2, t3, t4, t5, t6, t7, t8, t9};
  for (double* p : t) {
    if (p == nullptr) return kBadArgument;
  }
  if (output == nullptr || !SizeOk(outWidth, outHeight)) return kBadArgument;
  const double w = setup->viewWidth, h = setup->viewHeight;
  const std::array<double, 8> corners = {x1 * w, y1 * h, x2 * w, y2 * h, x3 * w, y3 * h, x4 * w, y4 * h};
  const std::array<double, 8> rectangle = {0, 0, double(outWidth), 0, double(outWidth), double(outHeight),
                                           0, double(outHeight)};
  Matrix3 viewToOutput, outputToView;
  if (!Matrix3::FromCorners(corners, rectangle, &viewToOutput) || !viewToOutput.Inverse(&outputToView)) {
    return kSingular;
  }
  TrimmerWarp(*setup, outputToView).Render(output, outWidth, outHeight);
  for (int i = 0; i < 9; ++i) *t[i] = viewToOutput.m[i];
  return 0;
}

#ifdef BOARDEYE_V1

BOARDEYE_API int initFullCorrector(int handle, double scale, int inWidth, int inHeight, int outWidth, int outHeight,
                                   double k1, double k2, double k3, double k4, double k5, double k6, double k7,
                                   double k8, double k9, double d1, double d2, double d3, double d4, double p1,
                                   double p2, double p3, double p4, double p5, double p6, double p7, double p8,
                                   double p9) {
  const double k[9] = {k1, k2, k3, k4, k5, k6, k7, k8, k9};
  const double d[4] = {d1, d2, d3, d4};
  const double p[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
  return InitCorrectorSetup(handle, inWidth, inHeight, outWidth, outHeight, LensV1(k, d), RowMatrix(p));
}

BOARDEYE_API int initTrimmer(int handle, double scale, int sourceWidth, int sourceHeight, int outWidth,
                             int outHeight, double k1, double k2, double k3, double k4, double k5, double k6,
                             double k7, double k8, double k9, double d1, double d2, double d3, double d4,
                             const unsigned char* picture) {
  const double k[9] = {k1, k2, k3, k4, k5, k6, k7, k8, k9};
  const double d[4] = {d1, d2, d3, d4};
  return InitTrimmerSetup(handle, sourceWidth, sourceHeight, sourceWidth, sourceHeight, LensV1(k, d),
                          Matrix3::Identity(), picture);
}

#else

BOARDEYE_API int initCorrector(int handle, int inWidth, int inHeight, int outWidth, int outHeight, double k1,
                               double k2, double k3, double k4, double d1, double d2, double h1, double h2, double h3,
                               double h4, double h5, double h6, double h7, double h8, double h9) {
  const double h[9] = {h1, h2, h3, h4, h5, h6, h7, h8, h9};
  return InitCorrectorSetup(handle, inWidth, inHeight, outWidth, outHeight, LensV2(k1, k2, k3, k4, d1, d2),
                            RowMatrix(h));
}

BOARDEYE_API int initTrimmer(int handle, int sourceWidth, int sourceHeight, int outWidth, int outHeight, double k1,
                             double k2, double k3, double k4, double d1, double d2, double r1, double r2, double r3,
                             double r4, double r5, double r6, double r7, double r8, double r9,
                             const unsigned char* picture) {
  const double r[9] = {r1, r2, r3, r4, r5, r6, r7, r8, r9};
  return InitTrimmerSetup(handle, sourceWidth, sourceHeight, outWidth, outHeight, LensV2(k1, k2, k3, k4, d1, d2),
                          RowMatrix(r), picture);
}

BOARDEYE_API int calibrate(const unsigned char* picture, int boardSize, int* reserved1, int* reserved2, double* k1,
                           double* k2, double* k3, double* k4, double* d1, double* d2, double* h1, double* h2,
                           double* h3, double* h4, double* h5, double* h6, double* h7, double* h8, double* h9) {
  double* out[15] = {k1, k2, k3, k4, d1, d2, h1, h2, h3, h4, h5, h6, h7, h8, h9};
  for (double* p : out) {
    if (p == nullptr) return kBadArgument;
  }
  if (picture == nullptr || reserved1 == nullptr || reserved2 == nullptr) return kBadArgument;
  const Matrix3 frameToBoard = Matrix3::Scale(double(kBoardWidth) / kCalibrationWidth,
                                              double(kBoardHeight) / kCalibrationHeight);
  const double intrinsics[6] = {kCalibrationWidth, kCalibrationWidth, kCalibrationWidth / 2.0,
                                kCalibrationHeight / 2.0, 0, 0};
  for (int i = 0; i < 6; ++i) *out[i] = intrinsics[i];
  for (int i = 0; i < 9; ++i) *out[6 + i] = frameToBoard.m[i];
  *reserved1 = 0;
  *reserved2 = 0;
  return 0;
}

#endif
}

// The exports keep the types the program looks them up with.
static_assert(std::is_same<decltype(&createCorrector), BoardEyeCreateFn>::value, "createCorrector");
static_assert(std::is_same<decltype(&correct), BoardEyeCorrectFn>::value, "correct");
static_assert(std::is_same<decltype(&undistort), BoardEyeUndistortFn>::value, "undistort");
static_assert(std::is_same<decltype(&trim), BoardEyeTrimFn>::value, "trim");
#ifdef BOARDEYE_V1
static_assert(std::is_same<decltype(&initFullCorrector), BoardEyeInitFullCorrectorFn>::value, "initFullCorrector");
static_assert(std::is_same<decltype(&initTrimmer), BoardEyeInitTrimmerV1Fn>::value, "initTrimmer");
#else
static_assert(std::is_same<decltype(&initCorrector), BoardEyeInitCorrectorFn>::value, "initCorrector");
static_assert(std::is_same<decltype(&initTrimmer), BoardEyeInitTrimmerV2Fn>::value, "initTrimmer");
static_assert(std::is_same<decltype(&calibrate), BoardEyeCalibrateFn>::value, "calibrate");
#endif
