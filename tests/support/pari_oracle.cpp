// gp process wrapper: the numbers go to a temporary file, gp prints one answer a line.
#include "support/pari_oracle.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"

// Hands batches of numbers to a gp process and turns its printed lines back into values. The
// public functions write the numbers to a temporary file, build a script that reads them and
// prints one answer for each, and pass it to gp_run. Answers are matched to numbers by position
// alone, so the line count is compared with the input size. A problem is recorded as a test
// failure and whatever was read is still returned, so callers should check the size before
// indexing.
std::vector<std::string> gp_run(const std::string& script) {
  TempDir dir;
  const auto path = dir.path / "script.gp";
  {
    // The inner block closes the stream, so the script is fully written before gp opens it.
    std::ofstream f(path);
    f << script << "\nquit\n";
  }
  // A stack of 256 MB from the start: growing it makes gp print warnings among the answers.
  const std::string cmd = "gp -q -f -s 256000000 -D parisizemax=1000000000 " + path.string() + " 2>&1 </dev/null";
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) {
    ADD_FAILURE() << "cannot start gp";
    return lines;
  }
  std::string cur;
  char buf[1 << 16];
  size_t got;
  // A line may span two reads; cur carries the unfinished part over.
  while ((got = fread(buf, 1, sizeof buf, p)) > 0) {
    for (size_t i = 0; i < got; ++i) {
      if (buf[i] == '\n') {
        lines.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(buf[i]);
      }
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  const int rc = pclose(p);
  // This is a wait status, not a plain exit code: an exit with 1 shows as 256. The last line is
  // added because standard error is merged into the output and gp's message is likely there.
  if (rc != 0) ADD_FAILURE() << "gp exited with status " << rc << (lines.empty() ? "" : ": " + lines.back());
  return lines;
}

namespace {

// fn names a gp function, either built in or defined by prelude, which is put first in the script
// so that the loop can call it.
std::vector<std::string> map_numbers(const std::vector<uint64_t>& ns, const char* fn,
                                     const std::string& prelude = "") {
  TempDir dir;
  const auto in = dir.path / "numbers.txt";
  {
    std::ofstream f(in);
    for (uint64_t n : ns) f << n << '\n';
  }
  std::ostringstream s;
  s << prelude << "\n";
  s << "v = readvec(\"" << in.string() << "\"); for(i = 1, #v, print(" << fn << "(v[i])))";
  auto lines = gp_run(s.str());
  if (lines.size() != ns.size()) {
    ADD_FAILURE() << "gp gave " << lines.size() << " answers for " << ns.size() << " numbers"
                  << (lines.empty() ? "" : ", last: " + lines.back());
  }
  return lines;
}

// Stops at the first character that is not a digit, so an empty line or one starting with a minus
// sign gives 0. There is no overflow check: a value of 2^128 or more wraps.
u128 parse_u128(const std::string& s) {
  u128 v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  return v;
}

}  // namespace

std::vector<u128> pari_sigma(const std::vector<uint64_t>& ns) {
  std::vector<u128> out;
  for (const auto& line : map_numbers(ns, "sigma")) out.push_back(parse_u128(line));
  return out;
}

std::vector<bool> pari_isprime(const std::vector<uint64_t>& ns) {
  std::vector<bool> out;
  // Anything but an exact 1, an error message included, counts as false.
  for (const auto& line : map_numbers(ns, "isprime")) out.push_back(line == "1");
  return out;
}

std::vector<u128> pari_sigma_of_factored(const std::vector<uint64_t>& ns,
                                        const std::vector<std::vector<uint64_t>>& prime_factors) {
  // Each line of the input is [n, [p1, p2, ...]]; PARI checks the factors and answers from them.
  std::vector<u128> out;
  // The writing loop below indexes both vectors with the same i, so unequal sizes must stop here.
  if (prime_factors.size() != ns.size()) {
    ADD_FAILURE() << "pari_sigma_of_factored: " << prime_factors.size() << " factorisations for " << ns.size() << " numbers";
    return out;
  }
  TempDir dir;
  const auto in = dir.path / "factored.txt";
  {
    std::ofstream f(in);
    for (size_t i = 0; i < ns.size(); ++i) {
      f << '[' << ns[i] << ", [";
      for (size_t j = 0; j < prime_factors[i].size(); ++j) f << (j ? ", " : "") << prime_factors[i][j];
      f << "]]\n";
    }
  }
  std::ostringstream s;
  // Sigma is positive, so the negative codes can't be mistaken for answers. matreduce gathers
  // repeated primes into a matrix of primes and exponents: for n = 45, [3, 3, 5] becomes 3^2 and
  // 5^1, and sigma is 13 * 6 = 78.
  s << "f(e) = my(n = e[1], ps = e[2]); if (#ps == 0, return(sigma(n))); if (vecprod(ps) != n, return(-1)); "
       "for (i = 1, #ps, if (!isprime(ps[i]), return(-2))); sigma([n, matreduce(ps)]);\n";
  s << "v = readvec(\"" << in.string() << "\"); for (i = 1, #v, print(f(v[i])))";
  const auto lines = gp_run(s.str());
  if (lines.size() != ns.size()) {
    ADD_FAILURE() << "gp gave " << lines.size() << " answers for " << ns.size() << " numbers"
                  << (lines.empty() ? "" : ", last: " + lines.back());
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == '-') {
      ADD_FAILURE() << ns[i] << ": " << (lines[i] == "-1" ? "the factors do not multiply to n" : "a factor is not prime");
    }
    // A refused entry is still pushed, as 0, which keeps the later answers at their own positions.
    out.push_back(parse_u128(lines[i]));
  }
  return out;
}

std::vector<bool> pari_is_strong_prp(const std::vector<uint64_t>& ns, const std::vector<uint64_t>& bases) {
  // The textbook strong test: with n - 1 = 2^s d, d odd, a^d = 1 or a^(2^r d) = -1 for some r < s.
  std::ostringstream prelude;
  // For n = 13, n - 1 = 2^2 * 3, so s = 2; base 2 starts at 2^3 = 8, and one squaring gives 64 =
  // -1 mod 13, which passes. With s = 1 the loop doesn't run.
  prelude << "sprp(a, n) = my(s = valuation(n - 1, 2), x = Mod(a, n)^((n - 1) >> s)); "
             "if (x == 1 || x == -1, return(1)); for (r = 1, s - 1, x = x^2; if (x == -1, return(1))); 0;\n";
  prelude << "B = [";
  for (size_t i = 0; i < bases.size(); ++i) prelude << (i ? ", " : "") << bases[i];
  prelude << "];\n";
  // The bound on n is tested first, so sprp never sees n - 1 = 0. With no bases the loop is empty
  // and each n >= 2 passes.
  prelude << "allsprp(n) = if (n < 2, return(0)); for (i = 1, #B, if (!sprp(B[i], n), return(0))); 1;";
  std::vector<bool> out;
  for (const auto& line : map_numbers(ns, "allsprp", prelude.str())) out.push_back(line == "1");
  return out;
}

std::string to_string_u128(u128 v) {
  // The loop below would give an empty string for 0.
  if (v == 0) return "0";
  std::string s;
  while (v > 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return s;
}
