// The in-place update of a type through the IEC view: a type read into its
// description, changed and handed back; parameter types kept, moved, changed,
// re-created or deleted in the described order; every instance follows; a
// refused update changes nothing.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <morrin/core/control.h>
#include <morrin/runtime/task_create.h>
#include <records/block_type.h>
#include <records/data_type.h>
#include <records/para_type.h>
#include <talvex/iec_reads.h>
#include <talvex/iec_update.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/iec_writes.h"

namespace type_update_test {
namespace {

using tvtest::read;
namespace pt = talvex::rec::para_type;
namespace dt = talvex::rec::data_type;
namespace bt = talvex::rec::block_type;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// A description read back through the record readers, with storage for its
// lists (the road an IEC tool takes).
struct ReadType {
  IecFbTypeDesc desc{};
  std::deque<IecInVarType> ins;
  std::deque<IecOutVarType> outs;
  std::deque<IecStructElement> elements;

  IecInVarType* find(const char* name) {
    for (auto& v : ins)
      if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
  }
  IecOutVarType* findOut(const char* name) {
    for (auto& v : outs)
      if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
  }
  // Relinks the lists from names (inputs, in-outs, outputs).
  void lists(std::initializer_list<const char*> in, std::initializer_list<const char*> inOut,
             std::initializer_list<const char*> out) {
    auto chain = [this](std::initializer_list<const char*> names) {
      IecInVarType* head = nullptr;
      IecInVarType* last = nullptr;
      for (const char* n : names) {
        IecInVarType* v = find(n);
        EXPECT_NE(v, nullptr) << n;
        if (!v) continue;
        v->next = nullptr;
        (last ? last->next : head) = v;
        last = v;
      }
      return head;
    };
    desc.inVars = chain(in);
    desc.inOutVars = chain(inOut);
    IecOutVarType* head = nullptr;
    IecOutVarType* last = nullptr;
    for (const char* n : out) {
      IecOutVarType* v = findOut(n);
      EXPECT_NE(v, nullptr) << n;
      if (!v) continue;
      v->next = nullptr;
      (last ? last->next : head) = v;
      last = v;
    }
    desc.outVars = head;
  }
};

IecStructElement* readElements(std::uint64_t varType, std::deque<IecStructElement>* store) {
  std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
  IecStructElement* head = nullptr;
  IecStructElement* last = nullptr;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t e = 0;
    std::uint32_t r = read(iec_StructureElementsGet(mode, varType, state, &e, kOwn)).id;
    if (r == RES_NO_ITEM) break;
    EXPECT_TRUE(r == RES_OK || r == RES_LAST_ITEM) << r;
    IecStructElement& el = store->emplace_back();
    EXPECT_EQ(read(iec_VarTypeElementRead(e, &el, kOwn)).id, RES_OK);
    if (el.dataTypeCode == 43) el.structElements = readElements(e, store);
    (last ? last->next : head) = &el;
    last = &el;
    if (r != RES_OK) break;
  }
  return head;
}

void readType(std::uint64_t type, ReadType* out) {
  ASSERT_EQ(read(iec_FunctionBlockTypeRead(type, &out->desc, kOwn)).id, RES_OK);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t v = 0;
    std::int32_t kind = 0;
    std::uint32_t r = read(iec_VarTypesGet(mode, ISEL_ALL, type, &v, &kind, kOwn)).id;
    if (r == RES_NO_ITEM) break;
    ASSERT_TRUE(r == RES_OK || r == RES_LAST_ITEM) << r;
    if (kind == IOT_OUT_VAR_TYPE) {
      IecOutVarType& o = out->outs.emplace_back();
      ASSERT_EQ(read(iec_OutVarTypeRead(v, &o, kOwn)).id, RES_OK);
      if (o.dataTypeCode == 43) o.structElements = readElements(v, &out->elements);
    } else {
      IecInVarType& i = out->ins.emplace_back();
      ASSERT_EQ(read(iec_InVarTypeRead(v, &i, kOwn)).id, RES_OK);
      if (i.dataTypeCode == 43) i.structElements = readElements(v, &out->elements);
    }
    if (r != RES_OK) break;
  }
}

