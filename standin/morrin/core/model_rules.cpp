// The server's object model as the store checks a project folder's rows
// against it: only what the server's creators always make and its renames and
// moves keep, for objects owned as the server owns them. A CPU hangs under
// its project and is named by its CPU name key there; a chart hangs in the
// hierarchy (under its CPU, a folder or the chart it is nested in) and is
// named by its chart key under its CPU and under its project, each with the
// name in its record. A runtime task hangs in its program's run sequence
// and is named by its task key under its program; a runtime group and a block
// type are named by their keys under their program (a group may stand outside
// any run sequence, a type outside any family). A run sequence holds only
// the program's tasks, and below a task or a group its groups and run-sequence
// elements. A block stands in its chart body's content and a block's
// parameter in the block's, as does a chart body's interface parameter in
// the body's and a structure's element in its parameter's; what a content
// list may hold is listed whole. An SFC step, transition, branch, loop, jump,
// named sequence, trigger, action, condition, logic element or operand stands
// in the element tree, what each element may hold there is listed whole, and
// a top sequence's step and transition lists hold only steps and transitions
// (a selective branch, its transition sequences and the other branches made
// in a branch's sequence included). A trigger's structure holds its element
// types. A control module, variable, message or assignment made below a
// module or variable hangs in its control hierarchy, which holds only those
// (and a variable's sub-objects); a subroutine hangs in its sequence's and
// is named by its key there. A declaration folder hangs under
// the declaration pool, an enumeration type, unit or equipment property type
// in its folder's content and is named by its key under the pool, an
// enumeration value under its type, an equipment property in its folder,
// named by its key there; a plant object's properties folder is named under
// its project by the two descriptors its record keeps.
//
// Left without a rule, as the server does not always keep one: a control
// module under a CPU is keyed by none of the server's creators, while a
// project library's modules are keyed under its program by their name or
// by their function name (two fields of the record); a copy of a function
// type is unkeyed, and a control variable never keyed; an enumeration
// value has no key (its name is unique among its type's values); the
// server makes no parameter owned by a chart, a program or the project; the
// outer structure type of a trigger hangs in no list. Handed to the store
// when the server's library is loaded, before any database is opened.
#include "quassel/model_checks.h"

#include "talvex/kinds.h"

#include "records/as_task.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/ctrl_module.h"
#include "records/enum_type.h"
#include "records/equip_prop.h"
#include "records/equip_prop_type.h"
#include "records/equip_props_folder.h"
#include "records/proc_group.h"
#include "records/unit.h"

