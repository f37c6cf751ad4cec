/* Talvex numbering: result codes (error ids) and the platform's answer codes.
 *
 * An error id is the low 32 bits of a result word; its class is the high part
 * (id & 0xFFFF0000), so class 0 is success or an information and any other
 * class a failure. Plain C header, usable from C and C++; every name is an
 * integer constant expression of type uint32_t, usable in switch cases and #if.
 *
 * Where one value carries several names, all of them are defined with that
 * value. Values marked "value chosen by this library" were picked here; the
 * rest are fixed by the interface.
 */
#pragma once

#include <stdint.h>

/* ---- Main result codes ------------------------------------------------- */
#define RES_OK                          UINT32_C(0)        /* success; also the entry record */
#define RES_CANCELLED                   UINT32_C(5)        /* hook answered 2, or the user declined a confirmation */
#define RES_ACCESS_DENIED               UINT32_C(6)        /* access hook refused */
#define RES_NO_BLOCK                    UINT32_C(31)       /* no (more) block or chart object */
#define RES_NO_PARA                     UINT32_C(32)       /* no (more) parameter */
#define RES_NO_ITEM                     UINT32_C(36)       /* no (more) item */
#define RES_NO_TASK                     UINT32_C(43)       /* no (more) runtime task */
#define RES_NO_CPU                      UINT32_C(45)       /* no (more) CPU */
#define RES_TOO_MANY_PARA_TYPES         UINT32_C(110)      /* more than 8191 parameter types in one block type */
#define RES_STOPPED                     UINT32_C(125)      /* callback / veto hook answered 1 */
#define RES_ABORTED                     UINT32_C(126)      /* callback / veto hook answered 2 */
#define RES_DONE_WITH_NOTICE            UINT32_C(140)      /* done and committed, with a notice */
#define RES_LAST_ITEM_BLOCK             UINT32_C(160)      /* last item (block readers) */
#define RES_LAST_ITEM                   UINT32_C(166)      /* item delivered, it was the last */
#define RES_LAST_CPU                    UINT32_C(170)      /* CPU delivered, it was the last */
#define RES_NOT_FOUND                   UINT32_C(0x10001)  /* no object of that name; object no longer exists */
#define RES_OUT_OF_RANGE                UINT32_C(0x1000D)  /* number outside its range */
#define RES_FAMILY_NOT_FOUND            UINT32_C(0x10045)  /* no family of that name */
#define RES_BLOCK_TYPE_NOT_FOUND        UINT32_C(0x10046)  /* no block type of that name */
#define RES_BLOCK_NOT_FOUND             UINT32_C(0x10047)  /* no block of that name; the block no longer exists */
#define RES_CHART_NOT_FOUND             UINT32_C(0x10048)  /* no chart for that path */
#define RES_CPU_NOT_FOUND               UINT32_C(0x10049)  /* no CPU of that name or path */
#define RES_NO_MEMORY                   UINT32_C(0x20008)  /* allocation or index insertion failed */
#define RES_DB_INCONSISTENT             UINT32_C(0x40000)  /* stored structure not as expected */
#define RES_BAD_TRANSACTION_MODE        UINT32_C(0x50048)  /* long transaction: mode not TM_LONG or TM_LONG_WRITE */
#define RES_WRONG_CPU_FAMILY            UINT32_C(0x5004B)  /* CPU family does not fit */
#define RES_INVALID_VALUE               UINT32_C(0x503E5)  /* value outside the handled set */
#define RES_NOT_SUPPORTED               UINT32_C(0x503FD)  /* not available for this kind or value */
#define RES_CALLEE_FAILED               UINT32_C(0x503FF)  /* a called function failed; its result is kept */

