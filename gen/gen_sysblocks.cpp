// System blocks a generation adds to a Y5 program: the runtime block CPU_RT
// (whether it is needed, its type, chart and instance, its place in the run
// sequences of the tasks, its connection with OB_BEGIN), the force block
// FRC_JIX, the communication alarm block IK_ALARM and the block PA_CPU.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cctype>
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/charts/dest_props.h>
#include <morrin/params/para_info.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/generation/sysblocks.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <quassel/substrings.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/cpu.h>
#include <records/program.h>
#include <records/y5_db.h>
#include <records/y5_ob.h>

#include "dots_representative.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sysblocks {
namespace {

// Decides which system blocks a Y5 program gets, then finds, creates, places, connects or deletes
// them. Each exported function opens a Call, checks its arguments and hands over to one worker
// above it, which starts from the CPU. CPU_RT takes several calls: a check whether it is needed, a
// creation with its first run entry, an update that spreads it over further tasks, and the
// connection with OB_BEGIN, which needs the type and an instance to exist. The other blocks are
// settled in one managing call. No state is kept between calls; everything passes through the
// store.
constexpr std::int32_t kCpuRtCheck = 0x2041A, kCpuRtCreate = 0x2041B, kCpuRtRunSeqUpdate = 0x2041C,
                       kCpuRtConnect = 0x20424, kFrcJixManage = 0x2042E, kIkAlarmManage = 0x2042F,
                       kPaCpuManage = 0x20430, kPaCpuFind = 0x20431;

// The small numbers handed to fail, callee and end mark the place inside one function. Two
// failures with the same code are told apart only by them, so an existing number should keep its
// meaning when steps are added.
constexpr std::uint16_t kBadArgumentAt = 9;
constexpr std::size_t kLinkCursor = 16;  // the link walks' cursor

constexpr std::uint32_t kFbTaken = 0x10204, kNotJixChart = 0x10048, kMissingForConnect = 0x101E9,
                        kNoCpuRtInstance = 0x1002C;
constexpr std::uint16_t kCpuRtFb = 128;
constexpr std::size_t kTaskNameMax = 53;

// The fixed names of a system block, in zero-filled buffers of their widths.
struct FixedNames {
  // Each buffer is one byte wider than the longest name it takes: 24 characters for a type, 22 for
  // a chart, 16 for an instance and 22 for a task. The zero fill supplies the terminator.
  char type[25] = {};
  char chart[23] = {};
  char instance[17] = {};
  char task[23] = {};
  FixedNames(const char* t, const char* c, const char* i, const char* k) {
    // strncpy stops one byte short of the buffer, so the last byte stays zero even for a name of
    // full width.
    std::strncpy(type, t, sizeof type - 1);
    std::strncpy(chart, c, sizeof chart - 1);
    std::strncpy(instance, i, sizeof instance - 1);
    std::strncpy(task, k, sizeof task - 1);
  }
};
const FixedNames& frcJix() {
  // Built once at the first call and shared afterwards. The reference stays valid for the rest of
  // the program and must be treated as read-only.
  static const FixedNames n("FRC_JIX", "@FRC_JIX", "@FRC_JIX", "OB1");
  return n;
}
const FixedNames& ikAlarm() {
  static const FixedNames n("IK_ALARM", "@IK_ALARM", "@IK_ALARM", "");
  return n;
}
const FixedNames& paCpu() {
  static const FixedNames n("PA_CPU", "@PA_CPU", "@PA_CPU", "OB1");
  return n;
}

// A caller's name of at most width bytes, up to a zero, into a zero-filled
// copy of width + 1 bytes (a name of the full width stays whole).
void nameCopy(char* copy, const char* name, std::size_t width) {
  std::memset(copy, 0, width + 1);
  // strnlen never looks beyond width bytes, so the source needs no terminator when it fills the
  // width. A 30-character type name copied with width 24 keeps its first 24 characters.
  std::memcpy(copy, name, strnlen(name, width));
}

// Returns 0 to go on, otherwise the finished result word, which the caller passes up unchanged.
// The other helpers returning a result word follow the same convention, hence the repeated "if (w)
// return w".
std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint64_t* program, std::uint16_t failAt) {
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, failAt);
  return 0;
}

// A failure recorded with a message text.
std::uint64_t failWithText(Call& c, std::uint32_t code, std::uint16_t location, const char* text) {
  // fail records the code first, and the text is added only when the word that comes back still
  // carries this code. The same code and location are given again so that the text belongs to that
  // failure.
  std::uint64_t w = c.fail(code, location);
  if (errorId(w) == code) rms_ResultSet2(code, location, c.fid(), &w, text, nullptr, nullptr, nullptr);
  return w;
}

