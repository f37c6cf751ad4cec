// The chart attributes of SFC charts, types and instances read back: where
// each field comes from on Y5 and other CPUs and in older data, the names of
// instances, the operator-station names built from logical paths, the
// operator-station areas of a chart and the alarm kinds.
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/sfc/sfc_params.h>
#include <records/block_type.h>
#include <records/sfc_body.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/projects.h"
#include "support/sfc.h"
#include "support/tasks.h"

namespace chart_attributes_test {
namespace {

// Stores chart attributes through the sfc_ setters or straight into the records, then reads them
// back through getters of several generations and compares each field. A test builds a World on
// one CPU family, because the family and the program's data version decide whether a parameter
// comes from the server's store or from the chart body. The morrin_ctl_ and quassel_ctl_ calls
// script paths, areas, failures and data versions, so they have to run before the read they are
// meant to affect. Results pass through id(), which reduces a returned value to the error id that
// the checks compare.
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }
// Passed where the test holds no transaction itself. Where an abort, a commit or a read-only mode
// is being tested, tx.h() is passed instead.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
namespace body = talvex::rec::sfc_body;
namespace bt = talvex::rec::block_type;

// Copies n raw bytes out of the record while the read transaction is still open. The explicit
// length keeps zero bytes in the string. There is no bounds check, so off + n has to stay inside
// the record. A null record fails the expectation and gives an empty string.
std::string bytesAt(std::uint64_t object, std::size_t off, std::size_t n) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(id(tms_ObjectRead(tx.h(), object, &r)), 0u);
  if (!r) return {};
  return std::string(static_cast<const char*>(r) + off, n);
}
// The log is plain text with one line per notice, such as "10 0\n", so a test can expect the
// earlier log plus the new line.
std::string notices(std::uint64_t object) { return morrin_ctl_SimMappings(object); }

// Commits its own transaction before returning, so that later reads with kOwn find the text.
void comment(std::uint64_t object, const char* text) {
  tvtest::Tx tx;
  EXPECT_EQ(id(srv_ObjectCommentSet(tx.h(), object, text)), 0u);
  tx.commit();
}

// A project and CPU of known names holding an SFC chart, a Jix chart A with a
// nested Jix chart B, and an SFC type with an instance in B.
struct World {
  // Builds from the outside in, since each step needs the handle of the one before: project, CPU,
  // charts, type, instance. The generated names are kept because the expected paths are put
  // together from them.
  explicit World(int family) {
    projectName = tvtest::uniqueName("Pr");
    cpuName = tvtest::uniqueName("Cp");
    project = tvtest::makeProject(projectName.c_str());
    cpu = tvtest::makeCpu(project, cpuName.c_str(), family);
    sfc = tvtest::makeSfcChart(cpu, "SFC1");
    a = tvtest::makeChart(cpu, "A");
    b = tvtest::makeChart(cpu, "B", a);
    type = tvtest::makeBlockType(cpu, "SEQTYPE", {}, {});
    {
      // The type is made as a plain block type. Writing typeClass 1 into its record turns it into
      // the SFC type, and this is committed before the instance is made from it.
      tvtest::Tx tx;
      void* r = nullptr;
      EXPECT_EQ(id(tms_ObjectWrite(tx.h(), type, &r)), 0u);
      if (r) bt::typeClass.set(r, 1);
      tx.commit();
    }
    comment(type, "type comment");
    instance = tvtest::makeBlock(b, type, "SEQ1");
    comment(instance, "instance comment");
  }
  std::string projectName, cpuName;
  std::uint64_t project = 0, cpu = 0, a = 0, b = 0, type = 0, instance = 0;
  // Carries separate handles for the chart, its body and its start. The sfc_ calls take the chart,
  // while raw record bytes and notices are looked up by the body.
  tvtest::SfcChart sfc;
};

class ChartAttributes : public tvtest::FreshDatabase {};

