// Operand attributes: an operand's sub-kind and the operator-station name of
// the variable it is bound to, in four generations (the newer ones can name
// the variable an SFC instance is wired to), a comparison's stored OS comment
// and a constant operand's value.
#include <talvex/sfc.h>

#include <cstring>
#include <string>

#include <harlune.h>
#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/charts/charts.h>
#include <morrin/params/connections.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/generation/gen_calls.h>
#include <morrin/core/names.h>
#include <morrin/params/para_info.h>
#include <morrin/params/paras.h>
#include <morrin/params/parawrite.h>
#include <morrin/charts/projects.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/sfc/sfc_write.h>
#include <morrin/core/stamps.h>
#include <morrin/charts/textblocks.h>
#include <morrin/params/values.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <records/comparison.h>
#include <records/para.h>
#include <records/prim_expr.h>

#include "dots_representative.h"
#include "gl_error.h"
#include "sfc_common.h"
#include "sfc_osname.h"
#include "text_copy.h"

namespace talvex::sfc::operand_attrs {
namespace {

namespace pe = rec::prim_expr;

// The enum selects how readNewer finds the name. V6_0 takes the path of the operand's source and
// ignores instance and switch. V6_1 reads the long or short form from the user's registry settings
// and derives the sub-kind from the owner of the path. V7_1 takes the form from its argument and,
// for a long name with an instance, the sub-kind from the server. The oldest reader,
// sfc_PrimExprAttributesGet, has no value here because it composes its names itself.
enum class Gen { V6_0, V6_1, V7_1 };

// The operand's record and sub-kind; another kind: RES_NOT_PRIM_EXPR, a
// record too short: RES_INVALID_VALUE.
std::uint64_t readOperand(Call& c, std::uint64_t operand, std::uint8_t* subKind, std::uint16_t at) {
  // The kind is checked before the read, so an object of another kind is refused without its
  // record being opened. As in the other helpers here, 0 means go on; any other result is handed
  // straight back by the caller, and at tells which step failed.
  if (kindOf(operand) != OK_PRIM_EXPR) return c.fail(RES_NOT_PRIM_EXPR, at);
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), operand, &r); failed(w)) return c.callee(w, at);
  // The length must be checked before operandKind is taken from the record, since a short record
  // may end before that field.
  if (!recordHolds(operand, pe::kSize)) return c.fail(RES_INVALID_VALUE, at);
  *subKind = pe::operandKind.get(r);
  return 0;
}

// The variable an operand is bound to: the source of the connection whose
// sink it is (with master, the object that source stands for).
std::uint64_t findSource(Call& c, std::uint64_t operand, bool master, std::uint32_t noConnection,
                         std::uint32_t noParent, std::uint64_t* source, std::uint16_t at) {
  // The lookup runs backwards: from the operand as sink to its connection, then to the
  // connection's parent, which is the source. The steps report under at, at + 1 and at + 2, so a
  // caller passing 4 must keep 4 to 6 free for this helper.
  std::uint64_t connection = 0;
  std::uint64_t w = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, operand, &connection);
  // A lookup that succeeds but yields id 0 counts as no connection, just like TMS_INVERSE_NONE.
  // The caller picks the error, because the generations answer differently here.
  if (errorId(w) == TMS_INVERSE_NONE || (!failed(w) && connection == 0)) return c.fail(noConnection, at);
  if (failed(w)) return c.callee(w, at);
  w = tms_PcLinkParentGet(c.t(), LK_CONNECTION, connection, source);
  if (errorId(w) == TMS_NO_PARENT) return c.fail(noParent, at + 1);
  if (failed(w)) return c.callee(w, at + 1);
  if (!master) return 0;
  std::uint64_t object = 0;
  w = srv_MasterObjectIdGet(c.t(), *source, &object);
  // Error 35 from the master lookup is turned into RES_INVALID_VALUE; other failures are passed on
  // as the server gave them. The source is replaced after the lookup has succeeded.
  if (errorId(w) == 35) return c.fail(RES_INVALID_VALUE, at + 2);
  if (failed(w)) return c.callee(w, at + 2);
  *source = object;
  return 0;
}

