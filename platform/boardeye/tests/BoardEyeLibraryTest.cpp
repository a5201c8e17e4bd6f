#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/boardeye/tests/BoardEyeLibrary.h"

namespace {

constexpr int kFrameW = 2592, kFrameH = 1944, kBoardW = 1600, kBoardH = 920;

// A picture whose channels are linear in x and y, so bilinear sampling reproduces it exactly.
std::vector<unsigned char> Ramp(int width, int height) {
  std::vector<unsigned char> p(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* px = &p[(static_cast<std::size_t>(y) * width + x) * 3];
      px[0] = static_cast<unsigned char>(x * 255 / (width - 1));
      px[1] = static_cast<unsigned char>(y * 255 / (height - 1));
      px[2] = 77;
    }
  }
  return p;
}

struct Calibration {
  std::array<double, 6> lens{};
  std::array<double, 9> board{};
};

Calibration Calibrate(const BoardEyeLibrary& lib, const std::vector<unsigned char>& picture) {
  Calibration c;
  int r1 = -1, r2 = -1;
  auto calibrate = lib.Find<BoardEyeCalibrateFn>("calibrate");
  auto& k = c.lens;
  auto& h = c.board;
  EXPECT_EQ(0, calibrate(picture.data(), 86, &r1, &r2, &k[0], &k[1], &k[2], &k[3], &k[4], &k[5], &h[0], &h[1], &h[2],
                         &h[3], &h[4], &h[5], &h[6], &h[7], &h[8]));
  return c;
}

int InitCorrectorV2(const BoardEyeLibrary& lib, int handle, const std::array<double, 6>& k,
                    const std::array<double, 9>& h, int inW = kFrameW, int inH = kFrameH) {
  return lib.Find<BoardEyeInitCorrectorFn>("initCorrector")(handle, inW, inH, kBoardW, kBoardH, k[0], k[1], k[2], k[3],
                                                            k[4], k[5], h[0], h[1], h[2], h[3], h[4], h[5], h[6],
                                                            h[7], h[8]);
}

