// The shared helpers of the baf_ readers.
#include "baf_common.h"

#include <cstdio>

#include <morrin/charts/charts.h>
#include <morrin/client/selection.h>
#include <morrin/core/versions.h>

#include <records/para.h>

namespace talvex::baf {

// Answers the server's word unrecorded, so a caller has to take its errorId and sort it with
// delivered and ended before treating it as a failure. The cursor belongs to the caller and must
// come back unchanged on the next step.
std::uint64_t typeBlocksStep(std::uint16_t t, std::int32_t mode, std::uint64_t owner, const char* typeName,
                             TmsFilter filter, void* cursor, std::uint64_t* block) {
  *block = 0;
  std::uint64_t program = owner;
  // An owner that is itself a program is used as it is, as in the unit walk; a unit block is first
  // resolved to its program.
  if (kindOf(owner) != OK_PROGRAM)
    if (std::uint64_t r = dots_RepresentativeIdGet2(t, owner, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
      return r;
  std::uint64_t type = 0;
  std::uint64_t r = tms_KeyFind(t, program, KK_BLOCK_TYPE, typeName, nullptr, &type);
  if (failed(r)) return r;  // 21 when the program has no such type
  return tms_KeyNextWithFilter(t, mode, type, KK_BLOCK_OF_TYPE, typeName, filter, cursor, nullptr, block);
}

// Expects a zeroed record: the copies below write no terminator. The first failure stops the
// filling and leaves the earlier fields set, so clearing the record is up to the caller.
std::uint64_t blockHeadFill(Call& c, std::uint64_t block, BlockHead* head, const FillAt& at) {
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_DB_INCONSISTENT, at.kind);
  char name[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), block, name); failed(r)) return c.callee(r, at.name);
  // Copies at most one byte less than the field holds, so a long name is cut and the field's last
  // byte stays 0.
  std::memcpy(head->name, name, strnlen(name, sizeof head->name - 1));
  std::uint64_t chart = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, &chart); failed(r))
    return c.callee(r, at.parent);
  // The buffer is used twice; without clearing, the end of the block's name could remain behind a
  // shorter chart name.
  std::memset(name, 0, sizeof name);
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), chart, name); failed(r)) return c.callee(r, at.parentName);
  std::memcpy(head->chartName, name, strnlen(name, sizeof head->chartName - 1));
  // The server's name is longer than the field: it is cut to the field.
  char dm[SRV_DM_NAME_SIZE] = {};
  if (std::uint64_t r = srv_DMVarNameGet(c.t(), block, dm); failed(r)) return c.callee(r, at.dmName);
  std::memcpy(head->dmVarName, dm, strnlen(dm, sizeof head->dmVarName - 1));
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  if (std::uint64_t r = srv_ObjectSymbolicAddressGet(c.t(), block, address, 0); failed(r))
    return c.callee(r, at.address);
  std::memcpy(head->symbolicAddress, address, strnlen(address, SRV_SYMBOLIC_ADDRESS_SIZE - 1));
  std::uint8_t mapping[SRV_MAPPING_RESULTS_SIZE] = {};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), block, mapping, 0); failed(r)) return c.callee(r, at.mapping);
  std::uint16_t number = 0;
  // Copied bytewise because the number sits at a byte offset in a plain buffer.
  std::memcpy(&number, mapping + 16, sizeof number);
  head->instanceDbNumber = number;
  return 0;
}

std::uint64_t paraFind(Call& c, std::uint64_t block, const char* name, std::uint16_t missing, std::uint16_t other,
                       std::uint64_t* para) {
  *para = 0;
  // Zero-filled with one byte to spare, so even a name of 256 characters stays terminated.
  char text[257] = {};
  std::memcpy(text, name, strnlen(name, 256));
  std::uint64_t r = srv_ParaIdGet(c.t(), text, block, 0, para);
  // Tested before the general failure, which would otherwise record a missing parameter under the
  // wrong place.
  if (errorId(r) == SRV_NOT_FOUND) return c.fail(RES_DB_INCONSISTENT, missing);
  if (failed(r)) return c.callee(r, other);
  return 0;
}

std::uint64_t paraRead(Call& c, std::uint64_t block, const char* name, const ParaAt& at, std::uint64_t* para,
                       std::uint8_t* attributes) {
  // paraFind has already recorded its failure, so the word is passed on as it is.
  if (std::uint64_t w = paraFind(c, block, name, at.missing, at.other, para)) return w;
  if (std::uint64_t r = srv_ParaGet(c.t(), *para, attributes); failed(r)) return c.callee(r, at.read);
  return 0;
}

void valueTextOf(const std::uint8_t* attributes, char* text) {
  rec::para_attributes::valueText.get(attributes, text, 257);
}

// With "RP_", 7 and "_H" the result is "RP_7_H"; a result longer than size is cut but still
// terminated.
void slotName(char* dst, std::size_t size, const char* prefix, int n, const char* suffix) {
  std::snprintf(dst, size, "%s%d%s", prefix, n, suffix);
}

}  // namespace talvex::baf