// Whether an author text marks a driver type built for a runtime of version
// 61 or older: "DRIVER" or "Kestro", then at most two characters that read
// whole as a decimal number (blanks first and one sign allowed; nothing reads
// as 0) of at most 61.
bool oldDriver(const char* author) {
  // Both prefixes are six characters long, which is why the number is read from author + 6 for
  // either of them.
  if (std::strncmp(author, "DRIVER", 6) != 0 && std::strncmp(author, "Kestro", 6) != 0) return false;
  // Only two characters are taken, whatever follows them: "DRIVER61" and "DRIVER615" both read as
  // 61 and count as old, "DRIVER62" does not. A bare "DRIVER" gives an empty tail and the value 0,
  // so it is old too.
  const std::string tail(author + 6, strnlen(author + 6, 2));
  std::size_t i = 0;
  while (i < tail.size() && std::isspace(static_cast<unsigned char>(tail[i]))) ++i;
  bool negative = false;
  if (i < tail.size() && (tail[i] == '+' || tail[i] == '-')) negative = tail[i++] == '-';
  long value = 0;
  while (i < tail.size() && std::isdigit(static_cast<unsigned char>(tail[i]))) value = value * 10 + (tail[i++] - '0');
  // A character left over means the tail is no number. "DRIVER7x" stops at the x and is not an old
  // driver.
  if (i != tail.size()) return false;
  return (negative ? -value : value) <= 61;
}

// Answers through the result: RES_OK when a block of a driver type is in use and OB_BEGIN exists,
// RES_NO_BLOCK when CPU_RT is not needed. RES_NO_BLOCK is therefore an ordinary answer here, and
// callers have to tell it from a real failure.
std::uint64_t cpuRtCheck(Call& c, std::uint64_t cpu) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 3)) return w;
  std::uint64_t family = 0;
  std::uint64_t r = srv_FamilyIdGet(t, "Channel", program, &family);
  // Answer 21 is taken as "no such family" and leads on to the next name. Any other failure ends
  // the check.
  if (failed(r) && errorId(r) != 21) return c.callee(r, 4);
  if (failed(r)) family = 0;
  // "DRIVER" is looked up only when no "Channel" family was found, so at most one family is
  // walked.
  if (!family) {
    r = srv_FamilyIdGet(t, "DRIVER", program, &family);
    if (failed(r) && errorId(r) != 21) return c.callee(r, 5);
    if (failed(r)) family = 0;
  }
  bool used = false;
  if (family) {
    std::uint8_t cursor[kLinkCursor] = {};
    // The cursor carries the walk from one call to the next and must not be touched in between.
    // TMS_LINK_LAST still delivers a type, so that type is examined before the loop ends;
    // TMS_LINK_NONE delivers nothing.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t type = 0;
      r = tms_PcLinkNext(t, mode, LK_TYPE_MEMBER, family, cursor, &type);
      const std::uint32_t e = errorId(r);
      if (e == TMS_LINK_NONE) break;
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 17);
      char author[SRV_AUTHOR_SIZE] = {};
      if (std::uint64_t a = srv_ObjectAuthorGet(t, type, author); failed(a)) return c.callee(a, 10);
      // The age test comes before the use test, so an old driver type ends the check even when no
      // block uses it. Types behind the first used one are not looked at, because the walk stops
      // there.
      if (oldDriver(author)) return c.fail(RES_NO_BLOCK, 11);
      const std::uint64_t k = srv_BlockTypeBlockCheck(t, type);
      // Answer 10 means the type has a block and settles the question. RES_NO_BLOCK means this
      // type is unused, and the walk goes on.
      if (errorId(k) == 10) {
        used = true;
        break;
      }
      if (errorId(k) != RES_NO_BLOCK) return c.callee(k, 13);
      if (e == TMS_LINK_LAST) break;
    }
  }
  std::uint64_t obBegin = 0, obBeginType = 0;
  r = srv_ObBeginGet(t, cpu, &obBegin, &obBeginType);
  // A missing OB_BEGIN is an ordinary outcome that makes the answer "not needed", even if a driver
  // block is in use.
  if (failed(r) && errorId(r) != SRV_NO_OB_BEGIN) return c.callee(r, 18);
  const bool present = !failed(r);
  if (used && present) return c.end(RES_OK, 21);
  return c.end(RES_NO_BLOCK, 22);
}

// Whether the first entry of a run sequence is an element of a block of
// OB_BEGIN's type: then the element a new one goes behind, else 0.
std::uint64_t behindObBegin(Call& c, std::uint64_t first, std::uint64_t obBeginType, std::uint64_t* position,
                            std::uint16_t parentAt, std::uint16_t readAt) {
  *position = 0;
  // Without a known OB_BEGIN type, or when the first entry is something other than an element, for
  // instance a runtime group, position stays 0 and the new element is not tied to OB_BEGIN.
  if (!obBeginType || kindOf(first) != OK_PROC_SEQ_ELEM) return 0;
  std::uint64_t runs = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, first, &runs);
  // An element without a parent cannot be identified as OB_BEGIN's, so it counts as no match and
  // not as a failure.
  if (errorId(r) == TMS_NO_PARENT) return 0;
  if (failed(r)) return c.callee(r, parentAt);
  if (kindOf(runs) != OK_BLOCK) return 0;
  const void* b = nullptr;
  if (std::uint64_t w = recordRead(c.t(), runs, OK_BLOCK, rec::block::blockTypeId.end(), &b)) return c.callee(w, readAt);
  // The comparison is by block type, so an element of any instance of OB_BEGIN's type qualifies,
  // not only one of the instance srv_ObBeginGet returned.
  if (rec::block::blockTypeId.get(b) == obBeginType) *position = first;
  return 0;
}

