// discriminant.cpp — the within-character scatter (each drawing less its
// character's mean) and the between-character scatter of the means, both
// per drawing; the first whitened by its Cholesky factor (with a small
// ridge, so that a direction no drawing varies in stays finite), the
// second's largest eigenvectors in that whitened space taken back. Eigen
// does the algebra. Cost: the 512 x 512 scatter of about 20,000 drawings,
// spread over the cores; the eigenproblem of 512 x 512 once.
#include "recovery/discriminant.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "recovery/parallel.h"

namespace recovery {
namespace {

using Eigen::MatrixXd;
using Eigen::MatrixXf;
constexpr double kRidge = 0.05;  // of the mean variance, added to each
constexpr size_t kChunks = 16;   // parts of the scatter summed apart
// The within-character scatter from every 8th drawing: 512 x 512 figures
// are known as well from 20,000 drawings as from 150,000 (the shares
// recovered do not move), at an eighth of the cost.
constexpr size_t kEvery = 8;

// The within-character scatter of the drawings, per drawing.
MatrixXd WithinScatter(const std::vector<int>& of, const Directions* drawings,
                       const MatrixXd& means) {
  constexpr int D = kDirectionDims;
  std::vector<MatrixXd> parts(kChunks);
  size_t n = (of.size() + kEvery - 1) / kEvery;  // the drawings taken
  ParallelFor(kChunks, [&](size_t part) {
    size_t from = n * part / kChunks, to = n * (part + 1) / kChunks;
    MatrixXf x(to - from, D);
    for (size_t j = from; j < to; ++j) {
      size_t i = j * kEvery;
      for (int d = 0; d < D; ++d) x(j - from, d) = drawings[i][d] - (float)means(of[i], d);
    }
    parts[part] = (x.transpose() * x).cast<double>();
  });
  MatrixXd within = MatrixXd::Zero(D, D);
  for (const MatrixXd& p : parts) within += p;
  return within / (double)n;
}

}  // namespace

Discriminant LearnDiscriminant(const std::vector<char32_t>& chars, const Directions* drawings) {
  constexpr int D = kDirectionDims;
  Discriminant out;
  std::unordered_map<char32_t, int> index;
  std::vector<int> of(chars.size());
  for (size_t i = 0; i < chars.size(); ++i)
    of[i] = index.emplace(chars[i], (int)index.size()).first->second;
  int n = (int)index.size();
  if (n < 2) return out;
  out.chars.resize(n);
  for (const auto& [c, i] : index) out.chars[i] = c;
  MatrixXd means = MatrixXd::Zero(n, D);
  std::vector<double> count(n, 0);
  for (size_t i = 0; i < chars.size(); ++i) {
    for (int d = 0; d < D; ++d) means(of[i], d) += drawings[i][d];
    ++count[of[i]];
  }
  for (int c = 0; c < n; ++c) means.row(c) /= count[c];
  MatrixXd within = WithinScatter(of, drawings, means);
  Eigen::RowVectorXd grand = Eigen::RowVectorXd::Zero(D);
  for (int c = 0; c < n; ++c) grand += means.row(c) * count[c];
  grand /= (double)chars.size();
  MatrixXd apart = means.rowwise() - grand, weighed = apart;
  for (int c = 0; c < n; ++c) weighed.row(c) *= count[c] / (double)chars.size();
  MatrixXd between = apart.transpose() * weighed;
  // Drawn once each (a single bitmap font), the characters do not vary at
  // all: the ridge alone, and the discriminant the means' own spread.
  double ridge = kRidge * within.trace() / D;
  within += MatrixXd::Identity(D, D) * (ridge > 0 ? ridge : 1e-3);
  MatrixXd lower = within.llt().matrixL();
  MatrixXd inverse = lower.triangularView<Eigen::Lower>().solve(MatrixXd::Identity(D, D));
  Eigen::SelfAdjointEigenSolver<MatrixXd> solved(inverse * between * inverse.transpose());
  out.dims = std::min(kDiscriminantDims, n - 1);
  MatrixXf axes = (inverse.transpose() * solved.eigenvectors().rightCols(out.dims)).cast<float>();
  MatrixXf projected = means.cast<float>() * axes;
  out.axes.resize((size_t)D * out.dims);
  Eigen::Map<Eigen::Matrix<float, D, Eigen::Dynamic, Eigen::RowMajor>>(out.axes.data(), D,
                                                                       out.dims) = axes;
  out.means.resize((size_t)n * out.dims);
  Eigen::Map<Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
      out.means.data(), n, out.dims) = projected;
  return out;
}

std::string EncodeDiscriminant(const Discriminant& d) {
  uint32_t head[2] = {(uint32_t)d.dims, (uint32_t)d.chars.size()};
  std::string out(reinterpret_cast<const char*>(head), sizeof head);
  auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  put(d.chars.data(), d.chars.size() * sizeof(char32_t));
  put(d.axes.data(), d.axes.size() * sizeof(float));
  put(d.means.data(), d.means.size() * sizeof(float));
  return out;
}

bool DecodeDiscriminant(const std::string& bytes, Discriminant* d) {
  uint32_t head[2];
  if (bytes.size() < sizeof head) return false;
  std::memcpy(head, bytes.data(), sizeof head);
  size_t dims = head[0], n = head[1];
  if (dims > (size_t)kDiscriminantDims ||
      bytes.size() !=
          sizeof head + n * sizeof(char32_t) + (kDirectionDims + n) * dims * sizeof(float))
    return false;
  d->dims = (int)dims;
  d->chars.resize(n), d->axes.resize(kDirectionDims * dims), d->means.resize(n * dims);
  const char* p = bytes.data() + sizeof head;
  auto take = [&p](void* to, size_t size) { std::memcpy(to, p, size), p += size; };
  take(d->chars.data(), n * sizeof(char32_t));
  take(d->axes.data(), d->axes.size() * sizeof(float));
  take(d->means.data(), d->means.size() * sizeof(float));
  return true;
}

void Project(const Discriminant& d, const Directions& v, float* out) {
  std::fill(out, out + d.dims, 0.0f);
  for (int i = 0; i < kDirectionDims; ++i) {
    if (v[i] == 0) continue;
    const float* axis = &d.axes[(size_t)i * d.dims];
    for (int j = 0; j < d.dims; ++j) out[j] += v[i] * axis[j];
  }
}

float DistanceFromMean(const Discriminant& d, const float* projected, size_t c) {
  const float* mean = &d.means[c * d.dims];
  float lanes[8] = {};
  int j = 0;
  for (; j + 8 <= d.dims; j += 8)
    for (int l = 0; l < 8; ++l)
      lanes[l] += (projected[j + l] - mean[j + l]) * (projected[j + l] - mean[j + l]);
  float sum = 0;
  for (; j < d.dims; ++j) sum += (projected[j] - mean[j]) * (projected[j] - mean[j]);
  for (float l : lanes) sum += l;
  return sum;
}

}  // namespace recovery
