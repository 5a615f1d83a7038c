#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/RejectOutliers.h"
#include "measure/KveltTrace2.h"

using KveltTrace2::Traces;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> Range(int from, int to) {
  std::vector<double> values;
  for (int v = from; v <= to; ++v) values.push_back(v);
  return values;
}

std::vector<size_t> Indices(size_t from, size_t to) {
  std::vector<size_t> indices;
  for (size_t i = from; i <= to; ++i) indices.push_back(i);
  return indices;
}

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Indices of the records whose parameter p is flagged.
std::vector<size_t> Flagged(int p) {
  std::vector<size_t> indices;
  for (size_t i = 0; i < Traces.size(); ++i)
    if (Traces[i].Factors[p].Excluded) indices.push_back(i);
  return indices;
}

// One record per value, holding that value in parameter p.
void SetParameter(int p, const std::vector<double>& values) {
  Traces.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) Traces[i].Factors[p].Value = values[i];
}

class RejectOutliersTest : public ::testing::Test {
 protected:
  void SetUp() override { Traces.clear(); }
  void TearDown() override { Traces.clear(); }
};

struct Case {
  std::string name;
  std::vector<double> values;
  std::vector<size_t> flagged;
};

std::vector<Case> Cases() {
  return {
      // Upper bound about 949.71; the second pass (bounds about -3.95 and
      // 15.95) flags nothing.
      {"EleventhValueFarOut", Join(Range(1, 11), {1000}), {11}},
      // No value of ten can lie three deviations from their mean.
      {"TenValuesFlagNothing", Join(Range(1, 9), {1e9}), {}},
      // The 1 goes first (upper bound about 0.9954); the ten equal zeros left
      // have deviation 0 and sit on both bounds, which then count as inside.
      {"TenZerosAndAOne", Join(std::vector<double>(10, 0.0), {1}), {10}},
      // Values all equal are not outliers of each other.
      {"TwoEqualValues", {4.5, 4.5}, {}},
      {"TwelveEqualValues", std::vector<double>(12, 2.25), {}},
      {"EqualValuesAndANotANumber", Join(std::vector<double>(11, 3.0), {kNaN}), {11}},
      // A single value v has bounds -2v and 4v: 0 is alone with deviation 0,
      // a negative value lies outside its own bounds.
      {"SingleSeven", {7}, {}},
      {"SingleZero", {0}, {}},
      {"SingleNegative", {-3}, {0}},
      // Mean 0 and deviation 3 exactly: the outer value sits on a bound.
      {"ValueOnUpperBound", Join(Join({0}, std::vector<double>(9, -1.0)), {9}), {10}},
      {"ValueOnLowerBound", Join(Join({0}, std::vector<double>(9, 1.0)), {-9}), {10}},
      // Values that are not numbers are flagged without upsetting the others.
      {"NotANumber", Join(Range(1, 11), {kNaN}), {11}},
      {"Infinity", Join({-kInf}, Range(1, 11)), {0}},
      {"OnlyNotANumber", {kNaN, kNaN}, {0, 1}},
  };
}

}  // namespace

TEST_F(RejectOutliersTest, FlagsTheSameOutliersInEveryParameterButTheOrientation) {
  for (const Case& c : Cases()) {
    Traces.clear();
    for (int p = 0; p < KveltTrace2::kFactorCount; ++p) SetParameter(p, c.values);
    RejectOutliers();
    for (int p = 0; p < 18; ++p) EXPECT_EQ(Flagged(p), c.flagged) << c.name << " parameter " << p;
    EXPECT_EQ(Flagged(18), std::vector<size_t>{}) << c.name;
  }
}

TEST_F(RejectOutliersTest, PassLimitLeavesOutliersAFurtherPassWouldFlag) {
  std::vector<double> values = Range(1, 1000);
  for (int e = 6; e <= 30; e += 2) values.push_back(std::pow(10.0, e));
  SetParameter(0, values);
  RejectOutliers();
  // Eleven passes flag 10^30 down to 10^10, one each; 10^6 and 10^8 stay.
  ASSERT_EQ(Flagged(0), Indices(1002, 1012));
  // The bounds did not keep 10^8 and 10^6: the passes of a second run take them.
  RejectOutliers();
  EXPECT_EQ(Flagged(0), Indices(1000, 1012));
}

TEST_F(RejectOutliersTest, AnObjectFlaggedForOneParameterCountsForTheOthers) {
  // Parameter 3 flags object 10 only: 1000 is beyond the bound of eleven
  // values, and the ten left (not all equal) cannot be flagged.
  SetParameter(3, Join(Join(std::vector<double>(9, 0.0), {0.001}), {1000}));
  // Every other parameter: a 1 and ten zeros. Only with object 10 are there
  // eleven values, enough for the 1 to be flagged; the equal zeros stay.
  for (int p = 0; p < 18; ++p) {
    if (p != 3) SetParameter(p, Join({1}, std::vector<double>(10, 0.0)));
  }
  RejectOutliers();
  EXPECT_EQ(Flagged(3), std::vector<size_t>{10});
  for (int p = 0; p < 18; ++p) {
    if (p == 3) continue;
    EXPECT_EQ(Flagged(p), std::vector<size_t>{0}) << "parameter " << p;
  }
}

TEST_F(RejectOutliersTest, NoObjectsIsNothingToDo) {
  RejectOutliers();
  EXPECT_TRUE(Traces.empty());
}
