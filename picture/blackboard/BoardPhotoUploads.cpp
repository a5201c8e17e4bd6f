#include "picture/blackboard/BoardPhotoUploads.h"

#include <utility>

namespace {

BoardPhotoUploads::Maker& BoundMaker() {
  static BoardPhotoUploads::Maker maker;
  return maker;
}

}  // namespace

void BoardPhotoUploads::BindMaker(Maker maker) { BoundMaker() = std::move(maker); }

std::unique_ptr<BoardPhotoUploads> BoardPhotoUploads::Make() {
  return BoundMaker() ? BoundMaker()() : std::unique_ptr<BoardPhotoUploads>();
}
