// Edits of one block of a Jix chart: creation from a creation record, the own
// comment removed, shortening and the replacement of its block type.
#include "quassel.h"
#include "morrin/blocks/block_edit.h"
#include "morrin/blocks/blocks.h"
#include "morrin/core/placement.h"

#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/blocks/type_store.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "morrin/client/selection_store.h"

namespace talvex::morrin {
namespace {

// The ids count up from 0xE0F00 in this order, so one inserted in the middle renumbers those after
// it. New entries belong at the end.
enum : std::int32_t { F_JIX_CREATE = 0xE0F00, F_COMMENT_RESET, F_SHORTEN, F_TYPE_REPLACE };

namespace bl = rec::block;
namespace bt = rec::block_type;
namespace jb = rec::jix_body;
namespace pt = rec::para_type;

// Copies the bytes instead of casting the pointer, because an offset in a caller's record need not
// be aligned for a 16-bit read. There is no bounds check: the caller's buffer must reach at + 2.
std::uint16_t u16At(const void* r, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, static_cast<const std::uint8_t*>(r) + at, sizeof v);
  return v;
}
// The type of v decides how many bytes are written, so a caller must pass exactly the field's
// width. That is why the position flag is cast to one byte before it is stored.
template <class T>
void putAt(void* r, std::size_t at, T v) {
  std::memcpy(static_cast<std::uint8_t*>(r) + at, &v, sizeof v);
}

// Returned as std::string so that the match in srv_BlockTypeOfInstanceReplace compares contents,
// not buffer addresses.
std::string paraTypeName(const void* p) {
  char name[25] = {};
  pt::name.get(p, name, sizeof name);
  return name;
}

}  // namespace

extern "C" {

uint64_t srv_JixBlockCreate(uint16_t t, uint64_t chart, uint64_t blockType, const void* create, int32_t a,
                            int32_t b, int32_t c, int32_t d, void* result) {
  MORRIN_INJECT("srv_JixBlockCreate", F_JIX_CREATE);
  (void)a, (void)b, (void)c, (void)d;
  if (!create || !result) return answer(TMS_BAD_ARGUMENT, F_JIX_CREATE);
  // The caller may pass a chart or its body. An id that is not a chart is taken as the body
  // itself, and the kind check that follows rejects anything else.
  std::uint64_t body = kindOf(chart) == OK_CHART ? bodyOf(t, chart) : chart;
  if (kindOf(body) != OK_JIX_BODY) return answer(RES_NOT_CHART, F_JIX_CREATE);
  const void* br = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &br)) return answer(e, F_JIX_CREATE);
  // A name may use all 16 bytes without a terminator; the 17th byte here supplies it. The byte
  // behind the field in the record must be zero, otherwise the name counts as too long, even if a
  // shorter text ended earlier.
  char name[17] = {};
  std::memcpy(name, static_cast<const char*>(create) + SRV_JIX_BLOCK_CREATE_NAME, 16);
  if (static_cast<const char*>(create)[SRV_JIX_BLOCK_CREATE_NAME + 16] != '\0')
    return answer(SRV_NAME_TOO_LONG, F_JIX_CREATE);
  std::uint16_t chartNumber = u16At(create, SRV_JIX_BLOCK_CREATE_CHART_NUMBER);
  std::uint16_t posX = u16At(create, SRV_JIX_BLOCK_CREATE_POS_X);
  std::uint16_t posY = u16At(create, SRV_JIX_BLOCK_CREATE_POS_Y);
  if (chartNumber > jb::chartNumberMax.get(br)) return answer(RES_OUT_OF_RANGE, F_JIX_CREATE);
  // Creation and recount share this nested transaction and take effect together at its commit. The
  // checks above read through the caller's own transaction.
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_JIX_CREATE);
  std::uint64_t block = 0;
  // An error from a nested srv_ call is passed on unchanged, so it is not relabelled with
  // F_JIX_CREATE.
  if (std::uint64_t r = srv_BlockCreate(n.t(), body, blockType, name, chartNumber, posX, posY, &block, 0); eid(r))
    return r;
  if (std::uint64_t r = srv_PlacementRecount(n.t(), body); eid(r)) return r;
  std::uint16_t paras = static_cast<std::uint16_t>(childrenOf(n.t(), LK_CONTENT, block).size());
  if (std::uint32_t e = n.commit()) return answer(e, F_JIX_CREATE);
  // The result is filled only after the commit, so a failed call leaves the caller's buffer
  // untouched. Clearing it first also zeroes the rest of a name shorter than 16 bytes.
  std::memset(result, 0, SRV_JIX_BLOCK_RESULT_SIZE);
  putAt(result, SRV_JIX_BLOCK_RESULT_BLOCK, block);
  putAt(result, SRV_JIX_BLOCK_RESULT_BODY, body);
  std::memcpy(static_cast<char*>(result) + SRV_JIX_BLOCK_RESULT_NAME, name, strnlen(name, 16));
  putAt(result, SRV_JIX_BLOCK_RESULT_CHART_NUMBER, chartNumber);
  putAt(result, SRV_JIX_BLOCK_RESULT_POS_X, posX);
  putAt(result, SRV_JIX_BLOCK_RESULT_POS_Y, posY);
  // One missing coordinate is enough: posX 5 with posY 0 sets the flag to 1.
  putAt(result, SRV_JIX_BLOCK_RESULT_POS_UNDEFINED, static_cast<std::uint8_t>(posX == 0 || posY == 0));
  putAt(result, SRV_JIX_BLOCK_RESULT_PARAS, paras);
  return 0;
}