/* ---- Wrong-kind codes: the id argument is not of the expected kind ------ */
/* 0x50032, 0x5003D and 0x5003E carry no code. */
#define RES_WRONG_KIND                  UINT32_C(0x5001E)  /* any kind (also reported for the store's 0x50046) */
#define RES_NOT_BLOCK                   UINT32_C(0x5001F)  /* block expected */
#define RES_NOT_PARA                    UINT32_C(0x50020)  /* parameter expected */
#define RES_NOT_CHART                   UINT32_C(0x50021)  /* chart (or body) expected */
#define RES_NOT_BLOCK_TYPE              UINT32_C(0x50022)  /* block type expected */
#define RES_NOT_PARA_TYPE               UINT32_C(0x50023)  /* parameter type expected */
#define RES_NOT_PROC_GROUP              UINT32_C(0x50024)  /* runtime group expected */
#define RES_NOT_AS_TASK                 UINT32_C(0x50025)  /* runtime task expected */
#define RES_NOT_PROJECT                 UINT32_C(0x50026)  /* project expected */
#define RES_NOT_CPU                     UINT32_C(0x50027)  /* CPU expected */
#define RES_NOT_HIER                    UINT32_C(0x50028)  /* hierarchy folder or element expected */
#define RES_WRONG_POSITION_KIND         UINT32_C(0x50029)  /* position or anchor of a wrong kind */
#define RES_NOT_TASK_ANCHOR             UINT32_C(0x5002A)  /* task or run-sequence anchor expected */
#define RES_NOT_GLOBAL_VAR              UINT32_C(0x5002B)  /* global variable expected */
#define RES_WRONG_CONTAINER             UINT32_C(0x5002C)  /* container or parent of a wrong kind */
#define RES_NOT_SFC                     UINT32_C(0x5002D)  /* SFC chart expected */
#define RES_NOT_STEP                    UINT32_C(0x5002E)  /* step expected */
#define RES_NOT_TRANSITION              UINT32_C(0x5002F)  /* transition expected */
#define RES_NOT_LOGIC_OBJECT            UINT32_C(0x50030)  /* kind not handled by the SFC check / command-status functions */
#define RES_NOT_ACTION                  UINT32_C(0x50031)  /* action expected */
#define RES_NOT_BOOLEAN_EXPRESSION      UINT32_C(0x50033)  /* boolean expression expected */
#define RES_NOT_COMPARISON              UINT32_C(0x50034)  /* comparison expected */
#define RES_NOT_RESOURCE                UINT32_C(0x50035)  /* resource (CPU in the IEC view) expected */
#define RES_NOT_SCOPE                   UINT32_C(0x50036)  /* test scope expected; also an unhandled start kind */
#define RES_BAD_SINK                    UINT32_C(0x50037)  /* connection sink of a wrong kind */
#define RES_BAD_SOURCE                  UINT32_C(0x50038)  /* connection source of a wrong kind */
#define RES_NOT_FAMILY                  UINT32_C(0x50039)  /* family expected */
#define RES_NOT_BREAKPOINT              UINT32_C(0x5003A)  /* breakpoint expected */
#define RES_NOT_Y5_DB                   UINT32_C(0x5003B)  /* Y5 data block expected */
#define RES_NOT_PRIM_EXPR               UINT32_C(0x5003C)  /* primary expression expected */
#define RES_NOT_SEQ_TRIGGER             UINT32_C(0x5003F)  /* sequence trigger expected */
#define RES_NOT_SEQUENCE                UINT32_C(0x50040)  /* a sequence (OK_S_SEQ or OK_SEQ) expected */
#define RES_NOT_SEQ                     UINT32_C(0x50041)  /* a named sequence (OK_SEQ) expected; not RES_NOT_SEQUENCE */

/* ---- Iteration ends: "no (more) item" / "delivered, and the last" -------- */
/* Both are successes and commit an own transaction. Pairs of the main table
 * (RES_NO_ITEM/RES_LAST_ITEM, RES_NO_BLOCK/RES_LAST_ITEM_BLOCK, RES_NO_TASK,
 * RES_NO_CPU/RES_LAST_CPU, RES_NO_PARA) are above. */
#define RES_NO_TYPE                     UINT32_C(30)       /* no (more) type; also the end of the contact block-type walk */
#define RES_NO_BLOCK_TYPE               UINT32_C(30)       /*   same value: no (more) block type */
#define RES_NO_SFC_TYPE                 UINT32_C(30)       /*   same value: no (more) SFC type */
#define RES_NO_CONNECTION               UINT32_C(33)       /* no (more) connection */
#define RES_NO_CHART                    UINT32_C(34)       /* no (more) chart */
#define RES_NO_TASK_ASSIGNMENT          UINT32_C(44)       /* no (more) task assignment */
#define RES_NO_STEP                     UINT32_C(47)       /* no (more) step */
#define RES_NO_ACTION                   UINT32_C(48)       /* no (more) action */
#define RES_NO_STATEMENT                UINT32_C(49)       /* no (more) statement */
#define RES_NO_TRANSITION               UINT32_C(50)       /* no (more) transition */
#define RES_NO_COMPARISON               UINT32_C(52)       /* no (more) comparison */
#define RES_NO_EXPRESSION               UINT32_C(54)       /* no (more) expression */
#define RES_NO_SFC                      UINT32_C(55)       /* no (more) SFC chart */
#define RES_NO_GROUP                    UINT32_C(56)       /* no (more) runtime group */
#define RES_NO_BREAKPOINT               UINT32_C(57)       /* no (more) breakpoint */
#define RES_NO_SCOPE                    UINT32_C(58)       /* no (more) scope */
#define RES_NO_SIGNAL                   UINT32_C(59)       /* no (more) signal */
#define RES_NO_DEPENDENCY               UINT32_C(63)       /* no (more) dependency */
#define RES_NO_SEQUENCE                 UINT32_C(73)       /* no (more) sequence */
#define RES_LAST_PARA                   UINT32_C(161)      /* parameter delivered, it was the last */
#define RES_LAST_CONNECTION             UINT32_C(162)      /* connection delivered, it was the last */
#define RES_LAST_CHART                  UINT32_C(163)      /* chart delivered, it was the last */
#define RES_LAST_TYPE                   UINT32_C(164)      /* type delivered, it was the last */
#define RES_LAST_BLOCK_TYPE             UINT32_C(164)      /*   same value: block type, the last */
#define RES_LAST_SFC_TYPE               UINT32_C(164)      /*   same value: SFC type, the last */
#define RES_LAST_TASK                   UINT32_C(168)      /* task delivered, it was the last */
#define RES_LAST_TASK_ASSIGNMENT        UINT32_C(169)      /* task assignment delivered, it was the last */
#define RES_LAST_STEP                   UINT32_C(171)      /* step delivered, it was the last */
#define RES_LAST_ACTION                 UINT32_C(172)      /* action delivered, it was the last */
#define RES_LAST_STATEMENT              UINT32_C(173)      /* statement delivered, it was the last */
#define RES_LAST_TRANSITION             UINT32_C(174)      /* transition delivered, it was the last */
#define RES_LAST_COMPARISON             UINT32_C(176)      /* comparison delivered, it was the last */
#define RES_LAST_EXPRESSION             UINT32_C(177)      /* expression delivered, it was the last */
#define RES_LAST_SFC                    UINT32_C(178)      /* SFC chart delivered, it was the last */
#define RES_LAST_GROUP                  UINT32_C(179)      /* runtime group delivered, it was the last */
#define RES_LAST_BREAKPOINT             UINT32_C(180)      /* breakpoint delivered, it was the last */
#define RES_LAST_SCOPE                  UINT32_C(181)      /* scope delivered, it was the last */
#define RES_LAST_SIGNAL                 UINT32_C(182)      /* signal delivered, it was the last */
#define RES_LAST_DEPENDENCY             UINT32_C(183)      /* dependency delivered, it was the last */
#define RES_LAST_SEQUENCE               UINT32_C(184)      /* sequence delivered, it was the last */

