// The access-code table and its configuration file.
#include "game/codes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using game::Mode;

// Sets or unsets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Codes, DefaultPlaceOfTheFile) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string want;
  } cases[] = {
      {"/x", "/h", "/x/flipside/codes"},
      {"", "/h", "/h/.config/flipside/codes"},
      {std::nullopt, "/h", "/h/.config/flipside/codes"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(game::DefaultCodesPath(), c.want);
  }
}

struct CodesFile : ::testing::Test {
  std::string path = ::testing::TempDir() + "flipside_codes_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(CodesFile, AFileReplacesTheWholeTable) {
  Write(
      "\xEF\xBB\xBF# codes for the club\n"
      "\n"
      "normal = \"hold on 3 \"\n"
      "  practice=\"say \\\"hi\\\" \\\\ go\"  \r\n"
      "custom\t=\t\"暗号\"\n"
      "normal = \"second\"\n");
  game::Codes c = game::LoadCodes(path, true);
  EXPECT_EQ(c.normal, (std::vector<std::string>{"hold on 3 ", "second"}));
  EXPECT_EQ(c.practice, (std::vector<std::string>{"say \"hi\" \\ go"}));
  EXPECT_EQ(c.custom, (std::vector<std::string>{"暗号"}));
  EXPECT_TRUE(c.immortal.empty());
  EXPECT_TRUE(c.fragile.empty());
  EXPECT_EQ(c.Match("hold on 3 "), Mode::Normal);
  EXPECT_EQ(c.Match("hold on 3"), Mode::None);
  EXPECT_EQ(c.Match("Pelican mist"), Mode::None);
}

TEST_F(CodesFile, AMissingFile) {
  game::Codes c = game::LoadCodes(path, false);
  EXPECT_EQ(c.Match("hold on 3"), Mode::Normal);
  EXPECT_EQ(c.Match("Pass us thermodynamic spectacles"), Mode::Custom);
  try {
    game::LoadCodes(path, true);
    ADD_FAILURE() << "a file that must exist is missing";
  } catch (const game::CodesError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": no such file");
  }
}

TEST_F(CodesFile, MalformedFilesNameTheLine) {
  struct Case {
    std::string text, what;
  } cases[] = {
      {"normal = \"a\"\nnormall = \"b\"\n",
       ":2: unknown play mode \"normall\" (expected practice, immortal, custom, fragile or "
       "normal)"},
      {"normal \"a\"\n", ":1: expected '=' after the play mode"},
      {"# x\nnormal = a\n", ":2: expected the code in double quotes"},
      {"normal = \"a\n", ":1: missing closing quote"},
      {"normal = \"a\" # note\n", ":1: unexpected text after the closing quote"},
      {"normal = \"\"\n", ":1: empty code"},
      {"normal = \"a\\n\"\n", ":1: a backslash in a code must be followed by \" or \\"},
      {"normal = \"a\tb\"\n", ":1: a code cannot hold a control character"},
      {"normal = \"a\"\n\nfragile = \"a\"\n", ":3: the same code is already listed on line 1"},
      {"# nothing here\n\n", ": lists no access code"},
  };
  for (const Case& c : cases) {
    Write(c.text);
    try {
      game::LoadCodes(path, false);
      ADD_FAILURE() << c.text;
    } catch (const game::CodesError& e) {
      EXPECT_EQ(std::string(e.what()), path + c.what);
    }
  }
}

}  // namespace
