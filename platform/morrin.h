// The chart database server: the srv_ functions Talvex calls. The families
// live in their own headers under platform/morrin/.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "quassel.h"

#include "morrin/core/attributes.h"
#include "morrin/blocks/blocks.h"
#include "morrin/charts/charts.h"
#include "morrin/client/client.h"
#include "morrin/params/connections.h"
#include "morrin/blocks/contact.h"
#include "morrin/control/ctrl_attrs.h"
#include "morrin/control/ctrl_objects.h"
#include "morrin/core/errortext.h"
#include "morrin/charts/eleset.h"
#include "morrin/declarations/equipment.h"
#include "morrin/client/exchange.h"
#include "morrin/blocks/families.h"
#include "morrin/core/filters.h"
#include "morrin/charts/footers.h"
#include "morrin/charts/hierarchy.h"
#include "morrin/runtime/ik_connections.h"
#include "morrin/blocks/instances.h"
#include "morrin/params/interface.h"
#include "morrin/params/jumps.h"
#include "morrin/core/names.h"
#include "morrin/core/notices.h"
#include "morrin/client/ods.h"
#include "morrin/control/em.h"
#include "morrin/params/paras.h"
#include "morrin/params/parawrite.h"
#include "morrin/charts/paths.h"
#include "morrin/charts/projects.h"
#include "morrin/params/representatives.h"
#include "morrin/runtime/runseq.h"
#include "morrin/runtime/runseq_edit.h"
#include "morrin/core/stamps.h"
#include "morrin/runtime/tasks.h"
#include "morrin/charts/textblocks.h"
#include "morrin/client/texts.h"
#include "morrin/blocks/types.h"
#include "morrin/blocks/typewrite.h"
#include "morrin/blocks/type_items.h"
#include "morrin/generation/forcing.h"
#include "morrin/generation/gen_calls.h"
#include "morrin/core/udas.h"
#include "morrin/params/values.h"
#include "morrin/blocks/views.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_walks.h"
#include "morrin/generation/y5_elements.h"
#include "morrin/sfc/sfc_params.h"
#include "morrin/sfc/sfc_numbers.h"
#include "morrin/runtime/task_create.h"
#include "morrin/sfc/sfc_system.h"
#include "morrin/iec/iec_writes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Transactions: the same handles and rules as the store's; the commit's second
// argument is always 0.
uint64_t srv_TransactionBegin(uint16_t outer, int32_t mode, uint16_t* t);
// Ends the transaction whose handle srv_TransactionBegin wrote to its t; pass 0 for options.
// Pointers to stored records, such as the data block record from srv_Block_Y5Db_Get, are valid
// only for the transaction, so copy what is still needed before this call.
uint64_t srv_TransactionCommit(uint16_t t, int32_t options);
// Ends the transaction by dropping its changes. Don't choose it for every non-zero answer:
// srv_BlockCreate answers SRV_BLOCK_RUN_ENTRY (100) with the block made, and srv_BlockShorten
// answers SRV_BLOCK_SHORTENED (0x100C3) after taking rows away, so aborting on either would throw
// away finished work.
uint64_t srv_TransactionAbort(uint16_t t);

// Server memory: every variable-length result handed to a caller lives here.
void* srv_MemoryAllocate(size_t size);
// Gives back a block from srv_MemoryAllocate, such as the icon copy of srv_IconGet, which the
// caller has to free. Room inside a caller's own structure doesn't belong here:
// SrvContactBlockVector holds its first two elements (2 * 496 = 992 bytes) in inlineRoom. Nor does
// a stored record that is merely lent for a transaction.
uint64_t srv_MemoryDeallocate(void* block);

#ifdef __cplusplus
}
#endif