// The first entry of a task or runtime group (0 when it runs nothing).
std::uint64_t firstEntry(Call& c, std::uint64_t container, std::uint64_t* first, std::uint16_t failAt,
                         bool emptyFails) {
  *first = 0;
  std::uint8_t cursor[kLinkCursor] = {};
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RUN_SEQ, container, cursor, first);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_CHILD || e == TMS_LINK_LAST) return 0;
  *first = 0;
  // The caller decides what an empty container means: cpuRtCreate treats it as an invalid value,
  // while the run sequence update accepts it and goes on with 0.
  if (e == TMS_LINK_NONE) return emptyFails ? c.fail(RES_INVALID_VALUE, failAt) : 0;
  return c.callee(r, failAt);
}

// The names are owned copies. The library text and the two result pointers belong to the caller
// and are used only during the call.
struct CreateArgs {
  char type[25], chart[23], instance[17], task[54];
  const char* library;
  std::uint64_t* instanceOut;
  char* created;
};

// Works in stages, each finding what exists before making it: block type, chart, instance. Only a
// newly made instance gets an element in the task; one that already exists is returned with
// created = 0 and its run entries are left alone.
std::uint64_t cpuRtCreate(Call& c, std::uint64_t cpu, const CreateArgs& a) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 11);
  std::uint64_t program = 0, project = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 12)) return w;
  if (std::uint64_t r = dots_RepresentativeIdGet(t, cpu, 1, &project); failed(r)) return c.callee(r, 13);
  // The exact text "7.0" selects the V70 library. Every other version text, such as "7.1" or
  // "7.00", selects V71.
  const char* library = std::strcmp(a.library, "7.0") == 0 ? "Ostra Library V70" : "Ostra Basislibrary V71";

  // The block type: found by name, else copied from the library as FB 128.
  std::uint64_t type = 0;
  std::uint64_t r = tms_KeyFind(t, program, KK_BLOCK_TYPE, a.type, nullptr, &type);
  if (errorId(r) == TMS_KEY_NOT_FOUND) {
    char fbKey[SRV_Y5_NUMBER_KEY_SIZE];
    srv_Y5NumberKeyText(kCpuRtFb, fbKey);
    std::uint64_t fb = 0;
    // The type is not there by name, yet its number 128 may already be in use. The import would
    // place the type at that number, so an FB found under this key stops the creation before
    // anything is copied.
    r = tms_KeyFind(t, program, KK_Y5_FB, fbKey, nullptr, &fb);
    if (!failed(r)) return failWithText(c, kFbTaken, 20, "FB 136");
    if (errorId(r) != TMS_KEY_NOT_FOUND) return c.callee(r, 28);
    std::int32_t paraCount = 0;
    r = srv_BlockTypeCopyFromLibAndImport(t, library, "", kCpuRtFb, 1, cpu, 0, &type, &paraCount, 0);
    // The three library answers named here are recorded as this function's own failures, each at
    // its own location. Anything else is passed on as a failure of the called function.
    switch (errorId(r)) {
      case 0: break;
      case SRV_LIB_UNKNOWN: return c.fail(SRV_LIB_UNKNOWN, 25);
      case SRV_LIB_TYPE_PRESENT: return c.fail(SRV_LIB_TYPE_PRESENT, 26);
      case SRV_LIB_FB_TAKEN: return c.fail(SRV_LIB_FB_TAKEN, 22);
      default: return c.callee(r, 27);
    }
  } else if (failed(r)) {
    return c.callee(r, 29);
  }

  // The chart: found by name (a Jix chart), else made.
  std::uint64_t chart = 0, body = 0;
  r = tms_KeyFind(t, project, KK_CHART, a.chart, nullptr, &chart);
  if (!failed(r)) {
    // A chart of that name may hold another kind of body. Only a Jix body can take the instance,
    // so the kind is tested before the body is used further down.
    if (std::uint64_t g = srv_ReplicationIdGet(t, chart, &body); failed(g)) return c.callee(g, 31);
    if (kindOf(body) != OK_JIX_BODY) return c.fail(kNotJixChart, 32);
  } else if (errorId(r) == TMS_KEY_NOT_FOUND) {
    std::uint8_t record[378] = {};
    // The record takes 22 bytes of name. a.chart is zero-filled to 23 bytes, so a shorter name
    // brings its own zeros and a longest one fills the field.
    std::memcpy(record, a.chart, 22);
    const std::int32_t jix = 1;
    std::memcpy(record + 44, &jix, sizeof jix);
    std::uint64_t further = 0;
    if (std::uint64_t g = srv_ChartWithReplicationCreate(t, project, cpu, record, &chart, &body, &further, 1, 1, 0,
                                                          0, 2);
        failed(g))
      return c.callee(g, 33);
  } else {
    return c.callee(r, 34);
  }

  // The instance: found under the block type by name and chart body, else made.
  const void* typeRecord = nullptr;
  // The key is built with the name stored in the type's record, read back here, and not with the
  // text the caller passed.
  if (std::uint64_t w = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::name.end(), &typeRecord))
    return c.callee(w, 29);
  char typeName[25] = {};
  rec::block_type::name.get(typeRecord, typeName, sizeof typeName);
  std::uint8_t keyValue[SRV_BLOCK_KEY_SIZE] = {};
  // The key value is 16 bytes of instance name followed by the 8-byte id of the chart body. The
  // same instance name in another chart thus gives a different key and does not count as found.
  std::memcpy(keyValue, a.instance, 16);
  std::memcpy(keyValue + 16, &body, sizeof body);
  char key[TMS_KEY_MAX + 1] = {};
  srv_BlockOfTypeKeyText(typeName, keyValue, key);
  std::uint64_t block = 0;
  r = tms_KeyFind(t, type, KK_BLOCK_OF_TYPE, key, nullptr, &block);
  if (!failed(r)) {
    *a.instanceOut = block;
    *a.created = 0;
    return c.end(RES_OK, 71);
  }
  if (errorId(r) != TMS_KEY_NOT_FOUND) return c.callee(r, 63);
  *a.created = 1;
  std::uint8_t create[SRV_BLOCK_CREATE_SIZE] = {};
  std::memcpy(create, a.instance, 16);
  // The new block is placed at 70/160 in the chart. The record is zero-filled, so the fields not
  // set here reach the service as 0.
  rec::block_create::posX.set(create, 70);
  rec::block_create::posY.set(create, 160);
  rec::block_create::blockType.set(create, type);
  r = srv_BlockCreate(t, body, create, a.instanceOut);
  // Answer 10 finishes the creation at once, without a run entry being made below.
  if (errorId(r) == 10) return c.end(RES_OK, 71);
  // SRV_BLOCK_RUN_ENTRY is let through: the new instance's id is taken from the result and its
  // place in the task is settled by the steps that follow.
  if (failed(r) && errorId(r) != SRV_BLOCK_RUN_ENTRY) return c.callee(r, 62);
  block = *a.instanceOut;

  // Its element in the task, right behind OB_BEGIN's when that stands first.
  std::uint64_t task = 0;
  if (std::uint64_t g = srv_Y5ObAsTaskConvert(t, program, a.task, &task); failed(g)) return c.callee(g, 40);
  std::uint64_t obBegin = 0, obBeginType = 0;
  r = srv_ObBeginGet(t, cpu, &obBegin, &obBeginType);
  // OB_BEGIN is optional here. Without it the instance is still entered in the task.
  if (failed(r) && errorId(r) != SRV_NO_OB_BEGIN) return c.callee(r, 18);
  std::uint64_t first = 0, position = 0;
  // The task must already run something; an empty one ends the creation with RES_INVALID_VALUE. By
  // then the type, chart and instance have been made.
  if (std::uint64_t w = firstEntry(c, task, &first, 54, true)) return w;
  if (std::uint64_t w = behindObBegin(c, first, obBeginType, &position, 53, 52)) return w;
  const SrvRunSeqPosition at{1, 1, 0, 0};
  std::int32_t place = 0;
  std::uint64_t element = 0;
  r = srv_ProcSeqElemCreateV6_0(t, block, program, &at, task, position, &place, &element, 0, 0);
  // An instance already in the task has reached the wanted state, so that answer is accepted.
  if (failed(r) && errorId(r) != SRV_RUN_ALREADY_IN_TASK) return c.callee(r, 61);
  return c.end(RES_OK, 71);
}

