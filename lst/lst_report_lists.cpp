// The report lists and reads of a CPU: the project, block types and the
// blocks of a type, the run sequences of tasks and runtime groups, a group,
// an SFC chart, a block, global variables, SFC charts, runtime groups and a
// size estimate. List readers keep their cursor in statics of their own
// (lst_TaskObjectsGet in the caller's memory).
#include <talvex/lst_lists.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include <morrin.h>
#include <morrin/charts/charts.h>
#include <morrin/charts/eleset.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/charts/paths.h>
#include <morrin/client/selection.h>
#include <morrin/blocks/types.h>
#include <morrin/generation/y5_lists.h>
#include <quassel/change_stamp.h>
#include <quassel/counts.h>
#include <quassel/walk_ahead.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/global_var.h>
#include <records/jix_body.h>
#include <records/proc_group.h>
#include <records/proc_seq_elem.h>
#include <records/project.h>
#include <records/sfc_body.h>

#include "dots_representative.h"
#include "lst_common.h"

namespace talvex::lst::report_lists {
namespace {

constexpr std::int32_t kProjectRead = 0x602BC, kBlockTypesGet = 0x600C8, kBlockTypesGetV5_2 = 0x600C9,
                       kBlockTypeBlocksGet = 0x600D2, kTaskElementsGet = 0x60384,
                       kProcessingGroupBlocksGet = 0x60262, kTaskObjectsGet = 0x6038E,
                       kProcessingGroupRead = 0x60258, kSfcRead = 0x60320, kBlockRead = 0x60064,
                       kListSizeEstimate = 0x603E8, kGlobalVarsGet = 0x6012C, kSfcsGet = 0x6032A,
                       kProcessingGroupsGet = 0x6026C;

// Where the list readers refuse a null out-argument, a mode other than
// MODE_FIRST and MODE_NEXT, and MODE_NEXT with no walk started.
constexpr std::uint16_t kRefusedAt = 99;

// A record of an expected kind, or the call's ended word.
std::uint64_t readAt(Call& c, std::uint64_t id, std::uint16_t kind, std::size_t size, std::uint16_t at,
                          const void** record) {
  if (std::uint64_t r = recordRead(c.t(), id, kind, size, record); failed(r)) return c.callee(r, at);
  return 0;
}

// The cursor of one key-list reader.
struct KeyCursor {
  bool started = false;
  std::uint8_t state[TMS_KEY_CURSOR] = {};
};

// Whether a call may go on: MODE_FIRST (which starts the walk: the caller
// checks the kind first) or MODE_NEXT of a walk that was started.
bool modeAccepted(std::int32_t mode, bool started) {
  return mode == MODE_FIRST || (mode == MODE_NEXT && started);
}

// Where a key-list reader records its answers.
struct KeyAt {
  std::uint16_t item, last, none, other;
};

// The answer of one step of a key list: 0 an item (last: it was the last),
// or the call's ended word (the end or a failure).
std::uint64_t keyAnswer(Call& c, std::uint64_t r, std::uint64_t* id, const KeyAt& at, bool* last) {
  std::uint32_t e = errorId(r);
  *last = e == TMS_KEY_LAST;
  if (e == 0 || e == TMS_KEY_LAST) return 0;
  *id = 0;
  if (e == kKeyNotThere || e == kKeyEnd) return c.end(RES_NO_ITEM, at.none);
  return c.callee(r, at.other);
}

std::uint64_t itemEnd(Call& c, bool last, const KeyAt& at) {
  return last ? c.end(RES_LAST_ITEM, at.last) : c.end(RES_OK, at.item);
}

// The program of a CPU (or of whatever object the server answers for).
std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint16_t at, std::uint64_t* program) {
  *program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, at);
  return 0;
}

// One step of a key list under parent (a key of keyKind named name): 0 an
// item (last: it was the last), or the call's ended word.
std::uint64_t keyStep(Call& c, std::int32_t mode, std::uint64_t parent, std::uint16_t keyKind, const char* name,
                      KeyCursor& k, std::uint64_t* id, const KeyAt& at, bool* last) {
  *last = false;
  std::uint64_t r = tms_KeyNext(c.t(), mode, parent, keyKind, name, k.state, nullptr, id);
  return keyAnswer(c, r, id, at, last);
}

alignas(8) thread_local KeyCursor g_blockTypes, g_typeBlocks, g_globalVars, g_sfcs, g_groups;

struct V5_2Cursor {
  KeyCursor keys;
  std::uint64_t program = 0;
};
alignas(8) thread_local V5_2Cursor g_blockTypesV5_2;

// The cursor of a run-sequence reader that keeps it itself.
struct LinkCursor {
  bool started = false;
  std::uint64_t state[2] = {};
};
alignas(8) thread_local LinkCursor g_taskElements, g_groupBlocks;

// What a block's read takes from the chart body holding it (the chart, the
// root chart, the path of the body within it and the body's fail-safe
// behaviour), kept per body: a listing reads the blocks of a few charts in
// turn (the blocks of a type, by name), and each would ask the server the
// same of its body again. They are made of the store's shape (the chart of
// the body, the bodies and charts above it, its CPU and project), of the
// names in the records of charts, folders, CPUs and projects, and of two
// fields of the records of the bodies on the way up: their names (which the
// body's address joins) and the body's fail-safe byte. All are dropped when
// the records stamp of the levels a path names moves (the shape with it).
// The records of bodies are rewritten by much that leaves those fields (a
// parameter's value stamps its body's record): while the store's change
// stamp stays as it was when a body's facts were last checked, they hold;
// once it moves, the fields are read again from the bodies and compared
// before the facts are used. Kept only when the store did not change while
// they were read. The body met last is looked at first: the blocks of a type
// follow each other chart by chart.
struct BodyLevel {
  std::uint64_t body = 0;
  std::uint16_t kind = 0;  // OK_JIX_BODY or OK_SFC_BODY
  char name[rec::jix_body::name.width] = {};
};
static_assert(rec::sfc_body::name.width == rec::jix_body::name.width);

