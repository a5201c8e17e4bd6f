#pragma once

#include <gtest/gtest.h>

#include "libs/slidara/Slidara.h"
#include "platform/automation/fake/FakeDeck.h"
#include "platform/automation/fake/FakePresentationApp.h"

// A context of the library bound to a fake presentation application that the test drives.
class SlidaraFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitializeOle(1), 0);
    context_ = CreateContext();
  }

  void TearDown() override {
    DestoryContext(context_);
    UnintializeOle();
  }

  // Twelve 4:3 slides (720 x 540 points), numbered from 1.
  static platform::automation::FakeDeck TwelveSlides() {
    platform::automation::FakeDeck deck;
    deck.fullName = "/decks/geometry lesson.pptx";
    deck.slideCount = 12;
    deck.endingSlide = 12;
    return deck;
  }

  platform::automation::FakePresentationApp app_;
  SlidaraContext* context_ = nullptr;
};
