// Generic attributes of objects: comments (in the record or in a
// property object) and the property block.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/versions.h"
#include "morrin/core/projects.h"

#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/family.h"
#include "records/global_var.h"
#include "records/hier_element.h"
#include "records/hier_node.h"
#include "records/jix_body.h"
#include "records/para_type.h"
#include "records/proc_group.h"
#include "records/program.h"
#include "records/project.h"
#include "records/property.h"
#include "records/seq.h"
#include "records/seq_trigger.h"
#include "records/step.h"
#include "records/transition.h"
#include "records/sfc_body.h"
#include "records/watch_list.h"

namespace talvex::morrin {
namespace {

// Reads and writes an object's comment and fills a fixed-layout property block for it. The
// object's kind decides where its comment lives: a parameter has it as an attribute, kinds in
// kComments in a field of their own record, the rest in a separate property object. commentOf and
// setComment make this choice in the same order and must stay aligned, or a comment would be
// written to one place and read from another. Setting runs inside a Nested scope that is committed
// only once the write has succeeded; the property block reuses the comment read and adds author,
// stamps, kind and name.
enum : std::int32_t { F_COMMENT_GET = 0xE0A40, F_COMMENT_SET, F_PROPERTIES_GET };

// One table row. Size and text must come from the same record layout, because the accessor is
// applied to the pointer that readRec or writeRec returns for that size.
struct Field {
  std::uint16_t kind;
  std::size_t size;  // the record's size
  rec::Text text;
};

// Kinds that keep their comment in their own record.
constexpr Field kComments[] = {
    {OK_HIER_NODE, rec::hier_node::kSize, rec::hier_node::comment},
    {OK_HIER_ELEMENT, rec::hier_element::kSize, rec::hier_element::comment},
    {OK_AS_TASK, rec::as_task::kSize, rec::as_task::comment},
    {OK_GLOBAL_VAR, rec::global_var::kSize, rec::global_var::comment},
    {OK_FAMILY, rec::family::kSize, rec::family::comment},
    {OK_BLOCK_TYPE, rec::block_type::kSize, rec::block_type::comment},
    {OK_BLOCK, rec::block::kSize, rec::block::comment},
    {OK_PROC_GROUP, rec::proc_group::kSize, rec::proc_group::comment},
    {OK_SEQ, rec::seq::kSize, rec::seq::comment},
    {OK_STEP, rec::step::kSize, rec::step::comment},
    {OK_TRANSITION, rec::transition::kSize, rec::transition::comment},
    {OK_SEQ_TRIGGER, rec::seq_trigger::kSize, rec::seq_trigger::comment},
    {OK_PROJECT, rec::project::kSize, rec::project::comment},
};

// Kinds whose record holds their name.
constexpr Field kNames[] = {
    {OK_PROJECT, rec::project::kSize, rec::project::name},
    {OK_CPU, rec::cpu::kSize, rec::cpu::name},
    {OK_PROGRAM, rec::program::kSize, rec::program::name},
    {OK_CHART, rec::chart::kSize, rec::chart::name},
    {OK_JIX_BODY, rec::jix_body::kSize, rec::jix_body::name},
    {OK_SFC_BODY, rec::sfc_body::kSize, rec::sfc_body::name},
    {OK_HIER_NODE, rec::hier_node::kSize, rec::hier_node::name},
    {OK_HIER_ELEMENT, rec::hier_element::kSize, rec::hier_element::name},
    {OK_AS_TASK, rec::as_task::kSize, rec::as_task::name},
    {OK_PROC_GROUP, rec::proc_group::kSize, rec::proc_group::name},
    {OK_FAMILY, rec::family::kSize, rec::family::name},
    {OK_BLOCK_TYPE, rec::block_type::kSize, rec::block_type::name},
    {OK_BLOCK, rec::block::kSize, rec::block::name},
    {OK_PARA_TYPE, rec::para_type::kSize, rec::para_type::name},
    {OK_SEQ, rec::seq::kSize, rec::seq::name},
    {OK_STEP, rec::step::kSize, rec::step::name},
    {OK_TRANSITION, rec::transition::kSize, rec::transition::name},
    {OK_SEQ_TRIGGER, rec::seq_trigger::kSize, rec::seq_trigger::name},
    {OK_WATCH_LIST, rec::watch_list::kSize, rec::watch_list::name},
};

// Null is a normal answer here: for kComments it sends the caller on to the property object, for
// kNames it leaves the name empty.
template <std::size_t N>
const Field* rowOf(const Field (&table)[N], std::uint16_t kind) {
  for (const Field& f : table)
    if (f.kind == kind) return &f;
  return nullptr;
}

// The object whose property object holds the comment: a chart for its body,
// a CPU for its program, the object itself otherwise.
std::uint64_t propertyOwner(std::uint16_t t, std::uint64_t object) {
  // Neither charts nor CPUs are in kComments, so a body shares one comment with its chart and a
  // program with its CPU: setting it through one changes what the other shows.
  switch (kindOf(object)) {
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      return chartOf(t, object);
    case OK_PROGRAM: {
      std::uint64_t cpu = 0;
      // The result is not checked here; a CPU id still 0 reaches the callers as a missing owner,
      // which they answer with RES_DB_INCONSISTENT.
      tms_InverseLinkGet(t, ILK_REPLICATION, object, &cpu);
      return cpu;
    }
    default:
      return object;
  }
}

std::uint32_t propertyText(std::uint16_t t, std::uint64_t object, char* text) {
  std::uint64_t owner = propertyOwner(t, object), property = 0;
  if (!owner) return RES_DB_INCONSISTENT;
  if (std::uint32_t e = eid(srv_PropertyIdGet(t, owner, &property))) return e;
  // An object without a property object has an empty comment, which is a success. The text is not
  // touched here, so this relies on commentOf having cleared it.
  if (!property) return 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, property, OK_PROPERTY, rec::property::kSize, &p)) return e;
  rec::property::text.get(p, text, SRV_COMMENT_SIZE);
  return 0;
}

