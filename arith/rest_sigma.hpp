// The hook through which a divisor sum hands on the rough parts of its number (1, or without a
// prime factor up to 1223): a function and the read-only context it answers from, typically the
// rough table. One indirect call per part, as a plain function pointer would cost.
#pragma once
#include <cstdint>

struct RestSigma {
  uint64_t (*fn)(const void* context, uint64_t a) = nullptr;  // null: the caller's own default
  const void* context = nullptr;

  explicit operator bool() const { return fn != nullptr; }
  uint64_t operator()(uint64_t a) const { return fn(context, a); }
};

// The hook of a function f(a) that needs no context.
template <uint64_t (*F)(uint64_t)>
constexpr RestSigma rest_sigma_of() {
  return RestSigma{[](const void*, uint64_t a) { return F(a); }, nullptr};
}

// The hook of f(table, a) on the given table, which must outlive the hook.
template <class Table, uint64_t (*F)(const Table&, uint64_t)>
RestSigma rest_sigma_of(const Table& table) {
  return RestSigma{[](const void* c, uint64_t a) { return F(*static_cast<const Table*>(c), a); }, &table};
}
