// Filling the editor's parameter record of a chart interface item.
#pragma once

#include <talvex/jix.h>

namespace talvex::jix {

// Who fills: jix_InterfaceItemAttributesGet, or jix_ParaInterfaceItemCopy
// (which leaves attrWord12, attrWord29 and attrWord30 zero and asks attrWord25
// too for the value kind).
enum class ItemRecord { AttributesGet, Copy };

// Fills a cleared OutPara from the server's ParaAttributes of an item. False
// when the item's value text cannot be shown in the tools' notation.
bool fillItemRecord(const void* attributes, OutPara* out, ItemRecord who);

}  // namespace talvex::jix
