#include <gtest/gtest.h>

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/gui/UIController.h"
#include "core/gui/WidgetFactory.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"

// Plain widgets under the names of the picture viewer's and the presenter's window classes, which
// the factory knows by name only: what it does is build them on the right thread, whatever they show.
class PictureWindow : public QWidget {};
class ScreenAnnotation : public QWidget {};
class HistoryPictureWindow : public QWidget {
 public:
  explicit HistoryPictureWindow(const std::vector<std::wstring>& fileNames) : fileNames(fileNames) {}
  const std::vector<std::wstring> fileNames;
};
class BlackboardPictureWindow : public QWidget {
 public:
  explicit BlackboardPictureWindow(const std::vector<std::wstring>& fileNames) : fileNames(fileNames) {}
  const std::vector<std::wstring> fileNames;
};

using corvane::test::OffscreenApp;
using corvane::test::PumpUntil;

namespace {

const std::vector<std::wstring> kFiles = {L"/pictures/one.jpg", L"/pictures/二.png"};

// A factory with makers of the four window classes, as start-up gives them.
class ProductFactory : public WidgetFactory {
 public:
  ProductFactory() {
    SetWindowMakers(MakersOf<PictureWindow, ScreenAnnotation, HistoryPictureWindow, BlackboardPictureWindow>());
  }
};

struct Made {
  std::unique_ptr<PictureWindow> picture;
  std::unique_ptr<ScreenAnnotation> annotation;
  std::unique_ptr<HistoryPictureWindow> history;
  std::unique_ptr<BlackboardPictureWindow> blackboard;
};

// Calls every create operation on a worker thread while the GUI thread keeps its loop running.
Made CreateAllFromWorker(WidgetFactory& factory) {
  Made made;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    made.picture.reset(factory.CreatePictureWindow());
    made.annotation.reset(factory.CreateScreenAnnotation());
    made.history.reset(factory.CreateHistoryPictureWindow(kFiles));
    made.blackboard.reset(factory.CreateBlackboardPictureWindow(kFiles));
    done = true;
  });
  const bool finished = PumpUntil([&] { return done.load(); });
  worker.join();
  EXPECT_TRUE(finished);
  return made;
}

void ExpectAllOnGuiThread(const Made& made) {
  const QThread* gui = OffscreenApp().thread();
  ASSERT_NE(made.picture, nullptr);
  ASSERT_NE(made.annotation, nullptr);
  ASSERT_NE(made.history, nullptr);
  ASSERT_NE(made.blackboard, nullptr);
  EXPECT_EQ(made.picture->thread(), gui);
  EXPECT_EQ(made.annotation->thread(), gui);
  EXPECT_EQ(made.history->thread(), gui);
  EXPECT_EQ(made.blackboard->thread(), gui);
  EXPECT_EQ(made.picture->parent(), nullptr);
  EXPECT_EQ(made.history->fileNames, kFiles);
  EXPECT_EQ(made.blackboard->fileNames, kFiles);
}

}  // namespace

TEST(WidgetFactoryTest, WorkerCallersGetWindowsBuiltOnTheGuiThread) {
  OffscreenApp();
  ProductFactory factory;
  ExpectAllOnGuiThread(CreateAllFromWorker(factory));
}

TEST(WidgetFactoryTest, GuiThreadCallerGetsTheWindowWithoutASignal) {
  OffscreenApp();
  ProductFactory factory;
  int relayed = 0;
  QObject::connect(&factory, &WidgetFactory::MakePictureWindow, [&](PictureWindow**) { ++relayed; });
  QObject::connect(&factory, &WidgetFactory::MakeBlackboardPictureWindow,
                   [&](BlackboardPictureWindow**, std::vector<std::wstring>) { ++relayed; });
  std::unique_ptr<PictureWindow> picture(factory.CreatePictureWindow());
  QPointer<BlackboardPictureWindow> blackboard(factory.CreateBlackboardPictureWindow(kFiles));
  EXPECT_NE(picture, nullptr);
  EXPECT_FALSE(blackboard.isNull());
  EXPECT_EQ(relayed, 0);
  delete blackboard.data();
}

TEST(WidgetFactoryTest, FactoryMadeOnAWorkerMovesToTheGuiThreadInsteadOfDeadlocking) {
  OffscreenApp();
  std::unique_ptr<WidgetFactory> factory;
  std::thread maker([&] { factory = std::make_unique<ProductFactory>(); });
  maker.join();
  ASSERT_EQ(factory->thread(), OffscreenApp().thread());
  ExpectAllOnGuiThread(CreateAllFromWorker(*factory));
}

TEST(WidgetFactoryTest, OnlyTheBlackboardWindowDeletesItselfWhenClosed) {
  OffscreenApp();
  ProductFactory factory;
  QPointer<BlackboardPictureWindow> blackboard(factory.CreateBlackboardPictureWindow(kFiles));
  QPointer<HistoryPictureWindow> history(factory.CreateHistoryPictureWindow(kFiles));
  QPointer<PictureWindow> picture(factory.CreatePictureWindow());
  for (QWidget* window : std::initializer_list<QWidget*>{blackboard, history, picture}) {
    window->show();
    window->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(blackboard.isNull());
  EXPECT_FALSE(history.isNull());
  EXPECT_FALSE(picture.isNull());
  delete history.data();
  delete picture.data();
}

TEST(WidgetFactoryTest, WithoutAnApplicationNothingIsBuilt) {
  CORVANE_CASE_IN_OWN_PROCESS();  // the application object, once made, stays for the process
  ProductFactory factory;
  EXPECT_EQ(factory.CreatePictureWindow(), nullptr);
  EXPECT_EQ(factory.CreateBlackboardPictureWindow(kFiles), nullptr);
}

TEST(WidgetFactoryTest, WithoutItsMakersNothingIsBuilt) {
  OffscreenApp();
  WidgetFactory factory;
  EXPECT_EQ(factory.CreatePictureWindow(), nullptr);
  EXPECT_EQ(factory.CreateHistoryPictureWindow(kFiles), nullptr);
}

TEST(UIControllerTest, WorkerEmissionsReachGuiReceiversWithTheirValue) {
  QApplication& app = OffscreenApp();
  UIController controller;
  std::vector<std::string> seen;
  bool allOnGui = true;
  QObject receiver;
  QObject::connect(&controller, &UIController::clientConnect, &receiver, [&] {
    allOnGui = allOnGui && QThread::currentThread() == app.thread();
    seen.push_back("connect");
  });
  QObject::connect(&controller, &UIController::clientDisconnect, &receiver, [&](bool popup) {
    allOnGui = allOnGui && QThread::currentThread() == app.thread();
    seen.push_back(popup ? "disconnect popup" : "disconnect quiet");
  });
  std::thread worker([&] {
    controller.EmitClientConnect();
    controller.EmitClientDisconnect(true);
    controller.EmitClientDisconnect(false);
  });
  worker.join();
  EXPECT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"connect", "disconnect popup", "disconnect quiet"}));
  EXPECT_TRUE(allOnGui);
}