// The CPU an operand belongs to; none: RES_NOT_PRIM_EXPR.
std::uint64_t cpuOf(Call& c, std::uint64_t operand, std::uint64_t* cpu, std::uint16_t at) {
  // The way to the CPU goes through the program that represents the operand; the operand itself is
  // not handed to the CPU lookup.
  std::uint64_t program = 0;
  std::uint64_t w = dots_RepresentativeIdGet(c.t(), operand, TMS_REPRESENTATIVE_PROGRAM, &program);
  if (errorId(w) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_NOT_PRIM_EXPR, at);
  if (failed(w)) return c.callee(w, at);
  if (w = srv_RelatedCpuIdGet(c.t(), program, cpu); failed(w)) return c.callee(w, at);
  return 0;
}

// Puts a composed name into a caller's field of width bytes; a name that
// does not fit is refused, never cut.
std::uint64_t putName(Call& c, const std::string& name, char* field, std::size_t width, std::uint16_t at) {
  // The comparison is >= because the terminator needs a byte too: a field of 24 bytes takes 23
  // characters at most.
  if (name.size() >= width) return c.fail(RES_INVALID_VALUE, at);
  // The whole field is zeroed first, which supplies the terminator and leaves no older bytes
  // behind a short name.
  std::memset(field, 0, width);
  std::memcpy(field, name.data(), name.size());
  return 0;
}

std::uint64_t objectName(Call& c, std::uint64_t object, std::string* name, std::uint16_t at) {
  // The zeroed buffer has one byte more than the name size, and the length is bounded by that
  // size, so a name filling all its characters without a terminator is still read correctly.
  char text[SRV_OBJECT_NAME_SIZE + 1] = {};
  if (std::uint64_t w = srv_ObjectNameGet(c.t(), object, text); failed(w)) return c.callee(w, at);
  name->assign(text, strnlen(text, SRV_OBJECT_NAME_SIZE));
  return 0;
}

// The OS name of an object from the builder (form: the path form set before
// the call and read back after it).
std::uint64_t build(Call& c, std::uint64_t object, std::int32_t* form, std::int32_t appendName,
                    std::int32_t appendText, const char* extra, std::string* name, std::uint16_t at) {
  // The fourth argument is fixed at 0 here. form is both input and output, so callers need a
  // variable of their own for it and can test afterwards which form the builder chose.
  char text[sfc::kOsNameSize] = {};
  if (std::uint64_t w = sfc::sfc_OsNameBuild(c.t(), object, form, 0, appendName, appendText, extra, text); failed(w))
    return c.callee(w, at);
  name->assign(text, strnlen(text, sizeof text));
  return 0;
}

// The answer of srv_VarPathGet: the path text with the object owning it and that object's kind.
// V6_1 derives the sub-kind from the owner kind, and the block and chart cases build the name from
// the owner.
struct Path {
  char text[SRV_VAR_PATH_SIZE] = {};
  std::uint64_t owner = 0;
  std::uint16_t ownerKind = 0;
};

// Text and owner are filled together, so a second call for a changed source must replace all three
// fields, or the name would be built from the wrong owner.
std::uint64_t varPath(Call& c, std::uint64_t variable, Path* p, std::uint16_t at) {
  if (std::uint64_t w = srv_VarPathGet(c.t(), variable, p->text, &p->owner, &p->ownerKind); failed(w))
    return c.callee(w, at);
  return 0;
}

