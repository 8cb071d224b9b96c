// The access-code table and its configuration file.
#include "game/codes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
  // A missing value unsets the variable, while an empty string sets it to nothing. The path test
  // needs both, since its table has a row for each.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // The old text is copied before setenv or unsetenv runs, as either may invalidate the pointer
    // that getenv returned.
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
  // Borrowed, not copied: the destructor still reads it, so the name must outlive the object.
  // String literals do.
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
      // Relative values are ignored, as if unset.
      {"conf", "/h", "/h/.config/flipside/codes"},
      {"./x", "h", ""},
      {std::nullopt, "~", ""},
  };
  for (const Case& c : cases) {
    // Both objects live for one pass of the loop, so the real environment is back before the next
    // row saves it again.
    EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(game::DefaultCodesPath(), c.want);
  }
}

struct CodesFile : ::testing::Test {
  // The process id and the test name keep parallel runs and neighbouring tests off each other's
  // file. Nothing exists at this path until Write is called.
  std::string path = ::testing::TempDir() + "flipside_codes_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Binary mode keeps the byte order mark and the \r\n as given. The temporary stream closes at
  // the end of the statement, so the text is on disk before LoadCodes opens it; a second call
  // replaces the first text.
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Removing a file that was never written is no error, so tests that skip Write pass through here
  // too.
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
  // Modes the file leaves out end up with no code at all; the built-in ones are not merged in.
  // That is also why "Pelican mist" no longer matches below.
  EXPECT_TRUE(c.immortal.empty());
  EXPECT_TRUE(c.fragile.empty());
  EXPECT_EQ(c.Match("hold on 3 "), Mode::Normal);
  // Spaces inside the quotes belong to the code, so the same words without the trailing space are
  // a different code.
  EXPECT_EQ(c.Match("hold on 3"), Mode::None);
  EXPECT_EQ(c.Match("Pelican mist"), Mode::None);
}

TEST_F(CodesFile, AMissingFile) {
  // A plain file on the way (HOME=/etc/passwd) leaves no place for a file:
  // missing too, where the file need not exist.
  Write("not a folder");
  // Uses the plain file as if it were a folder, so the system reports "Not a directory" instead of
  // a missing entry. With false both count as missing and the built-in table applies; with true
  // each has its own message.
  const std::string through_file = path + "/.config/flipside/codes";
  for (const std::string& missing : {path + ".none", through_file}) {
    game::Codes c = game::LoadCodes(missing, false);
    EXPECT_EQ(c.Match("hold on 3"), Mode::Normal) << missing;
    EXPECT_EQ(c.Match("Pass us thermodynamic spectacles"), Mode::Custom) << missing;
  }
  struct Case {
    std::string path, what;
  } must_exist[] = {
      {path + ".none", ": no such file"},
      {through_file, ": cannot be read (Not a directory)"},
  };
  for (const Case& c : must_exist) {
    try {
      game::LoadCodes(c.path, true);
      // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
      // the handler below does not see it.
      ADD_FAILURE() << "a file that must exist is missing: " << c.path;
    } catch (const game::CodesError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + c.what);
    }
  }
}

TEST_F(CodesFile, MalformedFilesNameTheLine) {
  struct Case {
    std::string text, what;
  } cases[] = {
      {"normal = \"a\"\nnormall = \"b\"\n",
       ":2: the line does not start with a play mode (practice, immortal, custom, fragile or "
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
      // False excuses only a missing file: one that exists but is malformed still throws. Line
      // numbers count blank and comment lines, so the repeated code in the third line is reported
      // as 3 against 1, even though the modes differ.
      game::LoadCodes(path, false);
      ADD_FAILURE() << c.text;
    } catch (const game::CodesError& e) {
      EXPECT_EQ(std::string(e.what()), path + c.what);
    }
  }
}

// What a message says must never show what the file holds: a code is a
// secret, and escape bytes would reach the terminal.
TEST_F(CodesFile, MessagesNeverShowTheFilesBytes) {
  const std::string texts[] = {
      "normal\"Pelican mist\"\n",
      "\x1b]0;owned\x07 = \"a\"\n",
      "normal = \"a\x1b[2Jb\"\n",
      "normal = \"secret\" secret2\n",
  };
  for (const std::string& text : texts) {
    Write(text);
    try {
      game::LoadCodes(path, true);
      ADD_FAILURE() << text;
    } catch (const game::CodesError& e) {
      std::string what = e.what();
      ASSERT_TRUE(what.starts_with(path + ":1: ")) << what;
      // The message begins with the path, which holds the test's name, so that name must not
      // contain these words either.
      for (const char* secret : {"Pelican", "mist", "owned", "secret"})
        EXPECT_EQ(what.find(secret), std::string::npos) << what;
      // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and count
      // as control characters.
      for (char c : what) EXPECT_FALSE(static_cast<unsigned char>(c) < 32) << what;
    }
  }
}

TEST(CodesNames, ControlCharactersAreShownAsQuestionMarks) {
  // The third input is split into two literals because a hex escape would otherwise swallow the
  // digits of "31m". Its two-byte control characters each become one question mark, while a lone
  // \xc2 is left as it is.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\x1b]0;pwned\x07\x1b[2J", "?]0;pwned??[2J"},
      {"a\x7f\tb\r\n", "a??b??"},
      {"\xc2\x9b" "31m \xc2\x85 \xc2\xa0", "?31m ? \xc2\xa0"},  // C1 CSI and NEL; NBSP stays
      {"中文 ●", "中文 ●"},
      {"\xc2", "\xc2"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::ShownPath(c.in), c.out) << c.in;
}

TEST(CodesNames, ControlBytesInTheFileNameAreNotShown) {
  try {
    game::LoadCodes("/nonexistent/\x1b[31mred\tcodes", true);
    ADD_FAILURE();
  } catch (const game::CodesError& e) {
    EXPECT_EQ(std::string(e.what()), "/nonexistent/?[31mred?codes: no such file");
  }
}

// Only a regular file of at most 64 KiB is read; anything else is refused
// at once (a FIFO without a writer would block, /dev/zero never ends).
TEST_F(CodesFile, OnlySmallRegularFiles) {
  std::string fifo = path + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The 11 bytes are the newline plus normal="a" (1 + 10), so the padding brings the first text to
  // exactly the limit and "ab" goes one over.
  std::string padding(game::kMaxCodesFileBytes - 11, '#');
  struct Case {
    std::string path;
    std::string text;  // written to `path` first when not empty
    std::string what;  // empty: loads
  } cases[] = {
      {::testing::TempDir(), "", ": is a directory, not a file"},
      {fifo, "", ": is a pipe (FIFO), not a regular file"},
      {"/dev/zero", "", ": is a device, not a regular file"},
      {"/dev/null", "", ": is a device, not a regular file"},
      // A comment and an 11-byte code line: exactly 64 KiB loads, one byte more does not.
      {path, padding + "\nnormal=\"a\"", ""},
      {path, padding + "\nnormal=\"ab\"", ": is larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    // Rows without text must not be written: opening the FIFO for writing would block with no
    // reader.
    if (!c.text.empty()) Write(c.text);
    try {
      game::Codes codes = game::LoadCodes(c.path, true);
      // Catches a file that loaded although an error was expected. The opposite case fails in the
      // handler, where an empty text leaves just the path to compare with the message.
      EXPECT_EQ(c.what, "") << c.path;
      EXPECT_EQ(codes.Match("a"), Mode::Normal);
    } catch (const game::CodesError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + c.what);
    }
  }
  // TearDown removes only `path`, so the FIFO has to go here.
  std::filesystem::remove(fifo);
}

}  // namespace
