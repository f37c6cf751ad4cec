// Connection types (the low seven bits of the record's type byte; the high bit
// marks a connection drawn invisibly).
#pragma once

#define SRV_CONN_PARA 1           // parameter to parameter
#define SRV_CONN_GLOBAL_VAR 2     // global variable to parameter
#define SRV_CONN_TEXTUAL_REF 9    // textual reference (the partner is named by a text)
#define SRV_CONN_IK 11            // inter-controller connection
#define SRV_CONN_SFC_ACCESS 12    // an SFC chart's access to a parameter; type chosen by the server
#define SRV_CONN_INVISIBLE 0x80