// The variable wired to the instance's parameter for the source, found one
// lookup at a time; the source is replaced by it.
std::uint64_t followInstance(Call& c, std::uint64_t instance, std::int32_t ioType, std::uint64_t* source) {
  // Works in three stages: find the instance's own parameter for the source, find what is wired to
  // that parameter's root, then, for a structure element, find the matching element on the wired
  // side. On success source holds either the wired variable or, where nothing usable is wired, the
  // instance's parameter.
  std::uint64_t instancePara = 0, root = 0, rootOwner = 0;
  std::uint64_t w = srv_ParaTypeParaIdGet(c.t(), *source, instance, 0, 0, &instancePara, nullptr);
  if (errorId(w) == SRV_NO_PARA_OF_TYPE) return c.fail(RES_INVALID_VALUE, 30);
  if (failed(w)) return c.callee(w, 30);
  // Connections are looked up at the root parameter. For a plain parameter root equals
  // instancePara, which the code below uses to tell it from a structure element.
  if (w = srv_RootParaIdOfStructElemGet(c.t(), instancePara, &root, &rootOwner); failed(w)) return c.callee(w, 31);
  std::uint64_t external = 0;
  // The direction depends on the IO type: for 2 the first connected sink is taken, for 1 and 3 the
  // single source. IO type 4 passes the caller's check but gets no lookup, so external stays 0.
  if (ioType == 2) {
    if (w = srv_FirstConnectingSinkOfOutVarFind(c.t(), root, &external, srv_NoFilter); failed(w))
      return c.callee(w, 32);
  } else if (ioType == 1 || ioType == 3) {
    std::uint64_t passedOn = 0;
    // The source search starts at the root of the passed-on variable, not at the instance's own
    // root.
    if (w = srv_RootIdOfPassedOnInVarOrInOutVarGet(c.t(), root, &passedOn); failed(w)) return c.callee(w, 33);
    std::uint64_t found = 0;
    std::int32_t connectionType = 0, sourceKind = 0;
    std::uint8_t state[16] = {};
    w = srv_ConnectSourcesGet(c.t(), 1, passedOn, srv_FilterTextualRefs, state, &found, &connectionType,
                              &sourceKind);
    // The result code carries the count: SRV_LAST_CONNECTION means the first source found is also
    // the last, a plain success means that more follow, which is refused as ambiguous, and
    // SRV_NO_CONNECTION leaves external at 0.
    const std::uint32_t e = errorId(w);
    if (e == SRV_LAST_CONNECTION) {
      external = found;  // exactly one source
    } else if (e == 0) {
      return c.fail(RES_INVALID_VALUE, 34);  // more than one source
    } else if (e != SRV_NO_CONNECTION) {
      return c.callee(w, 34);
    }
  }
  // A plain parameter is finished here: the wired object replaces the source, or the instance's
  // parameter does if nothing is wired.
  if (instancePara == root) {
    *source = external ? external : instancePara;
    return 0;
  }
  // Going down to a structure element needs a parameter on the other side. With nothing wired, or
  // with an object of another kind, the instance's own element is the answer.
  if (kindOf(external) != OK_PARA) {
    *source = instancePara;
    return 0;
  }
  // A structure element: the element of the same path below the external
  // parameter.
  const void* rr = nullptr;
  const void* er = nullptr;
  // source is still the parameter of the block type, so its path can be matched only against
  // another type path. That is why both records are read for paraTypeId and the paths are taken
  // from those ids.
  if (w = tms_ObjectRead(c.t(), root, &rr); failed(w)) return c.callee(w, 35);
  if (!recordHolds(root, rec::para::kSize)) return c.fail(RES_DB_INCONSISTENT, 35);
  const std::uint64_t rootType = rec::para::paraTypeId.get(rr);
  if (w = tms_ObjectRead(c.t(), external, &er); failed(w)) return c.callee(w, 36);
  if (!recordHolds(external, rec::para::kSize)) return c.fail(RES_DB_INCONSISTENT, 36);
  const std::uint64_t externalType = rec::para::paraTypeId.get(er);
  Path rootPath, externalPath, own;
  if (std::uint64_t x = varPath(c, rootType, &rootPath, 37)) return x;
  if (std::uint64_t x = varPath(c, externalType, &externalPath, 38)) return x;
  if (std::uint64_t x = varPath(c, *source, &own, 39)) return x;
  char name[SRV_VAR_PATH_SIZE] = {};
  // One byte less than the buffer is copied so that the zeroed last byte remains as terminator.
  std::memcpy(name, own.text, sizeof name - 1);
  // The root's part of the path is exchanged for the external one. With source path "In.Speed",
  // root path "In" and external path "Data", the name to look for is "Data.Speed".
  if (w = rms_SubStringExchange(name, rootPath.text, externalPath.text, sizeof name); failed(w))
    return c.callee(w, 40);
  std::uint64_t block = 0;
  // The new path is resolved within the block that contains the external parameter, as the path
  // alone does not say which block is meant.
  w = tms_PcLinkParentGet(c.t(), LK_CONTENT, external, &block);
  if (errorId(w) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 41);
  if (failed(w)) return c.callee(w, 41);
  std::uint64_t para = 0;
  w = srv_ParaIdGet(c.t(), name, block, 0, &para);
  if (errorId(w) == RES_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 42);
  if (failed(w)) return c.callee(w, 42);
  *source = para;
  return 0;
}