// The messages of a list the update handed out (freed here).
std::vector<std::string> messagesOf(intptr_t list) {
  std::vector<std::string> texts;
  auto* m = reinterpret_cast<SrvMessage*>(list);
  for (; m && m->text[0]; ++m) texts.emplace_back(m->text);
  if (list) srv_MemoryDeallocate(reinterpret_cast<void*>(list));
  return texts;
}

class IecTypeUpdate : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_IEC);
    // T: inputs A, B, in-out M, output X; instances I1 and I2.
    IecFbTypeDesc d = descs.fbType("T", descs.inputs({{"A", SRV_DT_INT, 0, -1, 1, 0, "3"}, {"B", SRV_DT_INT}}),
                                   descs.inputs({{"M", SRV_DT_REAL}}), descs.outputs({{"X", SRV_DT_REAL}}));
    ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
    chart = tvtest::makeChart(plant.cpu, "C1");
    i1 = tvtest::makeBlock(chart, type, "I1");
    i2 = tvtest::makeBlock(chart, type, "I2", 0, 20, 1);
    morrin_ctl_TypeUpdateLogClear();
  }

  // The names and ids of the type's parameter types in their order.
  std::vector<std::pair<std::string, std::uint64_t>> order(std::uint64_t of = 0) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> members;
    EXPECT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, of ? of : type, &members), 0u);
    for (std::uint64_t m : members) {
      const void* r = nullptr;
      EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), m, &r)), 0u);
      char name[25] = {};
      if (r) pt::name.get(r, name, sizeof name);
      out.emplace_back(name, m);
    }
    return out;
  }
  std::vector<std::string> names(std::uint64_t of = 0) {
    std::vector<std::string> n;
    for (auto& [name, id] : order(of)) n.push_back(name);
    return n;
  }
  std::uint64_t idOf(const char* name) {
    for (auto& [n, id] : order())
      if (n == name) return id;
    return 0;
  }
  // The pins of an instance, in order.
  std::vector<std::string> pins(std::uint64_t block) {
    std::vector<std::string> out;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t v = 0;
      std::int32_t kind = 0;
      std::uint32_t r = read(iec_VarsGet(mode, ISEL_ALL, block, &v, &kind, kOwn)).id;
      if (r == RES_NO_ITEM) break;
      EXPECT_TRUE(r == RES_OK || r == RES_LAST_ITEM) << r;
      IecVar var;
      IecVarPath path;
      EXPECT_EQ(read(iec_InVarRead(v, &var, &path, kOwn)).id == RES_OK ||
                    read(iec_InOutVarRead(v, &var, &path, kOwn)).id == RES_OK ||
                    read(iec_OutVarRead(v, &var, &path, kOwn)).id == RES_OK,
                true);
      out.emplace_back(path.varName);
      if (r != RES_OK) break;
    }
    return out;
  }
  template <typename Field>
  auto field(std::uint64_t id, const Field& f) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
    return r ? f.get(r) : decltype(f.get(r)){};
  }
  std::string log() { return morrin_ctl_TypeUpdateLog(); }
  // A snapshot of what an update may change: the order and ids, the pins.
  std::string dump() {
    std::string s;
    for (auto& [n, id] : order()) s += n + ":" + std::to_string(id) + ":" + std::to_string(field(id, pt::direction)) + " ";
    for (std::uint64_t b : {i1, i2})
      for (const std::string& p : pins(b)) s += p + ",";
    return s;
  }

  tvtest::Plant plant;
  tvtest::IecDescs descs;
  std::uint64_t type = 0, chart = 0, i1 = 0, i2 = 0;
};

