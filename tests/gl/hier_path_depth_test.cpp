// The hierarchy path of folders nested deep enough that the path grows past
// a few hundred characters: every level in order, the length, and the refusal
// of a buffer one byte too small.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/charts/hierarchy.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace hier_path_depth_test {
namespace {

using tvtest::read;

class HierPathDepth : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    // Folders nested 30 deep under the project (charts nest only a few
    // levels; folders have no such bound).
    std::string parents;
    std::uint64_t parent = plant.project;
    tvtest::Tx tx;
    for (int level = 0; level < 30; ++level) {
      std::string name = "LEVEL_" + std::to_string(100 + level) + "_ABCDEFGHIJKL";  // 22 characters
      std::uint64_t folder = 0;
      ASSERT_EQ(read(srv_HierNodeCreate(tx.h(), parent, name.c_str(), 0, &folder)).id, 0u) << name;
      folders.push_back(folder);
      paths.push_back(parents);  // the path of the folder's parents
      parents += name + "\\";
      parent = folder;
    }
    tx.commit();
  }
  tvtest::Plant plant;
  std::vector<std::uint64_t> folders;
  std::vector<std::string> paths;
};

TEST_F(HierPathDepth, EveryLevelInOrderAtAnyDepth) {
  ASSERT_GT(paths.back().size(), 600u);  // past the short paths
  tvtest::Tx tx(TM_READ);
  for (std::size_t i : {0u, 1u, 10u, 21u, 22u, 23u, 29u}) {
    SCOPED_TRACE("depth " + std::to_string(i));
    const std::string& want = paths[i];
    std::vector<char> path(1024, 'x');
    std::uint32_t length = 0;
    ASSERT_EQ(read(srv_HierPathGet(tx.h(), folders[i], path.data(), 1024, &length)).id, 0u);
    EXPECT_EQ(std::string(path.data()), want);
    EXPECT_EQ(length, want.size());
    // The rest of the buffer is cleared.
    EXPECT_EQ(std::string(path.data() + want.size(), 1024 - want.size()), std::string(1024 - want.size(), '\0'));
    // A buffer that just holds the path and its end takes it; one byte less
    // does not.
    std::vector<char> exact(want.size() + 1, 'x');
    EXPECT_EQ(read(srv_HierPathGet(tx.h(), folders[i], exact.data(), static_cast<std::uint32_t>(exact.size()),
                                   &length)).id,
              0u);
    EXPECT_EQ(std::string(exact.data()), want);
    if (want.empty()) continue;  // no buffer of 0 bytes is taken at all
    std::vector<char> small(want.size(), 'x');
    EXPECT_EQ(read(srv_HierPathGet(tx.h(), folders[i], small.data(), static_cast<std::uint32_t>(small.size()),
                                   &length)).id,
              RES_INVALID_VALUE);
  }
}

}  // namespace
}  // namespace hier_path_depth_test