struct BodyFacts {
  std::uint64_t chartId = 0, rootChartId = 0;
  std::int32_t fBehaviour = 0;
  std::uint8_t behaviourByte = 0;  // of a Jix body's record
  std::uint64_t checked = 0;       // the change stamp the fields were compared at
  std::size_t levels = 0;          // the body, then the bodies above it
  BodyLevel level[SRV_CHART_LEVEL_MAX + 2];
  std::size_t pathLength = 0;  // of the terminated text in path
  char path[sizeof OutLstBlock::path] = {};
};

struct KeptBodies {
  std::uint64_t stamp = 0;
  std::unordered_map<std::uint64_t, BodyFacts> bodies;
  std::uint64_t lastBody = 0;  // 0: none
  BodyFacts* last = nullptr;
  void clear(std::uint64_t now) {
    bodies.clear();
    stamp = now;
    lastBody = 0;
    last = nullptr;
  }
  BodyFacts* find(std::uint64_t body) {
    if (body == lastBody && last) return last;
    auto at = bodies.find(body);
    if (at == bodies.end()) return nullptr;
    lastBody = body;
    last = &at->second;
    return last;
  }
  void drop(std::uint64_t body) {
    bodies.erase(body);
    lastBody = 0;
    last = nullptr;
  }
};

// The name field of a chart body's record of kind (OK_JIX_BODY or
// OK_SFC_BODY), and the length its record has at least.
const rec::Text& bodyName(std::uint16_t kind) {
  return kind == OK_JIX_BODY ? rec::jix_body::name : rec::sfc_body::name;
}
std::size_t bodySize(std::uint16_t kind) { return kind == OK_JIX_BODY ? rec::jix_body::kSize : rec::sfc_body::kSize; }

// The fields of the bodies a body's facts are made of, read from the body
// up over its content links: 0, or the store's word. false in *kept when
// they cannot be kept (a level of another kind, or more levels than a
// chart may nest).
std::uint64_t bodyFields(std::uint16_t t, std::uint64_t body, BodyFacts* f, bool* kept) {
  *kept = false;
  f->levels = 0;
  for (std::uint64_t at = body; at != 0;) {
    const std::uint16_t kind = kindOf(at);
    if ((kind != OK_JIX_BODY && kind != OK_SFC_BODY) || f->levels == std::size(f->level)) return 0;
    const void* r = nullptr;
    if (std::uint64_t x = recordRead(t, at, kind, bodySize(kind), &r); failed(x)) return x;
    BodyLevel& l = f->level[f->levels++];
    l.body = at;
    l.kind = kind;
    copyBytes(l.name, bodyName(kind).raw(r), sizeof l.name);
    if (at == body && kind == OK_JIX_BODY) f->behaviourByte = rec::jix_body::behaviour.get(r);
    std::uint64_t up = 0;
    std::uint64_t x = parentOver(t, LK_CONTENT, at, &up);
    if (failed(x) && errorId(x) != kNoParent) return x;
    at = failed(x) ? 0 : up;
  }
  *kept = true;
  return 0;
}

// Whether the fields a body's facts were made of hold as they were kept
// (the levels are the same while the shape stands): 0, or the store's word.
std::uint64_t bodyFieldsHold(std::uint16_t t, const BodyFacts& f, bool* hold) {
  *hold = false;
  for (std::size_t i = 0; i < f.levels; ++i) {
    const BodyLevel& l = f.level[i];
    const void* r = nullptr;
    if (std::uint64_t x = recordRead(t, l.body, l.kind, bodySize(l.kind), &r); failed(x)) return x;
    if (std::memcmp(bodyName(l.kind).raw(r), l.name, sizeof l.name) != 0) return 0;
    if (i == 0 && l.kind == OK_JIX_BODY && rec::jix_body::behaviour.get(r) != f.behaviourByte) return 0;
  }
  *hold = true;
  return 0;
}

// The name of a block type as read while the store's change stamp was stamp
// (type 0: none kept): the steps of a walk over its blocks, and the reads of
// its blocks, would read the type's record again and again.
struct KeptTypeName {
  std::uint64_t stamp = 0, type = 0;
  char name[sizeof OutLstBlock::typeName] = {};
  bool holds(std::uint64_t now, std::uint64_t id) const { return type != 0 && type == id && stamp == now; }
  void keep(std::uint64_t now, std::uint64_t id) {
    stamp = now;
    type = id;
  }
};
thread_local KeptTypeName g_typeBlocksName;

// What a block's read takes from the block itself (its record's name,
// comment, marker and type, and the body it hangs under), kept per block
// while the store's records stamp for blocks and block types stays: a
// listing reads every block of a type, walk after walk, and each read would
// otherwise bring the block's slot and most of its record from memory. The
// facts lie in the order they were read, so that a walk read again finds
// each block's facts after the ones before and reads them front to back; a
// block met out of that order is found through its id. Dropped whole when
// the stamp moves; kept for at most kMax blocks.
struct BlockFacts {
  std::uint64_t block = 0, body = 0, type = 0;
  std::int32_t marker = 0;
  std::uint8_t nameLength = 0, commentLength = 0;
  char name[rec::block::name.width] = {};
  char comment[rec::block::comment.width] = {};
};

