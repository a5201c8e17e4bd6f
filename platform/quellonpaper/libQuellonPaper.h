#ifndef CORVANE_LIBQUELLONPAPER_H
#define CORVANE_LIBQUELLONPAPER_H

/* The board-photo enhancement library the program imports (lib/libQuellonPaper.so).
 *
 * This library does one simple operation on a JPEG photo of a board:
 *   1. evens the background: each colour channel is divided by a wide Gaussian blur of itself
 *      (standard deviation `sigma` pixels) and scaled back to the photo's mean level, so a board
 *      lit unevenly comes out with one background level;
 *   2. stretches contrast: every channel's distance from that background level is multiplied by
 *      `enhanceRatio`, so strokes stand further off the board;
 *   3. strengthens colour: every pixel's distance from its own grey is multiplied by
 *      `colorEnhanceRatio` (1 keeps the colours, 0 makes the picture grey).
 * Each step clamps its results to 0..255; the picture is written as a JPEG of quality 95.
 *
 * Accepted and unused: the two reserved integers, alpha, graThreshold, graRatio,
 * graDenoiseThreshold, bgThreshold, bgR, bgG, bgB, sigma2, thinningSize, smoothSigma,
 * maxStrokeWidth, denoiseIntensity and enhanceLevel.
 *
 * Paths are UTF-8. Any thread may call; calls share no state. */

#ifdef __cplusplus
#define QUELLONPAPER_API extern "C" __attribute__((visibility("default")))
#else
#define QUELLONPAPER_API __attribute__((visibility("default")))
#endif

/* Results of enhanceBlackboardByPathWithArguments. */
enum {
  QUELLONPAPER_OK = 0,
  QUELLONPAPER_BAD_ARGUMENT = 1, /* a null or empty path; sigma not above 0; a ratio below 0 or not finite */
  QUELLONPAPER_UNREADABLE_INPUT = 2, /* missing, not a JPEG, or more than 30 million pixels */
  QUELLONPAPER_UNWRITABLE_OUTPUT = 3 /* no output file is left behind */
};

/* Reads the photo at `inputPath`, enhances it and writes it to `outputPath`; returns
 * QUELLONPAPER_OK only once the output JPEG is completely written. */
QUELLONPAPER_API int enhanceBlackboardByPathWithArguments(
    const char* inputPath, int reserved1, int reserved2, const char* outputPath, double alpha, double sigma,
    double graThreshold, double graRatio, double graDenoiseThreshold, double bgThreshold, double bgR, double bgG,
    double bgB, double sigma2, double thinningSize, double smoothSigma, double colorEnhanceRatio,
    double enhanceRatio, int maxStrokeWidth, double denoiseIntensity, double enhanceLevel);

/* Frees a buffer the library handed out. This library hands none out: any pointer, null
 * included, is accepted and nothing happens. */
QUELLONPAPER_API void releaseBuffer(void* buffer);

#endif