// The sub-kind named by the owner of a variable's path.
bool subKindOfOwner(std::uint16_t ownerKind, std::uint64_t source, std::int32_t* subKind) {
  // An SFC body as owner stands for two sub-kinds: 3 if the source is itself an SFC body, 6 if it
  // is something inside one. An owner kind not listed gives false and leaves subKind unchanged.
  switch (ownerKind) {
    case OK_GLOBAL_VAR: *subKind = 1; return true;
    case OK_BLOCK_TYPE: *subKind = 7; return true;
    case OK_BLOCK: *subKind = 0; return true;
    case OK_JIX_BODY: *subKind = 5; return true;
    case OK_PROC_GROUP: *subKind = 2; return true;
    case OK_SFC_BODY: *subKind = kindOf(source) == OK_SFC_BODY ? 3 : 6; return true;
    default: return false;
  }
}

// The common work of the three newer readers; out is cleared by the caller.
std::uint64_t readNewer(Call& c, Gen g, std::uint64_t operand, std::uint64_t instance,
                        std::int32_t longSwitch, OutPrimExprAttrV6_0* out) {
  // The steps build on each other: read the stored sub-kind, find the source, settle path and
  // final sub-kind by generation, then compose the name by that sub-kind. The sub-kind is written
  // to out early, so a later refusal can leave it set beside an empty name.
  std::uint8_t stored = 0;
  if (std::uint64_t w = readOperand(c, operand, &stored, 2)) return w;
  out->subKind = stored;
  if (stored >= 9) return c.fail(RES_INVALID_VALUE, 3);
  // These two sub-kinds succeed with an empty name and must leave before findSource, which would
  // refuse an operand without a connection.
  if (stored == 4 || stored == 8) return c.ok();
  std::uint64_t source = 0;
  if (std::uint64_t w = findSource(c, operand, true, RES_DB_INCONSISTENT, RES_INVALID_VALUE, &source, 4)) return w;
  Path path;
  if (g == Gen::V6_0) {
    if (std::uint64_t w = varPath(c, source, &path, 10)) return w;
  } else {
    bool longForm = false;
    if (g == Gen::V7_1) {
      // Just the value 1 asks for the long form; 0, 2 or -1 all give the short one. The registry
      // value of V6_1 is read differently: anything but 0 means long, and a missing entry means
      // short.
      longForm = longSwitch == 1;
    } else {
      const CRegistryAccess registry("Software\\Vendrel\\Tervik\\2.0", "\\Ferrigo", HKEY_CURRENT_USER);
      longForm = registry.ProfileIntGet("Settings", "Long_OS_Comment", 0, "Wendask") != 0;
    }
    if (longForm) {
      if (instance) {
        // In the long form an instance is accepted for sub-kind 7 alone. The short form further
        // down ignores the instance for other sub-kinds instead of refusing it.
        if (stored != 7) return c.fail(RES_INVALID_VALUE, 11);
        std::int32_t ioType = 0;
        if (std::uint64_t w = srv_IoTypeOfParaGet(c.t(), source, &ioType); failed(w)) return c.callee(w, 12);
        if (kindOf(instance) != OK_BLOCK || ioType < 1 || ioType > 4) return c.fail(RES_INVALID_VALUE, 13);
        // V7_1 gets the wired variable and its sub-kind from one server call, while V6_1 goes
        // through followInstance and settles the sub-kind later from the path's owner.
        if (g == Gen::V7_1) {
          std::uint64_t external = 0;
          char scratch[SRV_VAR_PATH_SIZE] = {};
          std::uint32_t subKind = 0;
          if (std::uint64_t w = srv_ExternConnectionOfSfcInstanceGet(c.t(), source, instance, &external, scratch,
                                                                     path.text, &subKind);
              failed(w))
            return c.callee(w, 14);
          out->subKind = static_cast<std::int32_t>(subKind);
          source = external;
        } else if (std::uint64_t w = followInstance(c, instance, ioType, &source)) {
          return w;
        }
      }
      // The path is read after source may have been replaced, so text, owner and owner kind all
      // belong to the wired variable. This also overwrites the text the V7_1 call put into path.
      if (std::uint64_t w = varPath(c, source, &path, 15)) return w;
    } else {
      Path own;
      if (std::uint64_t w = varPath(c, source, &own, 16)) return w;
      // The owner stays that of the source even when the text gets the instance's name in front.
      // For a source owned by a block type, V6_1 therefore still arrives at sub-kind 7, which uses
      // the text unchanged.
      path.owner = own.owner;
      path.ownerKind = own.ownerKind;
      std::string text(own.text, strnlen(own.text, sizeof own.text));
      if (instance && stored == 7) {
        std::int32_t form = 2;
        std::string name;
        if (std::uint64_t w = build(c, instance, &form, 1, 0, own.text, &name, 17)) return w;
        // An instance named "Chart/Pump" and a source path "Start" give "Chart/Pump.Start".
        text = name + "." + text;
      }
      // The prefix can make the text longer than the path field, so it is measured before the
      // copy, which takes size + 1 bytes to include the terminator.
      if (text.size() >= sizeof path.text) return c.fail(RES_INVALID_VALUE, 18);
      std::memcpy(path.text, text.c_str(), text.size() + 1);
    }
    // Applies with and without an instance: V6_1 replaces the stored sub-kind by the one of the
    // owner. The other two generations skip this and keep what is already in out.
    if (g == Gen::V6_1 && !subKindOfOwner(path.ownerKind, source, &out->subKind))
      return c.fail(RES_INVALID_VALUE, 19);
  }
  std::string name;
  // The switch runs on the sub-kind in out, which may differ from the stored one by now. For 1 and
  // 2 the path is put below the operand's CPU, for 7 it is the whole name, and for 0, 3, 5 and 6
  // it is put below the path's owner.
  switch (out->subKind) {
    case 1:
    case 2: {
      std::uint64_t cpu = 0;
      if (std::uint64_t w = cpuOf(c, operand, &cpu, 20)) return w;
      std::int32_t form = 1;
      if (std::uint64_t w = build(c, cpu, &form, 0, 0, path.text, &name, 21)) return w;
      break;
    }
    case 7:
      name = path.text;
      break;
    // Stored values from 9 up were refused at the start, so 9 can arrive here only from the V7_1
    // server call.
    case 9:
      if (g == Gen::V6_1) return c.fail(RES_INVALID_VALUE, 22);
      name = path.text;
      break;
    case 4:
    case 8:
      break;
    case 0:
    case 3:
    case 5:
    case 6: {
      std::int32_t form = 0;
      if (std::uint64_t w = build(c, path.owner, &form, 0, 1, path.text, &name, 23)) return w;
      break;
    }
    default: return c.fail(RES_INVALID_VALUE, 24);
  }
  if (std::uint64_t w = putName(c, name, out->osName, sizeof out->osName, 25)) return w;
  return c.ok();
}

