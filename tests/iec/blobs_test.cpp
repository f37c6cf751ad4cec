// Opaque data blocks kept on objects: where a block lives, that an abort
// takes it back, and how the readers and writers end their own transaction
// when an object has none.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <morrin/iec/iec.h>

#include "support/iec.h"

namespace blobs_test {
namespace {

using tvtest::read;

class IecBlobs : public tvtest::IecWorld {
 protected:
  // GoogleTest runs this after a failed ASSERT too, so a test that ends early does not leave the
  // counting switched on for the next one.
  void TearDown() override {
    quassel_ctl_CallCounting(0);
    morrin_ctl_CallCounting(0);
    IecWorld::TearDown();
  }
  // The block of an object as a client reads it back ("" with the result when none).
  std::string blob(std::uint64_t object, std::uint32_t* error = nullptr) {
    // Large enough for the blocks written in these tests. A longer one would be refused by the
    // read and come back as "" with the error.
    char buffer[64] = {};
    size_t length = 0;
    std::uint32_t e = read(iec_BlobRead(object, buffer, sizeof buffer, &length, TV_OWN_TRANSACTION)).id;
    if (error) *error = e;
    // Built from the reported length rather than up to the first zero, so blocks with zero bytes
    // inside compare correctly.
    return e == RES_OK ? std::string(buffer, length) : std::string();
  }
  // Returns the packed result word as it is; the tests take it apart with read to get id and
  // location.
  std::uint64_t write(std::uint64_t object, const std::string& bytes, std::uint16_t t = TV_OWN_TRANSACTION) {
    return iec_BlobWrite(object, bytes.data(), bytes.size(), t);
  }
  // Looks up one call in the counts text, where a name is followed by a space and its number:
  // "srv_TransactionAbort 1" gives 1. The space in the key keeps a name from matching a longer one
  // that starts with it. A name that is not listed counts as 0.
  static int count(const std::string& counts, const char* name) {
    std::string key = std::string(name) + " ";
    std::size_t at = counts.find(key);
    return at == std::string::npos ? 0 : std::stoi(counts.substr(at + key.size()));
  }
};

TEST_F(IecBlobs, AChartsBlockIsKeptOnItsBodyAndABlocksOnTheBlock) {
  // The length has to be given because of the zero inside: 5 letters, the zero and 4 letters make
  // 10 bytes, while the plain constructor would stop after "chart".
  const std::string bytes("chart\0data", 10);
  ASSERT_EQ(read(write(chart, bytes)).id, RES_OK);
  EXPECT_EQ(blob(chart), bytes);
  EXPECT_EQ(blob(body), bytes);
  size_t length = 0;
  EXPECT_EQ(read(iec_BlobLengthGet(body, &length, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(length, bytes.size());

  ASSERT_EQ(read(write(b1, "block")).id, RES_OK);
  EXPECT_EQ(blob(b1), "block");
  EXPECT_EQ(blob(chart), bytes);

  ASSERT_EQ(read(write(plant.cpu, "cpu")).id, RES_OK);
  // As with chart and body, the block written through the CPU is read back through its program.
  EXPECT_EQ(blob(program), "cpu");

  // A new block replaces the old one; a deleted one is gone.
  ASSERT_EQ(read(write(body, "second")).id, RES_OK);
  // Written through the body and read through the chart, so both ids lead to the same block.
  EXPECT_EQ(blob(chart), "second");
  ASSERT_EQ(read(iec_BlobDelete(chart, TV_OWN_TRANSACTION)).id, RES_OK);
  std::uint32_t e = 0;
  // Only the error matters here; the returned text would be "" for an empty block too.
  blob(body, &e);
  EXPECT_EQ(e, RES_NO_BLOB);
  EXPECT_EQ(blob(b1), "block");
}

TEST_F(IecBlobs, AWriteInACallersTransactionThatAbortsLeavesNoBlock) {
  std::string before = quassel_ctl_Dump();
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(write(b2, "gone", tx.h())).id, RES_OK);
    size_t length = 0;
    // Inside the transaction the new block can already be read, so the abort below has something
    // to take back.
    EXPECT_EQ(read(iec_BlobLengthGet(b2, &length, tx.h())).id, RES_OK);
    EXPECT_EQ(length, 4u);
    tx.abort();
  }
  std::uint32_t e = 0;
  blob(b2, &e);
  EXPECT_EQ(e, RES_NO_BLOB);
  // The dump of the store is compared as a whole, so traces other than the block itself would be
  // noticed too.
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(IecBlobs, NoBlockCommitsTheReadersOwnTransactionAndAbortsTheWriters) {
  struct Case {
    const char* name;
    std::function<std::uint64_t()> call;
    bool commits;
  } cases[] = {
      {"length", [&] { size_t n = 0; return iec_BlobLengthGet(b1, &n, TV_OWN_TRANSACTION); }, true},
      {"read",
       [&] {
         char b[8];
         size_t n = 0;
         return iec_BlobRead(b1, b, sizeof b, &n, TV_OWN_TRANSACTION);
       },
       true},
      {"delete", [&] { return iec_BlobDelete(b1, TV_OWN_TRANSACTION); }, false},
  };
  // The counts are expected per case, so switching the counting on has to start from zero again:
  // two readers in a row would otherwise show two commits.
  for (const Case& c : cases) {
    quassel_ctl_CallCounting(1);
    morrin_ctl_CallCounting(1);
    tvtest::Word w = read(c.call());
    std::string store = quassel_ctl_CallCounts(), server = morrin_ctl_CallCounts();
    quassel_ctl_CallCounting(0);
    morrin_ctl_CallCounting(0);
    EXPECT_EQ(w.id, RES_NO_BLOB) << c.name;
    EXPECT_EQ(w.location, 11) << c.name;
    // The readers end their own transaction through the store, the writers
    // through the server (which ends the store's in turn).
    int commits = c.commits ? count(store, "tms_TransactionCommit") : count(server, "srv_TransactionCommit");
    int aborts = c.commits ? count(store, "tms_TransactionAbort") : count(server, "srv_TransactionAbort");
    EXPECT_EQ(commits, c.commits ? 1 : 0) << c.name;
    EXPECT_EQ(aborts, c.commits ? 0 : 1) << c.name;
  }
  // A write the server answers so is aborted as well.
  morrin_ctl_FailCall("srv_BlobCreate", 1, RES_NO_BLOB);
  morrin_ctl_CallCounting(1);
  // A write to an object without a block normally succeeds, so this result has to be forced on the
  // server call. It then takes the same path as the failed delete.
  tvtest::Word w = read(write(b1, "x"));
  std::string server = morrin_ctl_CallCounts();
  EXPECT_EQ(w.id, RES_NO_BLOB);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(count(server, "srv_TransactionAbort"), 1);
  EXPECT_EQ(count(server, "srv_TransactionCommit"), 0);
}

TEST_F(IecBlobs, InACallersTransactionNothingIsEndedWhateverTheOutcome) {
  tvtest::Tx tx;
  quassel_ctl_CallCounting(1);
  morrin_ctl_CallCounting(1);
  // A refused delete, a successful write and a refused length query share one transaction. The
  // refusals must not end it, or the write between them could not be committed below.
  EXPECT_EQ(read(iec_BlobDelete(b1, tx.h())).id, RES_NO_BLOB);
  EXPECT_EQ(read(write(b1, "kept", tx.h())).id, RES_OK);
  size_t length = 0;
  EXPECT_EQ(read(iec_BlobLengthGet(chart, &length, tx.h())).id, RES_NO_BLOB);
  std::string store = quassel_ctl_CallCounts(), server = morrin_ctl_CallCounts();
  EXPECT_EQ(count(server, "srv_TransactionCommit") + count(server, "srv_TransactionAbort"), 0);
  EXPECT_EQ(count(store, "tms_TransactionAbort"), 0);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 1u);
  tx.commit();
  EXPECT_EQ(blob(b1), "kept");
}

TEST_F(IecBlobs, TheServerRefusesWhatDoesNotFitAndTellsTheLength) {
  ASSERT_EQ(read(write(b1, "twelve bytes")).id, RES_OK);
  // Filled with known letters, so that the comparison below shows the refused read copied nothing,
  // not even the first four bytes.
  char small[4] = {'a', 'b', 'c', 'd'};
  size_t length = 0;
  tvtest::Word w = read(iec_BlobRead(b1, small, sizeof small, &length, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 12);
  // The length is reported although the read is refused, so a caller can learn from it how large a
  // buffer is needed.
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(std::memcmp(small, "abcd", 4), 0);

  // The calls run while the table is filled; the loop only looks at their results. The too long
  // write names more bytes than small holds, so it depends on the length being refused before the
  // data is read.
  struct Case {
    const char* name;
    std::uint64_t result;
  } refusals[] = {
      {"null length", iec_BlobLengthGet(b1, nullptr, TV_OWN_TRANSACTION)},
      {"null data with a length", iec_BlobWrite(b1, nullptr, 3, TV_OWN_TRANSACTION)},
      {"too long", iec_BlobWrite(b1, small, SRV_BLOB_MAX + 1, TV_OWN_TRANSACTION)},
  };
  for (const Case& c : refusals) {
    EXPECT_EQ(read(c.result).id, RES_INVALID_VALUE) << c.name;
    EXPECT_EQ(read(c.result).location, 12) << c.name;
  }
  EXPECT_EQ(blob(b1), "twelve bytes");
  // Writing no bytes is not a delete: the block remains with length 0, and asking for its length
  // gives RES_OK instead of RES_NO_BLOB.
  EXPECT_EQ(read(write(b1, "")).id, RES_OK);
  EXPECT_EQ(read(iec_BlobLengthGet(b1, &length, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace blobs_test