/* ---- Other named result codes, by value ---------------------------------- */
#define RES_SUBCHART_REFUSED            UINT32_C(10)       /* the server refused to create a nested chart */
#define RES_PROJECT_NOT_FOUND           UINT32_C(25)       /* no project of that name */
#define RES_VIRTUAL_COUNT_CHANGED       UINT32_C(101)      /* delete done; the virtual-object count changed (not a failure) */
#define RES_VALUE_CHANGED               UINT32_C(149)      /* transfer changed at least one value */
#define RES_NO_RESOURCE                 UINT32_C(200)      /* the object has no controller resource */
#define RES_ELEMENT_GONE                UINT32_C(205)      /* a watch list element names a vanished object */
#define RES_UDA_ADDED                   UINT32_C(223)      /* a user-defined attribute was added */
#define RES_EXISTS                      UINT32_C(0x10003)  /* declaration pool or name already exists */
#define RES_SUBROUTINE_NAME_USED        UINT32_C(0x10003)  /*   same value: subroutine name already used */
#define RES_PRIORITY_OUT_OF_RANGE       UINT32_C(0x10008)  /* sequence priority 0 */
#define RES_LAST_RUN_ELEMENT            UINT32_C(0x1000C)  /* the block has only one run-sequence element */
#define RES_NOT_DELETABLE               UINT32_C(0x1000C)  /*   same value: start/end step, only sequence, non-empty container */
#define RES_SAME_CHART                  UINT32_C(0x1000E)  /* move: source and target are the same */
#define RES_NO_RUN_ELEMENT              UINT32_C(0x1000F)  /* the block has no element in the task */
#define RES_WRONG_CTRL_SUBKIND          UINT32_C(0x1001B)  /* control module is not a command / status as needed */
#define RES_NAME_IN_USE                 UINT32_C(0x10020)  /* the name is held by another element, group or task */
#define RES_NO_ENUM_TYPE                UINT32_C(0x10042)  /* no enumeration type */
#define RES_CONTAINER_GONE              UINT32_C(0x10043)  /* task/group of a content reader cannot be read */
#define RES_NO_FAMILY                   UINT32_C(0x10045)  /* same value as RES_FAMILY_NOT_FOUND: the family is gone */
#define RES_TYPE_NOT_FOUND              UINT32_C(0x10046)  /* same value as RES_BLOCK_TYPE_NOT_FOUND: block-type comparison */
#define RES_NOT_SELECTABLE              UINT32_C(0x10050)  /* paste: a listed object cannot be selected */
#define RES_TYPES_DIFFER                UINT32_C(0x10056)  /* operand data types differ */
#define RES_CONSTANT_NOT_ASSIGNABLE     UINT32_C(0x10057)  /* a constant as the assigned operand */
#define RES_NO_DECL_POOL                UINT32_C(0x1005F)  /* no declaration pool */
#define RES_NO_DECL_FOLDER              UINT32_C(0x10060)  /* no declaration folder */
#define RES_NO_EQUIP_PROP_TYPES_FOLDER  UINT32_C(0x10069)  /* no equipment-property-types folder */
#define RES_NO_EQUIP_PROP_TYPE          UINT32_C(0x1006A)  /* no equipment property type */
#define RES_NO_EQUIP_PROPS_FOLDER       UINT32_C(0x1006B)  /* no equipment-properties folder */
#define RES_NO_EQUIP_PROP               UINT32_C(0x1006C)  /* no equipment property */
#define RES_NOT_DEST_BLOCK_PROPS        UINT32_C(0x10076)  /* destination-block properties of the other family */
#define RES_DESTINATION_IN_RANGE        UINT32_C(0x10079)  /* a move reached an element it created or moved */
#define RES_NAME_TOO_LONG               UINT32_C(0x1008F)  /* name too long (given for the server's 0x1008D) */
#define RES_TASK_TWICE                  UINT32_C(0x100A0)  /* two task entries with the same name */
#define RES_SELECTION_FULL              UINT32_C(0x100BE)  /* 1000 run-sequence elements already selected */
#define RES_TOO_FEW_ELEMENTS            UINT32_C(0x100BE)  /*   same value: fewer elements than the count asks */
#define RES_IK_CAPACITY_EXCEEDED        UINT32_C(0x100BE)  /*   same value: inter-controller capacity exceeded; name chosen by this library */
#define RES_NOT_TOP_SEQUENCE            UINT32_C(0x100C6)  /* not a top-level sequence */
#define RES_PARA_NOT_ADMISSIBLE         UINT32_C(0x100C7)  /* formal parameter not usable here */
#define RES_VALUE_NOT_WRITABLE          UINT32_C(0x100C8)  /* the value cannot be written to this parameter (value set and check) */
#define RES_NOT_ALLOWED                 UINT32_C(0x100C9)  /* object not under the selection's parent */
#define RES_WRONG_SFC_ELEMENT           UINT32_C(0x100C9)  /*   same value: SFC element/body/type/instance of a wrong kind */
#define RES_POSITION_NOT_ALLOWED        UINT32_C(0x100CA)  /* a position where nothing may follow */
#define RES_CONNECTION_REFUSED          UINT32_C(0x100CD)  /* no connection of that kind is possible between these ends */
#define RES_VALUE_SYNTAX                UINT32_C(0x100CE)  /* the text is no value of its data type; also given for a data
                                                              type that is not supported (data-type checks, type updates) */