// Selects the OBs whose tasks have to run CPU_RT besides its own task: 35 and 80 qualify, 60, 90
// and 101 do not. Both ends of each range are included.
bool qualifyingOb(std::uint16_t number) {
  return number == 1 || (number >= 30 && number <= 59) || (number >= 80 && number <= 89) || number == 100;
}

// Goes through the program's tasks, skips the named one and looks at each whose OB qualifies.
// Where the instance is missing it is entered, behind OB_BEGIN if that stands first; where it is
// present, only a surplus first element is removed. Run again on a finished program, it adds
// nothing.
std::uint64_t cpuRtRunSeqUpdate(Call& c, std::uint64_t cpu, std::uint64_t instance, const char* taskName) {
  const std::uint16_t t = c.t();
  if (kindOf(instance) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 11);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 12);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 13)) return w;
  std::uint64_t type = 0;
  // The type's id is not used afterwards. The lookup makes the update fail early when the program
  // has no CPU_RT type at all.
  std::uint64_t r = tms_KeyFind(t, program, KK_BLOCK_TYPE, "CPU_RT", nullptr, &type);
  if (errorId(r) == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 22);
  if (failed(r)) return c.callee(r, 23);
  std::uint64_t ownTask = 0;
  // This task is left out of the loop below, so its entries stay as they are.
  if (std::uint64_t g = srv_Y5ObAsTaskConvert(t, program, taskName, &ownTask); failed(g)) return c.callee(g, 31);
  std::uint64_t obBegin = 0, obBeginType = 0;
  r = srv_ObBeginGet(t, cpu, &obBegin, &obBeginType);
  if (failed(r) && errorId(r) != SRV_NO_OB_BEGIN) return c.callee(r, 18);

  std::uint8_t cursor[kLinkCursor] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t task = 0;
    r = tms_PcLinkNextWithFilterMod(t, mode, LK_RUN_SEQ, program, srv_FilterEmptyAsTasks, cursor, &task);
    const std::uint32_t e = errorId(r);
    // TMS_LINK_END_FILTERED ends the walk like TMS_LINK_NONE: neither delivers a further task.
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 55);
    if (task != ownTask) {
      // The inner lookup has its own cursor. Sharing the outer one would lose the position in the
      // list of tasks.
      std::uint8_t obCursor[kLinkCursor] = {};
      std::uint64_t ob = 0;
      std::uint64_t o = tms_PcLinkNext(t, MODE_FIRST, LK_RESOURCE_OWNER, task, obCursor, &ob);
      // A task is expected to have an OB below it, so even "none" is returned as a failure here
      // and not skipped.
      if (errorId(o) != TMS_LINK_CHILD && errorId(o) != TMS_LINK_LAST) return c.callee(o, 35);
      const void* obRecord = nullptr;
      if (std::uint64_t w = recordRead(t, ob, OK_Y5_OB, rec::y5_ob::number.end(), &obRecord)) return c.callee(w, 36);
      if (qualifyingOb(rec::y5_ob::number.get(obRecord))) {
        std::int32_t in = 0;
        std::uint64_t element = 0;
        // The check gives both the membership and the element it found. That element is the one to
        // keep when a second one is searched for below.
        if (std::uint64_t g = srv_AsTaskCheck(t, instance, task, &in, &element); failed(g)) return c.callee(g, 41);
        if (!in) {
          std::uint64_t first = 0, position = 0;
          // An empty task is fine here, unlike in cpuRtCreate: first stays 0 and the new element
          // is created without a predecessor.
          if (std::uint64_t w = firstEntry(c, task, &first, 44, false)) return w;
          if (std::uint64_t w = behindObBegin(c, first, obBeginType, &position, 43, 42)) return w;
          const SrvRunSeqPosition at{1, 0, 0, 0};
          std::int32_t place = 0;
          std::uint64_t made = 0;
          if (std::uint64_t g = srv_ProcSeqElemCreateV6_0(t, instance, program, &at, task, position, &place, &made, 0,
                                                          0);
              failed(g))
            return c.callee(g, 45);
        } else {
          // A second element of the instance standing first in the task (or
          // in its first runtime group) goes; an element of any other block
          // stays.
          std::uint64_t first = 0;
          if (std::uint64_t w = firstEntry(c, task, &first, 46, false)) return w;
          // Only one level of group is opened. The container goes in by value, so passing first as
          // input and output at once is sound although firstEntry clears its output at the start.
          if (kindOf(first) == OK_PROC_GROUP)
            if (std::uint64_t w = firstEntry(c, first, &first, 47, false)) return w;
          // If the check reported element B while element A of the same instance stands first, A
          // is deleted and B stays. If the reported element itself stands first, nothing is done.
          // A first of 0 means the task or group runs nothing.
          if (first && first != element && kindOf(first) == OK_PROC_SEQ_ELEM) {
            std::uint64_t runs = 0;
            std::uint64_t p = tms_PcLinkParentGet(t, LK_PROC_SEQ_ELEM, first, &runs);
            // An element without a parent cannot be shown to belong to the instance, so it is left
            // in place.
            if (failed(p) && errorId(p) != TMS_NO_PARENT) return c.callee(p, 46);
            if (!failed(p) && runs == instance)
              if (std::uint64_t g = srv_ProcSeqElemDeleteV6_0(t, first, 0, 0, 0); failed(g)) return c.callee(g, 50);
          }
        }
      }
    }
    if (e == TMS_LINK_LAST) break;
  }
  return c.end(RES_OK, 60);
}