// A parameter keeps its comment as its attribute "comment" (srv_ParaCommSet,
// srv_ParaAttributesSet): the comment calls read and write that one.
constexpr std::size_t kParaCommentWidth = 80;

// The buffer must hold SRV_COMMENT_SIZE bytes. It is cleared before anything else, so the paths
// that find no comment can return 0 without writing to it.
std::uint32_t commentOf(std::uint16_t t, std::uint64_t object, char* text) {
  std::memset(text, 0, SRV_COMMENT_SIZE);
  std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_PARA) {
    // The size passed is 81, the 80 characters and their terminator. A missing attribute counts as
    // an empty comment.
    std::uint32_t e = eid(srv_AttrTextGet(t, object, "comment", text, kParaCommentWidth + 1));
    return e == SRV_ATTR_ABSENT ? 0 : e;
  }
  if (const Field* f = rowOf(kComments, kind)) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, kind, f->size, &r)) return e;
    f->text.get(r, text, SRV_COMMENT_SIZE);
    return 0;
  }
  return propertyText(t, object, text);
}

// Each branch checks the length before it changes anything, so a comment that is too long is
// refused with the stored one intact.
std::uint32_t setComment(std::uint16_t t, std::uint64_t object, const char* comment) {
  std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_PARA) {
    // The scan stops after 81 bytes, which is enough to decide: a comment of 80 bytes passes, one
    // of 81 or more is refused.
    if (strnlen(comment, kParaCommentWidth + 1) > kParaCommentWidth) return RES_INVALID_VALUE;
    // An empty comment is handed over as null instead of an empty string. SRV_ATTR_ABSENT is no
    // failure, so clearing a comment that the parameter does not have succeeds.
    std::uint32_t e = eid(srv_AttrSet(t, object, "comment", comment[0] ? comment : nullptr));
    return e == SRV_ATTR_ABSENT ? 0 : e;
  }
  if (const Field* f = rowOf(kComments, kind)) {
    if (strnlen(comment, f->text.width + 1) > f->text.width) return RES_INVALID_VALUE;
    void* r = nullptr;
    if (std::uint32_t e = writeRec(t, object, kind, f->size, &r)) return e;
    f->text.set(r, comment);
    return 0;
  }
  if (strnlen(comment, rec::property::text.width + 1) > rec::property::text.width) return RES_INVALID_VALUE;
  std::uint64_t owner = propertyOwner(t, object), property = 0;
  if (!owner) return RES_DB_INCONSISTENT;
  if (std::uint32_t e = eid(srv_PropertyIdGet(t, owner, &property))) return e;
  // The first comment set creates the property object, even when that comment is empty. It has to
  // be linked to the owner as well as created under it; later calls find it and only rewrite its
  // text.
  if (!property) {
    if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PROPERTY, rec::property::kSize, owner, &property))) return e;
    if (std::uint32_t e = eid(tms_InverseLinkSet(t, ILK_PROPERTY, owner, property))) return e;
  }
  void* p = nullptr;
  if (std::uint32_t e = writeRec(t, property, OK_PROPERTY, rec::property::kSize, &p)) return e;
  rec::property::text.set(p, comment);
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_ObjectCommentGet(uint16_t t, uint64_t object, char* text) {
  MORRIN_INJECT("srv_ObjectCommentGet", F_COMMENT_GET);
  if (!text) return answer(TMS_BAD_ARGUMENT, F_COMMENT_GET);
  return answer(commentOf(t, object, text), F_COMMENT_GET);
}