TEST_F(IecTypeUpdate, ATypeReadChangedAndHandedBackIsFollowedByItsInstances) {
  std::uint64_t a = idOf("A"), b = idOf("B"), x = idOf("X");
  ReadType t;
  readType(type, &t);
  // B stays an input; A becomes an in-out before M; X is dropped.
  t.lists({"B"}, {"A", "M"}, {});
  std::uint64_t found = 0;
  intptr_t messages = -1;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  EXPECT_EQ(found, type);
  // The server tells of the parameter each instance lost.
  EXPECT_EQ(messagesOf(messages),
            (std::vector<std::string>{"I1.X: no longer a parameter of its type", "I2.X: no longer a parameter of its type"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "M"}));
  EXPECT_EQ(idOf("A"), a);
  EXPECT_EQ(idOf("B"), b);
  EXPECT_EQ(field(a, pt::direction), 3);
  EXPECT_EQ(tvtest::kindOf(x), 0);
  // The server was handed A's change.
  std::string l = log();
  EXPECT_NE(l.find("[" + std::to_string(a) + " value-changed=0 incompatible=0 old= direction-changed=1 layout-changed=1]"),
            std::string::npos)
      << l;
  EXPECT_EQ(pins(i1), (std::vector<std::string>{"B", "A", "M"}));
  EXPECT_EQ(pins(i2), (std::vector<std::string>{"B", "A", "M"}));
  // The counters follow.
  EXPECT_EQ(field(type, bt::inputs), 1);
  EXPECT_EQ(field(type, bt::inOuts), 2);
  EXPECT_EQ(field(type, bt::outputs), 0);
}

TEST_F(IecTypeUpdate, AnUnchangedDescriptionChangesNothingAndLeavesTheInstancesAlone) {
  std::string before = dump();
  ReadType t;
  readType(type, &t);
  t.lists({"A", "B"}, {"M"}, {"X"});
  for (auto update : {iec_FunctionBlockTypeUpdateV6_0, iec_FunctionBlockTypeUpdate}) {
    std::uint64_t found = 0;
    intptr_t messages = 0;
    ASSERT_EQ(read(update(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
    messagesOf(messages);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(log(), "");  // no instance update
  }
}

TEST_F(IecTypeUpdate, TheServerPlacesEachParameterTypeBehindTheOneBefore) {
  ReadType t;
  readType(type, &t);
  // A and B swap places: both keep their ids, none is deleted or made anew.
  t.lists({}, {}, {});
  IecOutVarType* x = t.findOut("X");
  t.desc.outVars = x;
  x->next = nullptr;
  IecInVarType* m = t.find("M");
  IecInVarType* bIn = t.find("B");
  IecInVarType* aIn = t.find("A");
  t.desc.inVars = bIn;
  bIn->next = aIn;
  aIn->next = nullptr;
  t.desc.inOutVars = m;
  m->next = nullptr;
  std::uint64_t a = idOf("A"), b = idOf("B");
  std::uint64_t found = 0;
  intptr_t messages = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  messagesOf(messages);
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "M", "X"}));
  EXPECT_EQ(idOf("A"), a);
  EXPECT_EQ(idOf("B"), b);
  EXPECT_EQ(pins(i1), (std::vector<std::string>{"B", "A", "M", "X"}));
  // The first one no longer described: the next goes to the front and the
  // dropped one, now behind the last described, is deleted.
  ReadType u;
  readType(type, &u);
  u.lists({"A"}, {"M"}, {"X"});
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &u.desc, &found, &messages, kOwn)).id, RES_OK);
  messagesOf(messages);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "M", "X"}));
  EXPECT_EQ(tvtest::kindOf(b), 0);
  EXPECT_EQ(pins(i2), (std::vector<std::string>{"A", "M", "X"}));
}

TEST_F(IecTypeUpdate, RefusalsChangeNothingAndHandOutNoMessages) {
  struct Case {
    const char* name;
    TvResult (*update)(TvObjectId, IecFbTypeDesc*, TvObjectId*, intptr_t*, TvTransaction);
    int change;  // 0 a name twice, 1 a leftover that cannot go
    std::uint32_t code;
    std::uint16_t at;
  } cases[] = {
      {"V6_0 name twice", iec_FunctionBlockTypeUpdateV6_0, 0, 65568, 3},
      {"older name twice", iec_FunctionBlockTypeUpdate, 0, 65568, 151},
      {"V6_0 fixed leftover", iec_FunctionBlockTypeUpdateV6_0, 1, RES_MULTI_PIN_PARA_FIXED, 3},
      {"older fixed leftover", iec_FunctionBlockTypeUpdate, 1, RES_MULTI_PIN_PARA_FIXED, 313},
  };
  // X cannot be removed (byte 173).
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), idOf("X"), &w)), 0u);
    pt::multiPin.set(w, 1);
    tx.commit();
  }
  std::string before = dump();
  for (const Case& c : cases) {
    ReadType t;
    readType(type, &t);
    if (c.change == 0) {
      t.lists({"A", "B"}, {"M"}, {"X"});
      tvtest::put(t.find("M")->name, "A");
    } else {
      t.lists({"A", "B"}, {"M"}, {});
    }
    std::uint64_t found = 0;
    intptr_t messages = -1;
    tvtest::Word w = read(c.update(plant.cpu, &t.desc, &found, &messages, kOwn));
    EXPECT_EQ(w.id, c.code) << c.name;
    EXPECT_EQ(w.location, c.at) << c.name;
    EXPECT_EQ(messages, 0) << c.name;
    EXPECT_EQ(found, type) << c.name;
    EXPECT_EQ(dump(), before) << c.name;
    EXPECT_EQ(log(), "") << c.name;
  }
}

