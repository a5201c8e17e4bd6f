#pragma once

class QImage;

// A private deep copy of `source` in `destination`, pixel for pixel in the same format (a
// premultiplied picture stays exactly as it is). False, with `destination` untouched, when the
// source holds no picture.
bool CopyImageToAtlImage(const QImage& source, QImage& destination);