// The setters get different values, so a getter that mixed up two fields would fail here. Fields
// that no setter has touched, such as restartMode and valueSet, have to read 0.
TEST_F(ChartAttributes, ANonY5ChartReadsEveryFieldFromItsBody) {
  World w(CF_IEC);
  // Zeroed, so the name in the input is empty. The chart still reads back as "SFC1" afterwards,
  // which shows that setting attributes does not rename it.
  InSfcAttr in{};
  std::strcpy(in.chartText, "chart text");
  in.chartValue = 0x2345;
  in.attributeFlag = 9;
  ASSERT_EQ(id(sfc_SfcAttributesSet(w.sfc.chart, &in, kOwn)), RES_OK);
  // Goes beyond one byte on purpose: 0x102 is 258, its low byte is 2, and 2 is what the read below
  // expects.
  ASSERT_EQ(id(sfc_SfcSwitchingModeSet(w.sfc.chart, 0x102, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcCommandOutputSet(w.sfc.chart, 3, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcCyclicOperationSet(w.sfc.chart, 4, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcTimeMonitoringSet(w.sfc.chart, 5, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcOperatingModeSet(w.sfc.chart, 6, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcResetSet(w.sfc.chart, 7, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcEnableOperatingModeSet(w.sfc.chart, 11, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcEnableLinkModeSet(w.sfc.chart, 12, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcUpdatingCycleOSSet(w.sfc.chart, 1000, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcUpdatingCycleESSet(w.sfc.chart, 2000, kOwn)), RES_OK);

  OutSfcAttrV6_2 v;
  // Filled with 'x' so that a zero found later must have been written by the getter. The check of
  // reserved2 depends on this.
  std::memset(&v, 'x', sizeof v);
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK);
  EXPECT_STREQ(v.name, "SFC1");
  EXPECT_STREQ(v.chartText, "chart text");
  EXPECT_EQ(v.chartValue, 0x2345);
  EXPECT_EQ(v.installed, 0);
  EXPECT_EQ(v.attributeFlag, 9);
  EXPECT_EQ(v.switchingMode, 2);
  EXPECT_EQ(v.commandOutput, 3);
  EXPECT_EQ(v.cyclicOperation, 4);
  EXPECT_EQ(v.timeMonitoring, 5);
  EXPECT_EQ(v.operatingMode, 6);
  EXPECT_EQ(v.reset, 7);
  EXPECT_EQ(v.enableOperatingMode, 11);
  EXPECT_EQ(v.enableLinkMode, 12);
  EXPECT_EQ(v.osUpdateCycle, 1000);
  EXPECT_EQ(v.esUpdateCycle, 2000);
  EXPECT_EQ(v.restartMode, 0);
  EXPECT_EQ(v.valueSet, 0);
  EXPECT_EQ(v.reserved2[0], 0) << "cleared first";
  // The operator-station name starts at the CPU and leaves out the project.
  EXPECT_EQ(std::string(v.osName), w.cpuName + "/SFC1");

  // The message lock reads back at +876 and is reported once per change;
  // setting it again still renews the time stamp.
  const std::string log = notices(w.sfc.body);
  ASSERT_EQ(id(sfc_SfcMessageLockSet(w.sfc.chart, 1, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK);
  EXPECT_EQ(v.messageLock, 1);
  std::int32_t at876 = 0;
  // Reads by byte offset as well as by member name, which pins the layout that callers of the
  // record rely on. Moving a field in front of messageLock would break this check even though the
  // code still compiles.
  std::memcpy(&at876, reinterpret_cast<const char*>(&v) + 876, 4);
  EXPECT_EQ(at876, 1);
  EXPECT_EQ(notices(w.sfc.body), log + "10 0\n");
  // Taken after the first set, so a difference after the second one comes from repeating the same
  // value. The log must stay as it was while the six stamp bytes change.
  const std::string stamp = bytesAt(w.sfc.body, body::stamp.off, 6);
  ASSERT_EQ(id(sfc_SfcMessageLockSet(w.sfc.chart, 1, kOwn)), RES_OK);
  EXPECT_EQ(notices(w.sfc.body), log + "10 0\n");
  EXPECT_NE(bytesAt(w.sfc.body, body::stamp.off, 6), stamp);

  // The older forms carry the same values at their own places.
  OutSfcAttr old;
  ASSERT_EQ(id(sfc_SfcAttributesGet(w.sfc.chart, &old, kOwn)), RES_OK);
  EXPECT_STREQ(old.name, "SFC1");
  EXPECT_STREQ(old.chartText, "chart text");
  EXPECT_EQ(old.switchingMode, 2);
  EXPECT_EQ(old.messageLock, 1);
  EXPECT_EQ(old.osUpdateCycle, 1000);
  EXPECT_EQ(std::string(old.osName), w.cpuName + "/SFC1");
  OutSfcShortInfo s;
  ASSERT_EQ(id(sfc_SfcShortInfoGet(w.sfc.chart, &s, kOwn)), RES_OK);
  EXPECT_STREQ(s.name, "SFC1");
  EXPECT_EQ(s.osUpdateCycle, 1000);
  // A chart has no block type, so the field is empty. For an instance it holds the type's name, as
  // the Y5 test below shows.
  EXPECT_STREQ(s.typeName, "");
  EXPECT_EQ(std::string(s.osName), w.cpuName + "/SFC1");

  // Types and instances have no parameters on other CPUs.
  EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.type, &v, kOwn)), RES_NOT_SUPPORTED);
  // The call is expected to be refused, so v only lends its memory here and its content is not
  // looked at.
  EXPECT_EQ(id(sfc_SfcAttributesGetV6_0(w.instance, reinterpret_cast<OutSfcAttrV6_0*>(&v), kOwn)),
            RES_NOT_SUPPORTED);
}

TEST_F(ChartAttributes, AY5ChartReadsItsParametersFromTheServerStore) {
  World w(CF_Y5);
  ASSERT_EQ(id(sfc_SfcOperatingModeSet(w.sfc.chart, 3, kOwn)), RES_OK);
  // 0x1FE is cut to its low byte 0xFE and must come back as 254. A signed widening of that byte
  // would give -2 instead.
  ASSERT_EQ(id(sfc_SfcSwitchingModeSet(w.sfc.chart, 0x1FE, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcRestartModeSet(w.sfc.chart, 4, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcMessageLockSet(w.sfc.chart, 1, kOwn)), RES_OK);
  // A body byte the server's value must win over.
  {
    tvtest::Tx tx;
    void* r = nullptr;
    // Writes the record directly, because on this CPU family the setter would store the value with
    // the server and leave the body alone.
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), w.sfc.body, &r)), 0u);
    body::timeMonitoring.set(r, 77);
    tx.commit();
  }
  OutSfcAttrV6_2 v;
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK);
  EXPECT_EQ(v.operatingMode, 3);
  // Built with a count because a literal "\0" would convert to an empty string and never equal the
  // one byte that was read.
  EXPECT_EQ(bytesAt(w.sfc.body, body::operatingMode.off, 1), std::string(1, '\0')) << "body +754 untouched";
  EXPECT_EQ(v.switchingMode, 0xFE);
  EXPECT_EQ(v.restartMode, 4);
  std::int32_t at888 = 0;
  // Pins restartMode to byte 888 of the record, independently of the member's name.
  std::memcpy(&at888, reinterpret_cast<const char*>(&v) + 888, 4);
  EXPECT_EQ(at888, 4);
  EXPECT_EQ(v.timeMonitoring, 0) << "from the server, not the body";
  EXPECT_EQ(v.messageLock, 1) << "options stay in the body";
  EXPECT_STREQ(v.name, "SFC1");
  OutSfcAttrV6_0 v0;
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_0(w.sfc.chart, &v0, kOwn)), RES_OK);
  EXPECT_EQ(v0.operatingMode, 3);
  // Both forms are read from the same unchanged chart, so the cycle must agree whatever its
  // default is.
  EXPECT_EQ(v0.osUpdateCycle, v.osUpdateCycle);
}

TEST_F(ChartAttributes, AY5TypeAndInstance) {
  World w(CF_Y5);
  // Type and instance get different values, 21 and 22, so an instance that answered with its
  // type's parameter would be noticed.
  ASSERT_EQ(id(sfc_SfcCommandOutputSet(w.type, 21, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcCommandOutputSet(w.instance, 22, kOwn)), RES_OK);

  // A type: its comment and the server's parameters, no name and no OS name.
  OutSfcAttrV6_2 v;
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.type, &v, kOwn)), RES_OK);
  EXPECT_STREQ(v.name, "");
  EXPECT_STREQ(v.osName, "");
  EXPECT_STREQ(v.text, "type comment");
  EXPECT_EQ(v.commandOutput, 21);
  OutSfcAttr old;
  // The oldest form takes charts and instances but no types, unlike V6_2 just above.
  EXPECT_EQ(id(sfc_SfcAttributesGet(w.type, &old, kOwn)), RES_NOT_CHART);

  // An instance: its path with '/' between every level, chart and block.
  const std::string path = w.projectName + "/" + w.cpuName + "/A/B/SEQ1";
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.instance, &v, kOwn)), RES_OK);
  EXPECT_EQ(std::string(v.name), path);
  EXPECT_STREQ(v.text, "instance comment");
  EXPECT_EQ(v.commandOutput, 22);
  EXPECT_EQ(v.installed, 0);
  EXPECT_EQ(std::string(v.osName), w.cpuName + "/A/B/SEQ1");
  ASSERT_EQ(id(sfc_SfcAttributesGet(w.instance, &old, kOwn)), RES_OK);
  // The oldest form gives the bare block name where V6_2 and the short info give the whole path.
  EXPECT_STREQ(old.name, "SEQ1");
  EXPECT_EQ(old.commandOutput, 22);
  OutSfcShortInfo s;
  ASSERT_EQ(id(sfc_SfcShortInfoGet(w.instance, &s, kOwn)), RES_OK);
  EXPECT_EQ(std::string(s.name), path);
  EXPECT_STREQ(s.typeName, "SEQTYPE");
  EXPECT_STREQ(s.text, "instance comment");
}