#define RES_STRING_LENGTH_REFUSED       UINT32_C(0x100CF)  /* a STRING length outside its range */
#define RES_TYPE_ATTR_DIFFERS           UINT32_C(0x100D5)  /* block-type comparison: attributes differ (severity 1) */
#define RES_NOT_Y5_CPU                  UINT32_C(0x100D6)  /* CPU not of a Y5 family */
#define RES_HIERARCHY_REFUSED           UINT32_C(0x100DA)  /* the hierarchy check refused (its answer 0x100C9) */
#define RES_NOT_CONSTANT                UINT32_C(0x100DC)  /* the operand is not a constant */
#define RES_OPERATOR_TYPE               UINT32_C(0x101EA)  /* operator type refused */
#define RES_MULTI_PIN_PARA_FIXED        UINT32_C(0x10226)  /* a type update would create or remove a multi-pin parameter (byte +173) */
#define RES_TYPE_MC_DIFFERS             UINT32_C(0x10276)  /* block-type comparison: difference of severity 2 */
#define RES_TYPE_INTERFACE_DIFFERS      UINT32_C(0x10277)  /* block-type comparison: interface differs (severity 3) */
#define RES_NO_MESSAGE_OBJECT           UINT32_C(0x102B2)  /* the block has no message object */
#define RES_INVALID_VERSION             UINT32_C(0x103E6)  /* refused version text */
#define RES_STRUCT_WITHOUT_NAME         UINT32_C(0x20120)  /* structure entry without a name */
#define RES_Y5_ACCESS_FAILED            UINT32_C(0x20125)  /* the controller access library refused */
#define RES_AUT_NO_OBJECT               UINT32_C(0x2012D)  /* automation: no object / environment */
#define RES_AUT_NO_PLANT                UINT32_C(0x20132)  /* automation: plant read failed */
#define RES_AUT_OBJECT_SET              UINT32_C(0x2013B)  /* automation: object set selection failed */
#define RES_AUT_GET_OBJECT              UINT32_C(0x2014B)  /* automation: no object for a descriptor */
#define RES_TEXT_CONVERSION_FAILED      UINT32_C(0x20148)  /* ANSI / UTF-16 conversion failed or does not fit */
#define RES_AUT_FAILED                  UINT32_C(0x20157)  /* automation call failed */
#define RES_AUT_CREATE_OBJECT           UINT32_C(0x2015B)  /* automation: object creation failed */
#define RES_EQUIP_PROP_WITHOUT_TYPE     UINT32_C(0x201FE)  /* the equipment property has no type */
#define RES_AUT_ARRAY_CREATE            UINT32_C(0x20172)  /* automation: array create failed */
#define RES_AUT_ARRAY_DELETE            UINT32_C(0x20173)  /* automation: array delete failed */
#define RES_AUT_LINKS                   UINT32_C(0x20174)  /* automation: linked-objects query failed */
#define RES_SFC_ELEMENT_UNKNOWN         UINT32_C(0x40001)  /* an SFC DB element fits no table row */
#define RES_VALUE_NOT_CONVERTIBLE       UINT32_C(0x50064)  /* value text not convertible IEC <-> controller */
#define RES_NOT_REPRESENTABLE           UINT32_C(0x503E7)  /* the object cannot be shown by this reader version */
#define RES_NO_VALUE                    UINT32_C(0x503FE)  /* input value marked not valid */
#define RES_VALUE_INVALID               UINT32_C(0x503FE)  /*   same value: the caller's value record is marked not valid */

