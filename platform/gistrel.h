// Gistrel: the host's service interface. A client registers with the service,
// turns an object handle into a working-context reference, opens a working
// context on it and asks the service, object by object, for type names,
// children and attributes. Every answer is 0 on success; the arrays handed out
// (children, attributes) live in the service's memory (nurvell.h) and are freed
// by the caller with AI_MemoryDeallocate.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define AI_WORKING_CONTEXT_REF_SIZE 620
#define AI_TYPE_NAME_SIZE 257

// One object of the service (16 bytes): tag 2, value is the chart-database
// object the service object stands for; tag 8, value holds a pointer to the
// service's AiServiceAddress of it; any other tag names no object.
typedef struct AiServiceObjectRef {
  uint64_t value;
  uint16_t tag;
  uint8_t rest[6];
} AiServiceObjectRef;

#define AI_REF_TAG_OBJECT 2
#define AI_REF_TAG_ADDRESS 8

// Where a service object lies (40 bytes, owned by the service).
typedef struct AiServiceAddress {
  uint64_t object;       // the chart-database object
  int32_t level;         // +8: compared with `depth`
  int32_t objectKind;    // +12: 13 for a parameter
  int32_t elementClass;  // +16: 0 to 4
  int32_t depth;         // +20
  uint8_t rest[16];
} AiServiceAddress;

// One attribute of a service object (578 bytes).
typedef struct AiServiceAttribute {
  char name[65];
  char value[513];
} AiServiceAttribute;

// The client's record (514 bytes): product and version texts.
typedef struct AiServiceClient {
  char product[257];
  char version[257];
} AiServiceClient;

// The head of a caller's array that the service fills: the element block, its
// room and the number of elements. The service always hands out a block of
// its own memory (null with count 0 when there are no elements).
typedef struct AiArrayHead {
  void* data;
  int32_t capacity;
  int32_t count;
} AiArrayHead;

// The object a working context is opened on: an object id and a handle kind.
typedef struct AiObjectHandle {
  uint64_t object;
  uint16_t kind;
} AiObjectHandle;

int32_t AI_RegisterService(int32_t language);
int32_t AI_UnRegisterService(void);
// reference: AI_WORKING_CONTEXT_REF_SIZE bytes.
int32_t AI_ObjectHandle2ObjectReferenceService(const AiObjectHandle* handle, void* reference, int32_t flags);
// root: the reference of the context's root object; handle: the context.
int32_t AI_OpenAutomationWorkingContextService(const void* reference, int32_t mode, const AiServiceClient* client,
                                               int32_t flags, AiServiceObjectRef* root, uint32_t* handle,
                                               int32_t reserved);
int32_t AI_CloseAutomationWorkingContextService(uint32_t handle, int32_t flags);
// context: 8 bytes of the caller; name: AI_TYPE_NAME_SIZE bytes.
int32_t AI_GetTypeNameService(void* context, uint32_t handle, const AiServiceObjectRef* object, char* name,
                              uint8_t flag);
int32_t AI_GetSpecializedTypeNameService(void* context, uint32_t handle, const AiServiceObjectRef* object,
                                         char* name, uint8_t flag);
// children: an array of AiServiceObjectRef; attributes: of AiServiceAttribute.
int32_t AI_GetChildObjectsService(void* context, uint32_t handle, const AiServiceObjectRef* object,
                                  AiArrayHead* children, uint8_t flag);
int32_t AI_GetAttributesService(void* context, uint32_t handle, const AiServiceObjectRef* object,
                                AiArrayHead* attributes, uint8_t flag);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(AiServiceObjectRef) == 16 && sizeof(AiServiceAddress) == 40 &&
                  sizeof(AiServiceAttribute) == 578 && sizeof(AiServiceClient) == 514,
              "service record layouts");
#endif
