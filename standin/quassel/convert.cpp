// Conversion of objects written with an older record layout: a record shorter
// than the current layout of its kind is grown to it, the new fields zero.
#include <quassel.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <talvex/results.h>

#include "answer.h"
#include "layouts.h"
#include "records/all.h"
#include "store.h"

using talvex::quassel::answer;

namespace {

constexpr std::int32_t F_WRITE_CHECK = 0xE0720, F_CONVERT = 0xE0721;

// One row of the size table. Age is judged by size alone: a record counts as older only when it
// has fewer bytes than the size listed for its kind.
struct Layout {
  std::uint16_t kind;
  std::size_t size;
};

// The current layout size of every kind with a fixed record layout.
#define TALVEX_LAYOUT(ns) Layout{talvex::rec::ns::kKind, talvex::rec::ns::kSize}
constexpr Layout kLayouts[] = {
    TALVEX_LAYOUT(action),
    TALVEX_LAYOUT(alarm_message),
    TALVEX_LAYOUT(as_task),
    TALVEX_LAYOUT(assignment_statement),
    TALVEX_LAYOUT(attribute),
    TALVEX_LAYOUT(block),
    TALVEX_LAYOUT(block_type),
    TALVEX_LAYOUT(boolean_expression),
    TALVEX_LAYOUT(breakpoint),
    TALVEX_LAYOUT(chart),
    TALVEX_LAYOUT(comparison),
    TALVEX_LAYOUT(condition),
    TALVEX_LAYOUT(connection),
    TALVEX_LAYOUT(cpu),
    TALVEX_LAYOUT(ctrl_module),
    TALVEX_LAYOUT(ctrl_variable),
    TALVEX_LAYOUT(data_type),
    TALVEX_LAYOUT(em_binding),
    TALVEX_LAYOUT(em_block_values),
    TALVEX_LAYOUT(em_para_type),
    TALVEX_LAYOUT(em_type),
    TALVEX_LAYOUT(enum_type),
    TALVEX_LAYOUT(enum_value),
    TALVEX_LAYOUT(equip_prop),
    TALVEX_LAYOUT(equip_prop_type),
    TALVEX_LAYOUT(equip_props_folder),
    TALVEX_LAYOUT(family),
    TALVEX_LAYOUT(footer),
    TALVEX_LAYOUT(footer_texts),
    TALVEX_LAYOUT(global_var),
    TALVEX_LAYOUT(hier_element),
    TALVEX_LAYOUT(hier_node),
    TALVEX_LAYOUT(ik_config),
    TALVEX_LAYOUT(ik_connection),
    TALVEX_LAYOUT(ik_object),
    TALVEX_LAYOUT(jix_body),
    TALVEX_LAYOUT(para),
    TALVEX_LAYOUT(para_type),
    TALVEX_LAYOUT(prim_expr),
    TALVEX_LAYOUT(proc_group),
    TALVEX_LAYOUT(proc_seq_elem),
    TALVEX_LAYOUT(program),
    TALVEX_LAYOUT(project),
    TALVEX_LAYOUT(property),
    TALVEX_LAYOUT(q2_block_map),
    TALVEX_LAYOUT(q2_dest_block_props),
    TALVEX_LAYOUT(q2_mapping),
    TALVEX_LAYOUT(q2_task_map),
    TALVEX_LAYOUT(resource),
    TALVEX_LAYOUT(uda),
    TALVEX_LAYOUT(scope),
    TALVEX_LAYOUT(seq),
    TALVEX_LAYOUT(seq_trigger),
    TALVEX_LAYOUT(sfc_body),
    TALVEX_LAYOUT(step),
    TALVEX_LAYOUT(text_block),
    TALVEX_LAYOUT(transition),
    TALVEX_LAYOUT(unit),
    TALVEX_LAYOUT(watch_list),
    TALVEX_LAYOUT(y5_db),
    TALVEX_LAYOUT(y5_db_elem),
    TALVEX_LAYOUT(y5_dest_block_props),
    TALVEX_LAYOUT(y5_fb),
    TALVEX_LAYOUT(y5_fc),
    TALVEX_LAYOUT(y5_mapping),
    TALVEX_LAYOUT(y5_ob),
    TALVEX_LAYOUT(y5_sfb),
    TALVEX_LAYOUT(y5_sfc),
};
#undef TALVEX_LAYOUT

}  // namespace

// 0 for a kind without a fixed layout: such records are always current.
std::size_t talvex::quassel::layoutSize(std::uint16_t kind) {
  std::size_t size = 0;
  // The scan does not stop at the first match, so if two rows share a kind the larger size wins,
  // whatever their order: sizes 40 and 56 give 56.
  for (const Layout& l : kLayouts)
    if (l.kind == kind) size = std::max(size, l.size);
  return size;
}

namespace {

using talvex::quassel::layoutSize;

// The comparison is strict and unsigned. With a layout of 56 bytes, a record of 48 needs
// conversion, while one of 56 or 60 does not. A kind missing from the table has size 0, which no
// record can be shorter than.
bool needsConversion(const talvex::quassel::Object& o) { return o.record.size() < layoutSize(o.kind); }

}  // namespace

extern "C" {

// Only reports and changes nothing. The transaction is checked before the object, so its error
// wins over an unknown id; 0 means the record already has at least its layout's size.
uint64_t tms_ObjectWriteCheck(uint16_t t, uint64_t id) {
  auto& s = talvex::quassel::store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_WRITE_CHECK);
  const talvex::quassel::Object* o = s.find(id);
  if (!o) return answer(RES_NOT_FOUND, F_WRITE_CHECK);
  return needsConversion(*o) ? answer(TMS_NEEDS_CONVERSION, F_WRITE_CHECK) : 0;
}

// Refuses a bad transaction, flag or id before anything changes, then gathers the ids and resizes
// the short records one by one.
uint64_t tms_ObjectConvertForce(uint16_t t, uint64_t id, int32_t flags) {
  auto& s = talvex::quassel::store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_CONVERT);
  // Any bit besides TMS_CONVERT_CONTAINED is refused, even when the id is unknown too.
  if (flags & ~TMS_CONVERT_CONTAINED) return answer(TMS_BAD_ARGUMENT, F_CONVERT);
  const talvex::quassel::Object* o = s.find(id);
  if (!o) return answer(RES_NOT_FOUND, F_CONVERT);
  // The object itself goes in first; the walk below starts at each object's owner, so it does not
  // add it again.
  std::vector<std::uint64_t> ids{id};
  if (flags & TMS_CONVERT_CONTAINED) {
    s.forEachObject([&](const talvex::quassel::Object& x) {
      // Climbs from owner to owner until it meets id, an owner of 0 or an owner no longer in the
      // store. With id 3, object 7 owned by 5, itself owned by 3, is reached in two steps.
      for (const talvex::quassel::Object* up = x.owner ? s.find(x.owner) : nullptr; up;
           up = up->owner ? s.find(up->owner) : nullptr)
        if (up->id == id) {
          ids.push_back(x.id);
          break;
        }
    });
  }
  // Resizing waits until the walk over the store has ended, so no record changes size during it.
  for (std::uint64_t each : ids) {
    const talvex::quassel::Object* x = s.find(each);
    // Current records are skipped, so repeating a completed conversion resizes nothing.
    if (!needsConversion(*x)) continue;
    // The first failure ends the loop, and the resizes made before it are not undone here.
    if (std::uint32_t e = s.resize(t, each, static_cast<std::uint32_t>(layoutSize(x->kind))))
      return answer(e, F_CONVERT);
  }
  return 0;
}

}  // extern "C"