uint64_t srv_ObjectCommentReset(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_ObjectCommentReset", F_COMMENT_RESET);
  if (kindOf(object) != OK_BLOCK) return answer(RES_NOT_BLOCK, F_COMMENT_RESET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, object, OK_BLOCK, bl::kSize, &w)) return answer(e, F_COMMENT_RESET);
  bl::comment.set(w, "");
  return 0;
}

// Answers 0 when there is nothing to shorten. A block that was shortened is reported as
// SRV_BLOCK_SHORTENED, so a nonzero answer is not necessarily a failure.
uint64_t srv_BlockShorten(uint16_t t, uint64_t block) {
  MORRIN_INJECT("srv_BlockShorten", F_SHORTEN);
  const void* r = nullptr;
  if (kindOf(block) != OK_BLOCK) return answer(RES_NOT_BLOCK, F_SHORTEN);
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, bl::kSize, &r)) return answer(e, F_SHORTEN);
  std::uint16_t counts[7] = {};
  if (std::uint64_t e = srv_BlockIoCount(t, block, counts); eid(e)) return e;
  // Rows: visible inputs, outputs, in/outs.
  const std::uint16_t shown[3] = {counts[4], counts[5], counts[6]};
  const std::uint16_t rows[3] = {bl::geomA1.get(r), bl::geomA2.get(r), bl::geomA3.get(r)};
  // Rows only shrink. With rows {4, 2, 0} and shown {3, 2, 1}, only the first is cut, to 3; the
  // third stays 0. Without any excess the record is not opened for writing.
  bool shorter = false;
  for (int i = 0; i < 3; ++i) shorter = shorter || rows[i] > shown[i];
  if (!shorter) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, block, OK_BLOCK, bl::kSize, &w)) return answer(e, F_SHORTEN);
  if (rows[0] > shown[0]) bl::geomA1.set(w, shown[0]);
  if (rows[1] > shown[1]) bl::geomA2.set(w, shown[1]);
  if (rows[2] > shown[2]) bl::geomA3.set(w, shown[2]);
  return answer(SRV_BLOCK_SHORTENED, F_SHORTEN);
}