struct KeptBlocks {
  static constexpr std::size_t kMax = std::size_t{1} << 15;
  std::uint64_t stamp = 0;
  std::vector<BlockFacts> facts;
  std::unordered_map<std::uint64_t, std::uint32_t> at;  // index in facts by block
  std::size_t next = 0;  // where the block read next is looked for first
  // Whether the read before was answered from here: the walk's look-ahead
  // then need not bring records.
  bool answering = false;
  void clear(std::uint64_t now) {
    facts.clear();
    at.clear();
    next = 0;
    stamp = now;
  }
  const BlockFacts* find(std::uint64_t block) {
    std::size_t i = next;
    if (i >= facts.size() || facts[i].block != block) {
      auto f = at.find(block);
      if (f == at.end()) return nullptr;
      i = f->second;
    }
    next = i + 1;
    return &facts[i];
  }
  void keep(const BlockFacts& f) {
    if (facts.size() >= kMax) return;
    at.emplace(f.block, static_cast<std::uint32_t>(facts.size()));
    facts.push_back(f);
    next = facts.size();
  }
};

// The kinds whose records a block's read takes its kept facts from: the
// block's own (blocks and types) and those of the levels its path names.
constexpr std::uint16_t kBlockRecordKinds[] = {OK_BLOCK, OK_BLOCK_TYPE};
constexpr std::uint16_t kPathRecordKinds[] = {OK_CHART, OK_HIER_NODE, OK_CPU, OK_PROJECT};
constexpr std::uint32_t kBlockKinds = std::size(kBlockRecordKinds), kPathKinds = std::size(kPathRecordKinds);

// The store's stamps as a block's read found them last: its change stamp,
// and the records stamps over those kinds then. Every change that moves a
// records stamp moves the change stamp: while that stays, so do the others,
// and the check of the caller's handle tells so.
struct ReadStamps {
  std::uint64_t change = 0, blocks = 0, paths = 0;
  bool known = false;
};

// What the reads of blocks keep between calls, in one place.
struct BlockReadMemo {
  ReadStamps stamps;
  KeptBlocks blocks;
  KeptTypeName typeName;
  KeptBodies bodies;
};
thread_local BlockReadMemo g_blockRead;

// The stamps a block's read keeps its facts by, into now: 0, or the call's
// ended word.
std::uint64_t readStamps(Call& c, ReadStamps& last, ReadStamps* now) {
  std::uint64_t change = 0;
  if (std::uint64_t x = c.entryStamp(&change); failed(x)) return c.callee(x, 31);
  if (!last.known || last.change != change) {
    last.known = false;
    if (std::uint64_t x = tms_RecordsStampGet(c.t(), kBlockRecordKinds, kBlockKinds, &last.blocks); failed(x))
      return c.callee(x, 33);
    if (std::uint64_t x = tms_RecordsStampGet(c.t(), kPathRecordKinds, kPathKinds, &last.paths); failed(x))
      return c.callee(x, 34);
    last.change = change;
    last.known = true;
  }
  *now = last;
  return 0;
}

// A key-list walk starts over; its place is kept by the store's cursor.
void restart(KeyCursor& k) { k.started = false; }
// A run-sequence walk starts over from an empty cursor.
void restart(LinkCursor& k) { k = LinkCursor{}; }

// The start of a reader's step: a mode it takes (else RES_INVALID_VALUE); on
// MODE_FIRST the walk starts over from an object of the kind it walks (else
// refusal at at). 0 to go on, else the call's ended word.
template <typename Cursor>
std::uint64_t walkStart(Call& c, std::int32_t mode, Cursor& k, std::uint64_t object, std::uint16_t kind,
                        std::uint32_t refusal, std::uint16_t at) {
  if (!modeAccepted(mode, k.started)) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (mode == MODE_FIRST) {
    restart(k);
    if (kindOf(object) != kind) return c.fail(refusal, at);
    k.started = true;
  }
  return 0;
}

// One step of a run sequence (lst_TaskElementsGet, lst_TaskObjectsGet): the
// child as the object it runs and its TaskElemKind. convertIn: the container
// handed to the element conversion; element (if given): the child itself.
std::uint64_t runSeqStep(Call& c, std::int32_t mode, std::uint64_t container, std::uint64_t convertIn, void* cursor,
                         std::uint64_t* object, std::int32_t* kind, std::uint64_t* element = nullptr) {
  const std::uint16_t t = c.t();
  std::uint64_t r = tms_PcLinkNext(t, mode, LK_RUN_SEQ, container, cursor, object);
  std::uint32_t e = errorId(r);
  if (element) *element = *object;
  if (e == kLinkNone) {
    *object = 0;
    return c.end(RES_NO_ITEM, 9);
  }
  if (!delivered(e)) {
    *object = 0;
    return c.callee(r, 10);
  }
  switch (kindOf(*object)) {
    case OK_PROC_GROUP: *kind = TEK_GROUP; break;
    case OK_PROC_SEQ_ELEM: {
      if (std::uint64_t x = srv_ObjectProcSeqElemIdConvert(t, convertIn, object); failed(x)) return c.callee(x, 3);
      const std::uint16_t runs = kindOf(*object);
      if (runs == OK_BLOCK) {
        *kind = TEK_BLOCK;
      } else if (runs == OK_SFC_BODY) {
        *kind = TEK_SFC;
        if (std::uint64_t x = srv_ReplicationIdGet(t, *object, object); failed(x)) return c.callee(x, 4);
      } else {
        return c.fail(RES_DB_INCONSISTENT, 5);
      }
      break;
    }
    default: return c.fail(RES_DB_INCONSISTENT, 6);
  }
  return e == kLinkLast ? c.end(RES_LAST_ITEM, 7) : c.end(RES_OK, 8);
}