TEST_F(ChartAttributes, OlderDataIsReadFromTheBodyEvenOnAY5Cpu) {
  World w(CF_Y5);
  // These two go to the server's store before the version is lowered. The last reads of this test
  // need them there to show that the older path ignored them without losing them.
  ASSERT_EQ(id(sfc_SfcOperatingModeSet(w.sfc.chart, 3, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcRestartModeSet(w.sfc.chart, 4, kOwn)), RES_OK);
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), w.sfc.body, &r)), 0u);
    // Differs from the server's 3, so the value read tells which of the two sources was used.
    body::operatingMode.set(r, 8);
    tx.commit();
  }
  // With data version 5999 the getter turns to the body: operatingMode reads 8, and restartMode
  // reads 0 although the server holds 4.
  quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(w.cpu), 5999);
  // The old form keeps the last levels of the path and the name.
  morrin_ctl_LogicalPathScript(w.sfc.body, 1, "A1\\B1\\C1\\", "N1");
  OutSfcAttrV6_2 v;
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK);
  EXPECT_EQ(v.operatingMode, 8);
  EXPECT_EQ(v.restartMode, 0);
  // Of the levels A1, B1 and C1 and the name N1, only B1 and N1 are left.
  EXPECT_STREQ(v.osName, "B1/N1");
  // Only charts are read there.
  EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.type, &v, kOwn)), RES_NOT_CHART);
  EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.instance, &v, kOwn)), RES_NOT_CHART);
  // Back at the normal version the server's 3 and 4 are read again, although the body still holds
  // 8.
  quassel_ctl_DataVersionsReset();
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK);
  EXPECT_EQ(v.operatingMode, 3);
  EXPECT_EQ(v.restartMode, 4);
}

