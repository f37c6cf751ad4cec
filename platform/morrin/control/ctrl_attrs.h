// Attribute records of control objects as whole records: each kind's record
// is a row of pairs (an i32 state, then the value) at fixed offsets. A get
// fills the record from what the object keeps, every pair's state 2
// (writable); a set writes the pairs whose state is 3 and leaves the others.
// The name pair renames the object; the comment pair is the object's comment
// (srv_ObjectCommentGet). Records of control modules and their sub-kinds:
// SRV_CTRL_MODULE_ATTR bytes (V82), SRV_CTRL_V804_GET / SRV_CTRL_V804_SET bytes
// (the pairs that fit); control variables SRV_CTRL_VARIABLE_ATTR bytes;
// messages SRV_MESSAGE_ATTR_GET / _SET bytes; assignments SRV_ASSIGNMENT_ATTR
// bytes. Refusals leave the object as it was: SRV_CTRL_BAD_ATTR for a
// direction outside 1 to 4 or an empty name, RES_WRONG_KIND for an object of
// another kind (a V804 call checks the sub-kind).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_CTRL_MODULE_ATTR 1152
#define SRV_CTRL_V804_GET 1080
#define SRV_CTRL_V804_SET 1040
#define SRV_CTRL_VARIABLE_ATTR 892
#define SRV_MESSAGE_ATTR_GET 1020
#define SRV_MESSAGE_ATTR_SET 1052
#define SRV_ASSIGNMENT_ATTR 336
#define SRV_CTRL_BAD_ATTR 0x100BDu

// rootValue and reserved: as the callers pass them.
uint64_t srv_CtrlModuleAttrGetV82(uint16_t t, uint64_t id, void* record, int32_t rootValue, int32_t reserved);
// out: 1 when the name changed.
uint64_t srv_CtrlModuleAttrSetV82(uint16_t t, uint64_t id, const void* request, int32_t* out, int32_t reserved);
uint64_t srv_EquipModuleAttrGetV804(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2);
uint64_t srv_CommandAttrGetV804(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2);
uint64_t srv_StatusAttrGetV804(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2);
uint64_t srv_EquipPhaseAttrGetV804(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2);
uint64_t srv_EquipModuleAttrSetV804(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2,
                                    int32_t reserved);
uint64_t srv_CommandAttrSetV804(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2,
                                int32_t reserved);
uint64_t srv_StatusAttrSetV804(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2,
                               int32_t reserved);
uint64_t srv_EquipPhaseAttrSetV804(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2,
                                   int32_t reserved);
// A variable's direction and data type pairs are its record's bytes.
uint64_t srv_CtrlVariableAttrGetV811(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2,
                                     int32_t reserved);
uint64_t srv_CtrlVariableAttrSetV811(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2,
                                     int32_t reserved);
// A message's first pair is its name.
uint64_t srv_MessageAttrGet(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2);
uint64_t srv_MessageAttrSet(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2,
                            int32_t reserved);
// The whole-record forms the migration uses: a control module's record of
// SRV_CTRL_MODULE_ATTR_SET bytes (any sub-kind) and a control variable's of
// SRV_CTRL_VARIABLE_ATTR_SET bytes, the same pairs at the same offsets as the
// longer records. messages (48 bytes) and echo (the record's size) receive the
// server's messages: cleared, as the stand-in writes none.
#define SRV_CTRL_MODULE_ATTR_SET 1040
#define SRV_CTRL_VARIABLE_ATTR_SET 820
#define SRV_ATTR_MESSAGES 48
uint64_t srv_CtrlModuleAttrSet(uint16_t t, uint64_t id, const void* request, void* messages, void* echo,
                               int32_t reserved);
uint64_t srv_CtrlVariableAttrGet(uint16_t t, uint64_t id, void* record, void* messages, void* echo,
                                 int32_t reserved);
uint64_t srv_CtrlVariableAttrSet(uint16_t t, uint64_t id, const void* request, void* messages, void* echo,
                                 int32_t reserved);
uint64_t srv_CtrlModuleAssignmentAttrGet(uint16_t t, uint64_t id, void* record);
uint64_t srv_CtrlModuleAssignmentAttrSet(uint16_t t, uint64_t id, const void* request);

// The access property of a chart (or chart body): property 1 and its value,
// the decimal number of the body's named attribute "Ctrl_Access" (0 when it
// has none). a and b: as the callers pass them (0).
uint64_t srv_ChartPropertyGet(uint16_t t, uint64_t chart, int32_t a, int32_t b, int32_t* property, int32_t* value);

#ifdef __cplusplus
}
#endif