/* ---- Codes set by value; names chosen by this library -------------------- */
#define RES_NAME_NOT_GENERATED          UINT32_C(24)       /* information: no new name was made, the name is unchanged */
#define RES_PROJECT_NO_FILE             UINT32_C(71)       /* information: the project has no file (yet) */
#define RES_BLOCK_TYPE_WITHOUT_OD       UINT32_C(159)      /* the block type has no host descriptor (an operator type) */
#define RES_ALREADY_USED                UINT32_C(0x10002)  /* already used (channel number; element already has a breakpoint) */
#define RES_PROJECT_EXISTS              UINT32_C(0x10005)  /* a project of that name exists */
#define RES_CPU_EXISTS                  UINT32_C(0x10006)  /* the project holds a CPU of that name */
#define RES_KIND_NOT_HANDLED            UINT32_C(0x10016)  /* wrong-kind answer of the SFC exports and the access reports */
#define RES_TRIGGER_VAR1_NOT_AVAILABLE  UINT32_C(0x1004B)  /* the first trigger variable is not available */
#define RES_TRIGGER_VAR2_NOT_AVAILABLE  UINT32_C(0x1004C)  /* the second trigger variable is not available */
#define RES_CHANNEL_VAR_NOT_AVAILABLE   UINT32_C(0x1004D)  /* the channel variable is not available */
#define RES_TASK_GONE                   UINT32_C(0x1004F)  /* the task no longer exists */
#define RES_BLOCK_SHORTENED_NOTICE      UINT32_C(0x100C3)  /* block shortened with a notice; the change is committed */
#define RES_NO_BLOB                     UINT32_C(0x100D1)  /* the object has no opaque data block */
#define RES_SELECTION_NOT_ACCEPTED      UINT32_C(0x100D2)  /* a selection the iterator does not accept */
#define RES_UNKNOWN_LIST_KIND           UINT32_C(0x102BC)  /* list size estimate: kind outside 1..10 */
#define RES_OPERAND_NO_VARIABLE         UINT32_C(0x102DA)  /* an SFC operand that reads no variable */
#define RES_WITHDRAWN                   UINT32_C(0x503E6)  /* the function is withdrawn and does nothing */

/* Run-sequence editing. */
#define RES_NO_PREDECESSOR              UINT32_C(28)       /* end code: the entry has no predecessor (outputs 0) */
#define RES_NO_SUCCESSOR                UINT32_C(64)       /* end code: the entry has no successor (outputs 0) */
#define RES_NOT_DIRECTLY_IN_TASK        UINT32_C(0x1000F)  /* the position does not stand directly in the task */
#define RES_REDUCTION_REFUSED           UINT32_C(0x10011)  /* a reduction that is not a power of two */
#define RES_PHASE_REFUSED               UINT32_C(0x10012)  /* a phase not below the reduction */
#define RES_POSITION_NOT_IN_CONTAINER   UINT32_C(0x10013)  /* the position is not in the task or group */
#define RES_ALREADY_IN_TASK             UINT32_C(0x10022)  /* an object already runs in the target task */
#define RES_ENTRY_KEPT                  UINT32_C(0x10027)  /* warning: an object with its only entry was kept */
#define RES_GROUP_NOT_EMPTY             UINT32_C(0x1002A)  /* warning: a selected group runs something and stays */
#define RES_MANAGED_GROUP_DELETED       UINT32_C(0x1002E)  /* warning: a managed chart's group was deleted */
#define RES_NO_RUN_POINTER              UINT32_C(0x10032)  /* no insertion pointer is kept */
#define RES_NO_ENTRY_IN_CONTAINER       UINT32_C(0x1004E)  /* the SFC chart has no entry in the task or group */
#define RES_MOVE_REFUSED                UINT32_C(0x100CB)  /* the entry is the position, or a group would go into a group */
#define RES_LAST_ENTRY                  UINT32_C(0x100CC)  /* an object would lose its last run-sequence entry */
#define RES_COPY_REFUSED                UINT32_C(0x100DB)  /* the run sequence cannot take the copy */
/* SFC import: faults in the caller's record tree (the offending record is flagged). */
#define RES_SFC_CONSTANTS_COMPARED      UINT32_C(0x1025F)  /* a comparison of two constants (also a server code) */
#define RES_SFC_PART_MISSING            UINT32_C(0x102C6)  /* a required list or pointer is missing, or too few branches */
#define RES_SFC_KIND_NOT_ALLOWED        UINT32_C(0x102C7)  /* an element of a kind not allowed there */
#define RES_SFC_BAD_SEQUENCE_START      UINT32_C(0x102C8)  /* a sequence does not begin with a step or jump */
#define RES_SFC_BAD_SEQUENCE_END        UINT32_C(0x102C9)  /* a sequence does not end with a proper last step */
#define RES_SFC_ACTION_KIND_TWICE       UINT32_C(0x102CA)  /* an action kind given twice */
#define RES_SFC_TOO_MANY_STATEMENTS     UINT32_C(0x102CB)  /* more than 50 statements in an action */
#define RES_SFC_BAD_CONDITION           UINT32_C(0x102CC)  /* a condition of the wrong shape */
#define RES_SFC_TOO_MANY_COMPARISONS    UINT32_C(0x102CD)  /* too many comparisons in a part of a condition */
#define RES_SFC_JUMP_UNRESOLVED         UINT32_C(0x102CE)  /* a jump whose target cannot be resolved */
#define RES_SFC_ACTION_ORDER            UINT32_C(0x102CF)  /* action kinds out of order */
#define RES_SFC_BAD_OPERATOR            UINT32_C(0x102D0)  /* an operator outside its range */