TEST_F(IecTypeUpdate, TheOlderUpdateReplacesAParameterTypeThatChangesDirection) {
  std::uint64_t a = idOf("A"), b = idOf("B");
  ReadType t;
  readType(type, &t);
  t.lists({"B"}, {"A", "M"}, {"X"});
  std::uint64_t found = 0;
  intptr_t messages = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdate(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  messagesOf(messages);
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "M", "X"}));
  EXPECT_EQ(idOf("B"), b);
  EXPECT_NE(idOf("A"), a);
  EXPECT_EQ(tvtest::kindOf(a), 0);
  EXPECT_EQ(field(idOf("A"), pt::direction), 3);
  EXPECT_EQ(pins(i1), (std::vector<std::string>{"B", "A", "M", "X"}));
}

TEST_F(IecTypeUpdate, AStoredGraphicTypeOneStaysAndTheMessageSaysSo) {
  ReadType t;
  readType(type, &t);
  ASSERT_EQ(t.desc.grafType, 1);
  t.lists({"A", "B"}, {"M"}, {"X"});
  t.desc.grafType = 2;
  std::uint64_t found = 0;
  intptr_t messages = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  EXPECT_EQ(field(type, bt::graphicType), 1);
  EXPECT_EQ(messagesOf(messages), (std::vector<std::string>{"66076 T"}));
}

TEST_F(IecTypeUpdate, ASingleInputTypeTakesOnlyItsFirstInput) {
  IecFbTypeDesc d = descs.fbType("SI", descs.inputs({{"A", SRV_DT_INT}}), nullptr, descs.outputs({{"X", SRV_DT_REAL}}));
  d.singleInput = 1;
  std::uint64_t si = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &si, kOwn)).id, RES_OK);
  std::uint64_t a = order(si)[0].second;
  // Further inputs are ignored.
  ReadType t;
  readType(si, &t);
  ASSERT_EQ(t.desc.singleInput, 1);
  IecInVarType& b = t.ins.emplace_back(*t.find("A"));
  tvtest::put(b.name, "B");
  t.lists({"A", "B"}, {}, {"X"});
  std::uint64_t found = 0;
  intptr_t messages = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  EXPECT_EQ(names(si), (std::vector<std::string>{"A", "X"}));
  EXPECT_EQ(order(si)[0].second, a);
  // A first input that needs a new parameter type cannot be made.
  struct Case {
    TvResult (*update)(TvObjectId, IecFbTypeDesc*, TvObjectId*, intptr_t*, TvTransaction);
    std::uint16_t at;
  } cases[] = {{iec_FunctionBlockTypeUpdateV6_0, 3}, {iec_FunctionBlockTypeUpdate, 198}};
  for (const Case& c : cases) {
    ReadType u;
    readType(si, &u);
    u.lists({"A"}, {}, {"X"});
    tvtest::put(u.find("A")->name, "NEW");
    tvtest::Word w = read(c.update(plant.cpu, &u.desc, &found, &messages, kOwn));
    EXPECT_EQ(w.id, RES_MULTI_PIN_PARA_FIXED);
    EXPECT_EQ(w.location, c.at);
    EXPECT_EQ(names(si), (std::vector<std::string>{"A", "X"}));
    EXPECT_EQ(order(si)[0].second, a);
  }
}

