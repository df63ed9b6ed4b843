#include "archivers/lzh/huffman.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>

namespace qel::archivers::lzh {

namespace {

// The depth of every used symbol in an unrestricted Huffman tree.
std::vector<int> TreeDepths(std::span<const uint32_t> frequencies, const std::vector<int>& used) {
  using Node = std::pair<uint64_t, int>;  // weight, node index
  std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
  std::vector<int> parent(used.size() * 2, -1);
  for (std::size_t i = 0; i < used.size(); ++i)
    heap.push({frequencies[static_cast<std::size_t>(used[i])], static_cast<int>(i)});
  int next = static_cast<int>(used.size());
  while (heap.size() > 1) {
    Node a = heap.top();
    heap.pop();
    Node b = heap.top();
    heap.pop();
    parent[static_cast<std::size_t>(a.second)] = next;
    parent[static_cast<std::size_t>(b.second)] = next;
    heap.push({a.first + b.first, next++});
  }
  std::vector<int> depth(static_cast<std::size_t>(next), 0);
  for (int node = next - 2; node >= 0; --node)
    depth[static_cast<std::size_t>(node)] =
        depth[static_cast<std::size_t>(parent[static_cast<std::size_t>(node)])] + 1;
  depth.resize(used.size());
  return depth;
}

// Moves leaves deeper than maxBits up, keeping the code complete: while the
// lengths overfill the code space, one leaf at the limit goes and a shorter
// leaf is split into two one level down.
void LimitLengths(std::vector<int>& countOfLength, int maxBits) {
  uint64_t full = uint64_t{1} << maxBits;
  uint64_t filled = 0;
  for (int bits = 1; bits <= maxBits; ++bits)
    filled += uint64_t(countOfLength[static_cast<std::size_t>(bits)]) << (maxBits - bits);
  while (filled > full) {
    --countOfLength[static_cast<std::size_t>(maxBits)];
    for (int bits = maxBits - 1; bits > 0; --bits) {
      if (countOfLength[static_cast<std::size_t>(bits)] != 0) {
        --countOfLength[static_cast<std::size_t>(bits)];
        countOfLength[static_cast<std::size_t>(bits) + 1] += 2;
        break;
      }
    }
    --filled;
  }
}

}  // namespace

std::vector<uint8_t> HuffmanLengths(std::span<const uint32_t> frequencies, int maxBits) {
  std::vector<uint8_t> lengths(frequencies.size(), 0);
  std::vector<int> used;
  for (std::size_t s = 0; s < frequencies.size(); ++s)
    if (frequencies[s] != 0) used.push_back(static_cast<int>(s));
  if (used.size() < 2) return lengths;

  std::vector<int> depth = TreeDepths(frequencies, used);
  std::vector<int> countOfLength(static_cast<std::size_t>(maxBits) + 1, 0);
  for (int d : depth) ++countOfLength[static_cast<std::size_t>(std::min(d, maxBits))];
  LimitLengths(countOfLength, maxBits);

  // The most frequent symbols take the shortest lengths; ties keep the
  // symbols' order, so the result does not depend on the sort.
  std::stable_sort(used.begin(), used.end(), [&](int a, int b) {
    return frequencies[static_cast<std::size_t>(a)] > frequencies[static_cast<std::size_t>(b)];
  });
  std::size_t at = 0;
  for (int bits = 1; bits <= maxBits; ++bits)
    for (int k = 0; k < countOfLength[static_cast<std::size_t>(bits)]; ++k)
      lengths[static_cast<std::size_t>(used[at++])] = static_cast<uint8_t>(bits);
  return lengths;
}

std::vector<uint16_t> HuffmanCodes(std::span<const uint8_t> lengths) {
  constexpr int kMaxBits = 16;
  std::vector<uint32_t> count(kMaxBits + 2, 0);
  for (uint8_t l : lengths) ++count[l];
  count[0] = 0;
  std::vector<uint32_t> start(kMaxBits + 2, 0);
  for (int bits = 1; bits <= kMaxBits; ++bits)
    start[static_cast<std::size_t>(bits) + 1] =
        (start[static_cast<std::size_t>(bits)] + count[static_cast<std::size_t>(bits)]) << 1;
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) codes[s] = static_cast<uint16_t>(start[lengths[s]]++);
  return codes;
}

}  // namespace qel::archivers::lzh