/* ---- Server verdicts the library records as its own result; names chosen
        by this library -------------------------------------------------- */
#define RES_ALREADY_IN_FOLDER           UINT32_C(0x10014)  /* the object already lies in a folder (a parameter's attributes: no project) */
#define RES_VALUE_NOT_SETTABLE          UINT32_C(0x1001E)  /* the value cannot be set: a wired input or a connected item */
#define RES_ELE_SET_NOTICE              UINT32_C(0x10029)  /* objects moved or copied with notices in the message list */
#define RES_ELE_SET_OBJECT_REFUSED      UINT32_C(0x10030)  /* an object was refused by the move, copy or creation (see the message list) */
#define RES_CHART_NUMBER_ABOVE_MAX      UINT32_C(0x1002F)  /* the chart number lies above the chart's chart-number maximum */
#define RES_CHART_KIND_REFUSED          UINT32_C(0x10051)  /* a chart kind other than 1 (Jix) or 2 (SFC) */
#define RES_OBJECT_GONE                 UINT32_C(0x1005D)  /* the object no longer exists */
#define RES_TYPE_UPDATE_REFUSED_1       UINT32_C(0x1006E)  /* block type update refused by the server (one of its verdicts) */
#define RES_TYPE_UPDATE_REFUSED_2       UINT32_C(0x1006F)  /* block type update refused by the server (one of its verdicts) */
#define RES_ITEM_CLASS_REFUSED          UINT32_C(0x10070)  /* an item class other than input, output or in/out */
#define RES_VALUE_DOES_NOT_FIT          UINT32_C(0x10071)  /* the value does not fit the data type */
#define RES_TYPE_UPDATE_REFUSED_5       UINT32_C(0x10072)  /* block type update refused by the server (one of its verdicts) */
#define RES_TYPE_UPDATE_REFUSED_6       UINT32_C(0x10073)  /* block type update refused by the server (one of its verdicts) */
#define RES_TYPE_UPDATE_REFUSED_7       UINT32_C(0x10074)  /* block type update refused by the server (one of its verdicts) */
#define RES_TYPE_UPDATE_REFUSED_8       UINT32_C(0x10075)  /* block type update refused by the server (one of its verdicts) */
#define RES_PINS_IN_OTHER_CPUS          UINT32_C(0x10082)  /* the objects lie in different CPUs */
#define RES_NOT_INSTANCE_SPECIFIC       UINT32_C(0x10096)  /* set on the block type: its blocks keep their own */
/* RES_CHART_LEVEL_REFUSED also answers a control hierarchy or a structure data type nested too deep. */
#define RES_CHART_LEVEL_REFUSED         UINT32_C(0x100BF)  /* charts would nest deeper than eight levels or below an SFC chart */
#define RES_STRUCTURE_FIXED             UINT32_C(0x100D3)  /* the structure of this object cannot be changed here */
#define RES_NAMES_GIVEN_ANEW            UINT32_C(0x100D4)  /* done; some objects were given new names (see the message list) */
#define RES_ATTRIBUTE_FIXED             UINT32_C(0x100D8)  /* the attribute cannot be changed for this object */
#define RES_ATTRIBUTE_NOT_HELD          UINT32_C(0x100D9)  /* the object holds no such attribute */
#define RES_TYPE_VERSION_DIFFERS        UINT32_C(0x101F1)  /* the block types differ in their version */
#define RES_TEXT_TOO_LONG               UINT32_C(0x10258)  /* the text is longer than its field or the STRING's length */
#define RES_TYPE_UPDATE_REFUSED_9       UINT32_C(0x1025E)  /* block type update refused by the server (one of its verdicts) */
#define RES_UDA_NAME_EMPTY              UINT32_C(0x10291)  /* an empty attribute name */
#define RES_UDA_NAME_REFUSED            UINT32_C(0x10292)  /* an attribute name of characters not allowed */
#define RES_UDA_VALUE_TOO_LONG          UINT32_C(0x10290)  /* an attribute value longer than 254 characters */
#define RES_UDA_REFUSED                 UINT32_C(0x10293)  /* user-defined attribute refused by the server (one of its verdicts) */
#define RES_UDA_REFUSED_2               UINT32_C(0x1029B)  /* user-defined attribute refused by the server (another verdict) */
#define RES_UDA_PROTECTED               UINT32_C(0x1029D)  /* the attribute is kept by the system */
#define RES_NO_ALARM_STAMP              UINT32_C(0x2018A)  /* no alarm-modification stamp: not a Y5 function-block type */
#define RES_NOT_TYPE_OBJECT             UINT32_C(0x201A6)  /* the object is no block type */

/* ---- Result codes whose value this library chose (0x5FF01..0x5FFFF) ----- */
#define RES_MEMBERS_DIFFER              UINT32_C(0x5FF01)  /* structure members differ; value chosen by this library */

