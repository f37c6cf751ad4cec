// What the baf_ readers share: function ids, the block walk of one block type
// by its name, the shared fields of the block records, parameter values read
// by name and the quote stripping of value texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <talvex/baf.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/params/para_select.h>
#include <quassel.h>

#include "gl_error.h"
#include "text_copy.h"

namespace talvex::baf {

constexpr std::int32_t fid(std::int32_t number) { return functionId(MOD_BAF, number); }

// Answers of the key walks.
constexpr std::uint32_t kKeyItem = 0;
constexpr std::uint32_t kKeyLast = 22;
constexpr std::uint32_t kKeyNotThere = 21;
constexpr std::uint32_t kKeyEnd = 29;

inline bool delivered(std::uint32_t e) { return e == kKeyItem || e == kKeyLast; }
inline bool ended(std::uint32_t e) { return e == kKeyNotThere || e == kKeyEnd; }

// One step of the walk over the blocks of the block type named typeName in
// the program that holds owner (a program itself, or any object of one): the
// type is looked up on every step, its blocks are walked by their keys under
// it. A program without such a type answers the look-up's 21.
std::uint64_t typeBlocksStep(std::uint16_t t, std::int32_t mode, std::uint64_t owner, const char* typeName,
                             TmsFilter filter, void* cursor, std::uint64_t* block);

// Where the block-record filling records its failures.
struct FillAt {
  std::uint16_t kind, name, parent, parentName, dmName, address, mapping;
};

// The fields every block record starts with (BAF_BLOCK_FIELDS).
struct BlockHead {
  BAF_BLOCK_FIELDS
};
static_assert(sizeof(BlockHead) == 560);

// Fills the shared fields of a block record. Answers 0 or the call's failure.
std::uint64_t blockHeadFill(Call& c, std::uint64_t block, BlockHead* head, const FillAt& at);

// Where a parameter read records: no such parameter, another failure of the
// look-up, the attribute read.
struct ParaAt {
  std::uint16_t missing, other, read;
};

// The id of a block's parameter by name. Answers 0 or the call's failure
// (RES_DB_INCONSISTENT when the block has no such parameter).
std::uint64_t paraFind(Call& c, std::uint64_t block, const char* name, std::uint16_t missing, std::uint16_t other,
                       std::uint64_t* para);

// A parameter's attribute record (SRV_PARA_ATTRIBUTES_SIZE bytes) by name.
std::uint64_t paraRead(Call& c, std::uint64_t block, const char* name, const ParaAt& at, std::uint64_t* para,
                       std::uint8_t* attributes);

// The value text of a parameter's attribute record (257 bytes).
void valueTextOf(const std::uint8_t* attributes, char* text);

// Decimal text of a slot number appended to a name.
void slotName(char* dst, std::size_t size, const char* prefix, int n, const char* suffix = "");

}  // namespace talvex::baf
