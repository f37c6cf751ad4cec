/* jix_: editing the pins of a Jix chart's blocks and their connections, and
   the chart's interface items. Part of the jix_ family (jix.h). */
#pragma once

#include <stdint.h>

#include "export.h"
#include "jix.h"
#include "jix_records.h"

/* The size of the tag jix_ObjectId_2_Tag writes, in bytes with the closing
   zero. The caller's buffer must hold that many bytes. */
#define JIX_TAG_SIZE 52

/* ---- Pins and connections ---------------------------------------------------- */

TALVEX_EXTERN_C TALVEX_API TvResult jix_ParasGenCheck(TvObjectId block, const InGenPara* request, GenParaLimits* limits, TvTransaction t); /* checks a generic parameter's new pin count; 65566: below a lower bound */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParasGenChange(TvObjectId block, const InGenPara* request, TvTransaction t); /* sets a generic parameter's pin count */
TALVEX_EXTERN_C TALVEX_API TvResult jix_BlockAttrSetAll(TvObjectId object, const InBlockAttrAll* attributes, TvTransaction t); /* a block's or block type's collected attributes */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaConnectSet(TvObjectId sink, TvObjectId source, InParaConnect* request, void* opaque, TvObjectId* connection, TvTransaction t); /* connects by kind; the connection object, 0 on failure */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaConnectDelete(TvObjectId sink, TvObjectId source, const InConnectOp* request, TvTransaction t); /* deletes a connection or interface assignment */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaConnectsSfcAccessesMove(int32_t mode, TvObjectId from, TvObjectId to, TvTransaction t); /* moves a parameter's connections (1 outgoing, 2 feeding, 3 both) and SFC accesses */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaValueSet(TvObjectId para, int32_t unrestricted, InParaValue* request, TvTransaction t); /* sets or resets a parameter's value */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaCommSet(TvObjectId para, InParaComment* request, TvTransaction t); /* sets or resets a parameter's comment */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaAttrSet(TvObjectId para, InParaAttr* request, TvTransaction t); /* sets one attribute of a parameter */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaAttrSetAll(TvObjectId para, InParaAttrAll* attributes, TvTransaction t); /* sets a parameter's attributes; the comment comes back as stored */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaInterfaceItemCopy(TvObjectId chart, TvObjectId para, TvObjectId parentItem, TvObjectId position, int32_t placement, int32_t connect, OutPara* record, TvObjectId* newItem, TvTransaction t); /* copies a parameter out to the chart's interface; 65573: copied, not connected */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaMultiConnectSet(TvObjectId sink, TvObjectId source, const InConnectOp* request, void* opaque, TvTransaction t); /* connects the pins of two structured or generic parameters pairwise (kinds 1, 14) */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ParaIkConnectionCheck(TvObjectId a, TvObjectId b, int32_t* crossesCpus, int32_t* exists, TvTransaction t); /* whether a connection would cross CPUs and one exists */
TALVEX_EXTERN_C TALVEX_API TvResult jix_ObjectId_2_Tag(TvObjectId para, char tag[JIX_TAG_SIZE], TvTransaction t); /* a parameter's tag ("block.parameter") into 52 bytes */
TALVEX_EXTERN_C TALVEX_API TvResult jix_Tag_2_ObjectId(TvObjectId chart, const char* tag, TvObjectId* para, TvTransaction t); /* the parameter of a chart bearing a tag */

/* ---- Chart interface items ----------------------------------------------------- */
/* checkOnly non-zero: only the server's check runs; no time stamp, no change. */

TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemInsert(int32_t checkOnly, TvObjectId chart, int32_t itemClass, const char* name, int32_t dataType, uint16_t length, InValue* value, InParaAttrAll* attributes, TvObjectId position, TvObjectId parent, TvObjectId* newItem, TvTransaction t); /* a new item (class 1 input, 2 output, 3 in/out) after position */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemDelete(int32_t checkOnly, const InInterfaceItemDelete* request, TvObjectId item, TvTransaction t); /* deletes an item (a connected one with mode 2) */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemMove(int32_t checkOnly, TvObjectId chart, TvObjectId item, int32_t placement, TvObjectId first, TvObjectId second, TvTransaction t); /* placement 1 after first (0: to the front), 2 before first; second: a new parent item */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemAttributesGet(TvObjectId item, OutPara* record, TvTransaction t); /* an item as the editor sees it */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemAttributesSet(int32_t checkOnly, TvObjectId item, InParaAttrAll* attributes, TvTransaction t); /* an item's attributes 1 to 14, comment and ext */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemRename(int32_t checkOnly, TvObjectId item, const char* name, TvTransaction t); /* renames an item (24 characters) */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemDataTypeSet(int32_t checkOnly, TvObjectId item, int32_t dataType, uint16_t length, TvTransaction t); /* gives an item another data type (its default value) */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemValueSet(int32_t checkOnly, TvObjectId item, InValue* value, TvTransaction t); /* sets an item's value */
TALVEX_EXTERN_C TALVEX_API TvResult jix_InterfaceItemGet(int32_t mode, TvObjectId chart, TvObjectId parent, int32_t selection, TvObjectId* item, TvTransaction t); /* the items of a chart (parent 0) or structure item: 161 the last, 32 no more */
