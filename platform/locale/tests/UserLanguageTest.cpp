#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/locale/UserLanguage.h"

namespace {

struct LocaleCase {
  const char* locale;
  uint16_t langId;
};

}  // namespace

TEST(UserLanguageTest, LocaleNamesMapToWindowsLanguageIds) {
  const LocaleCase cases[] = {
      {"de_AT.UTF-8", 0x0C07},  // the country decides: Austria is not Germany
      {"de_DE.UTF-8", 0x0407},
      {"de", 0x0407},
      {"zh_TW.UTF-8", 0x0404},
      {"zh_HK", 0x0C04},
      {"zh_CN.GB18030", 0x0804},
      {"hr_BA", 0x101A},
      {"ar_DZ.UTF-8", 0x1401},
      {"es_AR", 0x2C0A},
      {"es_ES@euro", 0x0C0A},
      {"bs", 0x781A},
      {"pt_BR", 0x0416},
      {"DE_at.utf8", 0x0C07},  // letter case of the parts does not matter
      {"de_BE", 0x0407},       // unlisted country: the language's default
      {"C", 0x0409},
      {"POSIX", 0x0409},
      {"xx_YY", 0x0409},
      {"", 0x0409},
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(platform::LangIdFromLocaleName(c.locale), c.langId) << c.locale;
  }
}

TEST(UserLanguageTest, MessagesCategoryFollowsPosixPrecedence) {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
  EXPECT_EQ(platform::GetUserDefaultLangID(), 0x0409);

  ::setenv("LANG", "de_AT.UTF-8", 1);
  EXPECT_EQ(platform::GetUserDefaultLangID(), 0x0C07);

  ::setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
  EXPECT_EQ(platform::GetUserDefaultLangID(), 0x0404);

  ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(platform::GetUserDefaultLangID(), 0x0419);
}