// From a parameter up to the Jix chart body it lies in, then its chart; no
// parent on the way is a failure with that answer.
std::uint64_t chartOfPara(Call& c, std::uint64_t para, std::uint64_t* chart, std::uint16_t parentAt,
                          std::uint16_t chartAt) {
  std::uint64_t at = para;
  // Climbs one content level per turn, however deeply the parameter is nested, and ends only at a
  // Jix body or on a failed lookup.
  while (kindOf(at) != OK_JIX_BODY) {
    std::uint64_t up = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, at, &up);
    // A parameter outside any Jix chart body: the store is inconsistent.
    if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, parentAt);
    if (failed(r)) return c.callee(r, parentAt);
    at = up;
  }
  // The replication lookup works in both directions: cpuRtCreate goes from the chart to its body
  // with it, here it leads from the body to the chart.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), at, chart); failed(r)) return c.callee(r, chartAt);
  return 0;
}

// Connects the CPU_RT_DATA parameters of OB_BEGIN (source) and CPU_RT (sink) and reports the
// charts of both, so that the caller knows what was affected. A missing parameter on either side
// is a success with count 0; a connection, new or already there, gives count 2.
std::uint64_t cpuRtConnect(Call& c, std::uint64_t cpu, std::int16_t* count, GenIdVector* charts) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 11);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 12)) return w;
  std::uint64_t type = 0;
  std::uint64_t r = tms_KeyFind(t, program, KK_BLOCK_TYPE, "CPU_RT", nullptr, &type);
  if (errorId(r) == TMS_KEY_NOT_FOUND) return failWithText(c, kMissingForConnect, 23, "CPU_RT");
  if (failed(r)) return c.callee(r, 24);
  std::uint8_t keyCursor[TMS_KEY_CURSOR] = {};
  std::uint64_t cpuRt = 0;
  // Only the first instance delivered under this name is connected; the key walk is not continued.
  r = tms_KeyNext(t, MODE_FIRST, type, KK_BLOCK_OF_TYPE, "CPU_RT", keyCursor, nullptr, &cpuRt);
  if (errorId(r) == TMS_KEY_END || errorId(r) == TMS_KEY_NOT_FOUND) return c.fail(kNoCpuRtInstance, 21);
  if (errorId(r) != TMS_KEY_ITEM && errorId(r) != TMS_KEY_LAST) return c.callee(r, 22);
  std::uint64_t obBegin = 0, obBeginType = 0;
  r = srv_ObBeginGet(t, cpu, &obBegin, &obBeginType);
  // Unlike the check, the creation and the run sequence update, the connection cannot do without
  // OB_BEGIN, so its absence is a failure that names the block.
  if (errorId(r) == SRV_NO_OB_BEGIN) return failWithText(c, kMissingForConnect, 26, "OB_BEGIN");
  if (failed(r)) return c.callee(r, 18);

  std::uint8_t paraCursor[SRV_PARA_CURSOR] = {};
  std::uint64_t source = 0, sink = 0;
  r = srv_ParasWithNameGet(t, MODE_FIRST, obBegin, "CPU_RT_DATA", paraCursor, &source);
  if (failed(r) && errorId(r) != RES_NO_PARA) return c.callee(r, 52);
  if (failed(r)) source = 0;
  // The sink is looked up only when there is a source, since one end alone leaves nothing to
  // connect.
  if (source) {
    std::uint8_t sinkCursor[SRV_PARA_CURSOR] = {};
    r = srv_ParasWithNameGet(t, MODE_FIRST, cpuRt, "CPU_RT_DATA", sinkCursor, &sink);
    if (failed(r) && errorId(r) != RES_NO_PARA) return c.callee(r, 54);
    if (failed(r)) sink = 0;
  }
  if (!source || !sink) return c.end(RES_OK, 101);

  std::uint8_t request[SRV_CONNECT_REQUEST_SIZE] = {};
  const std::int32_t paras = SRV_CONNECT_PARAS;
  std::memcpy(request, &paras, sizeof paras);
  r = srv_Connect(t, source, sink, request, nullptr, 0);
  // Parameters that are already connected count as done, which lets the call be repeated. The
  // charts are still reported in that case.
  if (failed(r) && errorId(r) != SRV_CONNECT_CONNECTED) return c.callee(r, 61);

  std::uint64_t chart = 0;
  if (std::uint64_t w = chartOfPara(c, source, &chart, 71, 72)) return w;
  charts->Add(chart);
  // One count per chart added, so both ends are counted even when they lie in the same chart.
  ++*count;
  if (std::uint64_t w = chartOfPara(c, sink, &chart, 81, 82)) return w;
  charts->Add(chart);
  ++*count;
  return c.end(RES_OK, 101);
}