TEST(BoardEyeLibraryTest, EachGenerationExportsExactlyItsEntryPoints) {
  struct Case {
    const char* library;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"libboardEye.so",
       {"createCorrector", "initCorrector", "correct", "calibrate", "createTrimmer", "initTrimmer", "undistort", "trim"},
       {"initFullCorrector"}},
      {"libboardEye_V1.so",
       {"createCorrector", "initFullCorrector", "correct", "createTrimmer", "initTrimmer", "undistort", "trim"},
       {"initCorrector", "calibrate"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    BoardEyeLibrary lib(c.library);
    ASSERT_TRUE(lib.Loaded());
    for (const char* name : c.present) EXPECT_NE(nullptr, lib.Find<void*>(name)) << name;
    for (const char* name : c.absent) EXPECT_EQ(nullptr, lib.Find<void*>(name)) << name;
  }
}

TEST(BoardEyeLibraryTest, CalibrationAnswersAnUndistortedLensAndTheWholeFrameOnTheBoard) {
  BoardEyeLibrary lib("libboardEye.so");
  const Calibration c = Calibrate(lib, Ramp(kFrameW, kFrameH));
  EXPECT_EQ((std::array<double, 6>{2592, 2592, 1296, 972, 0, 0}), c.lens);
  EXPECT_DOUBLE_EQ(1600.0 / 2592, c.board[0]);
  EXPECT_DOUBLE_EQ(920.0 / 1944, c.board[4]);
  EXPECT_EQ(1, c.board[8]);
}

TEST(BoardEyeLibraryTest, CorrectingWithTheCalibrationScalesTheFrameOntoTheBoard) {
  BoardEyeLibrary lib("libboardEye.so");
  const auto frame = Ramp(kFrameW, kFrameH);
  const Calibration c = Calibrate(lib, frame);
  const int handle = lib.Find<BoardEyeCreateFn>("createCorrector")();
  ASSERT_EQ(0, InitCorrectorV2(lib, handle, c.lens, c.board));
  std::vector<unsigned char> board(kBoardW * kBoardH * 3);
  ASSERT_EQ(0, lib.Find<BoardEyeCorrectFn>("correct")(handle, frame.data(), board.data()));
  for (auto [u, v] : {std::pair{0, 0}, {800, 460}, {1599, 919}, {123, 877}}) {
    const unsigned char* px = &board[(v * kBoardW + u) * 3];
    const double x = u * 2592.0 / 1600, y = v * 1944.0 / 920;
    EXPECT_NEAR(x * 255 / (kFrameW - 1), px[0], 1.5) << u << "," << v;
    EXPECT_NEAR(y * 255 / (kFrameH - 1), px[1], 1.5) << u << "," << v;
    EXPECT_EQ(77, px[2]);
  }
}

TEST(BoardEyeLibraryTest, RadialDistortionPullsTheEdgesTowardsTheCentre) {
  // With k1 > 0 an undistorted point away from the centre was recorded further out; the centre
  // stays where it is.
  BoardEyeLibrary lib("libboardEye.so");
  const int w = 201, h = 101;
  const auto frame = Ramp(w, h);
  const int handle = lib.Find<BoardEyeCreateFn>("createCorrector")();
  const std::array<double, 6> lens{100, 100, 100, 50, 0.2, 0};
  const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(0, lib.Find<BoardEyeInitCorrectorFn>("initCorrector")(handle, w, h, w, h, lens[0], lens[1], lens[2],
                                                                  lens[3], lens[4], lens[5], identity[0], identity[1],
                                                                  identity[2], identity[3], identity[4], identity[5],
                                                                  identity[6], identity[7], identity[8]));
  std::vector<unsigned char> out(w * h * 3);
  ASSERT_EQ(0, lib.Find<BoardEyeCorrectFn>("correct")(handle, frame.data(), out.data()));
  EXPECT_EQ(frame[(50 * w + 100) * 3], out[(50 * w + 100) * 3]);
  // x = 150 is 0.5 focal lengths out: recorded at 100 + 50 * (1 + 0.2 * 0.25) = 152.5.
  EXPECT_NEAR(152.5 * 255 / (w - 1), out[(50 * w + 150) * 3], 1.5);
  // Beyond the picture's edge the output is black.
  EXPECT_EQ(0, out[(50 * w + 200) * 3 + 2]);
}

TEST(BoardEyeLibraryTest, FirstGenerationUsesTheCameraMatrixAndTangentialTerms) {
  BoardEyeLibrary lib("libboardEye_V1.so");
  const int w = 201, h = 101;
  const auto frame = Ramp(w, h);
  const int handle = lib.Find<BoardEyeCreateFn>("createCorrector")();
  // fx = fy = 100, centre (100, 50); p2 = 0.1 shifts x by p2 * (r^2 + 2x^2) = 0.1 * 0.75 at x = 0.5.
  ASSERT_EQ(0, lib.Find<BoardEyeInitFullCorrectorFn>("initFullCorrector")(
                   handle, 1.0, w, h, w, h, 100, 0, 100, 0, 100, 50, 0, 0, 1, 0, 0, 0, 0.1, 1, 0, 0, 0, 1, 0, 0, 0, 1));
  std::vector<unsigned char> out(w * h * 3);
  ASSERT_EQ(0, lib.Find<BoardEyeCorrectFn>("correct")(handle, frame.data(), out.data()));
  EXPECT_NEAR((150 + 100 * 0.075) * 255 / (w - 1), out[(50 * w + 150) * 3], 1.5);
}

TEST(BoardEyeLibraryTest, ASavedTrimGivesCorrectedPhotosEqualToTheTrimmedView) {
  BoardEyeLibrary lib("libboardEye.so");
  const int w = 320, h = 240, viewW = 160, viewH = 92;
  const auto frame = Ramp(w, h);
  const std::array<double, 6> lens{300, 300, 160, 120, -0.1, 0.02};
  // R: the camera picture at half size into the middle of the view.
  const std::array<double, 9> r{0.25, 0, 40, 0, 0.19, 23, 0, 0, 1};
  const int trimmer = lib.Find<BoardEyeCreateFn>("createTrimmer")();
  ASSERT_EQ(0, lib.Find<BoardEyeInitTrimmerV2Fn>("initTrimmer")(trimmer, w, h, viewW, viewH, lens[0], lens[1],
                                                                lens[2], lens[3], lens[4], lens[5], r[0], r[1], r[2],
                                                                r[3], r[4], r[5], r[6], r[7], r[8], frame.data()));
  std::vector<unsigned char> view(viewW * viewH * 3);
  ASSERT_EQ(0, lib.Find<BoardEyeUndistortFn>("undistort")(trimmer, view.data()));
  std::array<double, 9> t{};
  std::vector<unsigned char> trimmed(viewW * viewH * 3);
  const float corners[8] = {0.3f, 0.3f, 0.7f, 0.28f, 0.72f, 0.7f, 0.28f, 0.71f};
  ASSERT_EQ(0, lib.Find<BoardEyeTrimFn>("trim")(trimmer, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7], &t[8],
                                                trimmed.data(), viewW, viewH, corners[0], corners[1], corners[2],
                                                corners[3], corners[4], corners[5], corners[6], corners[7]));
  // T takes the top-right corner onto the output's top-right corner.
  const double x = 0.7 * viewW, y = 0.28 * viewH;
  const double wh = t[6] * x + t[7] * y + t[8];
  EXPECT_NEAR(viewW, (t[0] * x + t[1] * y + t[2]) / wh, 1e-3);
  EXPECT_NEAR(0, (t[3] * x + t[4] * y + t[5]) / wh, 1e-3);
  // A corrector with T x R renders the same picture.
  std::array<double, 9> tr{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) tr[3 * i + j] += t[3 * i + k] * r[3 * k + j];
    }
  }
  const int corrector = lib.Find<BoardEyeCreateFn>("createCorrector")();
  ASSERT_EQ(0, lib.Find<BoardEyeInitCorrectorFn>("initCorrector")(corrector, w, h, viewW, viewH, lens[0], lens[1],
                                                                  lens[2], lens[3], lens[4], lens[5], tr[0], tr[1],
                                                                  tr[2], tr[3], tr[4], tr[5], tr[6], tr[7], tr[8]));
  std::vector<unsigned char> corrected(viewW * viewH * 3);
  ASSERT_EQ(0, lib.Find<BoardEyeCorrectFn>("correct")(corrector, frame.data(), corrected.data()));
  int worst = 0;
  for (std::size_t i = 0; i < corrected.size(); ++i) worst = std::max(worst, std::abs(corrected[i] - trimmed[i]));
  EXPECT_LE(worst, 1);
}

