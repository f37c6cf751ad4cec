// The controller access binding's parts, called directly: result words, the
// installation messages and their language, the settings reader, the value
// texts of the parameter trace, and binding with no module beside the
// program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <os.h>
#include <tolvane.h>

#include "os/control.h"
#include "tolvane_binding.h"
#include "tolvane_trace.h"

#include "support/temp_folder.h"

namespace tolvane_binding_test {
namespace {

namespace fs = std::filesystem;

// Calls the wrapper functions directly, with small tables of inputs, and compares the result
// words, texts and message boxes they give. The fixture hands each of its tests a fresh folder
// whose settings.ini serves as the machine settings, and an emptied message box log, so a test
// sees only what it set up itself. Tests of the result word, the placeholders and the trace values
// need neither and run without the fixture. Buffers are filled with Z and output variables preset
// before many calls, so that a missing or excess write shows.
constexpr const char* kLanguageKey = "Software\\Vendrel\\Tervik\\2.0\\General\\Languages";

class TolvaneBinding : public ::testing::Test {
 protected:
  // The folder must exist before language() writes settings.ini into it. The fatal assertion ends
  // the test here if no folder was made; with an empty dir_ the file path would begin at the root.
  void SetUp() override {
    dir_ = tvtest::makeTempFolder("talvex-binding");
    ASSERT_FALSE(dir_.empty());
    language(nullptr);
    os_ctl_MessageBoxLogClear();
  }
  void TearDown() override {
    // The variable goes first, so that no later test in this process is pointed at a deleted file.
    // The error_code form of remove_all keeps a failed clean-up from throwing.
    unsetenv(OS_SETTINGS_FILE_VARIABLE);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The language setting "Current" (null: none).
  void language(const char* value) {
    std::string file = dir_ + "/settings.ini";
    // Opening the stream truncates the file, so each call replaces the earlier setting. A null
    // value leaves the section without a Current line, which is not the same as an empty value:
    // that writes "Current=" and counts as set.
    std::ofstream out(file);
    out << "[machine\\" << kLanguageKey << "]\n";
    if (value) out << "Current=" << value << "\n";
    setenv(OS_SETTINGS_FILE_VARIABLE, file.c_str(), 1);
  }
  std::string dir_;
};

TEST(TolvaneResultWord, CodeClassAndFacility) {
  // The expected words show the packing: the code in the low 13 bits, the class from bit 13, the
  // facility from bit 20. Code 0x8FE, class 20 and facility 0x804 give 0x8FE + 0x28000 +
  // 0x80400000 = 0x804288FE. Code 0x1C00 is the exception: class and facility are ignored and the
  // previous word comes back whole.
  struct Case {
    std::uint16_t code, cls, facility;
    std::uint32_t previous, word;
  } cases[] = {
      {0, 10, 0, 0, 0x14000},
      {WRAP_NOT_AVAIL, 30, 0, 0, 0x3C8FE},
      {WRAP_NOT_AVAIL, 20, 0x804, 0, 0x804288FE},
      {WRAP_NOT_AVAIL, 200, 0, 0, 0xFE8FE},  // class kept at 127
      {5, 1, 0xABCD, 0, 0xBCD02005},          // the facility's low 12 bits
      {0x1C00, 3, 4, 0xDEADBEEF, 0xDEADBEEF}, // keeps the previous word
  };
  for (const Case& c : cases)
    EXPECT_EQ(talvex::WrapResultMake(c.code, c.cls, c.facility, c.previous), c.word) << c.code << "/" << c.cls;
}

TEST(TolvaneMessageFormat, PlaceholdersAndRoom) {
  const char* two[] = {"first", "second"};
  const char* withNull[] = {nullptr};
  // A size counts the terminator. "Afirst" has six characters, so size 7 succeeds and size 6
  // fails; there the substitute is left out as a whole, while plain text is cut character by
  // character, as "abcd" to "abc".
  struct Case {
    const char* text;
    const char* const* args;
    std::int32_t count;
    std::size_t size;
    bool ok;
    const char* out;
  } cases[] = {
      {"A %s0 B", two, 2, 64, true, "A first B"},
      {"%s1-%s0", two, 2, 64, true, "second-first"},
      {"%s5 of three", two, 2, 64, true, "??? of three"},
      {"null %s0", withNull, 1, 64, true, "null ???"},
      {"%sx stays", two, 2, 64, true, "%sx stays"},
      {"ends %s", two, 2, 64, true, "ends %s"},
      {"abc", two, 2, 4, true, "abc"},          // text and terminator fill the buffer
      {"abcd", two, 2, 4, false, "abc"},        // one more: cut, terminated inside
      {"A%s0", two, 1, 7, true, "Afirst"},
      {"A%s0", two, 1, 6, false, "A"},          // the substitute needs the terminator's byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Sixteen bytes longer than the largest size in the table, so buffer[c.size] is still inside
    // the array and can serve as the guard byte.
    char buffer[80];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(talvex::WrapMessageFormat(c.text, buffer, c.size, c.args, c.count), c.ok);
    EXPECT_STREQ(buffer, c.out);
    EXPECT_EQ(buffer[c.size], 'Z') << "written past the size";
  }
}

TEST_F(TolvaneBinding, TheLanguageSettingChoosesTheTextExactly) {
  struct Case {
    const char* setting;  // null: none
    const char* caption;
  } cases[] = {
      {"GERMAN", "Fehler in der Installation"}, {"FRENCH", "Erreur dans l'installation"},
      {"SPANISH", "Error de instalaci\xF3" "n"}, {"ITALIAN", "Errore di installazione"},
      {"ENGLISH", "Installation error"},        {"german", "Installation error"},
      {"POLISH", "Installation error"},         {nullptr, "Installation error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(none)");
    // Rewriting the setting before every lookup also shows that the language is read anew each
    // time; a language remembered from the first call would fail from the second row on.
    language(c.setting);
    char buffer[1000];
    ASSERT_TRUE(talvex::WrapMessageTextGet(talvex::kWrapMessageCaption, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, c.caption);
  }
  // A value of 99 characters or more is not read: English.
  language((std::string(99, 'G')).c_str());
  char buffer[100];
  ASSERT_TRUE(talvex::WrapMessageTextGet(talvex::kWrapMessageCaption, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "Installation error");
}

TEST_F(TolvaneBinding, MessageTextsNeedRoomForTheirTerminator) {
  char buffer[64];
  std::memset(buffer, 'Z', sizeof buffer);
  // The caption has 18 characters and so needs 19 bytes. With 18 the call refuses and leaves the
  // buffer untouched, unlike WrapMessageFormat, which fills in what fits.
  EXPECT_FALSE(talvex::WrapMessageTextGet(talvex::kWrapMessageCaption, buffer, 18));  // "Installation error"
  EXPECT_EQ(buffer[0], 'Z');
  EXPECT_TRUE(talvex::WrapMessageTextGet(talvex::kWrapMessageCaption, buffer, 19));
  EXPECT_STREQ(buffer, "Installation error");
  for (std::int32_t id : {-1, 3, 100}) EXPECT_FALSE(talvex::WrapMessageTextGet(id, buffer, sizeof buffer)) << id;
}

TEST_F(TolvaneBinding, SettingsReaderKeepsTheDefaultForValuesThatDoNotFit) {
  struct Case {
    std::size_t length;
    // In a buffer of 100 the longest value taken is 98 characters: one of 99 would fit with its
    // terminator, yet the default is used. Length 0 counts as read, so an empty setting yields an
    // empty text and not the default.
    bool read;
  } cases[] = {{0, true}, {5, true}, {98, true}, {99, false}, {500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string value(c.length, 'v');
    language(value.c_str());
    char buffer[100];
    std::memset(buffer, 'Z', sizeof buffer);
    // The return value is 0 whether the setting or the default was delivered, so a caller can tell
    // the two apart only by the text.
    EXPECT_EQ(talvex::RegistryStringRead("Current", "ENGLISH", OS_SETTINGS_MACHINE, kLanguageKey, buffer,
                                         sizeof buffer),
              0);
    EXPECT_STREQ(buffer, c.read ? value.c_str() : "ENGLISH");
  }
  language(nullptr);
  char small[4];
  EXPECT_EQ(talvex::RegistryStringRead("Current", "ENGLISH", OS_SETTINGS_MACHINE, kLanguageKey, small, sizeof small),
            0);
  EXPECT_STREQ(small, "ENG");  // a default longer than the buffer is cut, terminated
}

TEST_F(TolvaneBinding, AMessageBoxShowsTheSubstitutedTextWithStopIcon) {
  const char* args[] = {"y5off_Foo", "mod.so", "V6.2"};
  EXPECT_EQ(talvex::WrapMessageBox(talvex::kWrapMessageNoFunction, args, 3), IDOK);
  EXPECT_STREQ(os_ctl_MessageBoxLog(),
               "Installation error|The function y5off_Foo is not yet available in the installed Jix (mod.so).\n"
               "If possible, please install version V6.2 or newer.|10|1\n");
  // A substitute that does not fit leaves the placeholders visible.
  os_ctl_MessageBoxLogClear();
  // With 990 characters the substituted message no longer fits. The whole text then falls back to
  // its raw form, so %s1 stays visible too, although "V6.2" alone would have been short enough.
  std::string huge(990, 'h');
  const char* big[] = {huge.c_str(), "V6.2"};
  talvex::WrapMessageBox(talvex::kWrapMessageNoModule, big, 2);
  EXPECT_STREQ(os_ctl_MessageBoxLog(),
               "Installation error|The application cannot load the DLL %s0.\nPlease check your installation and "
               "reinstall if necessary !\nJix version %s1 or newer should be installed.|10|1\n");
  // An unknown message shows the fallback text.
  os_ctl_MessageBoxLogClear();
  talvex::WrapMessageBox(7, args, 3);
  EXPECT_STREQ(os_ctl_MessageBoxLog(), "Installation error|Internal message handler error|10|1\n");
}

// No module beside this program: every bind tries to load it again and
// reports it again; each result form gets its not-available value.
TEST_F(TolvaneBinding, WithoutTheModuleEveryBindTriesAgainAndReports) {
  void* slot = nullptr;
  // With false as the last argument the failure is only returned, as 1, and no box appears. The
  // three result forms below each show one, which makes the count of 3.
  EXPECT_EQ(talvex::WrapFunctionBind(&slot, "y5off_Init", false), 1);
  EXPECT_STREQ(os_ctl_MessageBoxLog(), "");
  // The start values 7, 0, 1 and 5 differ from the expected answers, so a call that left its
  // output alone would fail the test.
  std::uint32_t word = 7;
  EXPECT_FALSE(talvex::WrapBindForResult(&slot, "y5off_Init", &word));
  EXPECT_EQ(word, 0x3C8FEu);
  std::uint16_t code = 0;
  EXPECT_FALSE(talvex::WrapBindForShort(&slot, "y5off_Result", &code));
  EXPECT_EQ(code, WRAP_NOT_AVAIL);
  std::uint8_t value = 1;
  EXPECT_FALSE(talvex::WrapBindForByte(&slot, "y5off_BlockFilterCodeBlocks", &value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(slot, nullptr);
  std::string log = os_ctl_MessageBoxLog();
  std::size_t boxes = 0;
  // Each logged box ends in this marker. The ++at steps past the match just found; without it find
  // would return the same position for ever.
  for (std::size_t at = 0; (at = log.find("|10|1\n", at)) != std::string::npos; ++at) ++boxes;
  EXPECT_EQ(boxes, 3u);
  std::int32_t supported = 5;
  // Only the code part is compared, so this check does not depend on the class in the word.
  EXPECT_EQ(y5off_isSupported("y5off_Init", &supported) & Y5_RESULT_CODE_MASK, WRAP_NOT_AVAIL);
  EXPECT_EQ(supported, 0);
}

TEST(TolvaneTraceValues, EachKindShowsItsValue) {
  // Runs one formatter on a buffer of the real trace size. The Z filling means a formatter that
  // forgot its terminator would give a wrong text rather than pass by luck on zeroed memory.
  auto text = [](auto format, auto value) {
    char out[talvex::kTraceValueSize];
    std::memset(out, 'Z', sizeof out);
    format(value, out, sizeof out);
    return std::string(out);
  };
  std::uint16_t u16 = 65535;
  std::int16_t i16 = -3;
  std::int32_t i32 = -70000, yes = 5;
  std::intptr_t big = static_cast<std::intptr_t>(0x123456789ALL);
  std::uint8_t byte = 0xAB;
  ElAddress address{513, 7};
  DependencyIterator iter{0xBEEFu, -2};
  Y5BlockType sdb = Y5BT_SDB;
  // The three pairs are printed in hexadecimal from the last to the first, so 0x1100001 and 0x12
  // lead the text and 0x1101010 and 5 end it. The final 0 is not shown.
  tagTOD tod{0x1101010, 5, 0x1101001, 6, 0x1100001, 0x12, 0};
  // Lengths around the cut: 74 characters are shown whole, and from 75 on the first 75 are
  // followed by four dots. A text of exactly 75 gets the dots although nothing of it was dropped.
  std::string t74(74, 't'), t75(75, 'u'), t80(80, 'w');

  EXPECT_EQ(text(talvex::WrapTraceValue_H16, std::uint16_t{1}), "0x0001");
  EXPECT_EQ(text(talvex::WrapTraceValue_H16P, &u16), "0xFFFF");
  EXPECT_EQ(text(talvex::WrapTraceValue_H16P, static_cast<const std::uint16_t*>(nullptr)), "NULL");
  EXPECT_EQ(text(talvex::WrapTraceValue_U16, std::uint16_t{65535}), "65535");
  EXPECT_EQ(text(talvex::WrapTraceValue_U16R, &u16), "65535");
  EXPECT_EQ(text(talvex::WrapTraceValue_I16P, &i16), "-3");
  EXPECT_EQ(text(talvex::WrapTraceValue_I32, i32), "-70000");
  EXPECT_EQ(text(talvex::WrapTraceValue_I32R, &i32), "-70000");
  // Only the low 16 bits count: 0x12345 becomes 0x2345, which is 9029 in decimal.
  EXPECT_EQ(text(talvex::WrapTraceValue_I32LO16, std::int32_t{0x12345}), "9029");
  EXPECT_EQ(text(talvex::WrapTraceValue_U32, std::uint32_t{4000000000u}), "4000000000");
  EXPECT_EQ(text(talvex::WrapTraceValue_X32, std::intptr_t{0x1F}), "0x0000001F");
  EXPECT_EQ(text(talvex::WrapTraceValue_X32P, &big), "0x123456789A");  // pointer width, never cut
  EXPECT_EQ(text(talvex::WrapTraceValue_ENUM, std::int32_t{0x7ABCD}), "0xABCD");
  EXPECT_EQ(text(talvex::WrapTraceValue_BYTEP, &byte), "0xAB");
  EXPECT_EQ(text(talvex::WrapTraceValue_BOOL8, std::uint8_t{2}), "TRUE");
  EXPECT_EQ(text(talvex::WrapTraceValue_BOOL8, std::uint8_t{0}), "FALSE");
  EXPECT_EQ(text(talvex::WrapTraceValue_BOOL32R, &yes), "TRUE");
  EXPECT_EQ(text(talvex::WrapTraceValue_STR, t74.c_str()), "\"" + t74 + "\"");
  EXPECT_EQ(text(talvex::WrapTraceValue_STR, t75.c_str()), "\"" + t75 + "....\"");
  EXPECT_EQ(text(talvex::WrapTraceValue_STR, t80.c_str()), "\"" + std::string(75, 'w') + "....\"");
  EXPECT_EQ(text(talvex::WrapTraceValue_STR, static_cast<const char*>(nullptr)), "NULL");
  EXPECT_EQ(text(talvex::WrapTraceValue_TOD, &tod), "OD#1100001:12:1101001:6:1101010:5");
  EXPECT_EQ(text(talvex::WrapTraceValue_TOD, static_cast<const tagTOD*>(nullptr)), "NULL");
  EXPECT_EQ(text(talvex::WrapTraceValue_ELADDR, address), "{wByteNo = 513, yBitNo = 7}");
  EXPECT_EQ(text(talvex::WrapTraceValue_ELADDRP, &address), "{wByteNo = 513, yBitNo = 7}");
  EXPECT_EQ(text(talvex::WrapTraceValue_BT, Y5BT_OB), "Y5BT_OB");
  EXPECT_EQ(text(talvex::WrapTraceValue_BTR, &sdb), "Y5BT_SDB");
  EXPECT_EQ(text(talvex::WrapTraceValue_BT, static_cast<Y5BlockType>(9)), "???");
  // A C caller may pass any int through the pointer form.
  const int minusOne = -1;
  EXPECT_EQ(text(talvex::WrapTraceValue_BTP, reinterpret_cast<const Y5BlockType*>(&minusOne)), "???");
  EXPECT_EQ(text(talvex::WrapTraceValue_DEPITR, &iter), "{ _node=0x0000BEEF, _index=-2 }");
  EXPECT_EQ(text(talvex::WrapTraceValue_DEPITR, static_cast<const DependencyIterator*>(nullptr)), "NULL");
}

}  // namespace
}  // namespace tolvane_binding_test