// A deletion has reached its aim when the type, chart or instance was not there to begin with.
// Without this, a program that never had the block would fail to generate.
bool deletedOrAbsent(std::uint64_t r) {
  return isAnyOf(errorId(r), {0, RES_BLOCK_TYPE_NOT_FOUND, RES_CHART_NOT_FOUND, RES_BLOCK_NOT_FOUND});
}

// Gathers its decision in create and remove before touching anything. The program's forcing
// support sets the starting point, the active pool DB can change it, forcing already loaded can
// overrule both, and the CPU class can still cancel a creation.
std::uint64_t frcJixManage(Call& c, std::uint64_t cpu, std::int32_t arg) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 11);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 12)) return w;
  const void* p = nullptr;
  if (std::uint64_t w = recordRead(t, program, OK_PROGRAM, rec::program::forcingSupported.end(), &p))
    return c.callee(w, 11);
  const std::uint8_t loaded = rec::program::forcingLoaded.get(p);
  bool create = rec::program::forcingSupported.get(p) == 1;
  bool remove = !create;
  std::uint16_t pool = 0;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char keyOut[TMS_KEY_MAX + 1] = {};
  std::uint64_t db = 0;
  std::uint64_t r =
      tms_KeyNextWithFilter(t, MODE_FIRST, program, KK_Y5_POOL_DB, "", srv_SelectY5ActivePoolDb, cursor, keyOut, &db);
  // TMS_KEY_NOT_FOUND leaves the decision to the forcing support flag, while TMS_KEY_END turns it
  // into a removal. In both cases pool stays 0, so the overruling step below cannot apply.
  switch (errorId(r)) {
    case TMS_KEY_ITEM:
    case TMS_KEY_LAST: {
      const void* d = nullptr;
      if (std::uint64_t w = recordRead(t, db, OK_Y5_DB, rec::y5_db::usedCount.end(), &d)) return c.callee(w, 21);
      pool = rec::y5_db::usedCount.get(d);
      if (pool == 0) remove = true;
      break;
    }
    case TMS_KEY_NOT_FOUND:
      break;
    case TMS_KEY_END:
      create = false;
      remove = true;
      break;
    default:
      return c.callee(r, 23);
  }
  // Forcing that is loaded and still has used pool entries keeps the block. With support 0, loaded
  // 1 and a used count of 5, the starting decision "remove" becomes "create".
  if (loaded != 0 && pool != 0) {
    create = true;
    remove = false;
  }
  if (create) {
    std::int32_t cpuClass = 0;
    if (std::uint64_t g = srv_Y5CPUClassGet(t, cpu, &cpuClass); failed(g)) return c.callee(g, 27);
    // Another CPU class cancels the creation but does not ask for a removal. A block that is
    // already there stays if nothing else called for its deletion.
    if (cpuClass != 2) create = false;
  }
  const FixedNames& n = frcJix();
  if (create)
    if (std::uint64_t g = srv_Y5BlockTypeAndInstanceOfFRC_JixCreate(t, cpu, n.type, n.chart, n.instance, n.task, arg);
        failed(g))
      return c.callee(g, 31);
  if (remove)
    if (std::uint64_t g = srv_Y5BlockTypeAndInstanceOfFRC_JixDelete(t, cpu, n.type, n.chart, n.instance);
        !deletedOrAbsent(g))
      return c.callee(g, 41);
  return c.end(RES_OK, 81);
}

