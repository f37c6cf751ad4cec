// The object model a server of the store describes, so that the store can
// check the rows of a project folder against it when it loads them: which
// kinds a link kind holds, which objects always hang under a parent, and
// which key entries always name which objects by a text of their record.
// Damage that keeps every row's own rules (a list's first link row deleted,
// a key row deleted or its text changed) is found only this way.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A link kind whose every child is of a kind it may hold: each pair of its
// rows names a parent kind and a child kind it allows. A link kind with no
// row here is not checked.
typedef struct TmsModelLink {
  uint16_t link;
  uint16_t parentKind;
  uint16_t childKind;
} TmsModelLink;

// Every live object of kind whose owner is of ownerKind (objects the server
// makes; others are no part of its model) hangs under a parent of parentKind
// (0: of any kind) over link.
typedef struct TmsModelHang {
  uint16_t kind;
  uint16_t ownerKind;
  uint16_t link;
  uint16_t parentKind;
} TmsModelHang;

// How a key's text is kept in the record.
enum {
  TMS_MODEL_TEXT_PADDED = 0,     // fixed width, ended by the first NUL or the width
  TMS_MODEL_TEXT_HEX_WORDS = 1,  // 32-bit words in the machine's order, each as 8 upper-case hex digits
};

// Every live object of kind whose owner is of ownerKind is named by exactly
// one entry of keyKind in the key list of the object ownerLevels up its owner
// chain (1: its owner), which is of keyOwnerKind, and the entry's text is the
// record's field at offset of width bytes, compared byte for byte as the store
// orders keys. Every entry of keyKind in a list whose owner is of keyOwnerKind
// names a live object that a rule of that key and owner kind fits: of its
// kind and owner kind, the list's owner that rule's levels up, the field
// saying the entry's text. A record too short to hold the field (of an older
// layout, grown when the open converts it) is not judged by its text. One key
// kind may have several rules (the same objects keyed under two owners).
typedef struct TmsModelKey {
  uint16_t kind;
  uint16_t ownerKind;
  uint16_t keyKind;
  uint16_t keyOwnerKind;
  uint16_t ownerLevels;
  uint16_t textForm;
  uint32_t offset;
  uint32_t width;
} TmsModelKey;

typedef struct TmsModel {
  const TmsModelLink* links;
  uint32_t linkCount;
  const TmsModelHang* hangs;
  uint32_t hangCount;
  const TmsModelKey* keys;
  uint32_t keyCount;
} TmsModel;

// Replaces the model the store checks loaded rows against (copied; null: no
// model, nothing checked). Answers 0, or TMS_BAD_ARGUMENT (the model kept as
// it was) for a row list that is null while its count is not, or a key rule
// of another text form, with no owner level, with no width or (words) with a
// width that is no multiple of 4.
uint64_t tms_ModelSet(const TmsModel* model);

#ifdef __cplusplus
}
#endif
