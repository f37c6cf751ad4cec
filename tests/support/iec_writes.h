// Descriptions for the IEC view's writers built from tables: variables,
// STRUCT elements (nested), attributes and task names, kept alive by the
// builder and linked in the order given.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

#include <talvex/iec.h>

namespace tvtest {

// One variable or STRUCT element: name, data type code, length, and for a
// STRUCT (43) the index of its element list in the builder (-1: none).
struct VarRow {
  const char* name;
  std::int32_t code;
  std::uint16_t length = 0;
  int elements = -1;
  std::int32_t visible = 1;
  std::int32_t mc = 0;
  const char* value = "";
  const char* comment = "";
};

class IecDescs {
 public:
  // An element list; its index for VarRow::elements.
  int elements(std::initializer_list<VarRow> rows);
  IecInVarType* inputs(std::initializer_list<VarRow> rows);
  IecOutVarType* outputs(std::initializer_list<VarRow> rows);
  IecUda* udas(std::initializer_list<std::pair<const char*, const char*>> rows);
  IecTaskName* tasks(std::initializer_list<const char*> names);
  // A STRUCT element list nested levels deep (each level one STRUCT element
  // holding the next, the innermost one INT element); its index.
  int nested(int levels);
  IecStructElement* list(int index) { return lists_[static_cast<std::size_t>(index)]; }

  // A description with the lists given (any may be null).
  IecFbTypeDesc fbType(const char* name, IecInVarType* in, IecInVarType* inOut, IecOutVarType* out);

 private:
  IecStructElement* element(const VarRow& row);
  std::deque<IecStructElement> elements_;
  std::deque<IecStructElement*> lists_;
  std::deque<IecInVarType> ins_;
  std::deque<IecOutVarType> outs_;
  std::deque<IecUda> udas_;
  std::deque<IecTaskName> tasks_;
};

// Copies a text into a fixed field (cut to fit, terminated).
template <std::size_t N>
void put(char (&field)[N], const char* text) {
  std::size_t i = 0;
  for (; text[i] && i + 1 < N; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = '\0';
}

}  // namespace tvtest