// The presence of a master DB decides alone: with one the block is created, without one it is
// deleted, and a block that was never there is accepted.
std::uint64_t ikAlarmManage(Call& c, std::uint64_t cpu, std::int32_t arg) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 15)) return w;
  const void* cpuRecord = nullptr;
  if (std::uint64_t w = recordRead(t, cpu, OK_CPU, rec::cpu::family.end(), &cpuRecord)) return c.callee(w, 20);
  std::uint16_t number = 0;
  std::uint64_t master = 0;
  if (std::uint64_t g = srv_Y5MasterDbGet(t, cpu, &number, &master); failed(g)) return c.callee(g, 25);
  const FixedNames& n = ikAlarm();
  if (master) {
    if (std::uint64_t g = srv_Y5BlockTypeAndInstanceOfIK_ALARMCreate(t, cpu, n.type, n.chart, n.instance, n.task, arg);
        failed(g))
      return c.callee(g, 35);
  } else if (std::uint64_t g = srv_Y5BlockTypeAndInstanceOfIK_ALARMDelete(t, cpu, n.type, n.chart, n.instance);
             !deletedOrAbsent(g)) {
    return c.callee(g, 40);
  }
  return c.end(RES_OK, 45);
}

// Mode 1 forces the creation and mode 2 the deletion; with any other value the CPU's description
// and the Ostra check decide together. The lookups run in every mode, so a forced mode can still
// fail on one of them.
std::uint64_t paCpuManage(Call& c, std::uint64_t cpu, std::int32_t mode, std::uint64_t* instance) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 20)) return w;
  OD od;
  std::memset(&od, 0, sizeof od);
  if (std::uint64_t g = srv_ODGet(t, cpu, &od); failed(g)) return c.callee(g, 30);
  std::int32_t cpuClass = 0, line = 0, length = 0;
  char description[SRV_CPU_INFO_SIZE] = {};
  std::uint64_t r = srv_OmaCPUInfoGet(t, &od, &cpuClass, &line, description, &length, 1);
  if (failed(r) && errorId(r) != SRV_NO_CPU_INFO) return c.callee(r, 40);
  // The search below needs a terminated text, so the last byte is set to zero whatever the service
  // wrote.
  description[SRV_CPU_INFO_SIZE - 1] = '\0';
  std::int32_t yes = 0, y5 = 0;
  if (std::uint64_t g = srv_CheckForOstra(t, cpu, &yes, &y5); failed(g)) return c.callee(g, 50);
  // Both conditions must hold: a description containing "CPU K71" is not enough when the Ostra
  // check says no.
  bool make = rms_SubStringFirstPosGet(description, "CPU K71", 0) != TMS_SUBSTRING_ABSENT && yes != 0;
  if (mode == 1) make = true;
  if (mode == 2) make = false;
  const FixedNames& n = paCpu();
  if (make) {
    // The id is taken into a local first, so the caller's instance changes only after a successful
    // creation. A deletion leaves it untouched.
    std::uint64_t made = 0;
    if (std::uint64_t g = srv_Y5BlockTypeAndInstanceOfPA_CPUCreate(t, cpu, n.type, n.chart, n.instance, n.task, &made);
        failed(g))
      return c.callee(g, 60);
    *instance = made;
  } else if (std::uint64_t g = srv_Y5BlockTypeAndInstanceOfFRC_JixDelete(t, cpu, n.type, n.chart, n.instance);
             !deletedOrAbsent(g)) {
    return c.callee(g, 70);
  }
  return c.end(RES_OK, 100);
}

