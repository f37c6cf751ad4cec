/* The message list some changes hand their caller: what the server told of
   the objects the change touched (a name given anew, a parameter that went,
   a type replaced). A function with an `intptr_t* messages` output sets it
   to 0 when there is nothing to tell, or to the address of the list: entries
   of TvMessage one after the other, ended by an entry whose text is empty
   (every message has a text; the end entry is all zero). The list lies in
   the server's memory, which the caller frees with _gl_MemoryDeallocate
   (<talvex/gl.h>) once it has read it:

     intptr_t messages = 0;
     ... the call ...
     for (const TvMessage* m = (const TvMessage*)messages; m && m->text[0]; ++m)
       printf("%llu: %s\n", (unsigned long long)m->object, m->text);
     if (messages) _gl_MemoryDeallocate((void*)messages);

   The output slot is pointer-sized: the list's address fits it on every
   platform. */
#pragma once

#include <stdint.h>

#include "export.h"

#define TV_MESSAGE_TEXT_SIZE 120

typedef struct TvMessage {
  TvObjectId object;                /* +0: the object told of (0: none in particular) */
  char text[TV_MESSAGE_TEXT_SIZE];  /* +8: the message, ended by a zero */
} TvMessage;
TALVEX_STATIC_CHECK(sizeof(TvMessage) == 128, "a message list entry is 128 bytes");
