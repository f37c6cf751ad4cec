// Clemmit: arrays of handles to objects of the host's automation object model
// (bostrel.h). An array owns the handles in it: removing them or deleting the
// array releases them. Answers of the int32_t functions: 0 (or a count) on
// success, -1 on failure.
#pragma once

#include <stdint.h>

#include "bostrel.h"

#ifdef __cplusplus
extern "C" {
#endif

AUTOBJARRAY AUTObjectArrayCreate(void);
int32_t AUTObjectArrayDelete(AUTOBJARRAY array);
// Adds a handle of its own to the object.
int32_t AUTObjectArrayAdd(AUTOBJARRAY array, AUTOBJECT object);
int32_t AUTObjectArraySize(AUTOBJARRAY array);
// The handle at an index, owned by the array (null outside the array).
AUTOBJECT AUTObjectArrayGetAt(AUTOBJARRAY array, int32_t index);
int32_t AUTObjectArrayRemoveAll(AUTOBJARRAY array);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// An object handle released on every way out.
class AutHandle {
 public:
  explicit AutHandle(AUTOBJECT h = nullptr) : h_(h) {}
  ~AutHandle() {
    if (h_) AUTReleaseObject(h_);
  }
  AutHandle(const AutHandle&) = delete;
  AutHandle& operator=(const AutHandle&) = delete;
  AUTOBJECT get() const { return h_; }
  // Gives the handle up without releasing it.
  AUTOBJECT release() {
    AUTOBJECT h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  AUTOBJECT h_;
};

// An object array deleted on every way out.
class AutArray {
 public:
  AutArray() : a_(AUTObjectArrayCreate()) {}
  ~AutArray() {
    if (a_) AUTObjectArrayDelete(a_);
  }
  AutArray(const AutArray&) = delete;
  AutArray& operator=(const AutArray&) = delete;
  AUTOBJARRAY get() const { return a_; }

 private:
  AUTOBJARRAY a_;
};
#endif