// The run sequence of a task as a whole walk delivered it (each element,
// the object it runs and its TaskElemKind), kept while the store's shape
// stamp stays: the elements, what they run and its kind, and an SFC body's
// chart are links, kinds and inverse links alone, which writes of records
// leave. A walk of the same task from its first step then answers from
// here; a walk that sees the stamp move goes on in the store from the element
// it delivered last. One task is kept: the one walked whole last.
struct RunSeqItem {
  std::uint64_t element = 0, object = 0;
  std::int32_t kind = 0;
};

struct KeptRunSeq {
  std::uint64_t shape = 0, task = 0;  // task 0: none kept
  std::vector<RunSeqItem> items;
  // The walk under way: answered from items (next: the index it delivers
  // next), or read from the store and noted in reading while the shape stays
  // as it stood at its first step (reading 0: not noted).
  bool answering = false, ended = false;
  std::size_t next = 0;
  std::uint64_t readingTask = 0, readingShape = 0, lastElement = 0;
  std::vector<RunSeqItem> reading;
};
thread_local KeptRunSeq g_taskRunSeq;

// The prefix of a Y5 block kind in a mapping record (1 FB, 2 FC, 3 SFB, 4 SFC).
const char* resourcePrefix(std::int32_t kind) {
  switch (kind) {
    case 1: return "FB";
    case 2: return "FC";
    case 3: return "SFB";
    case 4: return "SFC";
    default: return "";
  }
}

// The object kind counted for a list kind of lst_ListSizeEstimate; 0 for none.
std::uint16_t countedKind(std::int32_t kind) {
  static constexpr std::uint16_t kKinds[] = {OK_PROC_SEQ_ELEM, OK_GLOBAL_VAR, OK_PRIM_EXPR,   OK_PROC_GROUP,
                                             OK_SFC_BODY,      OK_BLOCK,      OK_Y5_DB_ELEMENT, OK_CONNECTION,
                                             OK_PARA_TYPE,     OK_IK_CONNECTION};
  if (kind < 1 || kind > static_cast<std::int32_t>(sizeof kKinds / sizeof kKinds[0])) return 0;
  return kKinds[kind - 1];
}

}  // namespace

