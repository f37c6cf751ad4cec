// Fixture builders for SFC charts.
#include "support/sfc.h"

#include <gtest/gtest.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <quassel.h>
#include <records/seq_trigger.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace tvtest {
namespace {

// Runs one server call in a write transaction of its own and hands back the id the call stored.
// The expectation is non-fatal, so a refused call marks the test failed but still returns, with 0
// if the call never wrote an id.
template <typename Make>
std::uint64_t made(const char* what, Make make) {
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(idOf(make(tx.h(), &id)), 0u) << what;
  tx.commit();
  return id;
}

}  // namespace

// Walks the element links in one read transaction; the cursor carries the position from the
// MODE_FIRST call to the MODE_NEXT calls. An error code ends the walk like an empty parent does,
// so callers that need a certain count must check it.
std::vector<std::uint64_t> elementsOf(std::uint64_t parent) {
  std::vector<std::uint64_t> out;
  Tx tx(TM_READ);
  std::uint8_t cursor[8] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(
        tms_PcLinkNextWithFilter(tx.h(), mode, LK_ELEMENT, parent, srv_FilterSeqTriggersAndActions, cursor, &child));
    // TMS_LINK_LAST still delivers a valid child, so it is stored before the loop ends; other
    // codes leave without storing.
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    out.push_back(child);
    if (e == TMS_LINK_LAST) break;
  }
  return out;
}

// Descends from chart to body to main sequence to its three elements. If a level doesn't have the
// expected count, the test is marked failed and the ids not yet reached stay 0.
SfcChart makeSfcChart(std::uint64_t cpu, const char* name) {
  SfcChart s;
  s.chart = makeChart(cpu, name, 0, 2);
  {
    Tx tx(TM_READ);
    EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), s.chart, &s.body)), 0u);
  }
  // The braces above end the read transaction first, because elementsOf opens its own.
  std::vector<std::uint64_t> sequences = elementsOf(s.body);
  EXPECT_EQ(sequences.size(), 1u);
  if (sequences.empty()) return s;
  s.sequence = sequences.front();
  std::vector<std::uint64_t> main = elementsOf(s.sequence);
  EXPECT_EQ(main.size(), 3u);
  if (main.size() != 3) return s;
  s.start = main[0];
  s.transition = main[1];
  s.end = main[2];
  return s;
}

std::uint64_t addStep(std::uint64_t sequence, std::uint64_t after) {
  return made("step", [&](std::uint16_t t, std::uint64_t* id) { return srv_StepCreate(t, sequence, after, id); });
}
std::uint64_t addTransition(std::uint64_t sequence, std::uint64_t after) {
  return made("transition",
              [&](std::uint16_t t, std::uint64_t* id) { return srv_TransitionCreate(t, sequence, after, id); });
}
std::uint64_t addLoop(std::uint64_t sequence, std::uint64_t after, std::uint16_t branches) {
  return made("loop",
              [&](std::uint16_t t, std::uint64_t* id) { return srv_LoopCreate(t, sequence, after, branches, id); });
}
std::uint64_t addSimultaneous(std::uint64_t sequence, std::uint64_t after, std::uint16_t branches) {
  return made("simultaneous branch",
              [&](std::uint16_t t, std::uint64_t* id) { return srv_SimSeqCreate(t, sequence, after, branches, id); });
}
std::uint64_t addSelective(std::uint64_t sequence, std::uint64_t after, std::uint16_t branches) {
  return made("selective branch",
              [&](std::uint16_t t, std::uint64_t* id) { return srv_SelSeqCreate(t, sequence, after, branches, id); });
}
std::uint64_t addJump(std::uint64_t sequence, std::uint64_t after, std::uint64_t target) {
  // The target link needs the id that srv_JumpCreate has just stored, and shares its transaction.
  // With target 0 or a failed creation no link is tried, and r carries the first failure to made.
  return made("jump", [&](std::uint16_t t, std::uint64_t* id) {
    std::uint64_t r = srv_JumpCreate(t, sequence, after, id);
    if (idOf(r) == 0 && target) r = tms_PcLinkInsert(t, LK_JUMP_TARGET, *id, 0, target, 0);
    return r;
  });
}
std::uint64_t addTrigger(std::uint64_t sequence, const char* name) {
  // Each step runs only if the one before it succeeded, so p is set before the name is written
  // through it.
  return made("trigger", [&](std::uint16_t t, std::uint64_t* id) {
    std::uint64_t r = srv_SeqTriggerCreate(t, sequence, id);
    void* p = nullptr;
    if (idOf(r) == 0) r = tms_ObjectWrite(t, *id, &p);
    if (idOf(r) == 0) talvex::rec::seq_trigger::name.set(p, name);
    return r;
  });
}

// Recurses into each branch before moving on, with a separate cursor per level. For a simultaneous
// element with two one-step branches the inner call gives "(S) (S)", which becomes "SIM[(S) (S)]".
std::string shape(std::uint64_t parent) {
  std::string out;
  std::uint64_t cursor = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::int32_t kind = -1;
    OutTopoEle e;
    std::uint32_t r = gl_ErrorIdGet(sfc_TopographyGet(mode, parent, &kind, &e, &cursor, TV_OWN_TRANSACTION));
    if (r == RES_NO_ITEM) break;
    // An unexpected result is written into the text, as in "< T !" plus the code, so a comparison
    // fails visibly instead of seeing a shorter chart.
    if (r != RES_OK && r != RES_LAST_ITEM) return out + " !" + std::to_string(r);
    if (!out.empty()) out += ' ';
    switch (kind) {
      case STEP:
        out += e.u.step.stepKind == 0 ? "<" : e.u.step.stepKind == 1 ? ">" : "S";
        break;
      case TRANSITION:
        out += "T";
        break;
      case S_SEQ:
      case T_SEQ:
        out += "(" + shape(e.id) + ")";
        break;
      default: {
        // A kind without a name here prints as "?" and is still descended into.
        const char* name = kind == LOOP ? "LOOP" : kind == SIMULTANOUS_SEQ ? "SIM" : kind == SELECTION_SEQ ? "SEL"
                           : kind == JUMP ? "JUMP" : kind == SEQ ? "SEQ"
                                                                            : "?";
        std::string inner = shape(e.id);
        out += std::string(name) + "[" + inner + "]";
      }
    }
    if (r == RES_LAST_ITEM) break;
  }
  return out;
}

}  // namespace tvtest
