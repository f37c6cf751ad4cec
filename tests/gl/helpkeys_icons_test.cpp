// Help keys of block types (8-character name, family, author text, version;
// for an SFC type its interface block type's) and the icons the server keeps
// for block types.
#include <cstring>
#include <fstream>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "records/author_object.h"
#include "records/block_type.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/temp_folder.h"

namespace helpkeys_icons_test {
namespace {

using tvtest::read;
namespace bt = talvex::rec::block_type;

// Checks the help key a block type reports and the icon stored for it, asking once through the
// type and once through a block made from it. The fixture builds a plant with one type in family
// FAM and one block, and the tests then overwrite fields of the type's record in a committed
// transaction before they call gl_. The icon tests reuse that fixture and first put files into the
// server's data folder, because gl_IconSet takes its file from there.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

class HelpKeys : public tvtest::Fixture {
 protected:
  // The order follows the arguments: the family goes into the type, the chart and the type into
  // the block, and describe writes to a type that must already exist.
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    family = tvtest::makeFamily(plant.cpu, "FAM");
    type = tvtest::makeBlockType(plant.cpu, "LONGTYPENAME", {{"IN", SRV_DT_BOOL}}, {}, 1, family);
    chart = tvtest::makeChart(plant.cpu, "C1");
    block = tvtest::makeBlock(chart, type, "B1");
    describe(type, "HLPNAME1", "V1.02", author("Ann Author"));
  }
  // Gives change a writable pointer to the record of id while the transaction is open, then
  // commits, so the gl_ call that follows sees the edit. A failed ASSERT leaves only this
  // function, before change runs, and the test itself goes on.
  static void patch(std::uint64_t id, const std::function<void(void*)>& change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(w);
    tx.commit();
  }
  // An author object holding a text.
  std::uint64_t author(const char* text) {
    std::uint64_t id = object(OK_PROPERTY, talvex::rec::author_object::kSize);
    // Copies the text without its terminating zero, so the end of the string comes from the bytes
    // already in the new record.
    patch(id, [&](void* w) { std::memcpy(static_cast<char*>(w) + talvex::rec::author_object::author.off, text, std::strlen(text)); });
    return id;
  }
  // Writes the fields a help key is built from. An authorId of 0 means no author object, and
  // renameAllowed is set to 1 because with 0 the author is not looked up.
  static void describe(std::uint64_t t, const char* name8, const char* version, std::uint64_t authorId) {
    patch(t, [&](void* w) {
      char* r = static_cast<char*>(w);
      // Cleared first because a shorter name would keep the old tail: describing with "" after
      // "HLPNAME1" would otherwise change nothing. The version is not cleared, which works here
      // because each version text has five characters.
      std::memset(r + bt::headerName.off, 0, bt::headerName.width);
      std::memcpy(r + bt::headerName.off, name8, std::strlen(name8));
      std::memcpy(r + bt::version.off, version, std::strlen(version));
      bt::authorId.set(w, authorId);
      bt::renameAllowed.set(w, 1);
    });
  }
  tvtest::Plant plant;
  std::uint64_t family = 0, type = 0, chart = 0, block = 0;
};

TEST_F(HelpKeys, ABlockGivesItsTypesKeyInEveryForm) {
  for (std::uint64_t object : {type, block}) {
    SCOPED_TRACE(object == type ? "type" : "block");
    OutHelpKeyV5_2 k;
    std::memset(&k, 0x55, sizeof k);  // every byte is written
    ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV5_2(object, &k, kOwn)).id, 0u);
    EXPECT_STREQ(k.name8, "HLPNAME1");
    EXPECT_STREQ(k.family, "FAM");
    EXPECT_STREQ(k.author, "Ann Author");
    EXPECT_STREQ(k.version, "V1.02");
    OutHelpKey plain;
    ASSERT_EQ(read(gl_BlockTypeHelpKeyGet(object, &plain, kOwn)).id, 0u);
    // Compares only the size of OutHelpKey, so OutHelpKeyV5_2 must start with the same fields in
    // the same layout.
    EXPECT_EQ(std::memcmp(&plain, &k, sizeof plain), 0);
    ASSERT_EQ(read(gld_BlockTypeHelpKeyGet(object, &plain, kOwn)).id, 0u);
    EXPECT_EQ(std::memcmp(&plain, &k, sizeof plain), 0);
  }
  OutHelpKey k;
  // A chart is neither a block type nor a block. The one result value carries an id, a function
  // code and a location, which read takes apart.
  std::uint64_t r = gl_BlockTypeHelpKeyGet(chart, &k, kOwn);
  EXPECT_EQ(read(r).id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(read(r).function, 0x3033e);
}