// The write check of the element a setter changes, after its stamp: a
// record that must be converted first (answer 5) is not written.
std::uint64_t stampAndCheck(Call& c, std::uint64_t id, std::int32_t stampKind, std::uint16_t at) {
  // The guard comes before the stamp, so when it fails the element is still unstamped. Both
  // setters call this helper before they change anything in the element.
  if (std::uint64_t w = c.guard(); failed(w)) return c.callee(w, at);
  if (std::uint64_t w = srv_TimestampUpdate(c.t(), id, stampKind, 0); failed(w)) return c.callee(w, at);
  std::uint64_t w = tms_ObjectWriteCheck(c.t(), id);
  if (errorId(w) == TMS_NEEDS_CONVERSION) return c.fail(RES_ACCESS_DENIED, at);
  if (failed(w)) return c.callee(w, at);
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_PrimExprAttributesGet(TvObjectId operand, OutPrimExprAttr* out, TvTransaction t) {
  // The result is cleared before the call begins, so a caller sees zeros even if beginning fails.
  // A null out is tolerated up to that point and refused once the call has begun.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(0x70334, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 1);
  std::uint8_t stored = 0;
  if (std::uint64_t w = readOperand(c, operand, &stored, 2)) return w;
  out->subKind = stored;
  // A constant has no variable behind it, so it succeeds with an empty name.
  if (stored == 4) return c.ok();
  std::uint64_t source = 0;
  // An operand of a sub-kind this reader does not name (a text has a
  // connection but no source) is refused as such, not as a broken store.
  const std::uint32_t noSource = stored <= 3 ? RES_DB_INCONSISTENT : RES_INVALID_VALUE;
  // Unlike the newer readers this one takes the source as it is, without going to its master
  // object, and answers RES_INVALID_VALUE for a missing connection.
  if (std::uint64_t w = findSource(c, operand, false, RES_INVALID_VALUE, noSource, &source, 4)) return w;
  std::string name, part;
  std::int32_t form = 0;
  switch (stored) {
    case 0: {
      std::uint64_t block = 0, chartBody = 0;
      // Two steps up the content links lead from the parameter to its block and on to the chart
      // body. The name is then put together downwards: body "Plant/Chart", block "Pump" and
      // parameter "Start" give "Plant/Chart/Pump.Start".
      std::uint64_t w = tms_PcLinkParentGet(c.t(), LK_CONTENT, source, &block);
      if (errorId(w) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 10);
      if (failed(w)) return c.callee(w, 10);
      w = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, &chartBody);
      if (errorId(w) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 11);
      if (failed(w)) return c.callee(w, 11);
      if (std::uint64_t x = build(c, chartBody, &form, 1, 0, "", &name, 12)) return x;
      // form went in as 0, so a builder that leaves it unchanged is refused here as well.
      if (form != 1 && form != 2) return c.fail(RES_INVALID_VALUE, 13);
      if (std::uint64_t x = objectName(c, block, &part, 14)) return x;
      name += "/" + part;
      if (std::uint64_t x = objectName(c, source, &part, 15)) return x;
      name += "." + part;
      break;
    }
    case 1:
    // Both sub-kinds give the CPU's name, a slash and the variable's name; sub-kind 2 adds ".EN",
    // for instance "Cpu/Group.EN".
    case 2: {
      std::uint64_t cpu = 0;
      if (std::uint64_t x = cpuOf(c, operand, &cpu, 20)) return x;
      form = 1;
      if (std::uint64_t x = build(c, cpu, &form, 0, 0, "", &name, 21)) return x;
      if (form != 1) return c.fail(RES_INVALID_VALUE, 22);
      if (std::uint64_t x = objectName(c, source, &part, 23)) return x;
      name += "/" + part;
      if (stored == 2) name += ".EN";
      break;
    }
    case 3:
      if (std::uint64_t x = build(c, source, &form, 1, 0, "", &name, 30)) return x;
      if (form != 1 && form != 2) return c.fail(RES_INVALID_VALUE, 31);
      name += ".EN";
      break;
    default: return c.fail(RES_INVALID_VALUE, 40);
  }
  if (std::uint64_t w = putName(c, name, out->osName, sizeof out->osName, 41)) return w;
  return c.ok();
}

