// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/EwmhWindows.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::desktop {
namespace {

// A private X server without a window manager: the properties are set by hand, as a window manager
// and the programs would set them.
class EwmhWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start("640x480"));
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Window MakeWindow() { return XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0); }

  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  void SetText(Window window, const char* property, const char* type, const std::string& text) {
    XChangeProperty(display_, window, Intern(property), Intern(type), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  }

  void SetAtoms(Window window, const char* property, const std::vector<const char*>& names) {
    std::vector<long> atoms;
    for (const char* name : names) atoms.push_back(static_cast<long>(Intern(name)));
    XChangeProperty(display_, window, Intern(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }

  void SetState(Window window, long state) {
    const long value[2] = {state, 0};
    XChangeProperty(display_, window, Intern("WM_STATE"), Intern("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
  }

  corvane::test::XvfbDisplay xvfb_;
  Display* display_ = nullptr;
};

TEST_F(EwmhWindowsTest, TitlePrefersTheUtf8NameAndReadsTheOldNameAsLatin1) {
  const struct {
    const char* name;
    const char* netName;  // nullptr: not set
    const char* wmName;
    std::string expected;
  } cases[] = {
      {"both", "中文 ü", "plain", "中文 ü"},
      {"old name only, Latin-1", nullptr, "caf\xe9", "caf\xc3\xa9"},
      {"empty new name falls back", "", "old", "old"},
      {"none", nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Window window = MakeWindow();
    if (c.netName != nullptr) SetText(window, "_NET_WM_NAME", "UTF8_STRING", c.netName);
    if (c.wmName != nullptr) SetText(window, "WM_NAME", "STRING", c.wmName);
    XSync(display_, False);
    EwmhWindows windows;
    EXPECT_EQ(windows.Title(window), c.expected);
  }
}

TEST_F(EwmhWindowsTest, ToolWindowsAreThoseNoTaskBarLists) {
  const struct {
    const char* name;
    std::vector<const char*> types;
    std::vector<const char*> states;
    bool tool;
  } cases[] = {
      {"no type", {}, {}, false},
      {"normal", {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}, false},
      {"dialog", {"_NET_WM_WINDOW_TYPE_DIALOG"}, {}, false},
      {"utility", {"_NET_WM_WINDOW_TYPE_UTILITY"}, {}, true},
      {"dock", {"_NET_WM_WINDOW_TYPE_DOCK"}, {}, true},
      {"a private type with normal as fall-back", {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_NORMAL"},
       {}, false},
      {"skips the task bar", {"_NET_WM_WINDOW_TYPE_NORMAL"}, {"_NET_WM_STATE_SKIP_TASKBAR"}, true},
      {"other states", {}, {"_NET_WM_STATE_ABOVE"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Window window = MakeWindow();
    if (!c.types.empty()) SetAtoms(window, "_NET_WM_WINDOW_TYPE", c.types);
    if (!c.states.empty()) SetAtoms(window, "_NET_WM_STATE", c.states);
    XSync(display_, False);
    EwmhWindows windows;
    EXPECT_EQ(windows.IsToolWindow(window), c.tool);
  }
}

TEST_F(EwmhWindowsTest, StateOwnerAndAWindowThatIsGone) {
  const Window normal = MakeWindow();
  const Window iconic = MakeWindow();
  const Window withdrawn = MakeWindow();
  const Window unmanaged = MakeWindow();
  const Window dialog = MakeWindow();
  const Window rootOwned = MakeWindow();
  SetState(normal, 1);
  SetState(iconic, 3);
  SetState(withdrawn, 0);
  XSetTransientForHint(display_, dialog, normal);
  XSetTransientForHint(display_, rootOwned, DefaultRootWindow(display_));
  const Window gone = MakeWindow();
  SetText(gone, "WM_NAME", "STRING", "gone");
  XDestroyWindow(display_, gone);
  XSync(display_, False);

  EwmhWindows windows;
  ASSERT_TRUE(windows.Ok());
  EXPECT_FALSE(windows.IsWithdrawn(normal));
  EXPECT_FALSE(windows.IsIconic(normal));
  EXPECT_FALSE(windows.IsWithdrawn(iconic));
  EXPECT_TRUE(windows.IsIconic(iconic));
  EXPECT_TRUE(windows.IsWithdrawn(withdrawn));
  EXPECT_TRUE(windows.IsWithdrawn(unmanaged));
  EXPECT_EQ(windows.TransientFor(dialog), normal);
  EXPECT_EQ(windows.TransientFor(rootOwned), 0u) << "owned by the root: no owner";
  EXPECT_EQ(windows.TransientFor(normal), 0u);

  EXPECT_EQ(windows.Title(gone), "");
  EXPECT_TRUE(windows.IsWithdrawn(gone));
  EXPECT_FALSE(windows.Map(gone));
  EXPECT_TRUE(windows.Map(normal)) << "an error for a window that is gone leaves the connection usable";
  EXPECT_FALSE(windows.IsWithdrawn(normal));

  EXPECT_FALSE(windows.WindowManagerRuns());
  EXPECT_TRUE(windows.ClientList().empty());
  EXPECT_FALSE(windows.RequestShowingDesktop(true));
}

}  // namespace
}  // namespace platform::desktop