TEST_F(ChartAttributes, OperatorStationNamesFromScriptedPaths) {
  World w(CF_Y5);
  // Each "\\" below is one backslash in the text. In form 1 a marked level is left out and the
  // level just before it begins the name: with X/ marked, P1, U1, X/, C1 becomes U1/C1/S1, and
  // with U1 marked by the double backslash, P1, U1, C1 becomes P1/C1/S1. In form 2 the level B/
  // keeps its slash and the backslash after it is dropped, so A, B/, C gives A/B/C/N with no
  // doubled separator.
  struct Case {
    const char* what;
    std::int32_t form;
    const char* path;
    const char* name;
    const char* osName;
  } cases[] = {
      {"a level ending in '/' marks", 1, "P1\\U1\\X/\\C1\\", "S1", "U1/C1/S1"},
      {"a double backslash marks", 1, "P1\\U1\\\\C1\\", "S1", "P1/C1/S1"},
      {"no marker: every level", 1, "P1\\U1\\C1\\", "S1", "P1/U1/C1/S1"},
      {"form 2: a separator after '/' goes", 2, "A\\B/\\C\\", "N", "A/B/C/N"},
  };
  for (const Case& k : cases) {
    morrin_ctl_LogicalPathScript(w.sfc.body, k.form, k.path, k.name);
    OutSfcAttrV6_2 v;
    EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK) << k.what;
    EXPECT_STREQ(v.osName, k.osName) << k.what;
    // Finds the text by its offset in the record, so a shifted osName would fail even if the
    // member still read correctly.
    std::string at596(reinterpret_cast<const char*>(&v) + 596);
    EXPECT_EQ(at596, k.osName) << k.what;
  }
  // Paths the builder refuses: no form, an unknown form, and a path and name
  // that do not fit the working text.
  struct Refusal {
    // Forms 1 and 2 are the ones that worked above, so 0 and 3 lie just outside on either side.
    // The long case has a valid form and fails by length alone: 250 letters, a backslash and the 8
    // characters of NAME1234 make 259.
    std::int32_t form;
    std::string path;
    std::uint32_t code;
  } refusals[] = {
      {0, "P1\\", RES_INVALID_VALUE},
      {3, "P1\\", RES_INVALID_VALUE},
      {1, std::string(250, 'L') + "\\", RES_TEXT_CONVERSION_FAILED},
  };
  for (const Refusal& k : refusals) {
    morrin_ctl_LogicalPathScript(w.sfc.body, k.form, k.path.c_str(), "NAME1234");
    OutSfcAttrV6_2 v;
    EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), k.code) << k.form;
    // v was never initialised, so the empty text must come from the getter, which leaves no
    // half-built name behind.
    EXPECT_STREQ(v.osName, "") << k.form;
  }
}

