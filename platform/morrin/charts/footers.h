// Footers of chart bodies and block types: the objects that keep their texts.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Creates an empty footer object (OK_FOOTER) or footer-texts object
// (OK_FOOTER_TEXTS) owned by owner (a block type, Jix body or SFC body); the
// caller links it (the owner's footer field, the footer's +1016).
// RES_WRONG_CONTAINER for another owner, RES_WRONG_KIND for another kind.
uint64_t srv_FooterCreate(uint16_t t, uint64_t owner, uint16_t kind, uint64_t* footer);

#ifdef __cplusplus
}
#endif