TALVEX_API TvResult sfc_PrimExprAttributesGetV6_0(TvObjectId operand, OutPrimExprAttrV6_0* out, TvTransaction t) {
  // Same order as in the oldest reader: clear, begin, then refuse a null out. The zeros for
  // instance and switch are not looked at on the V6_0 path.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(0x70335, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 1);
  return readNewer(c, Gen::V6_0, operand, 0, 0, out);
}

TALVEX_API TvResult sfc_PrimExprAttributesGetV6_1(TvObjectId operand, TvObjectId instance, OutPrimExprAttrV6_0* out,
                                                  TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(0x70336, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 1);
  // The 0 stands in the place of the long-form switch, which V6_1 does not use because it reads
  // the registry setting.
  return readNewer(c, Gen::V6_1, operand, instance, 0, out);
}

TALVEX_API TvResult sfc_PrimExprAttributesGetV7_1(TvObjectId operand, TvObjectId instance, int32_t longOsComment,
                                                  OutPrimExprAttrV6_0* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(0x70337, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 1);
  return readNewer(c, Gen::V7_1, operand, instance, longOsComment, out);
}

TALVEX_API TvResult sfc_ComparisonAttributesSet(TvObjectId comparison, char comment[SFC_COMPARISON_COMMENT_SIZE],
                                                TvTransaction t) {
  Call c(0x701F4, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!comment) return c.fail(RES_INVALID_VALUE, 1);
  if (kindOf(comparison) != OK_COMPARISON) return c.fail(RES_NOT_COMPARISON, 2);
  // The caller's text is worked on in a copy of its own.
  char text[SFC_COMPARISON_COMMENT_SIZE];
  if (!copyFits(text, sizeof text, comment)) return c.fail(RES_INVALID_VALUE, 3);
  // Stamp and write check must have succeeded before the record is opened for writing below.
  if (std::uint64_t w = stampAndCheck(c, comparison, 1, 4)) return w;
  void* r = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(c.t(), comparison, &r); failed(w)) return c.callee(w, 5);
  if (!recordHolds(comparison, rec::comparison::kSize)) return c.fail(RES_INVALID_VALUE, 5);
  // The separators are changed in the local copy, so the caller's text stays as given. Length and
  // comparison follow this step because both must refer to the converted text.
  if (std::uint64_t w = srv_HelmoSeparatorChange(c.t(), text, sizeof text); failed(w)) return c.callee(w, 6);
  const std::size_t length = strnlen(text, sizeof text - 1);
  rec::comparison::commentLen.set(r, static_cast<std::uint16_t>(length));
  // An empty comment is stored as length 0 with the variable string reset, so record and string
  // agree.
  if (length == 0) {
    if (std::uint64_t w = srv_VarStringReset(c.t(), comparison); failed(w)) return c.callee(w, 7);
    return c.ok();
  }
  std::int32_t same = 0;
  if (std::uint64_t w = srv_OsCommentsCompare(c.t(), comparison, text, &same); failed(w)) return c.callee(w, 8);
  // If the server reports the text as the same, no comment of its own is kept: the length set
  // above goes back to 0 and the string is reset, as for an empty comment. The record is opened
  // again and the address from this call is used.
  if (same) {
    if (std::uint64_t w = tms_ObjectWrite(c.t(), comparison, &r); failed(w)) return c.callee(w, 9);
    rec::comparison::commentLen.set(r, 0);
    if (std::uint64_t w = srv_VarStringReset(c.t(), comparison); failed(w)) return c.callee(w, 10);
    return c.ok();
  }
  if (std::uint64_t w = srv_VarStringSet(c.t(), comparison, static_cast<std::uint32_t>(length), text); failed(w))
    return c.callee(w, 11);
  return c.ok();
}

