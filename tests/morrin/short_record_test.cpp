// A record shorter than its kind's layout is a damaged store: the server calls
// that read it fail with RES_DB_INCONSISTENT (in their answer, or at the
// commit of the transaction they ran in) and the store keeps what it held.
#include <morrin/declarations/declarations.h>

#include <functional>
#include <string>

#include "support/fixture.h"
#include "support/projects.h"

namespace short_record_test {
namespace {

using tvtest::Tx;

std::uint32_t idOfWord(std::uint64_t w) { return rms_ErrorIdGet(w); }

// The children of parent over a link, in order.
std::string childrenOf(std::uint16_t link, std::uint64_t parent) {
  Tx tx(TM_READ);
  std::string out;
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOfWord(tms_PcLinkNext(tx.h(), mode, link, parent, cursor, &child));
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    out += std::to_string(child) + ",";
    if (e == TMS_LINK_LAST) break;
  }
  tx.commit();
  return out;
}

std::uint32_t recordSize(std::uint64_t id) {
  std::uint32_t size = 0;
  EXPECT_EQ(idOfWord(tms_ObjectSizeGet(id, &size)), 0u);
  return size;
}

class ShortRecord : public tvtest::Fixture {
 protected:
  // A bare object of kind with a record of size bytes, linked under parent.
  std::uint64_t shortChild(std::uint16_t kind, std::uint32_t size, std::uint16_t link, std::uint64_t parent) {
    std::uint64_t id = object(kind, size);
    Tx tx;
    EXPECT_EQ(idOfWord(tms_PcLinkInsert(tx.h(), link, id, 0, parent, 0)), 0u);
    tx.commit();
    return id;
  }
};

TEST_F(ShortRecord, ServerCallsOverItFailAndChangeNothing) {
  const std::uint64_t project = tvtest::makeProject("short_record_project");
  // A folder whose record holds 4 bytes: no name can be read from it.
  const std::uint64_t folder = shortChild(OK_HIER_NODE, 4, LK_HIERARCHY, project);
  // An enumeration type whose record holds two bytes.
  const std::uint64_t enumType = object(OK_ENUM_TYPE, 2);

  struct Case {
    const char* what;
    std::function<std::uint64_t(std::uint16_t)> call;
    std::function<std::string()> look;  // the part of the store the call would change
    bool filter;                        // the call answers yes (1) or no (0), not a result word
    std::uint32_t answer;               // its answer: the yes/no, or the error id of its word
  } cases[] = {
      {"a free folder name is asked under a short folder",
       [&](std::uint16_t t) { return srv_HierNodeExist(t, "F1", project); },
       [&] { return childrenOf(LK_HIERARCHY, project); }, false, RES_DB_INCONSISTENT},
      {"a folder is created beside a short folder",
       [&](std::uint16_t t) {
         std::uint64_t made = 0;
         return srv_HierNodeCreate(t, project, "F1", 0, &made);
       },
       [&] { return childrenOf(LK_HIERARCHY, project) + std::to_string(recordSize(folder)); }, false,
       RES_DB_INCONSISTENT},
      {"a short enumeration type is filtered (flag true)",
       [&](std::uint16_t t) {
         return static_cast<std::uint64_t>(srv_SelectEnumTypeWhereControlStategyIsTRUE(t, enumType));
       },
       [&] { return std::to_string(recordSize(enumType)); }, true, 0},
      {"a short enumeration type is filtered (flag false)",
       [&](std::uint16_t t) {
         return static_cast<std::uint64_t>(srv_SelectEnumTypeWhereControlStategyIsFALSE(t, enumType));
       },
       [&] { return std::to_string(recordSize(enumType)); }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = c.look();
    std::uint16_t h = 0;
    ASSERT_EQ(idOfWord(tms_TransactionBegin(0xFFFF, TM_WRITE, &h)), 0u);
    const std::uint64_t word = c.call(h);
    // A call that answers a result word answers the damaged store itself
    // (the folder calls: a sibling whose name cannot be read may bear the
    // name asked for); the filters answer "no" and note the short record on
    // the transaction, whose commit then fails and aborts it: nothing
    // resting on the cut answer is kept.
    EXPECT_EQ(c.filter ? word : idOfWord(word), c.answer);
    if (c.filter) EXPECT_EQ(idOfWord(tms_TransactionCommit(h)), RES_DB_INCONSISTENT);
    else EXPECT_EQ(idOfWord(tms_TransactionAbort(h)), 0u);
    EXPECT_EQ(c.look(), before);
  }
}

}  // namespace
}  // namespace short_record_test