namespace talvex::morrin::model_rules {

namespace {

// A CPU's owner is its project; a chart's owner is its CPU's program, as are
// a task's, a group's and a block type's.
constexpr std::uint16_t kCpuToProject = 1;
constexpr std::uint16_t kToProgram = 1;
constexpr std::uint16_t kChartToCpu = 2;
constexpr std::uint16_t kChartToProject = 3;
constexpr std::uint16_t kToOwner = 1;

// The kind of a control variable's sub-objects (no name of its own).
constexpr std::uint16_t kCtrlSubObject = 111;

constexpr TmsModelLink kLinks[] = {
    {LK_PROJECT_CPU, OK_PROJECT, OK_CPU},
    // A program runs its tasks; a task or a group runs groups and run-sequence elements.
    {LK_RUN_SEQ, OK_PROGRAM, OK_AS_TASK},
    {LK_RUN_SEQ, OK_AS_TASK, OK_PROC_GROUP},
    {LK_RUN_SEQ, OK_AS_TASK, OK_PROC_SEQ_ELEM},
    {LK_RUN_SEQ, OK_PROC_GROUP, OK_PROC_GROUP},
    {LK_RUN_SEQ, OK_PROC_GROUP, OK_PROC_SEQ_ELEM},
    // A top sequence of an SFC numbers its steps and its transitions in a
    // list of each.
    {LK_SEQ_STEP, OK_S_SEQ, OK_STEP},
    {LK_SEQ_STEP, OK_T_SEQ, OK_STEP},
    {LK_SEQ_STEP, OK_SEQ, OK_STEP},
    {LK_SEQ_TRANSITION, OK_S_SEQ, OK_TRANSITION},
    {LK_SEQ_TRANSITION, OK_T_SEQ, OK_TRANSITION},
    {LK_SEQ_TRANSITION, OK_SEQ, OK_TRANSITION},
    // A chart body holds its blocks, its interface parameters and the bodies
    // of the charts nested in it; a block its parameters; a structured
    // parameter its elements; a structured parameter type of a sequence
    // trigger its element types; a Y5 DB its elements; each declaration
    // folder the declarations of its kind.
    {LK_CONTENT, OK_JIX_BODY, OK_BLOCK},
    {LK_CONTENT, OK_JIX_BODY, OK_PARA},
    {LK_CONTENT, OK_SFC_BODY, OK_PARA},
    {LK_CONTENT, OK_JIX_BODY, OK_JIX_BODY},
    {LK_CONTENT, OK_JIX_BODY, OK_SFC_BODY},
    {LK_CONTENT, OK_SFC_BODY, OK_JIX_BODY},
    {LK_CONTENT, OK_SFC_BODY, OK_SFC_BODY},
    {LK_CONTENT, OK_BLOCK, OK_PARA},
    {LK_CONTENT, OK_PARA, OK_PARA},
    {LK_CONTENT, OK_PARA_TYPE, OK_PARA_TYPE},
    {LK_CONTENT, OK_Y5_DB, OK_Y5_DB_ELEMENT},
    {LK_CONTENT, OK_ENUM_TYPES_FOLDER, OK_ENUM_TYPE},
    {LK_CONTENT, OK_UNITS_FOLDER, OK_UNIT},
    {LK_CONTENT, OK_EQUIP_PROP_TYPES_FOLDER, OK_EQUIP_PROP_TYPE},
    // The SFC element tree: a chart body or SFC type holds its named
    // sequences (a main sequence of older data) and actions; a branch, loop
    // or jump its step or transition sequences; a sequence its steps,
    // transitions, branches, loops and jumps, a named sequence also its
    // trigger and actions; a step its actions; a transition or trigger its
    // condition, with the logic below it; an operand stands under any element
    // of the tree but an operand.
    {LK_ELEMENT, OK_SFC_BODY, OK_SEQ},
    {LK_ELEMENT, OK_BLOCK_TYPE, OK_SEQ},
    {LK_ELEMENT, OK_SFC_BODY, OK_S_SEQ},
    {LK_ELEMENT, OK_BLOCK_TYPE, OK_S_SEQ},
    {LK_ELEMENT, OK_SFC_BODY, OK_ACTION},
    {LK_ELEMENT, OK_BLOCK_TYPE, OK_ACTION},
    {LK_ELEMENT, OK_SIMULTANOUS_SEQ, OK_S_SEQ},
    {LK_ELEMENT, OK_SELECTION_SEQ, OK_S_SEQ},
    {LK_ELEMENT, OK_LOOP, OK_S_SEQ},
    {LK_ELEMENT, OK_JUMP, OK_S_SEQ},
    {LK_ELEMENT, OK_SIMULTANOUS_SEQ, OK_T_SEQ},
    {LK_ELEMENT, OK_SELECTION_SEQ, OK_T_SEQ},
    {LK_ELEMENT, OK_LOOP, OK_T_SEQ},
    {LK_ELEMENT, OK_JUMP, OK_T_SEQ},
    {LK_ELEMENT, OK_S_SEQ, OK_SIMULTANOUS_SEQ},
    {LK_ELEMENT, OK_T_SEQ, OK_SIMULTANOUS_SEQ},
    {LK_ELEMENT, OK_SEQ, OK_SIMULTANOUS_SEQ},
    {LK_ELEMENT, OK_S_SEQ, OK_SELECTION_SEQ},
    {LK_ELEMENT, OK_T_SEQ, OK_SELECTION_SEQ},
    {LK_ELEMENT, OK_SEQ, OK_SELECTION_SEQ},
    {LK_ELEMENT, OK_S_SEQ, OK_LOOP},
    {LK_ELEMENT, OK_T_SEQ, OK_LOOP},
    {LK_ELEMENT, OK_SEQ, OK_LOOP},
    {LK_ELEMENT, OK_S_SEQ, OK_JUMP},
    {LK_ELEMENT, OK_T_SEQ, OK_JUMP},
    {LK_ELEMENT, OK_SEQ, OK_JUMP},
    {LK_ELEMENT, OK_S_SEQ, OK_STEP},
    {LK_ELEMENT, OK_T_SEQ, OK_STEP},
    {LK_ELEMENT, OK_SEQ, OK_STEP},
    {LK_ELEMENT, OK_S_SEQ, OK_TRANSITION},
    {LK_ELEMENT, OK_T_SEQ, OK_TRANSITION},
    {LK_ELEMENT, OK_SEQ, OK_TRANSITION},
    {LK_ELEMENT, OK_SEQ, OK_SEQ_TRIGGER},
    {LK_ELEMENT, OK_SEQ, OK_ACTION},
    {LK_ELEMENT, OK_STEP, OK_ACTION},
    {LK_ELEMENT, OK_TRANSITION, OK_CONDITION},
    {LK_ELEMENT, OK_SEQ_TRIGGER, OK_CONDITION},
    {LK_ELEMENT, OK_CONDITION, OK_BOOLEAN_EXPRESSION},
    {LK_ELEMENT, OK_BOOLEAN_EXPRESSION, OK_BOOLEAN_EXPRESSION},
    {LK_ELEMENT, OK_BOOLEAN_EXPRESSION, OK_COMPARISON},
    {LK_ELEMENT, OK_ACTION, OK_ASSIGNMENT_STATEMENT},
    {LK_ELEMENT, OK_CONDITION, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_S_SEQ, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_T_SEQ, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_SIMULTANOUS_SEQ, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_SELECTION_SEQ, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_LOOP, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_ASSIGNMENT_STATEMENT, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_BOOLEAN_EXPRESSION, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_COMPARISON, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_ACTION, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_TRANSITION, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_STEP, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_JUMP, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_SEQ_TRIGGER, OK_PRIM_EXPR},
    {LK_ELEMENT, OK_SEQ, OK_PRIM_EXPR},
    // The control hierarchy: a control module or variable holds modules,
    // variables, messages and assignments made below it (and copies of
    // function types with their pins); a variable its sub-objects, which
    // hold others; a sequence its subroutines.
    {LK_CTRL_HIERARCHY, OK_CTRL_MODULE, OK_CTRL_MODULE},
    {LK_CTRL_HIERARCHY, OK_CTRL_MODULE, OK_CTRL_VARIABLE},
    {LK_CTRL_HIERARCHY, OK_CTRL_MODULE, OK_MESSAGE},
    {LK_CTRL_HIERARCHY, OK_CTRL_MODULE, OK_CTRL_MODULE_ASSIGNMENT},
    {LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE, OK_CTRL_MODULE},
    {LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE, OK_CTRL_VARIABLE},
    {LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE, OK_MESSAGE},
    {LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE, OK_CTRL_MODULE_ASSIGNMENT},
    {LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE, kCtrlSubObject},
    {LK_CTRL_HIERARCHY, kCtrlSubObject, kCtrlSubObject},
    {LK_CTRL_HIERARCHY, OK_SEQ, OK_CTRL_MODULE},
    {LK_CTRL_HIERARCHY, OK_S_SEQ, OK_CTRL_MODULE},
    {LK_CTRL_HIERARCHY, OK_T_SEQ, OK_CTRL_MODULE},
    // The declaration pool holds its folders; an enumeration type its
    // values; a properties folder its properties, each also listed under its
    // property type.
    {LK_DECL_FOLDER, OK_GLOBAL_DECL_POOL, OK_ENUM_TYPES_FOLDER},
    {LK_DECL_FOLDER, OK_GLOBAL_DECL_POOL, OK_UNITS_FOLDER},
    {LK_DECL_FOLDER, OK_GLOBAL_DECL_POOL, OK_EQUIP_PROP_TYPES_FOLDER},
    {LK_ENUM_VALUE, OK_ENUM_TYPE, OK_ENUM_VALUE},
    {LK_EQUIP_PROPS, OK_EQUIP_PROPS_FOLDER, OK_EQUIP_PROP},
    {LK_EQUIP_PROP_TYPE, OK_EQUIP_PROP_TYPE, OK_EQUIP_PROP},
};

constexpr TmsModelHang kHangs[] = {
    {OK_CPU, OK_PROJECT, LK_PROJECT_CPU, OK_PROJECT},
    {OK_CHART, OK_PROGRAM, LK_HIERARCHY, 0},
    {OK_AS_TASK, OK_PROGRAM, LK_RUN_SEQ, 0},
    // A block stands in the content of a chart body; a block's parameter in
    // the block's content.
    {OK_BLOCK, OK_JIX_BODY, LK_CONTENT, OK_JIX_BODY},
    {OK_PARA, OK_BLOCK, LK_CONTENT, OK_BLOCK},
    // An SFC step or transition made in a sequence stands in the element
    // tree (moves may take it to another sequence).
    {OK_STEP, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_STEP, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_STEP, OK_SEQ, LK_ELEMENT, 0},
    {OK_TRANSITION, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_TRANSITION, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_TRANSITION, OK_SEQ, LK_ELEMENT, 0},
    // The other SFC elements stand in the element tree under the element
    // they were made in, or where a move of their branch took them: a
    // sequence's branches, loops, jumps, actions and trigger; a branch's,
    // loop's or jump's sequences; a step's, a body's or a type's actions; a
    // transition's or trigger's condition and the logic below it; the
    // operands of logic elements and actions.
    {OK_S_SEQ, OK_SFC_BODY, LK_ELEMENT, 0},
    {OK_S_SEQ, OK_SIMULTANOUS_SEQ, LK_ELEMENT, 0},
    {OK_S_SEQ, OK_LOOP, LK_ELEMENT, 0},
    {OK_S_SEQ, OK_JUMP, LK_ELEMENT, 0},
    {OK_T_SEQ, OK_LOOP, LK_ELEMENT, 0},
    {OK_T_SEQ, OK_JUMP, LK_ELEMENT, 0},
    {OK_SIMULTANOUS_SEQ, OK_SEQ, LK_ELEMENT, 0},
    {OK_SIMULTANOUS_SEQ, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_SIMULTANOUS_SEQ, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_SELECTION_SEQ, OK_SEQ, LK_ELEMENT, 0},
    {OK_SELECTION_SEQ, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_SELECTION_SEQ, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_S_SEQ, OK_SELECTION_SEQ, LK_ELEMENT, 0},
    {OK_T_SEQ, OK_SELECTION_SEQ, LK_ELEMENT, 0},
    {OK_T_SEQ, OK_SIMULTANOUS_SEQ, LK_ELEMENT, 0},
    {OK_LOOP, OK_SEQ, LK_ELEMENT, 0},
    {OK_LOOP, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_LOOP, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_JUMP, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_JUMP, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_JUMP, OK_SEQ, LK_ELEMENT, 0},
    {OK_SEQ, OK_SFC_BODY, LK_ELEMENT, 0},
    {OK_SEQ, OK_BLOCK_TYPE, LK_ELEMENT, 0},
    {OK_SEQ_TRIGGER, OK_SEQ, LK_ELEMENT, 0},
    {OK_CONDITION, OK_TRANSITION, LK_ELEMENT, 0},
    {OK_CONDITION, OK_SEQ_TRIGGER, LK_ELEMENT, 0},
    {OK_ACTION, OK_STEP, LK_ELEMENT, 0},
    {OK_ACTION, OK_SEQ, LK_ELEMENT, 0},
    {OK_ACTION, OK_SFC_BODY, LK_ELEMENT, 0},
    {OK_BOOLEAN_EXPRESSION, OK_CONDITION, LK_ELEMENT, 0},
    {OK_BOOLEAN_EXPRESSION, OK_BOOLEAN_EXPRESSION, LK_ELEMENT, 0},
    {OK_COMPARISON, OK_BOOLEAN_EXPRESSION, LK_ELEMENT, 0},
    {OK_ASSIGNMENT_STATEMENT, OK_ACTION, LK_ELEMENT, 0},
    {OK_PRIM_EXPR, OK_ACTION, LK_ELEMENT, 0},
    {OK_PRIM_EXPR, OK_ASSIGNMENT_STATEMENT, LK_ELEMENT, 0},
    {OK_PRIM_EXPR, OK_COMPARISON, LK_ELEMENT, 0},
    // The operand of a function invocation's pin is tied to the pin.
    {OK_PRIM_EXPR, OK_CTRL_VARIABLE, LK_CTRL_TIE, OK_CTRL_VARIABLE},
    // A parameter of a chart body's interface (a Jix chart's, or a sequence
    // trigger's in an SFC body) stands in its content, an element of a
    // structure in its parameter's (interface moves may take either into
    // another structure).
    {OK_PARA, OK_JIX_BODY, LK_CONTENT, 0},
    {OK_PARA, OK_SFC_BODY, LK_CONTENT, 0},
    {OK_PARA, OK_PARA, LK_CONTENT, 0},
    // The element types of a sequence trigger's structure.
    {OK_PARA_TYPE, OK_PARA_TYPE, LK_CONTENT, OK_PARA_TYPE},
    // A control module or variable made below another hangs in its control
    // hierarchy, as does a subroutine under its named sequence.
    {OK_CTRL_MODULE, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, OK_CTRL_MODULE},
    {OK_CTRL_MODULE, OK_CTRL_VARIABLE, LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE},
    {OK_CTRL_MODULE, OK_SEQ, LK_CTRL_HIERARCHY, OK_SEQ},
    {OK_CTRL_MODULE, OK_S_SEQ, LK_CTRL_HIERARCHY, OK_S_SEQ},
    {OK_CTRL_MODULE, OK_T_SEQ, LK_CTRL_HIERARCHY, OK_T_SEQ},
    {OK_MESSAGE, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, OK_CTRL_MODULE},
    {OK_MESSAGE, OK_CTRL_VARIABLE, LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE},
    {OK_CTRL_MODULE_ASSIGNMENT, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, OK_CTRL_MODULE},
    {OK_CTRL_MODULE_ASSIGNMENT, OK_CTRL_VARIABLE, LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE},
    {OK_CTRL_VARIABLE, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, OK_CTRL_MODULE},
    {OK_CTRL_VARIABLE, OK_CTRL_VARIABLE, LK_CTRL_HIERARCHY, OK_CTRL_VARIABLE},
    // Declarations: each folder under the pool, each enumeration type, unit
    // and property type in its folder's content, each value under its
    // enumeration type, each property in its properties folder.
    {OK_ENUM_TYPES_FOLDER, OK_GLOBAL_DECL_POOL, LK_DECL_FOLDER, OK_GLOBAL_DECL_POOL},
    {OK_UNITS_FOLDER, OK_GLOBAL_DECL_POOL, LK_DECL_FOLDER, OK_GLOBAL_DECL_POOL},
    {OK_EQUIP_PROP_TYPES_FOLDER, OK_GLOBAL_DECL_POOL, LK_DECL_FOLDER, OK_GLOBAL_DECL_POOL},
    {OK_ENUM_TYPE, OK_GLOBAL_DECL_POOL, LK_CONTENT, OK_ENUM_TYPES_FOLDER},
    {OK_UNIT, OK_GLOBAL_DECL_POOL, LK_CONTENT, OK_UNITS_FOLDER},
    {OK_EQUIP_PROP_TYPE, OK_GLOBAL_DECL_POOL, LK_CONTENT, OK_EQUIP_PROP_TYPES_FOLDER},
    {OK_ENUM_VALUE, OK_ENUM_TYPE, LK_ENUM_VALUE, OK_ENUM_TYPE},
    {OK_EQUIP_PROP, OK_EQUIP_PROPS_FOLDER, LK_EQUIP_PROPS, OK_EQUIP_PROPS_FOLDER},
};

// A name key: the record's name field, kept as padded text.
constexpr TmsModelKey nameKey(std::uint16_t kind, std::uint16_t ownerKind, std::uint16_t keyKind,
                              std::uint16_t keyOwnerKind, std::uint16_t levels, std::size_t off, std::size_t width) {
  return {kind, ownerKind, keyKind, keyOwnerKind, levels, TMS_MODEL_TEXT_PADDED, static_cast<std::uint32_t>(off),
          static_cast<std::uint32_t>(width)};
}

// A descriptor key of an object of the project: the six words of the
// descriptor its record keeps at off, in hexadecimal.
constexpr TmsModelKey odKey(std::uint16_t kind, std::uint16_t keyKind, std::size_t off) {
  return {kind, OK_PROJECT, keyKind, OK_PROJECT, kToOwner, TMS_MODEL_TEXT_HEX_WORDS, static_cast<std::uint32_t>(off),
          6 * 4};
}

constexpr TmsModelKey kKeys[] = {
    nameKey(OK_CPU, OK_PROJECT, KK_CPU_NAME, OK_PROJECT, kCpuToProject, rec::cpu::name.off, rec::cpu::name.width),
    nameKey(OK_CHART, OK_PROGRAM, KK_CHART, OK_CPU, kChartToCpu, rec::chart::name.off, rec::chart::name.width),
    nameKey(OK_CHART, OK_PROGRAM, KK_CHART, OK_PROJECT, kChartToProject, rec::chart::name.off,
            rec::chart::name.width),
    nameKey(OK_AS_TASK, OK_PROGRAM, KK_AS_TASK_NAME, OK_PROGRAM, kToProgram, rec::as_task::name.off,
            rec::as_task::name.width),
    nameKey(OK_PROC_GROUP, OK_PROGRAM, KK_PROC_GROUP, OK_PROGRAM, kToProgram, rec::proc_group::name.off,
            rec::proc_group::name.width),
    nameKey(OK_BLOCK_TYPE, OK_PROGRAM, KK_BLOCK_TYPE, OK_PROGRAM, kToProgram, rec::block_type::name.off,
            rec::block_type::name.width),
    // Declarations are named by their keys under the pool (made with an
    // empty name, renamed with their key), properties under their folder.
    nameKey(OK_ENUM_TYPE, OK_GLOBAL_DECL_POOL, KK_ENUM_TYPE, OK_GLOBAL_DECL_POOL, kToOwner, rec::enum_type::name.off,
            rec::enum_type::name.width),
    nameKey(OK_UNIT, OK_GLOBAL_DECL_POOL, KK_UNIT, OK_GLOBAL_DECL_POOL, kToOwner, rec::unit::name.off,
            rec::unit::name.width),
    nameKey(OK_EQUIP_PROP_TYPE, OK_GLOBAL_DECL_POOL, KK_EQUIP_PROP_TYPE, OK_GLOBAL_DECL_POOL, kToOwner,
            rec::equip_prop_type::name.off, rec::equip_prop_type::name.width),
    nameKey(OK_EQUIP_PROP, OK_EQUIP_PROPS_FOLDER, KK_EQUIP_PROP, OK_EQUIP_PROPS_FOLDER, kToOwner,
            rec::equip_prop::name.off, rec::equip_prop::name.width),
    // A subroutine is named by its key under the sequence that holds it.
    nameKey(OK_CTRL_MODULE, OK_SEQ, KK_SUBROUTINE_NAME, OK_SEQ, kToOwner, rec::ctrl_module::name.off,
            rec::ctrl_module::name.width),
    nameKey(OK_CTRL_MODULE, OK_S_SEQ, KK_SUBROUTINE_NAME, OK_S_SEQ, kToOwner, rec::ctrl_module::name.off,
            rec::ctrl_module::name.width),
    nameKey(OK_CTRL_MODULE, OK_T_SEQ, KK_SUBROUTINE_NAME, OK_T_SEQ, kToOwner, rec::ctrl_module::name.off,
            rec::ctrl_module::name.width),
    // A plant object's properties folder is found under its project by the
    // descriptor of its host object and by its plant object's, each kept in
    // its record.
    odKey(OK_EQUIP_PROPS_FOLDER, KK_EQUIP_PROPS_FOLDER_OD, rec::equip_props_folder::kOwnOd),
    odKey(OK_EQUIP_PROPS_FOLDER, KK_EQUIP_PROPS_OF_PLANT, rec::equip_props_folder::kPlantOd),
};

constexpr TmsModel kModel = {kLinks, sizeof kLinks / sizeof *kLinks, kHangs, sizeof kHangs / sizeof *kHangs,
                             kKeys,  sizeof kKeys / sizeof *kKeys};

struct HandedOver {
  HandedOver() { tms_ModelSet(&kModel); }
};
const HandedOver kHandedOver;

}  // namespace

}  // namespace talvex::morrin::model_rules
