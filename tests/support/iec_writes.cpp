/*
 * Turns table rows into the linked records that the IEC view's writers take. The records sit in
 * deques because adding at the end of a deque leaves earlier entries where they are, so the
 * pointers between them hold as the builder grows. Element lists come first and are known by
 * index; a row that names one gets the head of that list. Heads handed out are good only as long
 * as the builder lives.
 */
#include "iec_writes.h"

#include <cstring>

namespace tvtest {

IecStructElement* IecDescs::element(const VarRow& row) {
  IecStructElement& e = elements_.emplace_back();
  // Zeroing also makes next and structElements null, which ends the list at the last row and
  // leaves a row without elements with none.
  std::memset(&e, 0, sizeof e);
  put(e.name, row.name);
  put(e.comment, row.comment);
  put(e.initialValue, row.value);
  e.dataTypeCode = row.code;
  e.length = row.length;
  if (row.elements >= 0) e.structElements = list(row.elements);
  return &e;
}

// The list is stored after its rows are resolved, so an inner list must be made before the one
// that names it. No rows still take an index, whose head is null.
int IecDescs::elements(std::initializer_list<VarRow> rows) {
  IecStructElement* head = nullptr;
  IecStructElement* last = nullptr;
  for (const VarRow& row : rows) {
    // The first record becomes the head; each later one goes into the next field of the record
    // before it.
    IecStructElement* e = element(row);
    (last ? last->next : head) = e;
    last = e;
  }
  lists_.push_back(head);
  return static_cast<int>(lists_.size() - 1);
}

// Built from the inside out: nested(3) makes the LEAF list, then wraps it twice in NEST, and
// answers the index of the outermost list. A level of 1 or less gives the LEAF list alone.
int IecDescs::nested(int levels) {
  int inner = elements({{"LEAF", 2}});
  for (int level = 1; level < levels; ++level) inner = elements({{"NEST", 43, 0, inner}});
  return inner;
}

IecInVarType* IecDescs::inputs(std::initializer_list<VarRow> rows) {
  IecInVarType* head = nullptr;
  IecInVarType* last = nullptr;
  for (const VarRow& row : rows) {
    IecInVarType& v = ins_.emplace_back();
    std::memset(&v, 0, sizeof v);
    put(v.name, row.name);
    put(v.comment, row.comment);
    put(v.initialValue, row.value);
    v.dataTypeCode = row.code;
    v.length = row.length;
    if (row.elements >= 0) v.structElements = list(row.elements);
    // These two flags are the same for every input, as VarRow has no column for them.
    v.paramFlag = 1;
    v.linkFlag = 1;
    v.visibleFlag = row.visible;
    v.mcFlag = row.mc;
    (last ? last->next : head) = &v;
    last = &v;
  }
  return head;
}

IecOutVarType* IecDescs::outputs(std::initializer_list<VarRow> rows) {
  IecOutVarType* head = nullptr;
  IecOutVarType* last = nullptr;
  for (const VarRow& row : rows) {
    IecOutVarType& v = outs_.emplace_back();
    std::memset(&v, 0, sizeof v);
    put(v.name, row.name);
    put(v.comment, row.comment);
    put(v.initialValue, row.value);
    v.dataTypeCode = row.code;
    v.length = row.length;
    if (row.elements >= 0) v.structElements = list(row.elements);
    v.visibleFlag = row.visible;
    v.mcFlag = row.mc;
    (last ? last->next : head) = &v;
    last = &v;
  }
  return head;
}

IecUda* IecDescs::udas(std::initializer_list<std::pair<const char*, const char*>> rows) {
  IecUda* head = nullptr;
  IecUda* last = nullptr;
  for (const auto& row : rows) {
    IecUda& u = udas_.emplace_back();
    std::memset(&u, 0, sizeof u);
    put(u.name, row.first);
    put(u.value, row.second);
    (last ? last->next : head) = &u;
    last = &u;
  }
  return head;
}

IecTaskName* IecDescs::tasks(std::initializer_list<const char*> names) {
  IecTaskName* head = nullptr;
  IecTaskName* last = nullptr;
  for (const char* name : names) {
    IecTaskName& n = tasks_.emplace_back();
    std::memset(&n, 0, sizeof n);
    put(n.name, name);
    (last ? last->next : head) = &n;
    last = &n;
  }
  return head;
}

// The description is returned by value but only points to the variable lists, so the builder that
// made them must outlive it.
IecFbTypeDesc IecDescs::fbType(const char* name, IecInVarType* in, IecInVarType* inOut, IecOutVarType* out) {
  IecFbTypeDesc d;
  std::memset(&d, 0, sizeof d);
  put(d.name, name);
  put(d.comment, "type comment");
  d.grafType = 1;
  d.interfaceTimeStamp[0] = 7;
  d.interfaceTimeStamp[5] = 9;
  d.inVars = in;
  d.inOutVars = inOut;
  d.outVars = out;
  return d;
}

}  // namespace tvtest
