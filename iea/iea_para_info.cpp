// One parameter in the import/export client's views: read in one of several
// info kinds, and its names, comments, "Ptv_" attributes, parameter
// attributes and values written from one set record.
#include <cstdio>
#include <cstdlib>

#include "iea_common.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::iea::para_info {

namespace {

// The bytes are copied out with memcpy, so an offset into the attribute block need not be aligned
// for the type. The value comes in the machine's own byte order, and the caller must keep off + 4
// within the buffer, as there is no check.
std::int32_t i32At(const std::uint8_t* a, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, a + off, sizeof v);
  return v;
}
std::uint16_t u16At(const std::uint8_t* a, std::size_t off) {
  std::uint16_t v;
  std::memcpy(&v, a + off, sizeof v);
  return v;
}
template <std::size_t N>
void textAt(char (&field)[N], const std::uint8_t* a, std::size_t off, std::size_t n) {
  // N comes from the destination array, while n limits what is taken from the block, so the two
  // sizes may differ.
  copyText(field, N, reinterpret_cast<const char*>(a + off), n);
}

// The shared block S: position, path, value text and its length (the last two
// left empty for a structure element that is connected or assigned).
template <typename Part>
void blockS(Part& p, const std::uint8_t* a, const char* path, bool connectedElement) {
  p.position = u16At(a, 8);
  copyText(p.path, path, 256);
  // Skipping this relies on the caller having zeroed the part: value and valueLength then read as
  // empty.
  if (!connectedElement) {
    textAt(p.value, a, 582, 256);
    p.valueLength = u16At(a, 580);
  }
}

// The seventeen numbers and four texts of info kinds 3 and 4.
template <typename Part>
void head34(Part& p, const std::uint8_t* a) {
  p.dataType = i32At(a, 4);
  p.attr48 = i32At(a, 48);
  p.attr36 = i32At(a, 36);
  p.attr40 = i32At(a, 40);
  p.attr52 = i32At(a, 52);
  p.attr68 = i32At(a, 68);
  // Either mark is enough: 5 at offset 48 gives 1 whatever offset 84 holds, while 4 at offset 48
  // and 0 at offset 84 give 0. Kind 1 repeats this expression in iea_PtvParaInfoGet, so the two
  // must stay alike.
  p.derived = i32At(a, 48) == 5 || i32At(a, 84) == 1 ? 1 : 0;
  p.attr72 = i32At(a, 72);
  p.attr44 = i32At(a, 44);
  p.attr64 = i32At(a, 64);
  p.attr88 = i32At(a, 88);
  p.attr92 = i32At(a, 92);
  p.attr96 = i32At(a, 96);
  p.attr104 = i32At(a, 104);
  p.attr108 = i32At(a, 108);
  p.attr112 = i32At(a, 112);
  p.attr116 = i32At(a, 116);
  // The texts lie 24 bytes apart, at 124, 148, 172 and 196. At most 16 characters of each are
  // taken, and the 17th byte of the field leaves room for the terminator.
  for (int i = 0; i < 4; ++i) copyText(p.attrText[i], 17, reinterpret_cast<const char*>(a + 124 + 24 * i), 16);
}

// The tail that info kinds 1, 3 and 4 share after the summary.
template <typename Part>
void forceTail(Part& p, const std::uint8_t* a) {
  p.force[0] = i32At(a, 1196);
  p.force[1] = i32At(a, 1200);
  p.force[2] = i32At(a, 1204);
  p.force[3] = i32At(a, 1208);
  textAt(p.forceValue, a, 1212, 256);
  p.attr1476 = i32At(a, 1476);
  p.attr1484 = i32At(a, 1484);
  p.byte1480 = a[1480];
  p.attr1500 = i32At(a, 1500);
  textAt(p.text1504, a, 1504, 24);
}