TEST_F(IecTypeUpdate, BadInputIsRefusedWithoutChange) {
  std::string before = dump();
  ReadType t;
  readType(type, &t);
  t.lists({"A", "B"}, {"M"}, {"X"});
  std::uint64_t found = 0;
  intptr_t messages = 0;
  IecFunctionTypeDesc fn{};
  std::memcpy(fn.name, t.desc.name, sizeof fn.name);
  fn.grafType = 1;
  // Not a resource: 2 in all four.
  EXPECT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(chart, &t.desc, &found, &messages, kOwn)).location, 2);
  EXPECT_EQ(read(iec_FunctionBlockTypeUpdate(chart, &t.desc, &found, &messages, kOwn)).id, RES_NOT_RESOURCE);
  EXPECT_EQ(read(iec_FunctionTypeUpdateV6_0(chart, &fn, &found, &messages, kOwn)).id, RES_NOT_RESOURCE);
  EXPECT_EQ(read(iec_FunctionTypeUpdate(chart, &fn, &found, &messages, kOwn)).id, RES_NOT_RESOURCE);
  // A name no stored type bears.
  IecFbTypeDesc other = t.desc;
  tvtest::put(other.name, "NOSUCH");
  tvtest::Word w = read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &other, &found, &messages, kOwn));
  EXPECT_EQ(w.id, 65606u);
  EXPECT_EQ(w.location, 3);
  w = read(iec_FunctionBlockTypeUpdate(plant.cpu, &other, &found, &messages, kOwn));
  EXPECT_EQ(w.id, 65606u);
  EXPECT_EQ(w.location, 51);
  // A list that comes back to itself.
  IecInVarType* a = t.find("A");
  IecInVarType* b = t.find("B");
  b->next = a;
  EXPECT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_INVALID_VALUE);
  b->next = nullptr;
  // A name without its terminator.
  std::memset(a->name, 'N', sizeof a->name);
  EXPECT_EQ(read(iec_FunctionBlockTypeUpdate(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(dump(), before);
}

// A type with a STRUCT input S of two INT members.
class IecStructUpdate : public IecTypeUpdate {
 protected:
  void SetUp() override {
    tvtest::FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_IEC);
    int s = descs.elements({{"M1", SRV_DT_INT, 0, -1, 1, 0, "1", "first"}, {"M2", SRV_DT_INT, 0, -1, 1, 0, "2"}});
    IecFbTypeDesc d = descs.fbType("ST", descs.inputs({{"S", 43, 0, s}}), nullptr, descs.outputs({{"Y", SRV_DT_INT}}));
    ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
    chart = tvtest::makeChart(plant.cpu, "C1");
    i1 = tvtest::makeBlock(chart, type, "I1");
    i2 = tvtest::makeBlock(chart, type, "I2", 0, 20, 1);
    morrin_ctl_TypeUpdateLogClear();
  }
  std::uint64_t structOf(std::uint64_t para) { return field(para, pt::structTypeId); }
};

TEST_F(IecStructUpdate, ChangedMembersGetANewDataTypeUnderTheSameParameterType) {
  std::uint64_t s = idOf("S");
  std::uint64_t oldStruct = structOf(s);
  std::uint16_t uses = field(oldStruct, dt::useCount);
  ReadType t;
  readType(type, &t);
  t.lists({"S"}, {}, {"Y"});
  // One member more.
  IecStructElement& m3 = t.elements.emplace_back();
  tvtest::put(m3.name, "M3");
  m3.dataTypeCode = SRV_DT_INT;
  t.find("S")->structElements->next->next = &m3;
  std::uint64_t found = 0;
  intptr_t messages = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  EXPECT_EQ(idOf("S"), s);
  std::uint64_t newStruct = structOf(s);
  ASSERT_NE(newStruct, oldStruct);
  EXPECT_EQ(tvtest::kindOf(newStruct), OK_STRUCT_TYPE);
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t linked = 0;
    ASSERT_EQ(rms_ErrorIdGet(tms_InverseLinkGet(tx.h(), ILK_DATA_TYPE, s, &linked)), 0u);
    EXPECT_EQ(linked, newStruct);
  }
  EXPECT_EQ(names(newStruct), (std::vector<std::string>{"M1", "M2", "M3"}));
  EXPECT_EQ(field(oldStruct, dt::useCount), uses - 1);
  EXPECT_EQ(field(oldStruct, dt::attachedTo), 0u);
  EXPECT_NE(log().find("[" + std::to_string(s) + " value-changed=0 incompatible=1"), std::string::npos) << log();
}

