#include "picture/show/PicutreShowEventClass.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"

namespace {

void PostPenPoint(const char* name, const int* x, const int* y) {
  uint32_t point = (static_cast<uint32_t>(*x) & 0xFFFFu) | ((static_cast<uint32_t>(*y) & 0xFFFFu) << 16);
  NotificationCenter::Instance()->PostNotification(name, &point);
}

}  // namespace

PicutreShowEventClass::PicutreShowEventClass(Notice notice) : notice_(std::move(notice)) {}

void PicutreShowEventClass::OnPictureShowClosed() { notice_(23, 0); }

void PicutreShowEventClass::OnFullPictureClosed() { notice_(22, 0); }

void PicutreShowEventClass::OnFullPictureOpened(int position) { notice_(24, position); }

void PicutreShowEventClass::OnPenMove(const int* x, const int* y) { PostPenPoint(kZLAnnotationPenMove, x, y); }

void PicutreShowEventClass::OnPenDown(const int* x, const int* y) { PostPenPoint(kZLAnnotationPenDown, x, y); }

void PicutreShowEventClass::OnPenUp(const int* x, const int* y) { PostPenPoint(kZLAnnotationPenUp, x, y); }
