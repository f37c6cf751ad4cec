// The chart database server: the srv_ functions Talvex calls. The families
// live in their own headers under platform/morrin/.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "quassel.h"

#include "morrin/attributes.h"
#include "morrin/blocks.h"
#include "morrin/charts.h"
#include "morrin/client.h"
#include "morrin/connections.h"
#include "morrin/contact.h"
#include "morrin/ctrl_attrs.h"
#include "morrin/ctrl_objects.h"
#include "morrin/errortext.h"
#include "morrin/eleset.h"
#include "morrin/equipment.h"
#include "morrin/exchange.h"
#include "morrin/families.h"
#include "morrin/filters.h"
#include "morrin/footers.h"
#include "morrin/hierarchy.h"
#include "morrin/ik_connections.h"
#include "morrin/instances.h"
#include "morrin/interface.h"
#include "morrin/jumps.h"
#include "morrin/names.h"
#include "morrin/notices.h"
#include "morrin/ods.h"
#include "morrin/em.h"
#include "morrin/paras.h"
#include "morrin/parawrite.h"
#include "morrin/paths.h"
#include "morrin/projects.h"
#include "morrin/representatives.h"
#include "morrin/runseq.h"
#include "morrin/runseq_edit.h"
#include "morrin/stamps.h"
#include "morrin/tasks.h"
#include "morrin/textblocks.h"
#include "morrin/texts.h"
#include "morrin/types.h"
#include "morrin/typewrite.h"
#include "morrin/type_items.h"
#include "morrin/forcing.h"
#include "morrin/gen_calls.h"
#include "morrin/udas.h"
#include "morrin/values.h"
#include "morrin/views.h"
#include "morrin/y5.h"
#include "morrin/y5_walks.h"
#include "morrin/y5_elements.h"
#include "morrin/sfc_params.h"
#include "morrin/sfc_numbers.h"
#include "morrin/task_create.h"
#include "morrin/sfc_system.h"
#include "morrin/iec_writes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Transactions: the same handles and rules as the store's; the commit's second
// argument is always 0.
uint64_t srv_TransactionBegin(uint16_t outer, int32_t mode, uint16_t* t);
uint64_t srv_TransactionCommit(uint16_t t, int32_t options);
uint64_t srv_TransactionAbort(uint16_t t);

// Server memory: every variable-length result handed to a caller lives here.
void* srv_MemoryAllocate(size_t size);
uint64_t srv_MemoryDeallocate(void* block);

#ifdef __cplusplus
}
#endif
