// Transactions of the server: the same handles and rules as the store's.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The commit's second argument is always 0.
uint64_t srv_TransactionBegin(uint16_t outer, int32_t mode, uint16_t* t);
uint64_t srv_TransactionCommit(uint16_t t, int32_t options);
uint64_t srv_TransactionAbort(uint16_t t);

#ifdef __cplusplus
}
#endif
