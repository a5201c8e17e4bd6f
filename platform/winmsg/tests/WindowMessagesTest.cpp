#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/winmsg/WindowMessageEndpoint.h"
#include "platform/winmsg/WindowMessages.h"

using platform::WindowMessage;
using platform::WindowMessageEndpoint;
using platform::WindowMessages;

TEST(WindowMessagesTest, AWindowIsFoundOnlyWhileItsEndpointIsOpen) {
  EXPECT_FALSE(WindowMessages::FindWindow("Qt5QWindowIcon", "Corvane"));
  {
    WindowMessageEndpoint endpoint;
    ASSERT_TRUE(endpoint.Open("Qt5QWindowIcon", "Corvane", [](const WindowMessage&) {}));
    EXPECT_TRUE(WindowMessages::FindWindow("Qt5QWindowIcon", "Corvane"));
    EXPECT_FALSE(WindowMessages::FindWindow("Qt5QWindowIcon", "Other"));

    WindowMessageEndpoint second;
    EXPECT_FALSE(second.Open("Qt5QWindowIcon", "Corvane", [](const WindowMessage&) {}));
  }
  EXPECT_FALSE(WindowMessages::FindWindow("Qt5QWindowIcon", "Corvane"));
}

TEST(WindowMessagesTest, MessagesArriveInOrderAndMalformedOnesAreDropped) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<WindowMessage> received;
  WindowMessageEndpoint endpoint;
  ASSERT_TRUE(endpoint.Open("Qt5QWindowIcon", "Corvane", [&](const WindowMessage& m) {
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back(m);
    arrived.notify_all();
  }));
  const auto window = WindowMessages::FindWindow("Qt5QWindowIcon", "Corvane");
  ASSERT_TRUE(window);

  // Three stray bytes on the endpoint must not stop it.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, window.endpoint.c_str());
  ASSERT_EQ(::sendto(fd, "abc", 3, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 3);
  ::close(fd);

  ASSERT_TRUE(WindowMessages::Send(window, {2024, 1, 515}));
  ASSERT_TRUE(WindowMessages::Send(window, {2029, 0, -1}));
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return received.size() >= 2; }));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, 2024u);
  EXPECT_EQ(received[0].wParam, 1u);
  EXPECT_EQ(received[0].lParam, 515);
  EXPECT_EQ(received[1].message, 2029u);
  EXPECT_EQ(received[1].lParam, -1);
}

TEST(WindowMessagesTest, SendingToAGoneWindowFails) {
  platform::WindowHandle gone{WindowMessages::EndpointPath("Qt5QWindowIcon", "Gone")};
  EXPECT_FALSE(WindowMessages::Send(gone, {2024, 1, 515}));
}