/* ---- Answers of the object store (tms_, dots_) --------------------------- */
/* Parent/child link walks. */
#define TMS_LINK_CHILD                  UINT32_C(0)        /* a child delivered */
#define TMS_LINK_LAST                   UINT32_C(165)      /* a child delivered, and it was the last (...Mod walks answer 0) */
#define TMS_LINK_NONE                   UINT32_C(35)       /* no (more) child */
#define TMS_LINK_END_FILTERED           UINT32_C(0x201AB)  /* a filtered walk ended; callers treat it like 35 */
#define TMS_NO_PARENT                   UINT32_C(27)       /* the child has no parent over that link kind */
/* Inverse links. 35: the object has no inverse link of that kind; over ILK_IK_PARTNER an
 * IK end or configuration without partner answers 195 (one whose partner end went names it). */
#define TMS_INVERSE_NONE                UINT32_C(35)       /* no inverse link of that kind */
#define TMS_INVERSE_NO_PARTNER          UINT32_C(195)      /* ILK_IK_PARTNER only: no partner */
/* Key lists. */
#define TMS_KEY_ITEM                    UINT32_C(0)        /* an item delivered */
#define TMS_KEY_LAST                    UINT32_C(22)       /* an item delivered, and it was the last (...Mod walks answer 0) */
#define TMS_KEY_END                     UINT32_C(29)       /* end of the key list */
#define TMS_KEY_NOT_FOUND               UINT32_C(21)       /* key not found */
/* Object walks. */
#define TMS_WALK_END                    UINT32_C(36)       /* end of an object walk */
/* Representatives. */
#define DOTS_NO_REPRESENTATIVE          UINT32_C(0x50046)  /* no representative (reported as RES_WRONG_KIND) */
#define DOTS_PATH_NOT_REGISTERED        UINT32_C(0x201F4)  /* path form: nothing registered there */
#define DOTS_PATH_NOT_REGISTERED_2      UINT32_C(0x201AF)  /* path form: nothing registered there (second answer) */
#define DOTS_PATH_NO_CPU                UINT32_C(0x201B0)  /* path form: the project holds no CPU of that name */

/* ---- The object store's own failures; values chosen by this library ----- */
/* Range 0x60001..0x600FF. */
#define TMS_BAD_HANDLE                  UINT32_C(0x60001)  /* transaction handle not open */
#define TMS_READ_ONLY                   UINT32_C(0x60002)  /* write in a read transaction */
#define TMS_NO_OBJECT                   UINT32_C(0x60003)  /* the id does not exist */
#define TMS_BAD_ARGUMENT                UINT32_C(0x60004)  /* null pointer or bad value */
#define TMS_BAD_CURSOR                  UINT32_C(0x60005)  /* cursor from another walk */
#define TMS_TOO_MANY_TRANSACTIONS       UINT32_C(0x60006)  /* no free transaction handle */
#define TMS_NESTED_OPEN                 UINT32_C(0x60007)  /* the handle has an open nested transaction */
#define TMS_EXISTS                      UINT32_C(0x60008)  /* link or key already there */
#define TMS_INJECTED                    UINT32_C(0x60009)  /* a failure injected by the test control interface */
#define TMS_KEY_TOO_LONG                UINT32_C(0x6000A)  /* key text longer than the store keeps */
/* Databases, undo and redo, files and swap drives (0x600E0..0x600EF). */
#define TMS_TRANSACTION_OPEN            UINT32_C(0x600E0)  /* not possible while a transaction is open */
#define TMS_BAD_FILE_NAME               UINT32_C(0x600E1)  /* file name empty, too long or outside the data folder */
#define TMS_FILE_EXISTS                 UINT32_C(0x600E2)  /* the file is already there */
#define TMS_FILE_NOT_FOUND              UINT32_C(0x600E3)  /* no such file in the data folder */
#define TMS_BAD_FILE_HANDLE             UINT32_C(0x600E4)  /* file handle not open */
#define TMS_TOO_MANY_FILES              UINT32_C(0x600E5)  /* no free file handle */
#define TMS_FILE_IO                     UINT32_C(0x600E6)  /* the system refused the file operation */
#define TMS_NO_SUCH_DRIVE               UINT32_C(0x600E7)  /* swap drive not in the list */
/* The database file of a project folder (0x600F0..0x600FF). */
#define TMS_DB_LOCKED                   UINT32_C(0x600F0)  /* the project's database is open in another process */
#define TMS_DB_DAMAGED                  UINT32_C(0x600F1)  /* the project's database file is damaged or truncated; it was left as it is */
#define TMS_DB_FOREIGN                  UINT32_C(0x600F2)  /* the project folder holds a database file of another application; it was left as it is */
#define TMS_DB_NEWER_FORMAT             UINT32_C(0x600F3)  /* the project's database was written by a newer version of the library; it was left as it is */
#define TMS_DB_NO_WRITE_ACCESS          UINT32_C(0x600F4)  /* the project folder or its database file may not be written */
#define TMS_DB_BAD_PATH                 UINT32_C(0x600F5)  /* the project path is not a folder, or its database file is a symbolic link or no regular file */
#define TMS_DB_WRITE_FAILED             UINT32_C(0x600F6)  /* the change could not be written to the project's database file and was undone */
#define TMS_NEEDS_CONVERSION            UINT32_C(5)        /* write check: the record is older than its kind's layout */
#define TMS_NO_UNDO_STEP                UINT32_C(0x10061)  /* nothing to undo or redo */
#define TMS_OTHER_CPU                   UINT32_C(0x10015)  /* neighbour check: the objects belong to different CPUs */