TEST_F(HelpKeys, EmptyEightCharacterNameFallsBackExceptInV7_1) {
  describe(type, "", "V2.00", 0);
  OutHelpKeyV5_2 k;
  ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV5_2(type, &k, kOwn)).id, 0u);
  // The fallback is the type's own name cut to eight characters, so "LONGTYPENAME" gives
  // "LONGTYPE".
  EXPECT_STREQ(k.name8, "LONGTYPE");
  EXPECT_STREQ(k.author, "");  // no author object
  // k still holds "LONGTYPE" from the call before, so the empty name below must have been written
  // by this call.
  ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV7_1(type, &k, kOwn)).id, 0u);
  EXPECT_STREQ(k.name8, "");
  EXPECT_STREQ(k.version, "V2.00");
}

TEST_F(HelpKeys, OperatorTypesReportJixBopWithoutReadingAnAuthor) {
  patch(type, [](void* w) {
    // With renameAllowed at 0 the author is the fixed text JIX_BOP. The same author id with
    // renameAllowed at 1 makes the call fail with RES_NOT_FOUND, as the next test shows.
    bt::renameAllowed.set(w, 0);
    bt::authorId.set(w, 0x7FFFFF00);  // would fail if read
  });
  OutHelpKeyV5_2 k;
  ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV5_2(block, &k, kOwn)).id, 0u);
  EXPECT_STREQ(k.author, "JIX_BOP");
}

TEST_F(HelpKeys, TypeWithoutFamilyAndAMissingAuthorObject) {
  std::uint64_t lone = tvtest::makeBlockType(plant.cpu, "LONE", {}, {});
  describe(lone, "LONE8", "V0.01", 0);
  OutHelpKeyV5_2 k;
  ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV5_2(lone, &k, kOwn)).id, 0u);
  EXPECT_STREQ(k.family, "");
  EXPECT_STREQ(k.name8, "LONE8");

  // Only the author id differs from the describe above, so the failure can come from nothing else.
  describe(lone, "LONE8", "V0.01", 0x7FFFFF00);
  std::uint64_t r = gl_BlockTypeHelpKeyGetV5_2(lone, &k, kOwn);
  EXPECT_EQ(read(r).id, RES_NOT_FOUND);
  EXPECT_EQ(read(r).location, 8);
}

TEST_F(HelpKeys, V6_0GivesTheInterfaceKeyOfAnSfcType) {
  OutHelpKeyV5_2 k, iface, zero;
  std::memset(&zero, 0, sizeof zero);
  // Starts at a value the call does not deliver here, so the 0 expected below proves that it was
  // written.
  std::int32_t sfc = 7;
  ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV6_0(type, &k, &sfc, &iface, kOwn)).id, 0u);
  EXPECT_EQ(sfc, 0);
  EXPECT_EQ(std::memcmp(&iface, &zero, sizeof zero), 0);
  EXPECT_STREQ(k.author, "Ann Author");

  // An SFC type whose interface block type has no family of its own.
  std::uint64_t seq = tvtest::makeBlockType(plant.cpu, "SEQTYPE", {}, {}, 1, family);
  std::uint64_t ifc = tvtest::makeBlockType(plant.cpu, "SEQIFC", {}, {});
  // The two types get different names, versions and authors so that each field of the results
  // shows which type it came from.
  describe(seq, "SEQ8", "V3.00", author("Seq Author"));
  describe(ifc, "IFC8", "V3.01", author("Interface Author"));
  // typeClass 1 makes the type an SFC type, for which V6_0 also follows the link to the interface
  // block type set below.
  patch(seq, [](void* w) { bt::typeClass.set(w, 1); });
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_SFC_INTERFACE_TYPE, seq, ifc)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV6_0(seq, &k, &sfc, &iface, kOwn)).id, 0u);
  EXPECT_EQ(sfc, 1);
  EXPECT_STREQ(k.name8, "SEQ8");
  EXPECT_STREQ(k.version, "V3.00");
  // Name, version and family come from the SFC type itself, but the author is the interface type's
  // and "Seq Author" does not appear.
  EXPECT_STREQ(k.author, "Interface Author");
  EXPECT_STREQ(k.family, "FAM");
  EXPECT_STREQ(iface.name8, "IFC8");
  EXPECT_STREQ(iface.version, "V3.01");
  EXPECT_STREQ(iface.author, "Interface Author");
  // The interface type has no family yet, so its key takes over FAM from the SFC type.
  EXPECT_STREQ(iface.family, "FAM");

  // With a family of its own, the interface key carries that one.
  std::uint64_t other = tvtest::makeFamily(plant.cpu, "OTHER");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockTypeFamilySet(tx.h(), ifc, other)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(read(gl_BlockTypeHelpKeyGetV6_0(seq, &k, &sfc, &iface, kOwn)).id, 0u);
  EXPECT_STREQ(k.family, "FAM");
  EXPECT_STREQ(iface.family, "OTHER");

  // An SFC type without interface block type: the server's failure.
  patch(type, [](void* w) { bt::typeClass.set(w, 1); });
  std::uint64_t r = gl_BlockTypeHelpKeyGetV6_0(type, &k, &sfc, &iface, kOwn);
  EXPECT_EQ(read(r).id, RES_NOT_FOUND);
  EXPECT_EQ(read(r).location, 6);
}

