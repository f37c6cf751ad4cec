// Connection types (the low seven bits of the record's type byte; the high bit
// marks a connection drawn invisibly).
#pragma once

#define SRV_CONN_PARA 1           // parameter to parameter
#define SRV_CONN_GLOBAL_VAR 2     // global variable to parameter
#define SRV_CONN_TEXTUAL_REF 9    // textual reference (the partner is named by a text)
#define SRV_CONN_IK 11            // inter-controller connection
#define SRV_CONN_SFC_ACCESS 12    // an SFC chart's access to a parameter; type chosen by the server
#define SRV_CONN_INVISIBLE 0x80

// Interface assignments: between a block's parameter and an interface item of
// the same chart.
#define SRV_CONN_INTERFACE 8
#define SRV_CONN_INTERFACE_2 15

// Server answers about connections (values chosen by the server).
#define SRV_CONN_SAME_PIN 0x100C2u       // a pin cannot be connected to itself
#define SRV_CONN_FED 0x100C4u            // the input is already connected
#define SRV_CONN_REFUSED 0x100CDu        // no connection of that kind is possible between these objects
#define SRV_CONN_OTHER_CPU 0x10082u      // the pins lie in different CPUs
#define SRV_CONN_DIRECTION 0x10083u      // the source is no output or the sink no input
#define SRV_CONN_TYPES_DIFFER 0x100CFu   // source and sink have different data types
#define SRV_CONN_MOVE_REFUSED 0x100CBu   // the connections cannot be moved onto that parameter
#define SRV_NO_CONNECTION 33u            // no such connection