TEST(BoardEyeLibraryTest, BadCallsFailWithoutTouchingTheOutput) {
  BoardEyeLibrary lib("libboardEye.so");
  auto correct = lib.Find<BoardEyeCorrectFn>("correct");
  std::vector<unsigned char> frame(16 * 16 * 3, 9), out(16 * 16 * 3, 5);
  const std::array<double, 6> lens{10, 10, 8, 8, 0, 0};
  const int handle = lib.Find<BoardEyeCreateFn>("createCorrector")();
  EXPECT_EQ(-1, correct(handle, frame.data(), out.data())) << "not initialised";
  EXPECT_EQ(-1, correct(handle + 1000, frame.data(), out.data())) << "never made";
  EXPECT_EQ(-3, InitCorrectorV2(lib, handle, lens, {1, 2, 3, 2, 4, 6, 0, 0, 1}, 16, 16)) << "singular mapping";
  EXPECT_EQ(-2, InitCorrectorV2(lib, handle, {0, 10, 8, 8, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 16, 16)) << "no focus";
  EXPECT_EQ(-2, InitCorrectorV2(lib, handle, lens, {1, 0, 0, 0, 1, 0, 0, 0, 1}, -16, 16)) << "negative size";
  EXPECT_EQ(std::vector<unsigned char>(16 * 16 * 3, 5), out);
  ASSERT_EQ(0, InitCorrectorV2(lib, handle, lens, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 16, 16));
  EXPECT_EQ(-2, correct(handle, nullptr, out.data()));
}

TEST(BoardEyeLibraryTest, HandlesAreForgottenWhenTheLibraryIsUnloaded) {
  std::vector<unsigned char> frame(16 * 16 * 3), out(1600 * 920 * 3);
  int handle = -1;
  {
    BoardEyeLibrary lib("libboardEye.so");
    handle = lib.Find<BoardEyeCreateFn>("createCorrector")();
    ASSERT_EQ(0, InitCorrectorV2(lib, handle, {10, 10, 8, 8, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 16, 16));
  }
  BoardEyeLibrary again("libboardEye.so");
  EXPECT_EQ(-1, again.Find<BoardEyeCorrectFn>("correct")(handle, frame.data(), out.data()));
}

TEST(BoardEyeLibraryTest, HandlesWorkFromManyThreadsWhileOthersAreRemade) {
  BoardEyeLibrary lib("libboardEye.so");
  const int w = 64, h = 48;
  const auto frame = Ramp(w, h);
  auto create = lib.Find<BoardEyeCreateFn>("createCorrector");
  auto correct = lib.Find<BoardEyeCorrectFn>("correct");
  const std::array<double, 6> lens{60, 60, 32, 24, 0.1, 0};
  const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int shared = create();
  ASSERT_EQ(0, InitCorrectorV2(lib, shared, lens, identity, w, h));
  std::vector<unsigned char> expected(kBoardW * kBoardH * 3);
  ASSERT_EQ(0, correct(shared, frame.data(), expected.data()));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      std::vector<unsigned char> out(expected.size());
      for (int round = 0; round < 3; ++round) {
        if (i % 2 == 0) {
          const int own = create();
          mismatches[i] += InitCorrectorV2(lib, own, lens, identity, w, h) != 0;
          mismatches[i] += InitCorrectorV2(lib, shared, lens, identity, w, h) != 0;
        }
        mismatches[i] += correct(shared, frame.data(), out.data()) != 0 || out != expected;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::vector<int>(4, 0), mismatches);
}

}  // namespace
