#include "client.h"

#include "quassel/store.h"

namespace tvtest {

void FreshDatabase::SetUp() {
  Fixture::SetUp();
  ASSERT_EQ(gl_ErrorIdGet(gl_TaskConnect(nullptr)), 0);
}

void FreshDatabase::TearDown() {
  EXPECT_EQ(gl_ErrorIdGet(gl_TaskDisconnect()), 0);
  Fixture::TearDown();
}

bool projectExists(const char* name, std::uint16_t t) {
  TvObjectId project = 0;
  TvResult r = gld_ProjectIdGet(name, &project, t);
  EXPECT_TRUE(gl_ErrorIdGet(r) == 0 || gl_ErrorIdGet(r) == int(RES_PROJECT_NOT_FOUND)) << std::hex << r;
  return gl_ErrorIdGet(r) == 0 && project != 0;
}

std::uint16_t kindOf(std::uint64_t id) {
  // The store keeps the kind of a deleted object; a test asks what is there.
  if (!talvex::quassel::store().find(id)) return 0;
  std::uint16_t k = 0;
  tms_ObjectTypeGet(id, &k);
  return k;
}

}  // namespace tvtest