// Joins two sources: the counts come from connectionSummary, the last two numbers straight from
// the attribute block.
template <typename Part>
void summaryInto(Part& p, const ConnectionSummary& s, const std::uint8_t* a) {
  p.globalVarConnections = s.globalVars;
  p.paraConnections = s.paras;
  p.interfaceAssignments = s.interfaces;
  p.textualRefs = s.textualRefs;
  // With no partner text the field keeps the zeros it was cleared to.
  if (s.text[0]) copyText(p.partnerText, s.text, 512);
  p.attr1184 = i32At(a, 1184);
  p.attr1180 = i32At(a, 1180);
}

// Turns the step at which globalVarOf stopped into the location number reported with the error, so
// a caller can tell the failing lookups apart. Mapping and ResourceOd share 65, and a step without
// its own case, such as None, gives 64.
std::uint16_t gvLocation(GvStep step) {
  switch (step) {
    case GvStep::NotGlobalSink: return 41;
    case GvStep::Sinks: return 43;
    case GvStep::ManySources: return 51;
    case GvStep::Sources: return 53;
    case GvStep::Record: return 61;
    case GvStep::SfcRepr: return 62;
    case GvStep::Symbol: return 63;
    case GvStep::Mapping:
    case GvStep::ResourceOd: return 65;
    case GvStep::Address: return 81;
    default: return 64;
  }
}

// Scans at most chars + 1 bytes, so a text with no terminator in that range is refused. With chars
// 24, a text of 24 characters passes and one of 25 does not.
bool fits(const char* text, std::size_t chars) { return strnlen(text, chars + 1) <= chars; }