// The found id stays inside; the caller learns only from the result whether the block could be
// found.
std::uint64_t paCpuFind(Call& c, std::uint64_t cpu) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, &program, 20)) return w;
  const FixedNames& n = paCpu();
  std::uint64_t found = 0;
  if (std::uint64_t g = srv_Y5BlockTypeAndInstanceOfPA_CPUFind(c.t(), cpu, n.type, n.chart, n.instance, n.task, &found);
      failed(g))
    return c.callee(g, 60);
  return c.end(RES_OK, 100);
}

}  // namespace

extern "C" {

// The four integers are ignored, and the pointer must be given but only receives 0. The whole
// answer lies in the result.
TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfCPU_RTCheck(uint64_t cpu, int32_t a, int32_t b, int32_t c, int32_t d,
                                                            uint64_t* unused, uint16_t t) {
  (void)a, (void)b, (void)c, (void)d;
  // Opened for reading only. The reading entry points do without the guard that each writing one
  // passes before it looks at its arguments.
  Call call(kCpuRtCheck, t, TM_READ, Via::Store);
  if (!call.begun()) return call.result();
  if (!unused) return call.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *unused = 0;
  return cpuRtCheck(call, cpu);
}

TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(uint64_t cpu, const char* typeName, const char* chartName,
                                                             const char* instanceName, const char* taskName,
                                                             const char* libraryVersion, uint64_t* instance,
                                                             char* created, uint16_t t) {
  Call c(kCpuRtCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The order is fixed: the call must have begun before anything can be recorded in it, and the
  // guard must pass before any work that changes the store.
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!typeName || !chartName || !instanceName || !taskName || !libraryVersion || !instance || !created)
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  CreateArgs a{};
  nameCopy(a.type, typeName, 24);
  nameCopy(a.chart, chartName, 22);
  nameCopy(a.instance, instanceName, 16);
  // A task name over 53 characters is refused, while the three names above are cut to their width.
  // Measuring up to 54 is enough to tell 53, which passes, from anything longer.
  if (strnlen(taskName, kTaskNameMax + 1) > kTaskNameMax) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  nameCopy(a.task, taskName, kTaskNameMax);
  a.library = libraryVersion;
  a.instanceOut = instance;
  a.created = created;
  return cpuRtCreate(c, cpu, a);
}

TALVEX_API uint64_t gen_Y5InstanceOfCPU_RTRunSeqUpdate(uint64_t cpu, uint64_t instance, const char* taskName,
                                                       uint16_t t) {
  Call c(kCpuRtRunSeqUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  // The null test comes first, because strnlen must not be given a null pointer. The length limit
  // is the same as at the creation.
  if (!taskName || strnlen(taskName, kTaskNameMax + 1) > kTaskNameMax)
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  char task[kTaskNameMax + 1];
  nameCopy(task, taskName, kTaskNameMax);
  return cpuRtRunSeqUpdate(c, cpu, instance, task);
}

TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfFRC_JixManage(uint64_t cpu, int32_t arg, uint16_t t) {
  Call c(kFrcJixManage, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  return frcJixManage(c, cpu, arg);
}

TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfIK_ALARMManage(uint64_t cpu, int32_t arg, uint16_t t) {
  Call c(kIkAlarmManage, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  return ikAlarmManage(c, cpu, arg);
}

TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfPA_CPUManage(uint64_t cpu, int32_t mode, uint64_t* instance,
                                                             uint16_t t) {
  Call c(kPaCpuManage, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  // The instance is written only after a creation, which mode 2 never makes.
  if (!instance && mode != 2) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return paCpuManage(c, cpu, mode, instance);
}

TALVEX_API uint64_t gen_Y5BlockTypeAndInstanceOfPA_CPUFind(uint64_t cpu, uint16_t t) {
  Call c(kPaCpuFind, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  return paCpuFind(c, cpu);
}

TALVEX_API uint64_t gen_Y5CPU_RTToOB_BEGINConnect(uint64_t cpu, int16_t* count, GenIdVector* charts, uint16_t t) {
  Call c(kCpuRtConnect, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!count || !charts) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *count = 0;
  // The vector is prepared but not cleared here, so the chart ids are appended, while count covers
  // this call alone.
  charts->EnsureInit();
  return cpuRtConnect(c, cpu, count, charts);
}

}  // extern "C"

}  // namespace talvex::gen::sysblocks