/* ---- Codes of the pin editors; names chosen by this library ------------- */
#define RES_COPIED_NOT_CONNECTED        UINT32_C(0x10025)  /* the pin was copied to the interface; its connection was left out */
#define RES_GLOBAL_VAR_NEEDS_PARA       UINT32_C(0x10052)  /* a global variable's connection is named by the parameter it feeds */
#define RES_ATTR_LIMIT                  UINT32_C(0x20201)  /* a number attribute reaches the limit named in the message */

/* ---- Answers of the chart database server (srv_) ------------------------- */
/* Name checks and name look-ups. */
#define SRV_NAME_EXISTS                 UINT32_C(0)        /* name existence: an object holds the name */
#define SRV_NAME_FREE                   UINT32_C(24)       /* name existence: the name is free; generator: no new name */
#define SRV_NAME_THIRD                  UINT32_C(121)      /* name existence: the third answer */
#define SRV_NAME_IDENTICAL              UINT32_C(141)      /* identity check: the object already bears exactly this name */
#define SRV_NAME_REFUSED                UINT32_C(0x1000A)  /* name check refused the name; passed on as the result */
#define SRV_NAME_REFUSED_B              UINT32_C(0x1000B)  /* name check refused the name (some checks go on); passed on */
#define SRV_NAME_IN_USE                 UINT32_C(0x10020)  /* another object holds the name; passed on */
#define SRV_NAME_TOO_LONG               UINT32_C(0x1008D)  /* name longer than the kind allows; passed on */
#define SRV_NAME_REFUSED_OTHER          UINT32_C(0x10211)  /* a further refusal, turned into 0x1000A by some callers */
/* Finders and walks. */
#define SRV_NOT_FOUND                   UINT32_C(21)       /* ...IdGet finders: not found */
#define SRV_NONE                        UINT32_C(33)       /* connect sources / sinks, parameter reader: none */
#define SRV_WALK_END                    UINT32_C(36)       /* object / selected-object walks: end */
#define SRV_ELE_SET_EMPTY               UINT32_C(36)       /* element-set delete: nothing to delete */
#define SRV_LINKS_NONE                  UINT32_C(35)       /* host links: no linked object */
#define SRV_LINKS_ONE                   UINT32_C(165)      /* host links: exactly one */
#define SRV_LINKS_MANY                  UINT32_C(0)        /* host links: more than one */
#define SRV_UDA_LAST                    UINT32_C(166)      /* attribute ids: delivered, the last */
#define SRV_UDA_NONE                    UINT32_C(36)       /* attribute ids: none left */
/* SRV_UDA_NOT_FOUND also answers a look-up that finds nothing assigned (enumeration text, invocation). */
#define SRV_UDA_NOT_FOUND               UINT32_C(0x1028D)  /* no such user-defined attribute */
#define SRV_GENERIC_PARA_NONE           UINT32_C(60)       /* generic parameter finder: none */
#define SRV_MASTER_NONE                 UINT32_C(35)       /* master object finder: none */
#define SRV_NO_OB_BEGIN                 UINT32_C(0x1002D)  /* no OB_BEGIN */
#define SRV_NO_GLOBAL_RESOURCE          UINT32_C(0x1005F)  /* no global resource from that neighbour */
#define SRV_NO_GLOBAL_RESOURCE_2        UINT32_C(0x10062)  /*   second answer for the same */
#define SRV_NO_GLOBAL_RESOURCE_3        UINT32_C(0x201FF)  /*   third answer for the same */
#define SRV_NO_CHANNEL                  UINT32_C(0x10001)  /* no such channel */
/* Other server answers the library maps. */
#define SRV_SUBCHART_REFUSED            UINT32_C(14)       /* nested chart not created (gives RES_SUBCHART_REFUSED) */
#define SRV_HIERARCHY_REFUSED           UINT32_C(0x100C9)  /* hierarchy check refused (gives RES_HIERARCHY_REFUSED) */
#define SRV_NOT_SELECTABLE              UINT32_C(0x20190)  /* object cannot be selected (gives RES_NOT_SELECTABLE) */

/* ---- Controller access wrappers ----------------------------------------- */
#define WRAP_NOT_AVAIL                  UINT32_C(2302)     /* library or function not available (0x8FE) */
#define WRAP_CLASS_NO_LIBRARY           UINT32_C(30)       /* word-wrapper class: library missing */
#define WRAP_CLASS_NO_FUNCTION          UINT32_C(20)       /* word-wrapper class: function missing */
#define WRAP_STATUS_DLL_NOT_AVAIL       UINT32_C(1)        /* wrapper status, traced as "WRAP_PRIV_DLL_NOT_AVAIL" */
#define WRAP_STATUS_FUNC_NOT_AVAIL      UINT32_C(2)        /* wrapper status, traced as "WRAP_PRIV_FUNC_NOT_AVAIL" */
#define Y5U_END                         UINT32_C(1024)     /* controller access result word traced as "Y5U_END" */
