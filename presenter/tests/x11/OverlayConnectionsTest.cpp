#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/compositing/CompositorWatch.h"
#include "platform/inputshape/BoundingShapeLink.h"
#include "platform/inputshape/WindowBoundingShape.h"
#include "platform/inputshape/WindowInputShape.h"
#include "presenter/overlays/MaskWindow.h"
#include "presenter/tests/x11/XServer.h"

namespace {

using OverlayConnectionsTest = corvane::test::XServer;

// The teacher switching tools: each overlay opens and closes X connections of its own, and uses
// the shape and XFixes extensions on them, while the others do the same on other threads. Before
// the connections took turns, libXext freed its records twice within a few hundred rounds.
TEST_F(OverlayConnectionsTest, ToolsOpeningAndClosingConnectionsOnManyThreadsAtOnceLeaveXlibWhole) {
  const Window target = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 64, 0, 0, 0);
  XSync(display_, False);
  const std::vector<uint8_t> bits(8 * 64, 0xFF);
  const std::vector<std::function<void()>> tools = {
      [] { platform::compositing::CompositorWatch watch([](bool) {}); },
      [&] { platform::inputshape::BoundingShapeLink().Set(target, 64, 64, bits); },
      [] { platform::inputshape::WindowBoundingShape::Available(); },
      [&] { platform::inputshape::WindowInputShape::SetRects(target, {RECT{0, 0, 8, 8}}); },
      [] {
        MaskWindow mask;
        mask.Start();
        mask.Close();
      },
  };
  constexpr int kRounds = 150;
  std::vector<std::thread> threads;
  for (const auto& tool : tools) {
    threads.emplace_back([&tool] {
      for (int round = 0; round < kRounds; ++round) {
        tool();
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Xlib still serves a new connection and its extensions.
  EXPECT_TRUE(platform::inputshape::WindowBoundingShape::Available());
}

}  // namespace
