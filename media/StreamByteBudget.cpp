#include "media/StreamByteBudget.h"

#include <utility>

StreamByteBudget::Lease::Lease(Lease&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

StreamByteBudget::Lease& StreamByteBudget::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    Return();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void StreamByteBudget::Lease::Return() {
  if (budget_ != nullptr) {
    budget_->held_ -= bytes_;
    budget_ = nullptr;
    bytes_ = 0;
  }
}

bool StreamByteBudget::Take(std::size_t bytes, Lease& lease) {
  std::size_t held = held_.load();
  do {
    if (bytes > maxBytes_ || held > maxBytes_ - bytes) {
      return false;
    }
  } while (!held_.compare_exchange_weak(held, held + bytes));
  lease = Lease(this, bytes);
  return true;
}