TALVEX_API TvResult sfc_ConstantSet(TvObjectId operand, char value[SFC_CONSTANT_VALUE_SIZE], TvTransaction t) {
  Call c(0x70226, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 1);
  // The caller's text in a buffer of its own: 256 characters at most.
  char buffer[SFC_CONSTANT_VALUE_SIZE];
  if (!copyFits(buffer, sizeof buffer, value)) return c.fail(RES_INVALID_VALUE, 1);
  // The length must be taken now, because the conversion below rewrites buffer and the copy back
  // at the end is limited by what the caller passed in.
  const std::size_t given = std::strlen(buffer);
  std::uint8_t stored = 0;
  if (std::uint64_t w = readOperand(c, operand, &stored, 2)) return w;
  if (stored != 4) return c.fail(RES_NOT_CONSTANT, 3);
  std::int32_t family = 0;
  if (std::uint64_t w = srv_CPUFamilyGet(c.t(), operand, &family); failed(w)) return c.callee(w, 4);
  // The family decides the stamp kind: 0 for the two Y5 families, 1 for the others.
  const bool y5 = family == CF_Y5 || family == CF_Y5_B;
  if (std::uint64_t w = stampAndCheck(c, operand, y5 ? 0 : 1, 5)) return w;
  std::int32_t changed = 0;
  // Converts in place: buffer holds the caller's text before and the converted form after, which
  // is then passed to srv_ValueSet.
  std::uint64_t w = srv_ValueToIecConvert(c.t(), operand, 1, buffer, &changed);
  const std::uint32_t e = errorId(w);
  if (e == RES_VALUE_SYNTAX) return c.fail(RES_INVALID_VALUE, 6);
  // The value cannot be stored in the operand's type: refused as the server
  // says, nothing set.
  if (e == RES_TEXT_TOO_LONG || e == RES_OUT_OF_RANGE) return c.fail(e, 6);
  if (failed(w)) return c.callee(w, 6);
  // Ends the text at 256 characters whatever the conversion left there. The index requires
  // SFC_CONSTANT_VALUE_SIZE to be at least 257.
  buffer[256] = '\0';
  w = srv_ValueSet(c.t(), 0, operand, buffer, nullptr, 0, 1, nullptr);
  if (errorId(w) == RES_VALUE_NOT_SETTABLE) return c.fail(RES_INVALID_VALUE, 7);
  if (failed(w)) return c.callee(w, 7);
  // The value as stored goes back into the caller's text, whose size is known
  // only as far as the text given: a longer form leaves it as it was.
  const std::size_t shown = strnlen(buffer, sizeof buffer - 1);
  // If "0005" was given and "5" stored, two bytes go back, terminator included. If "5" was given
  // and "16#5" stored, 4 exceeds 1 and the caller's text stays, though the value has been set and
  // the call succeeds.
  if (shown <= given) std::memcpy(value, buffer, shown + 1);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::operand_attrs