// A value written as the setter writes both of its values: an enumeration
// text becomes its number, the text is checked in the stored notation, then
// set. Locations: enumeration, check own code, check, set.
std::uint64_t writeValue(Call& c, std::uint64_t para, const char* value, std::int32_t flag,
                         const std::uint16_t loc[4]) {
  // Returns 0 once the value is set. Otherwise it returns the finished result of the call, which
  // the setter hands on unchanged.
  std::uint16_t t = c.t();
  char text[257] = {};
  bool tooLong = false;
  if (std::uint64_t r = expandInto(value, text, 256, &tooLong); failed(r)) return c.callee(r, loc[0]);
  std::int32_t number = 0;
  std::uint64_t element = 0;
  // Three outcomes: a known enumeration text is replaced by its number (a lookup giving 3 leaves
  // "3" in the buffer), SRV_UDA_NOT_FOUND means the text is taken as a plain value, and another
  // error ends the write.
  std::uint64_t r = srv_EnumTextToValue(t, para, 0, 0, text, &number, &element, 0);
  if (errorId(r) == 0) {
    std::snprintf(text, sizeof text, "%d", number);
  } else if (errorId(r) != SRV_UDA_NOT_FOUND) {
    return c.callee(r, loc[0]);
  }
  std::int32_t changed = 0;
  r = srv_ValueToIecConvert(t, para, SRV_NOTATION_IEC, text, &changed);
  // These three codes concern the value itself and become the call's own error. Other failures of
  // the check are passed on as errors of the called function, under a separate location.
  if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG})) return c.fail(errorId(r), loc[1]);
  if (failed(r)) return c.callee(r, loc[2]);
  // The flag tells the two values apart: the setter passes 0 for the first and 1 for the second.
  r = srv_ValueSet(t, 0, para, text, nullptr, 0, flag, nullptr);
  if (failed(r)) return c.callee(r, loc[3]);
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API uint64_t iea_PtvParaInfoGet(uint64_t para, int32_t infoKind, OutPtvParaInfo* out, uint16_t th) {
  Call c(fid(0x19C), th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 11);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 11);
  std::uint16_t t = c.t();
  static OutPtvParaInfo rec;
  // The record is static and outlives the call, so it is cleared each time. Fields that the chosen
  // kind does not fill then read as zero instead of showing the previous parameter.
  std::memset(&rec, 0, sizeof rec);
  rec.infoKind = infoKind;
  std::uint64_t root = 0, second = 0;
  // For an element of a structure, root is a different parameter from para. The second id is used
  // only by kind 6.
  if (std::uint64_t r = srv_RootParaIdOfStructElemGet(t, para, &root, &second); failed(r)) return c.callee(r, 12);
  const void* rootRec = nullptr;
  if (std::uint64_t r = recordRead(t, root, OK_PARA, rec::para::kSize, &rootRec); failed(r)) return c.callee(r, 13);
  std::uint64_t rootType = rec::para::paraTypeId.get(rootRec);
  bool connectedElement = false;
  // A parameter that is its own root is no structure element, so the check is left out and its
  // value is kept even if it is connected.
  if (root != para) {
    std::int32_t answers[6] = {};
    if (std::uint64_t r = srv_ParaConnectAssignCheck(t, para, 0, answers, 0); failed(r)) return c.callee(r, 14);
    connectedElement = answers[0] == 1 || answers[1] == 1 || answers[4] == 1;
  }
  std::uint64_t cpu = 0;
  std::int32_t family = 0;
  // Only kinds 1 and 4 use the CPU and its family, but the lookup runs for every kind, so its
  // failure ends a request for any of them.
  if (std::uint64_t r = srv_RelatedCpuIdAndCpuFamilyGet(t, para, &cpu, &family); failed(r)) return c.callee(r, 15);
  static std::uint8_t a[SRV_PARA_ATTRIBUTES_SIZE];
  std::memset(a, 0, sizeof a);
  if (std::uint64_t r = srv_ParaGet(t, para, a); failed(r)) return c.callee(r, 33);
  textAt(rec.name, a, 10, 24);
  textAt(rec.comment, a, 477, 80);
  // These are the kinds that report a path and a direction. The cast turns a negative kind into a
  // large number that matches no entry.
  bool withS = isAnyOf(static_cast<std::uint32_t>(infoKind), {1, 3, 4, 8, 9});
  std::int32_t direction = i32At(a, 0);
  char path[SRV_PATH_SIZE] = {};
  if (withS) {
    // A direction of 0 in the attribute block is replaced by the one in the root parameter's type.
    // The root is used so that a structure element takes its direction from the whole structure.
    if (direction == 0) {
      const void* pt = nullptr;
      if (std::uint64_t r = recordRead(t, rootType, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
        return c.callee(r, 25);
      direction = rec::para_type::direction.get(pt);
    }
    std::uint64_t pathObject = 0;
    if (std::uint64_t r = srv_ObjectPathGet(t, para, path, &pathObject); failed(r)) return c.callee(r, 31);
  }
  char ptvName[25] = {}, category[25] = {};
  if (infoKind == 3 || infoKind == 4) {
    if (std::uint64_t r = attrText(t, para, 1, "Ptv_Category", category, sizeof category); failed(r))
      return c.callee(r, 36);
  }
  if (isAnyOf(static_cast<std::uint32_t>(infoKind), {3, 4, 7, 8, 9})) {
    if (std::uint64_t r = attrText(t, para, 1, "Ptv_Name", ptvName, sizeof ptvName); failed(r)) return c.callee(r, 38);
  }
  GlobalVarInfo g;
  OD cpuOd = {};
  if (infoKind == 1 || infoKind == 4) {
    if (std::uint64_t r = srv_ODGet(t, cpu, &cpuOd); failed(r)) return c.callee(r, 39);
    GvStep step = GvStep::None;
    // Gets the direction after the type fallback above, unlike connectionSummary below, which gets
    // the number as it stands in the attribute block.
    if (std::uint64_t r = globalVarOf(t, para, direction, family, true, false, &g, &step); failed(r))
      return c.callee(r, gvLocation(step));
  }
  ConnectionSummary summary;
  std::int32_t hasEnum = 0;
  char enumText[256] = {};
  if (infoKind == 1 || infoKind == 3 || infoKind == 4) {
    const void* p = nullptr;
    // The enumeration is looked up through the parameter's own type, not the root's, so the record
    // of para itself is read here.
    if (std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 103);
    int step = 0;
    if (std::uint64_t r = enumOf(t, para, rec::para::paraTypeId.get(p), &hasEnum, enumText, &step); failed(r))
      return c.callee(r, step == 0 ? 104 : 105);
    std::uint16_t at = 111;
    if (std::uint64_t r = connectionSummary(t, para, i32At(a, 0), &summary, &at); failed(r))
      return c.callee(r, 111);
  }
  switch (infoKind) {
    case 1: {
      auto& k = rec.part.k1;
      // Location numbers do not follow the order of execution: this step reports 18 although the
      // shared lookups with locations above 100 have already run.
      if (std::uint64_t r = attrNumber(t, para, "Ptv_IeaId", &k.ieaId); failed(r)) return c.callee(r, 18);
      blockS(k, a, path, connectedElement);
      k.direction = direction;
      // The numbers from here to attr116 match those in head34 except that attr92 is absent, so a
      // change to that list may need repeating here.
      k.dataType = i32At(a, 4);
      k.attr48 = i32At(a, 48);
      k.attr36 = i32At(a, 36);
      k.attr40 = i32At(a, 40);
      k.attr52 = i32At(a, 52);
      k.globalVarConnected = g.connected;
      k.attr68 = i32At(a, 68);
      k.derived = i32At(a, 48) == 5 || i32At(a, 84) == 1 ? 1 : 0;
      k.attr72 = i32At(a, 72);
      k.attr44 = i32At(a, 44);
      k.attr64 = i32At(a, 64);
      k.attr88 = i32At(a, 88);
      k.attr96 = i32At(a, 96);
      k.attr104 = i32At(a, 104);
      k.attr108 = i32At(a, 108);
      k.attr112 = i32At(a, 112);
      k.attr116 = i32At(a, 116);
      for (int i = 0; i < 4; ++i) copyText(k.attrText[i], 17, reinterpret_cast<const char*>(a + 124 + 24 * i), 16);
      k.source = g.source;
      // Without a connected global variable its data type, symbol, address and comment stay zero.
      // The source is copied in both cases.
      if (g.connected) {
        k.globalVarDataType = g.dataType;
        copyText(k.symbol, g.symbol);
        copyText(k.address, g.address);
        copyText(k.globalVarComment, g.comment);
      }
      k.cpuOd = cpuOd;
      summaryInto(k, summary, a);
      k.hasEnum = hasEnum;
      copyText(k.enumText, enumText, 254);
      forceTail(k, a);
      break;
    }
    case 3: {
      auto& k = rec.part.k3;
      copyText(k.ptvName, ptvName);
      blockS(k, a, path, connectedElement);
      k.direction = direction;
      head34(k, a);
      copyText(k.ptvCategory, category);
      summaryInto(k, summary, a);
      k.hasEnum = hasEnum;
      copyText(k.enumText, enumText, 254);
      k.attr1176 = i32At(a, 1176);
      forceTail(k, a);
      break;
    }
    case 4: {
      auto& k = rec.part.k4;
      copyText(k.ptvName, ptvName);
      blockS(k, a, path, connectedElement);
      k.direction = direction;
      head34(k, a);
      // Needs a connected global variable and a direction other than 2. With direction 2 this is 0
      // even when globalVarConnected is 1.
      k.inputFromGlobalVar = direction != 2 && g.connected ? 1 : 0;
      k.source = g.source;
      if (g.connected) {
        k.globalVarDataType = g.dataType;
        k.globalVarConnected = 1;
        copyText(k.symbol, g.symbol);
        copyText(k.address, g.address);
        copyText(k.globalVarComment, g.comment);
      }
      k.cpuOd = cpuOd;
      copyText(k.ptvCategory, category);
      summaryInto(k, summary, a);
      k.hasEnum = hasEnum;
      copyText(k.enumText, enumText, 254);
      k.attr1176 = i32At(a, 1176);
      forceTail(k, a);
      break;
    }
    case 6: {
      auto& k = rec.part.k6;
      k.attr864 = i32At(a, 864);
      // If the number is 0 or there is no second id, the OD stays zero and the call still
      // succeeds.
      if (k.attr864 != 0 && second) {
        if (std::uint64_t r = srv_ObjectId_2_OD(t, second, &k.rootOwnerOd); failed(r)) return c.callee(r, 101);
      }
      break;
    }
    case 7: {
      auto& k = rec.part.k7;
      copyText(k.ptvName, ptvName);
      k.attr1184 = i32At(a, 1184);
      k.attr1180 = i32At(a, 1180);
      break;
    }
    case 8: {
      auto& k = rec.part.k8;
      copyText(k.ptvName, ptvName);
      k.attr44 = i32At(a, 44);
      k.position = u16At(a, 8);
      copyText(k.path, path, 256);
      k.direction = direction;
      k.dataType = i32At(a, 4);
      k.attr88 = i32At(a, 88);
      k.attr92 = i32At(a, 92);
      k.attr96 = i32At(a, 96);
      k.attr104 = i32At(a, 104);
      k.attr108 = i32At(a, 108);
      k.attr112 = i32At(a, 112);
      k.attr116 = i32At(a, 116);
      for (int i = 0; i < 4; ++i) copyText(k.attrText[i], 17, reinterpret_cast<const char*>(a + 124 + 24 * i), 16);
      k.attr1180 = i32At(a, 1180);
      break;
    }
    case 9: {
      auto& k = rec.part.k9;
      copyText(k.ptvName, ptvName);
      k.position = u16At(a, 8);
      copyText(k.path, path, 256);
      k.direction = direction;
      k.dataType = i32At(a, 4);
      k.attr88 = i32At(a, 88);
      k.attr92 = i32At(a, 92);
      k.attr96 = i32At(a, 96);
      const void* p = nullptr;
      if (std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 19);
      const void* pt = nullptr;
      // The flag comes from the parameter's own type, whereas the direction fallback above uses
      // the root's type.
      if (std::uint64_t r = recordRead(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
          failed(r))
        return c.callee(r, 20);
      k.typeCheckFlag = rec::para_type::checkFlag.get(pt);
      k.attr68 = i32At(a, 68);
      break;
    }
    // An unlisted kind is no error: the caller gets the name, the comment and the fail-safe type,
    // with the kind echoed back.
    default:
      break;
  }
  std::uint64_t structType = 0;
  if (std::uint64_t r = srv_FParaTypeGet(t, para, &structType); failed(r)) return c.callee(r, 121);
  // The type id is narrowed to its low 32 bits for the output field.
  rec.failSafeType = static_cast<std::int32_t>(structType);
  // The output is written only here, after the last lookup, so a failed call leaves the caller's
  // record as it was.
  std::memcpy(out, &rec, sizeof rec);
  return c.end(RES_OK, 122);
}

TALVEX_API uint64_t iea_PtvParaInfoSet(uint64_t para, const InPtvParaInfo* in, uint16_t th) {
  namespace ps = rec::para_attr_set;
  Call c(fid(0x1A6), th, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 4);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 4);
  // Texts that do not fit their fields are refused before anything changes.
  bool textsFit =
      (in->setName != 1 || fits(in->name, 24)) && (in->setComment != 1 || fits(in->comment, 80)) &&
      (in->setValue != 1 || fits(in->value, 256)) && (in->setPtvName != 1 || fits(in->ptvName, 24)) &&
      (in->setPtvCategory != 1 || fits(in->ptvCategory, 24)) &&
      (in->setEnum != 1 || fits(in->enumText, 254)) && (in->setValue2 != 1 || fits(in->value2, 256)) &&
      (in->m2 != 3 || fits(in->m2Text, 24));
  // A text whose flag is not set is not measured, so its contents cannot make the call fail.
  for (const auto& text : in->t) textsFit = textsFit && (text.set != 1 || fits(text.text, 16));
  if (!textsFit) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 6);
  std::uint16_t t = c.t();
  // Only the first value and the p3 pair count as structural. A second value on its own updates
  // the timestamp with 0.
  bool structural = in->setValue == 1 || in->p3[0] == 1;
  if (std::uint64_t r = srv_TimestampUpdate(t, para, structural ? 1 : 0, 0); failed(r)) return c.callee(r, 6);
  bool tooLong = false;
  if (in->setName == 1) {
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, para, &parent);
    // A parameter without a parent is accepted here. Its rename is passed over silently, as it is
    // for a parent of another kind, and the remaining changes go on.
    if (failed(r) && errorId(r) != TMS_NO_PARENT) return c.callee(r, 11);
    // Only an interface parameter of a Jix chart is renamed (through its
    // type); a block's parameter keeps its type's name.
    if (!failed(r) && kindOf(parent) == OK_JIX_BODY) {
      const void* p = nullptr;
      if (std::uint64_t w = recordRead(t, para, OK_PARA, rec::para::kSize, &p); failed(w)) return c.callee(w, 12);
      std::uint64_t type = rec::para::paraTypeId.get(p);
      char expanded[25] = {};
      if (std::uint64_t w = expandInto(in->name, expanded, 24, &tooLong); failed(w)) return c.callee(w, 14);
      char buffer[68] = {};
      std::memcpy(buffer, expanded, 24);
      // The rename goes to the type's id, not to para. The name fills the first 24 bytes of a
      // zeroed 68-byte buffer.
      std::uint64_t w = srv_ObjectCompleteRename(t, buffer, type, 0, 0);
      if (isAnyOf(errorId(w), {RES_NAME_IN_USE, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(errorId(w), 13);
      if (failed(w)) return c.callee(w, 14);
    }
  }
  if (in->setComment == 1) {
    char text[257] = {};
    if (std::uint64_t r = expandInto(in->comment, text, 80, &tooLong); failed(r)) return c.callee(r, 21);
    if (std::uint64_t r = srv_ObjectCommentSet(t, para, text); failed(r)) return c.callee(r, 21);
  }
  if (in->setIeaId == 1) {
    if (std::uint64_t r = writePtvNumber(t, para, "Ptv_IeaId", in->ieaId); failed(r)) return c.callee(r, 31);
  }
  if (in->setPtvName == 1) {
    char text[25] = {};
    if (std::uint64_t r = expandInto(in->ptvName, text, 24, &tooLong); failed(r)) return c.callee(r, 51);
    if (std::uint64_t r = writePtvText(t, para, "Ptv_Name", text, sizeof in->ptvName); failed(r)) return c.callee(r, 51);
  }
  if (in->setPtvCategory == 1) {
    char text[25] = {};
    if (std::uint64_t r = expandInto(in->ptvCategory, text, 24, &tooLong); failed(r)) return c.callee(r, 61);
    if (std::uint64_t r = writePtvText(t, para, "Ptv_Category", text, sizeof in->ptvCategory); failed(r))
      return c.callee(r, 61);
  }
  const std::int32_t* pairs[10] = {in->p1, in->p2, in->p3, in->p4, in->p5, in->p6, in->p7, in->p8, in->p9, in->p10};
  // The marks m1 and m2 count as set at 3, while the pairs and the four texts use 1.
  bool anyAttr = in->m1 == 3 || in->m2 == 3;
  for (const std::int32_t* p : pairs) anyAttr = anyAttr || p[0] == 1;
  for (const auto& text : in->t) anyAttr = anyAttr || text.set == 1;
  if (anyAttr) {
    static std::uint8_t record[SRV_PARA_ATTR_SET_SIZE];
    // The record is static, so clearing it removes texts left from an earlier call and supplies
    // the terminators for those copied below.
    std::memset(record, 0, sizeof record);
    auto pairAt = [&](const std::int32_t* p, std::size_t off) { std::memcpy(record + off, p, 2 * sizeof(std::int32_t)); };
    // Each pair is a flag followed by its value and is copied even when unflagged. The offsets do
    // not follow the parameter numbers: p3 comes first, p6 stands before p5 and p8 before p7.
    pairAt(in->p3, 0);
    pairAt(in->p1, 8);
    pairAt(in->p2, 16);
    pairAt(in->p4, 24);
    pairAt(in->p6, 32);
    pairAt(in->p5, 40);
    for (int i = 0; i < 4; ++i) {
      // Each entry takes 28 bytes: flag, a constant 1, then the text 8 bytes in. Entry 1 starts at
      // 76 with its text at 84, and the last entry ends at 160.
      std::int32_t head[2] = {in->t[i].set, 1};
      std::memcpy(record + 48 + 28 * i, head, sizeof head);
      std::memcpy(record + 56 + 28 * i, in->t[i].text, strnlen(in->t[i].text, 16));
    }
    pairAt(in->p8, 512);
    pairAt(in->p7, 520);
    pairAt(in->p9, 528);
    pairAt(in->p10, 536);
    // Repeats the p10 value with its flag forced to 1. With p10 = {0, 7}, offset 536 holds {0, 7}
    // and offset 552 holds {1, 7}.
    if (in->changeNotice == 1) {
      std::int32_t notice[2] = {1, in->p10[1]};
      std::memcpy(record + 552, notice, sizeof notice);
    }
    std::memcpy(record + 560, &in->m1, sizeof in->m1);
    // Eleven bytes hold the longest result, the ten digits of 4294967295, and the terminator.
    if (in->m1 == 3) std::snprintf(reinterpret_cast<char*>(record + 564), 11, "%u", static_cast<unsigned>(in->m1Number));
    std::memcpy(record + 576, &in->m2, sizeof in->m2);
    if (in->m2 == 3) std::memcpy(record + 580, in->m2Text, strnlen(in->m2Text, 24));
    std::uint64_t r = srv_ParaAttributesSet(t, para, record, in->changeNotice);
    std::uint32_t e = errorId(r);
    // These codes let the call continue. 0x10096 has to be let through before the range test
    // below, whose mask would turn it into 0x10000 and treat it as a refusal.
    if (!isAnyOf(e, {0, 111, 0x10096})) {
      // A refusal stores nothing: the call fails with the server's code.
      if ((e & 0xFFFF0000u) == 0x10000u || (e & 0xFFFF0000u) == 0x20000u) return c.fail(e, 71);
      return c.callee(r, 71);
    }
  }
  if (in->setEnum == 1) {
    char value[255] = {};
    if (std::uint64_t r = expandInto(in->enumText, value, 254, &tooLong); failed(r)) return c.callee(r, 91);
    // Judged after expansion: an empty text asks for the "Y5_enum" attribute to be removed, and
    // udaAccepted is told so when it weighs the result.
    bool removal = value[0] == 0;
    std::uint64_t r = srv_ObjectUdaUpdate(t, para, "Y5_enum", value, 0, removal ? 1 : 0);
    if (!udaAccepted(errorId(r), removal)) {
      if ((errorId(r) & 0xFFFF0000u) == 0x10000u) return c.fail(errorId(r), 91);
      return c.callee(r, 91);
    }
  }
  // Comes after the attribute and enumeration steps, so writeValue looks up and checks the text
  // against the parameter as those steps left it.
  if (in->setValue == 1) {
    static constexpr std::uint16_t loc[4] = {104, 111, 112, 113};
    if (std::uint64_t r = writeValue(c, para, in->value, 0, loc); r) return r;
  }
  if (in->setValue2 == 1) {
    // The second value is kept even for a wired input (it shows once the
    // input is unwired).
    static constexpr std::uint16_t loc[4] = {124, 131, 132, 133};
    if (std::uint64_t r = writeValue(c, para, in->value2, 1, loc); r) return r;
  }
  // Any non-zero notice triggers this step, while the extra pair in the attribute record needs
  // exactly 1. It comes last, so it is reached only when every requested change went through.
  if (in->changeNotice != 0) {
    if (std::uint64_t r = srv_OnOffModifyDone(t, para, "IEA_PTV_PARA_INFO_SET"); failed(r)) return c.callee(r, 140);
  }
  return c.end(RES_OK, 141);
}

}  // extern "C"

}  // namespace talvex::iea::para_info
