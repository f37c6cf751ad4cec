// What the parameter-access walks share: the frame of their exports, the
// recursive walk over a CPU's charts down to the parameters, and the texts of
// a parameter (name or variable path, comment, owner, path) for both records.
#pragma once

#include <cstdint>
#include <functional>

#include <morrin/charts/charts.h>
#include <talvex/lst.h>

#include "lst_common.h"

namespace talvex::lst {

// The frame of the four access exports: the CPU's program walked by walk in
// the own (TM_READ_LIGHT) or the caller's transaction; 0, RES_STOPPED and
// RES_ABORTED commit, anything else aborts (RES_CALLEE_FAILED at 23).
std::uint64_t runAccessExport(std::uint64_t cpu, const void* callback, std::int32_t fid, std::uint16_t t,
                              const std::function<std::uint64_t(std::uint16_t, std::uint64_t)>& walk);

// A parameter walk: its function id, the selection filter called for every
// parameter, and the report run for a selected one.
struct ParaWalk {
  std::int32_t fid;
  Filter filter;
  std::function<std::uint64_t(std::uint16_t, std::uint64_t)> report;
};
// Walks an object (the program: the CPU's charts) down to its parameters.
std::uint64_t walkParameters(std::uint16_t t, std::uint64_t object, const ParaWalk& w);

// The logical path a report asked for last, and the root chart it belongs to.
struct ReportPath {
  std::uint64_t root = 0;
  char path[SRV_LOGICAL_PATH_SIZE] = {};
};

// Where each step of the parameter texts records its failure.
struct ParaTextLocs {
  std::uint16_t ownerMissing, ownerFailed, name, varPath, ownerKind, comment, blockRecord, blockTypeRecord, jixBody,
      sfcBody, ownerParent, symbolic, rootChart, chartId, logicalPath;
};

// The fields the texts go to (null: not filled). name holds nameSize bytes,
// comment 81, ownerName 23, ownerTypeName 25, path 257.
struct ParaTextFields {
  char* name;
  std::size_t nameSize;
  char* comment;
  std::int32_t* ownerKind;
  char* ownerName;
  char* ownerTypeName;
  char* path;
  std::int32_t* ownerFlag;
  std::uint64_t* chartId;
};

// Fills the texts of a parameter into the fields; failures are recorded in
// res at the given locations. The path of a root chart is asked once while it
// stays the one remembered in path.
std::uint64_t paraTexts(Result& res, ReportPath& path, std::uint16_t t, std::uint64_t para, const ParaTextLocs& at,
                        const ParaTextFields& out);

// The fields of an OutAccessPara and of the chart-parameter part of an
// OutAccess.
ParaTextFields fieldsOf(OutAccessPara& p);
ParaTextFields fieldsOf(OutAccess& a);

// Where the steps of the SFC-operand part of an access record their failures.
// The assigned control variable of an operand without a parent of its own:
struct AssignedLocs {
  std::uint16_t variableRecord, moduleMissing, moduleLookup, moduleRecord, parentMissing, parentLookup, otherKind,
      parentRecord, nothingAssigned, otherResult, firstParent;
};
// One topology kind (0: the step is not taken for that kind):
struct TopoLocs {
  std::uint16_t root, rootParent, firstChild, action, actionRecord, line, record, naming, value, nextChild;
};
struct OperandLocs {
  AssignedLocs assigned;
  std::uint16_t topoMissing, topoFailed, otherTopo;
  TopoLocs step, transition, trigger, seq;
  std::uint16_t chartParent, seqRecord, climb, replication, path;
  // The parameter-type report: the assigned value of a writing operand into
  // valueText; no operand position and no path.
  bool typeReport;
};

// Fills the SFC-operand part of an access record (accessKind, chartId and the
// operand variant) for one operand; failures are recorded in res.
std::uint64_t fillOperand(Result& res, std::uint16_t t, std::uint64_t operand, OutAccess* a, const OperandLocs& at);

}  // namespace talvex::lst