TEST_F(IecStructUpdate, AChangedMemberValueCallsTheInstanceUpdateAChangedCommentDoesNot) {
  std::uint64_t s = idOf("S");
  std::uint64_t st = structOf(s);
  std::uint64_t m1 = order(st)[0].second, m2 = order(st)[1].second;
  // Only a comment changed: written, but the instances are not visited.
  {
    ReadType t;
    readType(type, &t);
    t.lists({"S"}, {}, {"Y"});
    tvtest::put(t.find("S")->structElements->comment, "renamed");
    std::uint64_t found = 0;
    intptr_t messages = 0;
    ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(structOf(s), st);
    IecStructElement e;
    ASSERT_EQ(read(iec_VarTypeElementRead(m1, &e, kOwn)).id, RES_OK);
    EXPECT_STREQ(e.comment, "renamed");
  }
  // A value changed: that member is handed to the instance update.
  {
    ReadType t;
    readType(type, &t);
    t.lists({"S"}, {}, {"Y"});
    tvtest::put(t.find("S")->structElements->next->initialValue, "7");
    std::uint64_t found = 0;
    intptr_t messages = 0;
    ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
    EXPECT_EQ(structOf(s), st);
    std::string l = log();
    EXPECT_NE(l.find("[" + std::to_string(m2) + " value-changed=1"), std::string::npos) << l;
    EXPECT_EQ(l.find("[" + std::to_string(m1) + " "), std::string::npos) << l;
  }
}

TEST_F(IecStructUpdate, TheOlderUpdateMakesANewParameterTypeForChangedMembers) {
  std::uint64_t s = idOf("S");
  ReadType t;
  readType(type, &t);
  t.lists({"S"}, {}, {"Y"});
  t.find("S")->structElements->next = nullptr;  // M2 dropped
  std::uint64_t found = 0;
  intptr_t messages = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdate(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  messagesOf(messages);
  EXPECT_NE(idOf("S"), s);
  EXPECT_EQ(tvtest::kindOf(s), 0);
  EXPECT_EQ(names(structOf(idOf("S"))), (std::vector<std::string>{"M1"}));
}

TEST_F(IecTypeUpdate, TaskListsAreTakenWholeOrRefused) {
  std::uint64_t program = 0, t1 = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
    for (const char* n : {"T1", "T2"}) {
      std::uint8_t record[SRV_TASK_RECORD_SIZE] = {};
      std::memcpy(record, n, 2);
      ASSERT_EQ(rms_ErrorIdGet(srv_AsTaskCreate(tx.h(), program, record, nullptr, &t1)), 0u);
    }
    tx.commit();
  }
  ReadType t;
  readType(type, &t);
  t.lists({"A", "B"}, {"M"}, {"X"});
  t.desc.taskList = descs.tasks({"T1"});
  std::uint64_t found = 0;
  intptr_t messages = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  EXPECT_NE(log().find("new-tasks=1"), std::string::npos) << log();
  // T1 is there already: only T2 is new.
  morrin_ctl_TypeUpdateLogClear();
  t.desc.taskList = descs.tasks({"T1", "T2"});
  ASSERT_EQ(read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn)).id, RES_OK);
  EXPECT_NE(log().find("new-tasks=1"), std::string::npos) << log();
  // More names than a task table holds: refused, nothing changed.
  std::string before = dump();
  std::vector<const char*> many(128, "T1");
  IecTaskName* head = nullptr;
  std::deque<IecTaskName> store;
  for (const char* n : many) {
    IecTaskName& tn = store.emplace_back();
    std::memset(&tn, 0, sizeof tn);
    tvtest::put(tn.name, n);
    tn.next = head;
    head = &tn;
  }
  t.desc.taskList = head;
  morrin_ctl_TypeUpdateLogClear();
  tvtest::Word w = read(iec_FunctionBlockTypeUpdateV6_0(plant.cpu, &t.desc, &found, &messages, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace type_update_test
