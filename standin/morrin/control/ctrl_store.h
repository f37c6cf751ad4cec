// What the server's control-object files share: record sizes and names per
// kind, the sub-kind of a control module, control connections and attribute
// ties.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_access.h"

#include "morrin/core/further_messages.h"

namespace talvex::morrin {

// The record size of a control-object kind (109, 110, 62, 114); 0 for others.
std::size_t ctrlRecordSize(std::uint16_t kind);
// The name field of a control-object kind; null for others.
const rec::Text* ctrlNameField(std::uint16_t kind);
// The name of a control object; RES_WRONG_KIND for another object.
std::uint32_t ctrlNameGet(std::uint16_t t, std::uint64_t id, std::string* name);
// The sub-kind byte of a control module (the record is read).
std::uint32_t ctrlSubKindGet(std::uint16_t t, std::uint64_t id, std::int32_t* subKind);

// The control connections below an object (links 0 and 21), in order.
std::uint32_t ctrlConnectionsGet(std::uint16_t t, std::uint64_t object, std::vector<std::uint64_t>* out);
// Makes a control connection below from over a link.
std::uint32_t ctrlConnectionMake(std::uint16_t t, std::uint64_t from, std::uint16_t link, std::int32_t kind,
                                 std::uint64_t farEnd, const char* text, std::uint64_t* made);
// Deletes the connection below at whose far end is farEnd (none: nothing).
std::uint32_t ctrlConnectionTwinDelete(std::uint16_t t, std::uint64_t at, std::uint64_t farEnd);
// The link a control variable's signal connections hang on by its signal class.
std::uint16_t ctrlSignalLink(std::uint8_t signalClass);

// Makes the control connection a connect request of kind 17 to 24 describes
// (srv_ConnectV811 hands these kinds over); checked as srv_CtrlConnectCheckV811.
std::uint64_t ctrlConnect(std::uint16_t t, std::uint64_t first, std::uint64_t second, const void* request);

// Forgets every original and copy a control copy noted.
void ctrlCopyLinksReset();

// The control object an attribute (1 to 4) of a chart object is tied to (0:
// none); scratch: 8 bytes. Set with ctrl 0 removes the tie.
std::uint32_t ctrlAttrTieGet(std::uint16_t t, std::uint64_t object, std::uint8_t attribute, std::uint64_t* ctrl,
                             void* scratch);
std::uint32_t ctrlAttrTieSet(std::uint16_t t, std::uint64_t object, std::uint8_t attribute, std::uint64_t ctrl);

}  // namespace talvex::morrin

extern "C" {
// Binds an operand to a formal parameter (mode 1; flags 0): the operand reads
// the parameter. RES_INVALID_VALUE for another mode; SRV_CONN_FED (parawrite.h)
// when the operand is bound already. Kept with the SFC writers (sfc_write.cpp).
uint64_t morrin_CtrlEleOperandBind(uint16_t t, uint64_t para, uint64_t operand, int32_t mode, int32_t flags);
}