// Carries parameters that fit the new type over, creates the missing ones, deletes the rest, then
// relinks them in order, moves the block's key to the new type and updates the block record. All
// changes run in one nested transaction.
uint64_t srv_BlockTypeOfInstanceReplace(uint16_t t, uint64_t block, uint64_t blockType, int32_t mode) {
  MORRIN_INJECT("srv_BlockTypeOfInstanceReplace", F_TYPE_REPLACE);
  (void)mode;
  const void* br = nullptr;
  // A block that cannot be read is answered like a wrong kind; the read's own error id is not
  // passed on.
  if (kindOf(block) != OK_BLOCK || readRec(t, block, OK_BLOCK, bl::kSize, &br))
    return answer(RES_NOT_BLOCK, F_TYPE_REPLACE);
  const void* tr = nullptr;
  if (kindOf(blockType) != OK_BLOCK_TYPE || readRec(t, blockType, OK_BLOCK_TYPE, bt::kSize, &tr))
    return answer(RES_NOT_BLOCK_TYPE, F_TYPE_REPLACE);
  if (cpuOf(t, blockType) != cpuOf(t, block)) return answer(RES_WRONG_CONTAINER, F_TYPE_REPLACE);
  std::uint64_t oldType = bl::blockTypeId.get(br);
  if (oldType == blockType) return 0;
  // What is needed from br and tr is copied out here, and neither pointer is used once the changes
  // start.
  char blockName[17] = {};
  bl::name.get(br, blockName, sizeof blockName);
  char oldTypeName[25] = {}, newTypeName[25] = {};
  const void* otr = nullptr;
  if (readRec(t, oldType, OK_BLOCK_TYPE, bt::kSize, &otr) == 0) bt::name.get(otr, oldTypeName, sizeof oldTypeName);
  bt::name.get(tr, newTypeName, sizeof newTypeName);
  std::uint8_t typeKind = bt::typeKind.get(tr);
  std::uint8_t graphicType = bt::graphicType.get(tr);

  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TYPE_REPLACE);
  std::vector<std::uint64_t> old = childrenOf(n.t(), LK_CONTENT, block);
  // Marks old parameters already claimed, so that one cannot serve two members of the new type.
  // Those still unmarked after the loop are deleted.
  std::vector<bool> kept(old.size(), false);
  std::vector<std::uint64_t> order;
  for (std::uint64_t paraType : childrenOf(n.t(), LK_TYPE_MEMBER, blockType)) {
    const void* np = nullptr;
    if (std::uint32_t e = readRec(n.t(), paraType, OK_PARA_TYPE, pt::kSize, &np)) return answer(e, F_TYPE_REPLACE);
    std::uint64_t para = 0;
    for (std::size_t i = 0; i < old.size() && !para; ++i) {
      const void* p = nullptr;
      const void* op = nullptr;
      if (kept[i] || readRec(n.t(), old[i], OK_PARA, rec::para::kSize, &p) ||
          readRec(n.t(), rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &op))
        continue;
      // Name, direction and data type must all agree. A parameter with the same name but another
      // data type is created anew, and the old one goes with its value.
      if (paraTypeName(op) == paraTypeName(np) && pt::direction.get(op) == pt::direction.get(np) &&
          pt::dataType.get(op) == pt::dataType.get(np)) {
        kept[i] = true;
        para = old[i];
        // Only the type reference changes; the parameter keeps its object id, and its value and
        // flags are not rewritten.
        void* w = nullptr;
        if (std::uint32_t e = writeRec(n.t(), para, OK_PARA, rec::para::kSize, &w)) return answer(e, F_TYPE_REPLACE);
        rec::para::paraTypeId.set(w, paraType);
      }
    }
    if (!para) {
      if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_PARA, rec::para::kSize, block, &para)))
        return answer(e, F_TYPE_REPLACE);
      void* w = nullptr;
      if (std::uint32_t e = writeRec(n.t(), para, OK_PARA, rec::para::kSize, &w)) return answer(e, F_TYPE_REPLACE);
      std::uint8_t direction = pt::direction.get(np);
      // A new parameter starts with the value its type gives.
      char value[257] = {};
      pt::iecValue.get(np, value, sizeof value);
      rec::para::paraTypeId.set(w, paraType);
      rec::para::flags.set(w, 0);
      rec::para::value.set(w, value);
      // A connection that still feeds the parameter keeps it wired.
      std::uint64_t feeding = 0;
      bool fed = (direction == 1 || direction == 3) &&
                 eid(tms_InverseLinkGet(n.t(), ILK_CONNECTION_SINK, para, &feeding)) == 0;
      if (std::uint32_t e = markWired(n.t(), para, fed)) return answer(e, F_TYPE_REPLACE);
    }
    order.push_back(para);
  }
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (kept[i]) continue;
    const void* p = nullptr;
    const void* op = nullptr;
    // The name has to be read before the parameter is deleted, since the message needs it
    // afterwards. The question mark stands in when a record cannot be read.
    std::string pin = "?";
    if (readRec(n.t(), old[i], OK_PARA, rec::para::kSize, &p) == 0 &&
        readRec(n.t(), rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &op) == 0)
      pin = paraTypeName(op);
    if (std::uint32_t e = deleteParaTree(n.t(), old[i])) return answer(e, F_TYPE_REPLACE);
    messageNote(block, std::string(blockName) + "." + pin + ": no parameter of this name in " + newTypeName);
  }
  // The parameters in the new type's order.
  for (std::uint64_t para : order) {
    // All are unlinked before any is inserted again, so the new order does not depend on the old
    // positions. A parameter not linked below the block is skipped.
    std::uint64_t former = 0;
    if (parentOf(n.t(), LK_CONTENT, para) == block)
      if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_CONTENT, para, &former))) return answer(e, F_TYPE_REPLACE);
  }
  // Each parameter goes behind the one before it: for A, B, C the calls pass after = 0, A, B.
  std::uint64_t after = 0;
  for (std::uint64_t para : order) {
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONTENT, para, after, block, 0))) return answer(e, F_TYPE_REPLACE);
    after = para;
  }
  // The block is listed under its type by key, so the entry must move from the old type's list to
  // the new one's. The two key texts are built from the respective type names.
  std::string oldKey, newKey;
  if (std::uint32_t e = blockKeyText(n.t(), block, oldTypeName, &oldKey)) return answer(e, F_TYPE_REPLACE);
  if (std::uint32_t e = blockKeyText(n.t(), block, newTypeName, &newKey)) return answer(e, F_TYPE_REPLACE);
  if (std::uint32_t e = eid(tms_KeyDelete(n.t(), oldType, KK_BLOCK_OF_TYPE, oldKey.c_str(), block)))
    return answer(e, F_TYPE_REPLACE);
  if (std::uint32_t e = eid(tms_KeySet(n.t(), blockType, KK_BLOCK_OF_TYPE, newKey.c_str(), block)))
    return answer(e, F_TYPE_REPLACE);
  // Counted only now, because the parameters have to be in their final state for the new geometry
  // to fit them.
  std::uint16_t counts[7] = {};
  if (std::uint64_t r = srv_BlockIoCount(n.t(), block, counts); eid(r)) return r;
  std::uint8_t len1 = 0, len2 = 0;
  if (std::uint64_t r = srv_ParaTypeLenGet(n.t(), block, &len1, &len2); eid(r)) return r;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), block, OK_BLOCK, bl::kSize, &w)) return answer(e, F_TYPE_REPLACE);
  bl::blockTypeId.set(w, blockType);
  // A type that holds 0 here gives the block 1; other values are copied as they are.
  bl::instanceClass.set(w, typeKind ? typeKind : 1);
  bl::graphicType.set(w, graphicType ? graphicType : 1);
  // These are the counts srv_BlockShorten compares the rows with, so a block just replaced has no
  // excess rows.
  bl::geomA1.set(w, counts[4]);
  bl::geomA2.set(w, counts[5]);
  bl::geomA3.set(w, counts[6]);
  bl::geomB1.set(w, len1);
  bl::geomB2.set(w, len2);
  bl::paraTypeLen1.set(w, len1);
  bl::paraTypeLen2.set(w, len2);
  // Each error return above leaves before this commit, and a failure of the commit itself is
  // answered too.
  return answer(n.commit(), F_TYPE_REPLACE);
}

}  // extern "C"

}  // namespace talvex::morrin
