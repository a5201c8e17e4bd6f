#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "phone/link/network/SpareReplySocket.h"

namespace {

constexpr Ipv4Address kSpareFirst(0x0A000001);   // 10.0.0.1
constexpr Ipv4Address kSpareSecond(0x0A000002);  // 10.0.0.2

bool SpareIsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int OpenSpareSocket(Ipv4Address) { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

TEST(SpareReplySocketTest, TheSpareGoesOnceAndOnlyToItsAddress) {
  SpareReplySocket spare;
  EXPECT_EQ(spare.Take(kSpareFirst), -1) << "nothing kept yet";
  spare.Refill(kSpareFirst, OpenSpareSocket);
  EXPECT_EQ(spare.Take(kSpareSecond), -1);
  const int fd = spare.Take(kSpareFirst);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(spare.Take(kSpareFirst), -1) << "handed out once";
  ::close(fd);
}

TEST(SpareReplySocketTest, ARefillKeepsOneSocketAndClosesOneForAnotherAddress) {
  SpareReplySocket spare;
  int opened = 0;
  int last = -1;
  const SpareReplySocket::Opener open = [&](Ipv4Address local) {
    ++opened;
    return last = OpenSpareSocket(local);
  };
  spare.Refill(kSpareFirst, open);
  const int first = last;
  spare.Refill(kSpareFirst, open);
  EXPECT_EQ(opened, 1) << "one is kept already";
  spare.Refill(kSpareSecond, open);
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(SpareIsOpen(first)) << "the spare for the other address is closed";
  const int second = spare.Take(kSpareSecond);
  EXPECT_EQ(second, last);
  ::close(second);
  spare.Refill(kSpareSecond, [](Ipv4Address) { return -1; });
  EXPECT_EQ(spare.Take(kSpareSecond), -1) << "a failed open keeps nothing";
}

}  // namespace