TALVEX_EXTERN_C TALVEX_API TvResult lst_ProjectRead(TvObjectId project, OutLstProject* out, TvTransaction t) {
  Call c(kProjectRead, t, TM_READ_LIGHT, Via::Store);
  if (!out) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  std::memset(out, 0, sizeof *out);
  if (!c.begun()) return c.result();
  if (kindOf(project) != OK_PROJECT) return c.fail(RES_NOT_PROJECT, 2);
  const void* p = nullptr;
  if (std::uint64_t x = readAt(c, project, OK_PROJECT, rec::project::kSize, 3, &p)) return x;
  rec::project::name.get(p, out->name, sizeof out->name);
  rec::project::comment.get(p, out->comment, sizeof out->comment);
  return c.end(RES_OK, 4);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockTypesGet(int32_t mode, TvObjectId cpu, TvObjectId* blockType,
                                                       OutLstBlockType* out, TvTransaction t) {
  Call c(kBlockTypesGet, t, TM_READ_LIGHT, Via::Store);
  if (!blockType || !out) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  std::memset(out, 0, sizeof *out);
  if (!c.begun()) return c.result();
  KeyCursor& k = g_blockTypes;
  if (std::uint64_t x = walkStart(c, mode, k, cpu, OK_CPU, RES_NOT_CPU, 2)) return x;
  std::uint64_t program = 0;
  if (std::uint64_t x = programOf(c, cpu, 3, &program)) return x;
  const KeyAt at{7, 8, 9, 10};
  bool last = false;
  if (std::uint64_t x = keyStep(c, mode, program, KK_BLOCK_TYPE, "", k, blockType, at, &last)) return x;
  char name[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t x = srv_ObjectNameGet(c.t(), *blockType, name); failed(x)) return c.callee(x, 5);
  copyText(out->name, sizeof out->name, name, 24);
  return itemEnd(c, last, at);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockTypesGetV5_2(int32_t mode, TvObjectId cpu, TvObjectId* blockType,
                                                           OutLstBlockTypeV5_2* out, TvTransaction t) {
  Call c(kBlockTypesGetV5_2, t, TM_READ_LIGHT, Via::Server);
  if (!blockType || !out) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  std::memset(out, 0, sizeof *out);
  if (!c.begun()) return c.result();
  V5_2Cursor& k = g_blockTypesV5_2;
  if (!modeAccepted(mode, k.keys.started)) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (mode == MODE_FIRST) {
    k = V5_2Cursor{};
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
    if (std::uint64_t x = programOf(c, cpu, 3, &k.program)) return x;
    k.keys.started = true;
  }
  const std::uint16_t tt = c.t();
  std::uint64_t r = tms_KeyNext(tt, mode, k.program, KK_BLOCK_TYPE, "", k.keys.state, nullptr, blockType);
  std::uint32_t e = errorId(r);
  if (e == kKeyNotThere || e == kKeyEnd) {
    *blockType = 0;
    return c.end(RES_NO_ITEM, 33);
  }
  if (e != 0 && e != TMS_KEY_LAST) {
    *blockType = 0;
    return c.callee(r, 34);
  }
  const void* y = nullptr;
  if (std::uint64_t x = readAt(c, *blockType, OK_BLOCK_TYPE, rec::block_type::kSize, 11, &y)) return x;
  const std::uint8_t operatorFlag = rec::block_type::operatorFlag.get(y);
  out->refListState = 1;
  rec::block_type::name.get(y, out->name, sizeof out->name);
  SrvMappingResults m{};
  if (std::uint64_t x = srv_MappingResultsGet(tt, *blockType, &m, 0); failed(x)) return c.callee(x, 12);
  if (m.mapped == 1 && m.mappingKind == 0) {
    char prefix[17] = {};
    copyText(prefix, sizeof prefix, resourcePrefix(m.part.blockType.resourceKind), 16);
    std::snprintf(out->y5Name, sizeof out->y5Name, "%s%u", prefix,
                  static_cast<unsigned>(m.part.blockType.resourceNumber));
    if (operatorFlag == 0) {
      std::int32_t info = 0;
      std::uint64_t x = srv_BlockTypeReflistInfoGet(tt, *blockType, &info);
      if (errorId(x) == SRV_NO_REFLIST) {
        out->refListState = 0;
      } else if (failed(x)) {
        return c.callee(x, 21);
      } else {
        out->refListState = info == 1 ? 3 : 2;
      }
    }
  }
  return e == TMS_KEY_LAST ? c.end(RES_LAST_ITEM, 32) : c.end(RES_OK, 31);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockTypeBlocksGet(int32_t mode, TvObjectId blockType, TvObjectId* block,
                                                            TvTransaction t) {
  Call c(kBlockTypeBlocksGet, t, TM_READ_LIGHT, Via::Store);
  if (!block) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (!c.begun()) return c.result();
  KeyCursor& k = g_typeBlocks;
  if (std::uint64_t x = walkStart(c, mode, k, blockType, OK_BLOCK_TYPE, RES_NOT_BLOCK_TYPE, 3)) return x;
  // The type's name, as read at the step before while the store stands as
  // it stood then.
  KeptTypeName& kept = g_typeBlocksName;
  std::uint64_t stamp = 0;
  if (std::uint64_t x = c.entryStamp(&stamp); failed(x)) return c.callee(x, 11);
  if (!kept.holds(stamp, blockType)) {
    kept.type = 0;
    const void* y = nullptr;
    if (std::uint64_t x = readAt(c, blockType, OK_BLOCK_TYPE, rec::block_type::kSize, 10, &y)) return x;
    rec::block_type::name.get(y, kept.name, sizeof kept.name);
    kept.keep(stamp, blockType);
  }
  char name[25] = {};
  std::memcpy(name, kept.name, sizeof name);
  const KeyAt at{16, 17, 18, 19};
  bool last = false;
  if (std::uint64_t x = keyStep(c, mode, blockType, KK_BLOCK_OF_TYPE, name, k, block, at, &last)) return x;
  // A listing reads each block it is given: the records of the next ones
  // are asked of the store ahead (a hint, which changes and answers nothing),
  // unless the reads are answered from the facts kept of the blocks.
  if (!last && g_blockRead.blocks.answering)
    tms_KeyWalkAheadEntries(blockType, KK_BLOCK_OF_TYPE, *block);
  else if (!last)
    tms_KeyWalkAheadRecord(blockType, KK_BLOCK_OF_TYPE, *block, static_cast<std::uint32_t>(rec::block::name.off),
                           static_cast<std::uint32_t>(rec::block::blockTypeId.end()));
  return itemEnd(c, last, at);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_TaskElementsGet(int32_t mode, TvObjectId task, TvObjectId* object,
                                                         int32_t* kind, TvTransaction t) {
  Call c(kTaskElementsGet, t, TM_READ_LIGHT, Via::Store);
  if (!object || !kind) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (!c.begun()) return c.result();
  LinkCursor& k = g_taskElements;
  if (std::uint64_t x = walkStart(c, mode, k, task, OK_AS_TASK, RES_NOT_TASK_ANCHOR, 2)) return x;
  std::uint64_t shape = 0;
  if (std::uint64_t x = tms_ShapeStampGet(c.t(), &shape); failed(x)) return c.callee(x, 12);
  KeptRunSeq& kept = g_taskRunSeq;
  if (mode == MODE_FIRST) {
    kept.answering = kept.task == task && kept.shape == shape;
    kept.next = 0;
    kept.ended = false;
    kept.lastElement = 0;
    kept.reading.clear();
    kept.readingTask = kept.answering ? 0 : task;
    kept.readingShape = shape;
  } else if (kept.answering && kept.shape != shape && !kept.ended) {
    // The store changed under the walk: it goes on in the store from the
    // element delivered last.
    kept.answering = false;
    kept.readingTask = 0;
    if (std::uint64_t x = tms_PcLinkIteratorSet(c.t(), LK_RUN_SEQ, kept.lastElement, task, k.state); failed(x)) {
      // As the store's step answers a place it no longer knows.
      *object = 0;
      return c.callee(x, 10);
    }
  }
  if (kept.answering) {
    if (kept.ended || kept.next >= kept.items.size()) {
      // Past the end the walk stays ended, as the store's cursor does.
      kept.ended = true;
      *object = 0;
      return c.end(RES_NO_ITEM, 9);
    }
    const RunSeqItem& i = kept.items[kept.next++];
    kept.lastElement = i.element;
    *object = i.object;
    *kind = i.kind;
    return kept.next == kept.items.size() ? c.end(RES_LAST_ITEM, 7) : c.end(RES_OK, 8);
  }
  std::uint64_t element = 0;
  const std::uint64_t r = runSeqStep(c, mode, task, task, k.state, object, kind, &element);
  const std::uint32_t e = errorId(r);
  if (kept.readingTask != task || kept.readingShape != shape) {
    kept.readingTask = 0;
  } else if (e == RES_OK) {
    kept.reading.push_back(RunSeqItem{element, *object, *kind});
  } else if (e == RES_LAST_ITEM || e == RES_NO_ITEM) {
    // The whole run sequence, read in a store that stood still.
    if (e == RES_LAST_ITEM) kept.reading.push_back(RunSeqItem{element, *object, *kind});
    kept.items.swap(kept.reading);
    kept.reading.clear();
    kept.task = task;
    kept.shape = shape;
    kept.readingTask = 0;
  } else {
    kept.readingTask = 0;
  }
  return r;
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_TaskObjectsGet(int32_t mode, TvObjectId container, void* state,
                                                        TvObjectId* object, int32_t* kind, TvTransaction t) {
  Call c(kTaskObjectsGet, t, TM_READ_LIGHT, Via::Store);
  if (!state || !object || !kind) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (!c.begun()) return c.result();
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (mode == MODE_FIRST) {
    const std::uint16_t k = kindOf(container);
    if (k != OK_AS_TASK && k != OK_PROC_GROUP) return c.fail(RES_WRONG_KIND, 2);
  }
  // The caller's state holds the store's link cursor; one the store does not
  // know for this container is refused by it.
  return runSeqStep(c, mode, container, 0, state, object, kind);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_ProcessingGroupBlocksGet(int32_t mode, TvObjectId group, TvObjectId* block,
                                                                  TvTransaction t) {
  Call c(kProcessingGroupBlocksGet, t, TM_READ_LIGHT, Via::Store);
  if (!block) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (!c.begun()) return c.result();
  LinkCursor& k = g_groupBlocks;
  if (std::uint64_t x = walkStart(c, mode, k, group, OK_PROC_GROUP, RES_NOT_PROC_GROUP, 2)) return x;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, group, k.state, block);
  std::uint32_t e = errorId(r);
  if (e == kLinkNone) {
    *block = 0;
    return c.end(RES_NO_ITEM, 10);
  }
  if (!delivered(e)) {
    *block = 0;
    return c.callee(r, 11);
  }
  if (kindOf(*block) != OK_PROC_SEQ_ELEM) return c.fail(RES_DB_INCONSISTENT, 7);
  if (std::uint64_t x = srv_ObjectProcSeqElemIdConvert(c.t(), 0, block); failed(x)) return c.callee(x, 4);
  if (kindOf(*block) != OK_BLOCK) return c.fail(RES_DB_INCONSISTENT, 6);
  return e == kLinkLast ? c.end(RES_LAST_ITEM, 8) : c.end(RES_OK, 9);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_ProcessingGroupRead(TvObjectId group, OutLstProcGroup* out, TvTransaction t) {
  Call c(kProcessingGroupRead, t, TM_READ_LIGHT, Via::Store);
  if (!out) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  std::memset(out, 0, sizeof *out);
  if (!c.begun()) return c.result();
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 2);
  const void* g = nullptr;
  if (std::uint64_t x = readAt(c, group, OK_PROC_GROUP, rec::proc_group::kSize, 3, &g)) return x;
  namespace pg = rec::proc_group;
  pg::name.get(g, out->name, sizeof out->name);
  out->reductionFactor = pg::reduction.get(g);
  out->phaseOffset = pg::phase.get(g);
  out->marker = pg::marker.get(g);
  out->optimizerSwitch1 = pg::optimizer1.get(g);
  out->optimizerSwitch2 = pg::optimizer2.get(g);
  out->driverAttrsFlag = pg::hasDriverAttrs.get(g);
  if (std::uint64_t x = srv_FBehaviourCheck(c.t(), group, &out->fBehaviour); failed(x)) return c.callee(x, 4);
  if (std::uint64_t x = srv_IsManagedJix(c.t(), group, &out->managed); failed(x)) return c.callee(x, 5);
  return c.end(RES_OK, 6);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_SfcRead(TvObjectId object, OutLstSfc* out, TvTransaction t) {
  Call c(kSfcRead, t, TM_READ_LIGHT, Via::Server);
  if (!out) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  std::memset(out, 0, sizeof *out);
  if (!c.begun()) return c.result();
  const std::uint16_t tt = c.t();
  std::uint64_t body = 0;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_PROC_SEQ_ELEM) {
    const void* e = nullptr;
    if (std::uint64_t x = readAt(c, object, OK_PROC_SEQ_ELEM, rec::proc_seq_elem::kSize, 5, &e)) return x;
    out->reductionFactor = rec::proc_seq_elem::reduction.get(e);
    out->phaseOffset = rec::proc_seq_elem::phase.get(e);
    body = object;
    if (std::uint64_t x = srv_ObjectProcSeqElemIdConvert(tt, 0, &body); failed(x)) return c.callee(x, 6);
  } else if (kind == OK_CHART) {
    if (std::uint64_t x = srv_ReplicationIdGet(tt, object, &body); failed(x)) return c.callee(x, 8);
  } else {
    return c.fail(RES_WRONG_KIND, 9);
  }
  if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 10);
  const void* b = nullptr;
  if (std::uint64_t x = readAt(c, body, OK_SFC_BODY, rec::sfc_body::kSize, 15, &b)) return x;
  out->marker = rec::sfc_body::marker.get(b);
  if (kind == OK_PROC_SEQ_ELEM) {
    if (std::uint64_t x = srv_ReplicationIdGet(tt, body, &out->chartId); failed(x)) return c.callee(x, 20);
  } else {
    out->chartId = object;
  }
  std::int32_t form = 2;
  char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {},
                                            name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  // The levels above the chart, which its name then follows.
  if (std::uint64_t x =
          srv_LogicalPathGet(tt, out->chartId, &form, first, path, name, &flag, 1, SRV_LOGICAL_PATH_PARENTS);
      failed(x))
    return c.callee(x, 21);
  // The path and the second text, joined within the field.
  copyText(out->path, sizeof out->path, path, sizeof path);
  appendText(out->path, sizeof out->path, name);
  return c.end(RES_OK, 30);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_BlockRead(TvObjectId block, OutLstBlock* out, TvTransaction t) {
  Call c(kBlockRead, t, TM_READ_LIGHT, Via::Server);
  if (!out) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  clearBytes(out, sizeof *out);
  if (!c.begun()) return c.result();
  const std::uint16_t tt = c.t();
  // The block's own facts as kept while the records of blocks and types and
  // the store's shape stand as they were read (so that the id still names a
  // block); else read anew.
  BlockReadMemo& memo = g_blockRead;
  ReadStamps stamps;
  if (std::uint64_t x = readStamps(c, memo.stamps, &stamps)) return x;
  const std::uint64_t records = stamps.blocks;
  KeptBlocks& blocks = memo.blocks;
  if (blocks.stamp != records) blocks.clear(records);
  BlockFacts fresh;
  const BlockFacts* f = blocks.find(block);
  blocks.answering = f != nullptr;
  if (!f && kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  out->blockId = block;
  if (!f) {
    const void* b = nullptr;
    if (std::uint64_t x = readAt(c, block, OK_BLOCK, rec::block::kSize, 3, &b)) return x;
    fresh.block = block;
    fresh.nameLength = static_cast<std::uint8_t>(rec::block::name.length(b));
    copyBytes(fresh.name, rec::block::name.raw(b), fresh.nameLength);
    fresh.marker = rec::block::marker.get(b);
    // The comment the server answers for a block is the one its record holds.
    fresh.commentLength = static_cast<std::uint8_t>(rec::block::comment.length(b));
    copyBytes(fresh.comment, rec::block::comment.raw(b), fresh.commentLength);
    fresh.type = rec::block::blockTypeId.get(b);
    std::uint64_t r = parentOver(tt, LK_CONTENT, block, &fresh.body);
    if (failed(r)) {
      textInto(rec::block::name, b, out->name, sizeof out->name);
      out->marker = fresh.marker;
      textInto(rec::block::comment, b, out->comment, sizeof out->comment);
      // The server's behaviour check climbs to the body first: its failure is
      // the one the read answers.
      if (std::uint64_t x = srv_FBehaviourCheck(tt, block, &out->fBehaviour); failed(x)) return c.callee(x, 5);
      if (errorId(r) == kNoParent) return c.fail(RES_DB_INCONSISTENT, 10);
      return c.callee(r, 11);
    }
    blocks.keep(fresh);
    f = &fresh;
  }
  static_assert(sizeof out->name > sizeof f->name && sizeof out->comment > sizeof f->comment);
  copyBytes(out->name, f->name, f->nameLength);
  copyBytes(out->comment, f->comment, f->commentLength);
  out->marker = f->marker;
  const std::uint64_t type = f->type, body = f->body;
  // The type's name, as kept while the records of types stand as they were
  // when it was read.
  KeptTypeName& typeName = memo.typeName;
  if (typeName.holds(records, type)) {
    std::memcpy(out->typeName, typeName.name, sizeof out->typeName);
  } else {
    typeName.type = 0;
    const void* y = nullptr;
    if (std::uint64_t x = readAt(c, type, OK_BLOCK_TYPE, rec::block_type::kSize, 4, &y)) return x;
    rec::block_type::name.get(y, out->typeName, sizeof out->typeName);
    std::memcpy(typeName.name, out->typeName, sizeof typeName.name);
    typeName.keep(records, type);
  }
  // The body's facts as kept, while the levels its path names stand and the
  // fields of the bodies they were made of hold; else read anew.
  const std::uint64_t paths = stamps.paths, change = stamps.change;
  KeptBodies& kept = memo.bodies;
  if (kept.stamp != paths) kept.clear(paths);
  if (BodyFacts* f = kept.find(body)) {
    bool hold = f->checked == change;
    if (!hold) {
      if (std::uint64_t x = bodyFieldsHold(tt, *f, &hold); failed(x)) return c.callee(x, 35);
      if (hold) f->checked = change;
      else kept.drop(body);
    }
    if (hold) {
      out->fBehaviour = f->fBehaviour;
      out->chartId = f->chartId;
      out->rootChartId = f->rootChartId;
      // The text and its terminator: the rest of the field is zero already.
      copyBytes(out->path, f->path, f->pathLength + 1);
      return c.end(RES_OK, 30);
    }
  }
  if (std::uint64_t x = srv_FBehaviourCheck(tt, block, &out->fBehaviour); failed(x)) return c.callee(x, 5);
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  if (std::uint64_t x = srv_ObjectSymbolicAddressGet(tt, body, address, 0); failed(x)) return c.callee(x, 12);
  if (std::uint64_t x = srv_RootChartIdGet(tt, body, &out->rootChartId); failed(x)) return c.callee(x, 20);
  std::int32_t form = 2;
  char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {},
                                            name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  if (std::uint64_t x = srv_LogicalPathGet(tt, out->rootChartId, &form, first, path, name, &flag, 1, 0); failed(x))
    return c.callee(x, 21);
  composePath(out->path, path, {address});
  if (std::uint64_t x = srv_ReplicationIdGet(tt, body, &out->chartId); failed(x)) return c.callee(x, 25);
  // What the facts were made of, to tell later whether they hold.
  BodyFacts facts;
  bool keep = false;
  if (std::uint64_t x = bodyFields(tt, body, &facts, &keep); failed(x)) return c.callee(x, 36);
  // Kept only when the reads left the store as it was.
  std::uint64_t after = 0;
  if (std::uint64_t x = tms_ChangeStampGet(tt, &after); failed(x)) return c.callee(x, 32);
  if (keep && after == change) {
    facts.checked = change;
    facts.fBehaviour = out->fBehaviour;
    facts.chartId = out->chartId;
    facts.rootChartId = out->rootChartId;
    std::memcpy(facts.path, out->path, sizeof facts.path);
    facts.pathLength = strnlen(facts.path, sizeof facts.path - 1);
    BodyFacts& at = kept.bodies[body];
    at = facts;
    kept.lastBody = body;
    kept.last = &at;
  }
  return c.end(RES_OK, 30);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_ListSizeEstimate(TvObjectId cpu, int32_t kind, int32_t* count,
                                                          TvTransaction t) {
  Call c(kListSizeEstimate, t, TM_READ_LIGHT, Via::Store, 10);
  if (!count) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  *count = 0;
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 20);
  std::uint64_t program = 0;
  if (std::uint64_t x = programOf(c, cpu, 30, &program)) return x;
  const std::uint16_t counted = countedKind(kind);
  if (counted == 0) return c.fail(RES_UNKNOWN_LIST_KIND, 40);
  if (std::uint64_t x = tms_ObjectsCount(c.t(), program, counted, count); failed(x)) {
    *count = 0;
    return c.callee(x, 50);
  }
  return c.end(RES_OK, 60);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_GlobalVarsGet(int32_t mode, TvObjectId cpu, TvObjectId* globalVar,
                                                       OutLstGlobalVar* out, TvTransaction t) {
  Call c(kGlobalVarsGet, t, TM_READ_LIGHT, Via::Store);
  if (!globalVar || !out) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  std::memset(out, 0, sizeof *out);
  if (!c.begun()) return c.result();
  KeyCursor& k = g_globalVars;
  if (std::uint64_t x = walkStart(c, mode, k, cpu, OK_CPU, RES_NOT_CPU, 3)) return x;
  std::uint64_t program = 0;
  if (std::uint64_t x = programOf(c, cpu, 5, &program)) return x;
  const KeyAt at{23, 24, 28, 29};
  bool last = false;
  const std::uint16_t tt = c.t();
  if (std::uint64_t x = keyStep(c, mode, program, KK_GLOBAL_VAR, "", k, globalVar, at, &last)) return x;
  // The server writes up to 52 bytes: read them apart and keep what fits.
  char symbol[64] = {};
  std::uint64_t x = srv_GlobalVarSymbolGet(tt, *globalVar, symbol);
  if (failed(x) && errorId(x) != kKeyNotThere) return c.callee(x, 10);
  if (!failed(x)) copyText(out->symbol, sizeof out->symbol, symbol, sizeof symbol);
  char address[64] = {};
  x = srv_GlobalVarAddressGet(tt, *globalVar, 0, address);
  if (failed(x) && errorId(x) != kKeyNotThere) return c.callee(x, 15);
  if (!failed(x)) copyText(out->address, sizeof out->address, address, sizeof address);
  const void* v = nullptr;
  if (std::uint64_t w = readAt(c, *globalVar, OK_GLOBAL_VAR, rec::global_var::kSize, 20, &v)) return w;
  char typeText[32] = {};
  if (std::uint64_t w = srv_DataTypeConvertToString(tt, rec::global_var::dataType.get(v), typeText); failed(w))
    return c.callee(w, 21);
  // The name without the text's "DT_" head.
  if (strnlen(typeText, sizeof typeText) > 3) copyText(out->dataType, sizeof out->dataType, typeText + 3, 16);
  return itemEnd(c, last, at);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_SfcsGet(int32_t mode, TvObjectId cpu, TvObjectId* chart, TvTransaction t) {
  Call c(kSfcsGet, t, TM_READ_LIGHT, Via::Store);
  if (!chart) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (!c.begun()) return c.result();
  KeyCursor& k = g_sfcs;
  if (std::uint64_t x = walkStart(c, mode, k, cpu, OK_CPU, RES_NOT_CPU, 2)) return x;
  std::uint64_t project = 0;
  if (std::uint64_t x = dots_RepresentativeIdGet(c.t(), cpu, 1, &project); failed(x)) return c.callee(x, 5);
  if (std::uint64_t x = srv_SetCpuForSelection(c.t(), cpu); failed(x)) return c.callee(x, 10);
  const KeyAt at{18, 19, 20, 25};
  bool last = false;
  std::uint64_t r =
      tms_KeyNextWithFilter(c.t(), mode, project, KK_CHART, "", srv_SelectSfcsFromCpu, k.state, nullptr, chart);
  if (std::uint64_t x = keyAnswer(c, r, chart, at, &last)) return x;
  return itemEnd(c, last, at);
}

TALVEX_EXTERN_C TALVEX_API TvResult lst_ProcessingGroupsGet(int32_t mode, TvObjectId cpu, TvObjectId* group,
                                                             TvTransaction t) {
  Call c(kProcessingGroupsGet, t, TM_READ_LIGHT, Via::Store);
  if (!group) return c.fail(RES_INVALID_VALUE, kRefusedAt);
  if (!c.begun()) return c.result();
  KeyCursor& k = g_groups;
  if (std::uint64_t x = walkStart(c, mode, k, cpu, OK_CPU, RES_NOT_CPU, 2)) return x;
  std::uint64_t program = 0;
  if (std::uint64_t x = programOf(c, cpu, 3, &program)) return x;
  const KeyAt at{18, 19, 20, 25};
  bool last = false;
  if (std::uint64_t x = keyStep(c, mode, program, KK_PROC_GROUP, "", k, group, at, &last)) return x;
  return itemEnd(c, last, at);
}

}  // namespace talvex::lst::report_lists
