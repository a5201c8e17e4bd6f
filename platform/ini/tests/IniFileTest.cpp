#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ini/IniFile.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestRoot.h"

using platform::IniFile;

namespace {

std::string Path() { return corvane::test::CaseFolder() + "/settings.ini"; }

void Put(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }

std::string Contents() {
  std::ifstream in(Path(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string Read(const std::string& section, const std::string& key) {
  std::string value = "<missing>";
  IniFile::ReadString(Path(), section, key, value);
  return value;
}

}  // namespace

TEST(IniFileTest, ReadsWithWindowsProfileRules) {
  Put("\xEF\xBB\xBF[General]\n"
      "; a comment=not a key\n"
      "  Name =  Teacher PC  \n"
      "Quoted=\"  spaced  \"\n"
      "name=second wins nothing\n"
      "Empty=\n"
      "[ Other Section ]\n"
      "Name=other\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"general", "NAME", "Teacher PC"},     {"GENERAL", "quoted", "  spaced  "},
      {"General", "Empty", ""},              {"other section", "name", "other"},
      {"General", "; a comment", "<missing>"}, {"Missing", "Name", "<missing>"},
      {"General", "Missing", "<missing>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_EQ(IniFile::ReadSectionNames(Path()), (std::vector<std::string>{"General", "Other Section"}));
  EXPECT_EQ(IniFile::ReadKeys(Path(), "GENERAL"), (std::vector<std::string>{"Name", "Quoted", "name", "Empty"}));
}

TEST(IniFileTest, WritesKeepEveryOtherLine) {
  Put("; written by hand\n[GENERAL]\nport=7991\nunknown = kept\n\n[Other]\nx=1\n");
  ASSERT_TRUE(IniFile::WriteString(Path(), "general", "PORT", "8000"));
  ASSERT_TRUE(IniFile::WriteString(Path(), "GENERAL", "added", "yes"));
  ASSERT_TRUE(IniFile::WriteString(Path(), "New", "k", "v"));
  EXPECT_EQ(Contents(),
            "; written by hand\n[GENERAL]\nPORT=8000\nunknown = kept\nadded=yes\n\n[Other]\nx=1\n\n[New]\nk=v\n");

  ASSERT_TRUE(IniFile::DeleteKey(Path(), "general", "unknown"));
  ASSERT_TRUE(IniFile::DeleteSection(Path(), "other"));
  EXPECT_EQ(Contents(), "; written by hand\n[GENERAL]\nPORT=8000\nadded=yes\n\n[New]\nk=v\n");
}

TEST(IniFileTest, SeveralEntriesAndRemovedSectionsAreOneRewrite) {
  Put("; written by hand\n[GENERAL]\nport=7991\n\n[Other]\nx=1\n\n[Gone]\ny=2\n");
  struct stat before {};
  ASSERT_EQ(::stat(Path().c_str(), &before), 0);
  ASSERT_TRUE(IniFile::WriteStrings(Path(), {{"general", "PORT", "8000"}, {"新节", "名字", "课件"}, {"General", "a", "b"}},
                                    {"gone", "never there"}));
  EXPECT_EQ(Contents(), "; written by hand\n[GENERAL]\nPORT=8000\na=b\n\n[Other]\nx=1\n\n[新节]\n名字=课件\n");
  struct stat after {};
  ASSERT_EQ(::stat(Path().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced through a temporary file";

  EXPECT_FALSE(IniFile::WriteStrings(Path(), {{"S", "k", "v"}, {"S", "k2", "two\nlines"}}, {"Other"}));
  EXPECT_EQ(Read("S", "k"), "<missing>") << "nothing of a refused batch is written";
  EXPECT_EQ(Read("Other", "x"), "1");
}

TEST(IniFileTest, KeepsWindowsLineEndings) {
  Put("[A]\r\nk=1\r\n");
  ASSERT_TRUE(IniFile::WriteString(Path(), "A", "j", "2"));
  EXPECT_EQ(Contents(), "[A]\r\nk=1\r\nj=2\r\n");
  EXPECT_EQ(Read("A", "j"), "2");
}

TEST(IniFileTest, NewFilesArePrivateAndRewritesKeepTheMode) {
  ASSERT_TRUE(IniFile::WriteString(Path(), "S", "k", "v"));
  struct stat info {};
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ::chmod(Path().c_str(), 0644);
  ASSERT_TRUE(IniFile::WriteString(Path(), "S", "k", "w"));
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(IniFileTest, SecretsLeaveTheFileToItsOwner) {
  struct Case {
    const char* name;
    mode_t before;  // 0: no file yet
    const char* value;
  };
  const Case cases[] = {
      {"new file", 0, "s1"},
      {"open file, new value", 0644, "s2"},
      {"open file, same value", 0664, "s2"},
      {"private file", 0600, "s3"},
  };
  for (const Case& c : cases) {
    if (c.before == 0) {
      ::unlink(Path().c_str());
    } else {
      ::chmod(Path().c_str(), c.before);
    }
    ASSERT_TRUE(IniFile::WriteSecretString(Path(), "S", "password", c.value)) << c.name;
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
    EXPECT_EQ(Read("S", "password"), c.value) << c.name;
  }
}

TEST(IniFileTest, AnotherUserCannotReadAFileOnceASecretIsWritten) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root and setpriv to act as another user";
  }
  corvane::test::OtherUser::OpenTestRootPath(corvane::test::TestRoot());
  Put("[S]\nname=x\n");
  ::chmod(Path().c_str(), 0644);
  ASSERT_TRUE(corvane::test::OtherUser::CanRead(Path())) << "the check itself must see an open file";
  ASSERT_TRUE(IniFile::WriteSecretString(Path(), "S", "password", "secret"));
  EXPECT_FALSE(corvane::test::OtherUser::CanRead(Path()));
}

TEST(IniFileTest, RefusesEntriesThatWouldBreakTheFile) {
  EXPECT_FALSE(IniFile::WriteString(Path(), "S", "k", "two\nlines"));
  EXPECT_FALSE(IniFile::WriteString(Path(), "S", "a=b", "v"));
  EXPECT_FALSE(IniFile::WriteString(Path(), "", "k", "v"));
  EXPECT_FALSE(IniFile::WriteString(corvane::test::TestRoot() + "/no/such/folder/x.ini", "S", "k", "v"));
}

TEST(IniFileTest, ConcurrentWritersLoseNoKey) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        IniFile::WriteString(Path(), "S", "k" + std::to_string(t) + "_" + std::to_string(i), "v");
      }
    });
  }
  for (auto& w : writers) {
    w.join();
  }
  EXPECT_EQ(IniFile::ReadKeys(Path(), "S").size(), 100u);
}