class Icons : public HelpKeys {
 protected:
  static std::string dataFolder() {
    char folder[512] = {};
    EXPECT_EQ(read(rms_DataFolderGet(folder, sizeof folder)).id, 0u);
    return folder;
  }
  // Binary mode keeps the bytes as given. The stream closes when the function returns, so the file
  // is complete before gl_IconSet reads it.
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  struct Icon {
    std::string bytes;
    // The tests see 0 for no icon, 1 for the type's own icon and 2 for an icon reached through a
    // block; -1 shows that the call wrote nothing.
    std::int32_t source = -1;
  };
  // Copies the icon by its size, since it may contain zero bytes, and then releases the buffer the
  // call handed over. It uses EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  static Icon iconOf(std::uint64_t object) {
    void* data = nullptr;
    std::int32_t size = -1;
    Icon icon;
    EXPECT_EQ(read(gl_IconGet(object, &data, &size, &icon.source, kOwn)).id, 0u);
    if (data) icon.bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    else EXPECT_EQ(size, 0);
    _gl_MemoryDeallocate(data);
    return icon;
  }
};

TEST_F(Icons, AnIconFromTheDataFolderIsReadBackAndDeleted) {
  // The explicit length of 8 is needed because of the zero after "ICON"; without it the string
  // would end after four bytes.
  std::string bytes("ICON\0\x01\x02\xFF", 8);
  writeFile(dataFolder() + "/valve.ico", bytes);
  ASSERT_EQ(read(gl_IconSet(type, "valve.ico", kOwn)).id, 0u);
  EXPECT_EQ(iconOf(type).bytes, bytes);
  EXPECT_EQ(iconOf(type).source, 1);
  Icon viaBlock = iconOf(block);  // a block shows its type's icon
  EXPECT_EQ(viaBlock.bytes, bytes);
  EXPECT_EQ(viaBlock.source, 2);

  // An absolute path directly in the folder names the same kind of file.
  writeFile(dataFolder() + "/pump.ico", "PUMP");
  ASSERT_EQ(read(gl_IconSet(type, (dataFolder() + "/pump.ico").c_str(), kOwn)).id, 0u);
  EXPECT_EQ(iconOf(type).bytes, "PUMP");

  ASSERT_EQ(read(gl_IconDelete(type, kOwn)).id, 0u);
  Icon gone = iconOf(type);
  EXPECT_EQ(gone.bytes, "");
  EXPECT_EQ(gone.source, 0);
}

TEST_F(Icons, WrongKindsAndFilesOutsideTheDataFolderChangeNothing) {
  writeFile(dataFolder() + "/valve.ico", "VALVE");
  ASSERT_EQ(read(gl_IconSet(type, "valve.ico", kOwn)).id, 0u);
  // A file beside the data folder's own folder, named by its path.
  const std::string outsideFolder = tvtest::makeTempFolder("talvex-outside");
  ASSERT_FALSE(outsideFolder.empty());
  const std::string outside = outsideFolder + "/talvex_outside.ico";
  writeFile(outside, "OUTSIDE");
  // The calls run while the array is being filled, so the six attempts are over before the loop
  // looks at the first result.
  struct Case {
    const char* what;
    std::uint64_t result;
    // 0 stands for a failure whose code is left open: the loop then only asks for a result other
    // than success.
    std::uint32_t expected;
  } cases[] = {
      {"set on a block", gl_IconSet(block, "valve.ico", kOwn), RES_WRONG_KIND},
      {"delete on a block", gl_IconDelete(block, kOwn), RES_WRONG_KIND},
      {"outside by path", gl_IconSet(type, outside.c_str(), kOwn), RES_INVALID_VALUE},
      {"outside by climbing", gl_IconSet(type, "../talvex_outside.ico", kOwn), RES_INVALID_VALUE},
      {"a folder", gl_IconSet(type, (dataFolder() + "/").c_str(), kOwn), RES_INVALID_VALUE},
      {"missing file", gl_IconSet(type, "missing.ico", kOwn), 0},
  };
  for (const Case& c : cases) {
    if (c.expected) EXPECT_EQ(read(c.result).id, c.expected) << c.what;
    else EXPECT_NE(read(c.result).id, 0u) << c.what;
  }
  // The icon set at the start must have outlived the six attempts, including the refused delete.
  EXPECT_EQ(iconOf(type).bytes, "VALVE");
  void* data = nullptr;
  std::int32_t size = 0, source = 0;
  EXPECT_EQ(read(gl_IconGet(chart, &data, &size, &source, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(data, nullptr);
  std::error_code ec;
  // The overload with ec reports a failed removal there instead of throwing, so cleaning up does
  // not fail the test.
  std::filesystem::remove_all(outsideFolder, ec);
}

}  // namespace
}  // namespace helpkeys_icons_test
