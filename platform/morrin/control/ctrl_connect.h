// Connections of control objects: control variable to control variable (kind
// 17), control module to control-module assignment (19), textual references
// of a control variable (20 to 22) and signal connectors (24). A connection is
// an object (OK_CTRL_CONNECTION) below its end over link 0 (a signal
// connection: link 21 for signal classes 1 and 3); a connection between two
// objects has one below each end, and the one below the module of a kind-19
// connection is the sink connection of the assignment (ILK_CONNECTION_SINK).
// Also the optional control modules of a control module and the quotes of a
// signal name.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The connection request: i32 kind at 0, the reference texts of kinds 20, 21
// and 22 at SRV_CONNECT_TEXT_20/21/22 (2049 bytes each).
#define SRV_CONNECT_RECORD 7452
#define SRV_CONNECT_TEXT_20 1304
#define SRV_CONNECT_TEXT_21 3353
#define SRV_CONNECT_TEXT_22 5402
// The delete request, passed by value: the reference text to delete in its
// first 2048 bytes (all zero for a connection between two objects).
typedef struct SrvCtrlDeleteRecord {
  uint8_t bytes[2060];
} SrvCtrlDeleteRecord;

#define SRV_CTRL_CONNECTED 0x1001Eu       // connected already
#define SRV_CTRL_NOT_CONNECTABLE 0x100CDu // these two objects cannot be connected
#define SRV_CTRL_NO_CONNECTION 33u        // no such connection
#define SRV_CTRL_BAD_SIGNAL 0x10258u      // an empty or unusable signal name or reference text

// Whether a connection of the request's kind may be made (second 0 for
// references and signal connectors): kind 17 two different control
// variables; 19 a control module (109) and an assignment (114) whose
// assignment has no module yet; 20 to 22 a control variable of signal class
// 1 to 3 and a non-empty text it does not have yet; 24 a control variable of
// signal class 1 to 3. SRV_CTRL_CONNECTED for one that is there already,
// SRV_CTRL_NOT_CONNECTABLE or SRV_CTRL_BAD_ATTR (ctrl_attrs.h) otherwise.
uint64_t srv_CtrlConnectCheckV811(uint16_t t, uint64_t first, uint64_t second, const void* request);
// Whether two control objects lie in the same CPU (else SRV_CTRL_NOT_CONNECTABLE).
uint64_t srv_CtrlEleConnectCheck(uint16_t t, uint64_t first, uint64_t second);
// The connection a request of kind 17 to 24 describes is made by
// srv_ConnectV811 (parawrite.h), checked as srv_CtrlConnectCheckV811.
// Deletes the connection between first and second, or (second 0) first's
// reference of the request's text. SRV_CTRL_NO_CONNECTION when there is none.
uint64_t srv_ConnectDeleteV811(uint16_t t, uint64_t first, uint64_t second, SrvCtrlDeleteRecord request, int32_t r1,
                               int32_t r2, int32_t r3, int32_t r4, int32_t r5);
// The object connected to a control module or assignment (its first kind-19
// connection). SRV_CTRL_NO_CONNECTION when none is.
uint64_t srv_ConnectedCtrlObjectGet(uint16_t t, uint64_t object, uint64_t* other);
// Brings attributes of a control variable up to date with the parameter it is
// tied to, as a variable made for that parameter takes them, and writes them.
// which: the attributes, a set of SRV_PROPAGATE_ bits; 0 the data type (the
// attribute a tied variable takes from its parameter alone): the data type
// from the parameter type's, the direction (2 for an output parameter, else
// 1), the comment the parameter's. reserved: 0. SRV_CTRL_BAD_ATTR when the
// variable is tied to no parameter, SRV_CTRL_DATA_TYPE_REFUSED for a data
// type a control variable cannot take, TMS_BAD_ARGUMENT for other bits or a
// reserved value other than 0.
#define SRV_PROPAGATE_DATA_TYPE 1u
#define SRV_PROPAGATE_DIRECTION 2u
#define SRV_PROPAGATE_COMMENT 4u
#define SRV_PROPAGATE_ALL 7u
#define SRV_CTRL_DATA_TYPE_REFUSED 0x100CEu
uint64_t srv_JixObjectToCtrlVariableAttrPropagateAndWrite(uint16_t t, uint8_t which, uint64_t variable,
                                                          int32_t reserved);
// The connections of an object, one per call; the server keeps the position.
// connectionClass 0 all, 1 to other objects (17, 19), 2 references (20 to
// 22), 3 signal connections (24), any other none. text (2049 bytes): a
// reference's text, else the control path of the far end (a signal
// connector: its name). kind: the connection kind. 0 (more follow), 165 (the
// last), 35 (none or no more). option1, option2: as the callers pass them.
uint64_t srv_CtrlConnectionsGetV811(uint16_t t, int32_t mode, int32_t connectionClass, uint64_t object,
                                    int32_t option1, char* text, int32_t option2, int32_t* kind);

// The optional control modules of a control module: its control children
// whose Optional attribute value is 1, as 112-byte elements (name char[72],
// eight i32: Optional state and value, sub-kind, has-variant, variant, three
// 0; two i32 0) into elements (room for capacity; may be null with capacity
// 0); count gets how many there are. 36 when there are none.
#define SRV_OPTIONAL_MODULE_SIZE 112
#define SRV_OPTIONAL_NONE 36u
uint64_t srv_OptionalCtrlModulesGet(uint16_t t, uint64_t module, void* elements, int32_t capacity, int32_t* count);

// Removes the double quotes that enclose a text, in place (a text without
// them stays).
uint64_t srv_StringQuotationMarksRemove(uint16_t t, char* text);
// A signal connector of a control variable named by a signal (24
// characters): the connector object (owned by the variable) and the
// connection to it over the variable's signal link. SRV_CTRL_CONNECTED when
// the variable has a connector of that name, SRV_CTRL_BAD_SIGNAL for an
// empty name. mode, reserved: as the callers pass them.
uint64_t srv_CtrlSignalConnectorCreate(uint16_t t, uint64_t variable, const char* name, int32_t mode,
                                       int32_t reserved);
uint64_t srv_CtrlSignalConnectorDelete(uint16_t t, uint64_t variable, uint64_t connector);

// Connects the textual references of the control modules below an object
// (a control module: srv_CtrlTextualReferencesConnectAll; another control
// object: its root's).
uint64_t srv_CtrlTextualReferenceConnect(uint16_t t, uint64_t object);

#ifdef __cplusplus
}
#endif