TEST_F(ChartAttributes, InstalledFlagFollowsTheRunSequence) {
  World w(CF_Y5);
  OutSfcAttrV6_2 v;
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK);
  EXPECT_EQ(v.installed, 0);
  // Putting the chart into the run sequence of a task is the only change between the two reads, so
  // the flag must follow from it.
  tvtest::runSfc(tvtest::taskOfCpu(w.cpu, "TIMED_500MS"), w.sfc.chart);
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_OK);
  EXPECT_EQ(v.installed, 1);
}

TEST_F(ChartAttributes, RefusalsAndFailures) {
  World w(CF_Y5);
  std::uint64_t jix = w.a;
  struct Case {
    std::uint64_t object;
    std::uint32_t code;
  } cases[] = {
      {jix, RES_INVALID_VALUE},  // the server knows no SFC there
      {w.cpu, RES_INVALID_VALUE},
      {w.sfc.start, RES_INVALID_VALUE},
  };
  for (const Case& k : cases) {
    OutSfcAttrV6_2 v;
    // Shows that the record is cleared even when the object is then refused.
    std::memset(&v, 'x', sizeof v);
    EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(k.object, &v, kOwn)), k.code) << k.object;
    EXPECT_EQ(v.name[0], '\0') << "cleared";
  }
  // A failing parameter read reaches the caller; the oldest form reports a
  // refused attribute flag as a damaged store.
  morrin_ctl_FailCall("srv_Y5SfcOperationParaGet", 1, RES_NO_MEMORY);
  OutSfcAttrV6_2 v;
  EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_NO_MEMORY);
  morrin_ctl_FailCall("srv_Y5SfcOperationParaGet", 1, RES_INVALID_VALUE);
  OutSfcAttr old;
  EXPECT_EQ(id(sfc_SfcAttributesGet(w.sfc.chart, &old, kOwn)), RES_DB_INCONSISTENT);
  // Building the operator-station name needs the logical path, so its failure fails the whole
  // read.
  morrin_ctl_FailCall("srv_LogicalPathGet", 1, RES_NO_MEMORY);
  EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &v, kOwn)), RES_NO_MEMORY);
  morrin_ctl_FailCall("srv_ObjectPathGet", 1, RES_NO_MEMORY);
  // The short info takes an instance's name from the object path, which is why that call is the
  // one made to fail. v again only lends its memory.
  EXPECT_EQ(id(sfc_SfcShortInfoGet(w.instance, reinterpret_cast<OutSfcShortInfo*>(&v), kOwn)), RES_NO_MEMORY);
  // Drops what is still armed, so that the next refusal comes from the broken data alone.
  morrin_ctl_Reset();
  // An instance that lies in no chart body.
  {
    tvtest::Tx tx;
    // Cuts the link that holds the instance in B. The object still exists, but its chart can no
    // longer be found, so the read reports inconsistent data and not a wrong kind of object.
    ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), LK_CONTENT, w.instance, nullptr)), 0u);
    tx.commit();
  }
  EXPECT_EQ(id(sfc_SfcAttributesGetV6_2(w.instance, &v, kOwn)), RES_DB_INCONSISTENT);
}

