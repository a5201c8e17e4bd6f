#pragma once

// The QR-code generator the main panel hands its text to: a C function, as the library it stands
// for exports it.
extern "C" {

// Encodes the NUL-terminated `text` as a QR code and writes it as a black-on-white BMP image to
// `outputPath` with ".bmp" appended. `version` is the smallest symbol version to use (0: as small
// as the text allows), `level` the error correction (0 L, 1 M, 2 Q, 3 H). The image is written to a
// temporary file beside it and renamed into place, so a reader never sees half an image. When the
// text cannot be encoded (too long, bad arguments) or the image cannot be written, any image left
// from an earlier call is removed, so no stale code is shown. Returns 0 on success, -1 on failure.
// Any thread.
int MakeQRCodeVerbose(const char* text, int version, int level, const char* outputPath);
}
