/* The numbering headers compiled as C: their names must be integer constant
 * expressions here too (static initializers, _Static_assert and case labels
 * need them). */
#include <stddef.h>
#include <stdint.h>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

/* The link and key walk answers must stay apart to be told apart. */
_Static_assert(TMS_LINK_CHILD != TMS_LINK_LAST && TMS_LINK_LAST != TMS_LINK_NONE, "link answers");
_Static_assert(TMS_KEY_LAST != TMS_KEY_END && TMS_KEY_END != TMS_KEY_NOT_FOUND, "key answers");

uint32_t numbering_c_value(size_t i);

/* The value C sees for the i-th constant of the list the C++ test checks
 * (same order there); UINT32_MAX past the end. */
uint32_t numbering_c_value(size_t i) {
    static const uint32_t values[] = {
        OK_CHART,      OK_DEST_BLOCK_PROPS,    LK_HIERARCHY,     ILK_IK_PARTNER,
        KK_CHART,      RES_CALLEE_FAILED,      RES_NOT_SEQUENCE, RES_WRONG_SFC_ELEMENT,
        TMS_LINK_LAST, TMS_INVERSE_NO_PARTNER, TM_LONG_WRITE,    IOT_TEXTUAL_REF,
        SEQ_TRIGGER,   TEK_BLOCK,              MOD_ISA,          LOC_COMMIT,
    };
    return i < sizeof values / sizeof values[0] ? values[i] : UINT32_MAX;
}
