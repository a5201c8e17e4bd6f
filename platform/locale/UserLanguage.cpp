#include "platform/locale/UserLanguage.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace platform {
namespace {

constexpr uint16_t kEnglishUnitedStates = 0x0409;

// Windows language ids by POSIX "language_COUNTRY" and by bare language (the default country,
// or the language-neutral id where Windows reports that one).
const std::map<std::string, uint16_t>& LangIds() {
  static const std::map<std::string, uint16_t> ids = {
      {"ar", 0x0401},    {"ar_SA", 0x0401}, {"ar_DZ", 0x1401}, {"ar_EG", 0x0C01}, {"ar_MA", 0x1801},
      {"bg", 0x0402},    {"bg_BG", 0x0402}, {"bs", 0x781A},    {"bs_BA", 0x141A}, {"cs", 0x0405},
      {"cs_CZ", 0x0405}, {"da", 0x0406},    {"da_DK", 0x0406}, {"de", 0x0407},    {"de_DE", 0x0407},
      {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"el", 0x0408},
      {"el_GR", 0x0408}, {"en", 0x0409},    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09},
      {"en_CA", 0x1009}, {"en_IE", 0x1809}, {"en_NZ", 0x1409}, {"es", 0x0C0A},    {"es_ES", 0x0C0A},
      {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CL", 0x340A}, {"es_CO", 0x240A}, {"et", 0x0425},
      {"et_EE", 0x0425}, {"fi", 0x040B},    {"fi_FI", 0x040B}, {"fr", 0x040C},    {"fr_FR", 0x040C},
      {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"he", 0x040D},    {"he_IL", 0x040D},
      {"hr", 0x041A},    {"hr_HR", 0x041A}, {"hr_BA", 0x101A}, {"hu", 0x040E},    {"hu_HU", 0x040E},
      {"it", 0x0410},    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"ja", 0x0411},    {"ja_JP", 0x0411},
      {"kk", 0x043F},    {"kk_KZ", 0x043F}, {"ko", 0x0412},    {"ko_KR", 0x0412}, {"lt", 0x0427},
      {"lt_LT", 0x0427}, {"lv", 0x0426},    {"lv_LV", 0x0426}, {"nb", 0x0414},    {"nb_NO", 0x0414},
      {"nl", 0x0413},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"pl", 0x0415},    {"pl_PL", 0x0415},
      {"pt", 0x0816},    {"pt_PT", 0x0816}, {"pt_BR", 0x0416}, {"ro", 0x0418},    {"ro_RO", 0x0418},
      {"ru", 0x0419},    {"ru_RU", 0x0419}, {"sk", 0x041B},    {"sk_SK", 0x041B}, {"sl", 0x0424},
      {"sl_SI", 0x0424}, {"sr", 0x241A},    {"sr_RS", 0x241A}, {"sv", 0x041D},    {"sv_SE", 0x041D},
      {"th", 0x041E},    {"th_TH", 0x041E}, {"tr", 0x041F},    {"tr_TR", 0x041F}, {"uk", 0x0422},
      {"uk_UA", 0x0422}, {"vi", 0x042A},    {"vi_VN", 0x042A}, {"zh", 0x0804},    {"zh_CN", 0x0804},
      {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404},
  };
  return ids;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

uint16_t LangIdFromLocaleName(const std::string& localeName) {
  // "language[_COUNTRY][.codeset][@modifier]"
  const std::string name = localeName.substr(0, localeName.find_first_of(".@"));
  const size_t underscore = name.find('_');
  std::string language = name.substr(0, underscore);
  for (char& c : language) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string key = language;
  if (underscore != std::string::npos) {
    std::string country = name.substr(underscore + 1);
    for (char& c : country) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    key += "_" + country;
  }
  const auto& ids = LangIds();
  auto found = ids.find(key);
  if (found == ids.end()) {
    found = ids.find(language);  // a country we do not list still has its language
  }
  return found != ids.end() ? found->second : kEnglishUnitedStates;
}

uint16_t GetUserDefaultLangID() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = Env(variable);
    if (!value.empty()) {
      return LangIdFromLocaleName(value);
    }
  }
  return kEnglishUnitedStates;
}

}  // namespace platform