// Null is refused, but an empty string is a valid comment and clears the stored one.
uint64_t srv_ObjectCommentSet(uint16_t t, uint64_t object, const char* comment) {
  MORRIN_INJECT("srv_ObjectCommentSet", F_COMMENT_SET);
  if (!comment) return answer(TMS_BAD_ARGUMENT, F_COMMENT_SET);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_COMMENT_SET);
  // The write goes through n.t(), the nested scope's handle, not the caller's t; on failure the
  // function returns without reaching the commit.
  if (std::uint32_t e = setComment(n.t(), object, comment)) return answer(e, F_COMMENT_SET);
  return answer(n.commit(), F_COMMENT_SET);
}

// Comment and author are required, and a failure there ends the call with the record only partly
// filled. Stamps and name are optional: if they cannot be read, their bytes stay zero and the call
// still succeeds.
uint64_t srv_ObjectPropertiesGet(uint16_t t, uint64_t object, void* record) {
  MORRIN_INJECT("srv_ObjectPropertiesGet", F_PROPERTIES_GET);
  if (!record) return answer(TMS_BAD_ARGUMENT, F_PROPERTIES_GET);
  auto* out = static_cast<std::uint8_t*>(record);
  std::memset(out, 0, SRV_PROPERTIES_SIZE);
  char comment[SRV_COMMENT_SIZE];
  if (std::uint32_t e = commentOf(t, object, comment)) return answer(e, F_PROPERTIES_GET);
  // Only the characters are copied; the zeros from the memset above end a shorter text.
  std::memcpy(out + SRV_PROPERTIES_COMMENT, comment, strnlen(comment, 256));
  char author[SRV_AUTHOR_SIZE] = {};
  // The author call's result is returned as it came, not wrapped in this function's own code.
  if (std::uint64_t r = srv_ObjectAuthorGet(t, object, author); eid(r)) return r;
  std::memcpy(out + SRV_PROPERTIES_AUTHOR, author, strnlen(author, SRV_AUTHOR_SIZE - 1));
  std::uint64_t program = 0;
  const void* p = nullptr;
  if (eid(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program)) == 0 &&
      readRec(t, program, OK_PROGRAM, rec::program::kSize, &p) == 0) {
    rec::program::alterStamp.get(p, out + SRV_PROPERTIES_STAMP1);
    rec::program::structStamp.get(p, out + SRV_PROPERTIES_STAMP2);
  }
  std::int32_t kind = kindOf(object);
  // The kind is widened to 32 bits and copied bytewise, so its offset in the block needs no
  // alignment.
  std::memcpy(out + SRV_PROPERTIES_VALUE, &kind, sizeof kind);
  // Kinds outside kNames, such as parameters and global variables, leave the name field empty.
  if (const Field* f = rowOf(kNames, static_cast<std::uint16_t>(kind))) {
    const void* r = nullptr;
    if (readRec(t, object, f->kind, f->size, &r) == 0)
      f->text.get(r, reinterpret_cast<char*>(out + SRV_PROPERTIES_NAME), SRV_PROPERTIES_NAME_SIZE);
  }
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