TEST_F(ChartAttributes, OperatorStationAreas) {
  World w(CF_Y5);
  OutHelmoArea out;
  // The chart has no areas yet, so the zeros expected below must be written by the getter over
  // this filling.
  std::memset(&out, 'x', sizeof out);
  ASSERT_EQ(id(sfc_HelmoAreaGet(w.sfc.chart, &out, kOwn)), RES_OK);
  EXPECT_EQ(out.count, 0);
  EXPECT_EQ(out.head, 0);
  EXPECT_EQ(out.texts[0][0], '\0');

  // Seven areas: the record holds five; a long text is cut to 80 characters.
  const std::string longText(120, 'T');
  // Both arrays serve two calls. The count passed along decides how many entries are taken, seven
  // first and two later.
  const std::int32_t values[] = {10, 20, 30, 40, 50, 60, 70};
  const char* texts[] = {"Area1", longText.c_str(), "Area3", "Area4", "Area5", "Area6", "Area7"};
  morrin_ctl_HelmoAreasSet(w.sfc.chart, 0x1234, 7, values, texts);
  ASSERT_EQ(id(sfc_HelmoAreaGet(w.sfc.chart, &out, kOwn)), RES_OK);
  EXPECT_EQ(out.head, 0x1234);
  EXPECT_EQ(out.count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out.values[i], values[i]) << i;
  EXPECT_STREQ(out.texts[0], "Area1");
  // Exactly 80 characters read back as a string, so a terminating zero follows them inside the
  // record. Without it the text would run on into the next entry.
  EXPECT_EQ(std::string(out.texts[1]), std::string(80, 'T'));
  EXPECT_STREQ(out.texts[4], "Area5");

  // Two areas leave the other entries empty.
  morrin_ctl_HelmoAreasSet(w.sfc.chart, 1, 2, values, texts);
  // Reads into the same record that still holds five entries. Entry 2 comes back empty only
  // because old content is cleared on each successful read.
  ASSERT_EQ(id(sfc_HelmoAreaGet(w.sfc.chart, &out, kOwn)), RES_OK);
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(out.values[2], 0);
  EXPECT_STREQ(out.texts[2], "");

  // A Jix chart is a chart of the wrong sort, while a body is no chart at all, hence the two
  // different codes.
  EXPECT_EQ(id(sfc_HelmoAreaGet(w.a, &out, kOwn)), RES_NOT_SFC);
  EXPECT_EQ(id(sfc_HelmoAreaGet(w.sfc.body, &out, kOwn)), RES_NOT_CHART);
  morrin_ctl_FailCall("srv_HelmoAreaTextsGet", 1, RES_NO_MEMORY);
  EXPECT_EQ(id(sfc_HelmoAreaGet(w.sfc.chart, &out, kOwn)), RES_NO_MEMORY);
  // A failure while the texts are read must not leave a count that promises entries.
  EXPECT_EQ(out.count, 0);
}

