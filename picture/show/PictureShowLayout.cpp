#include "picture/show/PictureShowLayout.h"

#include <algorithm>

namespace {

constexpr int kSlotMargin = 20;
constexpr int kSlotFooter = 50;

}  // namespace

bool PictureShowLayout::LayoutOf(const std::string& layout, Layout& out) {
  if (layout.empty() || layout.size() > 4 ||
      layout.find_first_not_of("01") != std::string::npos) {
    return false;
  }
  const auto ones = static_cast<int>(std::count(layout.begin(), layout.end(), '1'));
  switch (layout.size()) {
    case 1:
      out = Layout::kSingle;
      return true;
    case 2:
      out = Layout::kTwoColumns;
      return true;
    case 3:
      out = ones == 0 ? Layout::kWideOnTop : ones == 1 ? Layout::kTallLeft : Layout::kThreeColumns;
      return true;
    default:
      out = ones <= 1 ? Layout::kTwoByTwo : ones == 2 ? Layout::kTwoNarrowTwoStacked : Layout::kFourColumns;
      return true;
  }
}

int PictureShowLayout::HeaderHeight(int height) { return static_cast<int>(height * 0.03704); }

std::vector<QRect> PictureShowLayout::Slots(Layout layout, int width, int height) {
  const int top = HeaderHeight(height);
  const int area = height - top - kSlotFooter;
  const int half = area / 2 - kSlotMargin;
  const int lower = top + area / 2 + kSlotMargin;
  auto columns = [&](int count) {
    const int c = width / count;
    std::vector<QRect> rects;
    for (int n = 0; n < count; ++n) {
      rects.emplace_back(n * c + kSlotMargin, top, c - 2 * kSlotMargin, area);
    }
    return rects;
  };
  const int c = width / 2;
  const int q = width / 4;
  switch (layout) {
    case Layout::kSingle:
      return columns(1);
    case Layout::kTwoColumns:
      return columns(2);
    case Layout::kWideOnTop:
      return {QRect(kSlotMargin, top, width - 2 * kSlotMargin, half), QRect(kSlotMargin, lower, c - 2 * kSlotMargin, half),
              QRect(c + kSlotMargin, lower, c - 2 * kSlotMargin, half)};
    case Layout::kTallLeft:
      return {QRect(kSlotMargin, top, c - 2 * kSlotMargin, area), QRect(c + kSlotMargin, top, c - 2 * kSlotMargin, half),
              QRect(c + kSlotMargin, lower, c - 2 * kSlotMargin, half)};
    case Layout::kThreeColumns:
      return columns(3);
    case Layout::kTwoByTwo:
      return {QRect(kSlotMargin, top, c - 2 * kSlotMargin, half), QRect(c + kSlotMargin, top, c - 2 * kSlotMargin, half),
              QRect(kSlotMargin, lower, c - 2 * kSlotMargin, half), QRect(c + kSlotMargin, lower, c - 2 * kSlotMargin, half)};
    case Layout::kTwoNarrowTwoStacked:
      return {QRect(kSlotMargin, top, q - 2 * kSlotMargin, area), QRect(q + kSlotMargin, top, q - 2 * kSlotMargin, area),
              QRect(c + kSlotMargin, top, c - 2 * kSlotMargin, half), QRect(c + kSlotMargin, lower, c - 2 * kSlotMargin, half)};
    case Layout::kFourColumns:
      return columns(4);
  }
  return {};
}

QRect PictureShowLayout::FitRectToImage(const QRect& area, int imageWidth, int imageHeight) {
  const int wa = area.width();
  const int ha = area.height();
  if (imageWidth <= 0 || imageHeight <= 0 || wa <= 0 || ha <= 0) {
    return QRect(0, 0, std::max(wa, 0), std::max(ha, 0));
  }
  const double imageRatio = static_cast<double>(imageWidth) / imageHeight;
  const double areaRatio = static_cast<double>(wa) / ha;
  if (imageRatio > areaRatio) {
    const auto c = static_cast<int>(static_cast<double>(wa) / imageWidth * imageHeight);
    return QRect(0, (ha - c) / 2, wa, c);
  }
  if (imageRatio < areaRatio) {
    const auto c = static_cast<int>(static_cast<double>(ha) / imageHeight * imageWidth);
    return QRect((wa - c) / 2, 0, c, ha);
  }
  return QRect(0, 0, wa, ha);
}
