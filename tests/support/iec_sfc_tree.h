// Builder of SFC import trees for iec_SfcWriteAllV6_0: records live as long
// as the builder, zeroed at birth, and are linked the way a tool links them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <talvex/iec_sfc.h>

namespace tvtest {

class SfcTree {
 public:
  SfcTree();
  explicit SfcTree(const char* chartName);

  IecSfcRecord root{};

  // A named sequence appended to the root's list; elements as chain() links them.
  IecSfcSeqRecord* sequence(const char* name, IecSfcSElement* elements);
  // Unlinked elements.
  IecSfcSElement* step(const char* name, IecSfcAction* actions = nullptr);
  IecSfcTElement* transition(const char* name, IecSfcBoolExpr* condition = nullptr);
  IecSfcTransition* bareTransition(const char* name, IecSfcBoolExpr* condition = nullptr);
  IecSfcSElement* jump(const char* target, IecSfcSElement* chain, IecSfcTransition* transition);
  IecSfcSElement* loop(IecSfcSElement* bodyChain, IecSfcTransition* transition);
  IecSfcSElement* simultaneous(const std::vector<IecSfcSElement*>& branchChains);
  IecSfcTElement* selection(const std::vector<IecSfcTElement*>& branchChains);
  // Links s[0] -> t[0] -> s[1] -> ... ; s has one more element than t, or as many.
  IecSfcSElement* chain(const std::vector<IecSfcSElement*>& s, const std::vector<IecSfcTElement*>& t);
  IecSfcTElement* tchain(const std::vector<IecSfcTElement*>& t, const std::vector<IecSfcSElement*>& s);

  // An action of a kind whose statements assign values to variables, in
  // order: "X" := "TRUE" for {{"X", "TRUE"}}.
  IecSfcAction* action(std::int32_t kind, const std::vector<std::pair<const char*, const char*>>& assignments);
  IecSfcAction* actions(const std::vector<IecSfcAction*>& list);  // links them, returns the first
  // A comparison of a variable with a constant.
  IecSfcComparison* compare(std::int32_t op, const char* variable, const char* constant);
  // A condition of the fixed shape: four leaves A1, A2, B1, B2 with the given
  // numbers of comparisons (variable "V<n>" > n).
  IecSfcBoolExpr* condition(int a1, int a2 = 0, int b1 = 0, int b2 = 0);
  // The leaves of a condition made by condition(): 0 A1, 1 A2, 2 B1, 3 B2.
  static IecSfcBoolExpr* leaf(IecSfcBoolExpr* root, int index);

  static IecSfcPrimExpr variable(const char* reference);
  static IecSfcPrimExpr constant(const char* value);

 private:
  template <typename T>
  T* make() {
    auto p = std::make_shared<T>();
    *p = T{};
    held_.push_back(p);
    return p.get();
  }
  std::vector<std::shared_ptr<void>> held_;
};

// The smallest sound tree: one sequence S1 -> T1 -> S2 in a chart named name.
void minimalTree(SfcTree& tree);

}  // namespace tvtest