TEST_F(ChartAttributes, AlarmKindsOfChartsAndCpus) {
  World w(CF_IEC);
  for (std::uint64_t object : {w.sfc.chart, w.cpu}) {
    SCOPED_TRACE(object);
    // Starts at -1 so that the expected 0 is known to be written by the getter.
    std::int32_t kind = -1;
    ASSERT_EQ(id(sfc_SfcAlarmKindGet(object, &kind, kOwn)), RES_OK);
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(id(sfc_SfcAlarmKindExchange(object, 5, kOwn)), RES_OK);
    ASSERT_EQ(id(sfc_SfcAlarmKindGet(object, &kind, kOwn)), RES_OK);
    EXPECT_EQ(kind, 5);
  }
  // Each holder keeps its own; a change in the caller's transaction goes
  // with its abort.
  {
    tvtest::Tx tx;
    // The 9 is visible inside the transaction that wrote it. After the abort the 5 committed in
    // the loop above is back.
    ASSERT_EQ(id(sfc_SfcAlarmKindExchange(w.sfc.chart, 9, tx.h())), RES_OK);
    std::int32_t kind = 0;
    ASSERT_EQ(id(sfc_SfcAlarmKindGet(w.sfc.chart, &kind, tx.h())), RES_OK);
    EXPECT_EQ(kind, 9);
    tx.abort();
  }
  std::int32_t kind = 0;
  ASSERT_EQ(id(sfc_SfcAlarmKindGet(w.sfc.chart, &kind, kOwn)), RES_OK);
  EXPECT_EQ(kind, 5);
  // Jix charts and other kinds are refused without change.
  const std::string before = quassel_ctl_Dump();
  for (std::uint64_t object : {w.a, w.sfc.body, w.type, w.project}) {
    kind = -1;
    EXPECT_EQ(id(sfc_SfcAlarmKindGet(object, &kind, kOwn)), RES_NOT_SFC) << object;
    // Even a refused read writes its output: the -1 set above becomes 0.
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(id(sfc_SfcAlarmKindExchange(object, 1, kOwn)), RES_NOT_SFC) << object;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  morrin_ctl_FailCall("srv_SfcAlarmKindExchange", 1, RES_NO_MEMORY);
  EXPECT_EQ(id(sfc_SfcAlarmKindExchange(w.cpu, 7, kOwn)), RES_NO_MEMORY);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ChartAttributes, DefaultAlarmKindWithTheCallersHandle) {
  // No World is built, because the default belongs to no project, CPU or chart. The value goes
  // from 0 to 3, shows 8 until the abort brings back 3, and ends at 6 after the commit.
  std::int32_t kind = -1;
  ASSERT_EQ(id(sfc_SfcDefaultAlarmKindGet(&kind, kOwn)), RES_OK);
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(id(sfc_SfcDefaultAlarmKindSet(3, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SfcDefaultAlarmKindGet(&kind, kOwn)), RES_OK);
  EXPECT_EQ(kind, 3);
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(sfc_SfcDefaultAlarmKindSet(8, tx.h())), RES_OK);
    ASSERT_EQ(id(sfc_SfcDefaultAlarmKindGet(&kind, tx.h())), RES_OK);
    EXPECT_EQ(kind, 8);
    tx.abort();
  }
  ASSERT_EQ(id(sfc_SfcDefaultAlarmKindGet(&kind, kOwn)), RES_OK);
  EXPECT_EQ(kind, 3);
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(sfc_SfcDefaultAlarmKindSet(6, tx.h())), RES_OK);
    tx.commit();
  }
  ASSERT_EQ(id(sfc_SfcDefaultAlarmKindGet(&kind, kOwn)), RES_OK);
  EXPECT_EQ(kind, 6);
  // A read transaction takes no change.
  {
    tvtest::Tx tx(TM_READ);
    // Only asks for some error and does not fix which one.
    EXPECT_NE(id(sfc_SfcDefaultAlarmKindSet(1, tx.h())), RES_OK);
    tx.abort();
  }
  morrin_ctl_FailCall("srv_SfcDefaultAlarmKindGet", 1, RES_NO_MEMORY);
  EXPECT_EQ(id(sfc_SfcDefaultAlarmKindGet(&kind, kOwn)), RES_NO_MEMORY);
}

}  // namespace

namespace {

// The old form (a program of data version 5.x) names a chart by its CPU's
// level and its own name, as the new form does.
TEST_F(ChartAttributes, TheOldFormNamesAChartFromItsCpuAsTheNewFormDoes) {
  World w(CF_Y5);
  OutSfcAttrV6_2 now;
  // Read before the version is lowered, to give the new form's name for the comparison at the end.
  // No path is scripted here, so both names come from the real objects.
  ASSERT_EQ(id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &now, kOwn)), RES_OK);
  quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(w.cpu), 5999);
  OutSfcAttrV6_2 old;
  // The result is kept and checked only after the versions are reset. An ASSERT placed here would
  // leave the test on failure and skip the reset.
  const std::uint32_t read = id(sfc_SfcAttributesGetV6_2(w.sfc.chart, &old, kOwn));
  quassel_ctl_DataVersionsReset();
  ASSERT_EQ(read, RES_OK);
  EXPECT_EQ(std::string(old.osName), w.cpuName + "/SFC1");
  EXPECT_STREQ(old.osName, now.osName);
}

}  // namespace
}  // namespace chart_attributes_test
