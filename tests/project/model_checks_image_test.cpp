// A project folder's image crafted as the store writes one (meta's stamp,
// the image's checksum recomputed and named in meta), holding rows that do
// not fit the server's model: the open takes the image for the folder's rows
// and refuses them with TMS_DB_DAMAGED, the files left as they were.
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quassel/durable.h"
#include "quassel/model_checks_load.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/project_files.h"
#include "support/projects.h"

namespace model_checks_image_test {
namespace {

namespace fs = std::filesystem;
using tvtest::read;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

constexpr const char* kOurFiles = "talvex-unix";

using tvtest::bytesOf;
using tvtest::writeFile;

// The image's checksum as the store takes it: four lanes over 8-byte words,
// then the last bytes (fewer than a block of 32) by a byte-wise hash, and the
// lanes mixed into it.
std::uint64_t imageSum(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::uint64_t lane[4] = {0x54565842ull, 0x9E3779B97F4A7C15ull, 0x632BE59BD9B4E019ull, n};
  const std::size_t whole = n / 32 * 32;
  for (std::size_t at = 0; at < whole; at += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      std::memcpy(&w, p + at + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDull;
      lane[k] ^= lane[k] >> 32;
    }
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = whole; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  for (std::uint64_t l : lane) h = (h ^ l) * 0x100000001B3ull;
  return h;
}

// Offsets of the image header: magic, version, a spare word, the stamp, then
// the row counts of objects, links, inverses and keys.
constexpr std::size_t kLinkCountAt = 8 + 4 + 4 + 16 + 8;

// A link row as the image holds it: kind, child, parent, next, in the
// machine's order.
std::string linkRow(std::uint16_t kind, std::uint64_t child, std::uint64_t parent, std::uint64_t next) {
  std::string row(2 + 3 * 8, '\0');
  std::memcpy(row.data(), &kind, 2);
  std::memcpy(row.data() + 2, &child, 8);
  std::memcpy(row.data() + 10, &parent, 8);
  std::memcpy(row.data() + 18, &next, 8);
  return row;
}

std::uint64_t metaSum(const std::string& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = 'image_sum'", -1, &s, nullptr), SQLITE_OK);
  std::uint64_t sum = 0;
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_bytes(s, 0) == 8) std::memcpy(&sum, sqlite3_column_blob(s, 0), 8);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return sum;
}

// Puts image in place of the folder's image with its checksum recomputed,
// and names that checksum in meta (the stamp stays: meta's, the image's).
void craftImage(const std::string& file, std::string image) {
  image.resize(image.size() - 8);
  const std::uint64_t sum = imageSum(image);
  image.append(reinterpret_cast<const char*>(&sum), 8);
  writeFile(file + ".image", image);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, kOurFiles), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE meta SET value = ?1 WHERE name = 'image_sum'", -1, &s, nullptr), SQLITE_OK);
  sqlite3_bind_blob(s, 1, &sum, 8, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// The image crafted here is of the first version (the rows of each table in
// turn), which compactions write while the test runs.
class ModelChecksImage : public tvtest::ProjectFilesFixture {
 protected:
  ModelChecksImage() { quassel_ctl_ImageVersionSet(1); }
  ~ModelChecksImage() override { quassel_ctl_ImageVersionSet(0); }
};

TEST_F(ModelChecksImage, ACraftedImageWithAWrongKindLinkIsRefused) {
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  const std::uint64_t project = tvtest::makeProject("PLANT");
  tvtest::makeCpu(project, "AS_1", CF_Y5);
  const std::uint64_t cpu2 = tvtest::makeCpu(project, "AS_2", CF_Y5);
  const std::uint64_t chart = tvtest::makeChart(cpu2, "FIC_201");
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  // The close left an image that meta names.
  const std::string good = bytesOf(file_);
  const std::string image = bytesOf(file_ + ".image");
  ASSERT_GT(image.size(), 72u);
  std::uint64_t stored = 0;
  std::memcpy(&stored, image.data() + image.size() - 8, 8);
  ASSERT_EQ(imageSum(image.substr(0, image.size() - 8)), stored) << "the helper sums as the store does";
  ASSERT_EQ(metaSum(file_), stored);

  // A sound change crafted so: the second CPU renamed in every row that
  // holds its name. The open reads the image (the tables still say AS_2).
  {
    std::string renamed = image;
    for (std::size_t at = renamed.find("AS_2"); at != std::string::npos; at = renamed.find("AS_2", at + 4))
      renamed[at + 3] = '3';
    craftImage(file_, renamed);
    ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
    EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
    std::uint64_t found = 0;
    {
      tvtest::Tx tx;
      EXPECT_EQ(id(tms_KeyFind(tx.h(), project, KK_CPU_NAME, "AS_3", nullptr, &found)), 0u);
    }
    EXPECT_EQ(found, cpu2);
    ASSERT_EQ(id(gl_TaskConnect("before")), 0u);
  }

  // The chart appended to the project's CPU list: the last CPU's row names
  // it as next, and its row follows (rows in the order the store writes
  // them: by link kind, then child).
  for (const char* gone : {"-wal", "-shm"}) fs::remove(file_ + gone);
  writeFile(file_, good);
  const std::string last = linkRow(LK_PROJECT_CPU, cpu2, project, 0);
  const std::size_t at = image.find(last);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(image.find(last, at + 1), std::string::npos);
  std::string crafted = image;
  crafted.replace(at, last.size(), linkRow(LK_PROJECT_CPU, cpu2, project, chart) + linkRow(LK_PROJECT_CPU, chart, project, 0));
  std::uint64_t links = 0;
  std::memcpy(&links, crafted.data() + kLinkCountAt, 8);
  ++links;
  std::memcpy(crafted.data() + kLinkCountAt, &links, 8);
  craftImage(file_, crafted);
  fs::remove(file_ + "-shm");
  const std::string file = bytesOf(file_), craftedImage = bytesOf(file_ + ".image");
  EXPECT_EQ(read(gl_TaskConnect(folder_.c_str())).id, TMS_DB_DAMAGED);
  EXPECT_EQ(bytesOf(file_), file) << "the file is left as it was";
  EXPECT_EQ(bytesOf(file_ + ".image"), craftedImage) << "the image is left as it was";
  EXPECT_FALSE(fs::exists(file_ + "-wal") && fs::file_size(file_ + "-wal") > 0);
}

}  // namespace
}  // namespace model_checks_image_test
