// valdrin-digest on digest files: compare finds agreement, disagreements (naming the fields),
// ranges in one file only and different work; summary gives the totals and the ranges without a
// digest; malformed files and wrong command lines are refused with the file, line and text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "search/range_digest.hpp"
#include "support/temp_dir.hpp"

namespace {

// The digest line of range a with the list (count, checksum) and the given terms and checksum.
std::string line(uint64_t a, uint64_t terms = 30, uint64_t checksum = 0x1234, int64_t list = 7047204, int32_t digits = 15) {
  // The line depends on nothing but the arguments, so equal calls give equal lines, and a case
  // makes two hosts disagree by changing an argument. line(2, 31, 0x1235) differs from line(2) in
  // terms and checksum, just the two fields that the report of that case has to name.
  RangeDigest d;
  d.range = a;
  d.digits = digits;
  // The list's checksum moves with its count, so a changed list differs in both. For the default
  // 7047204, which is 0x6b8824, the sum is 0x89abcdef018ecd8b, the value written out in
  // first_format_lines. The two have to stay equal, or comparing old lines with new ones would
  // find different work instead of agreement.
  d.iq_list = {list, 0x89abcdef01234567ULL + static_cast<uint64_t>(list)};
  // pairs depends on the range, so a total shows which ranges went into it. Ranges 2, 3, 6 and 9
  // give 1002 + 1003 + 1006 + 1009 = 4020; range 3 is held by two files there, and adding it twice
  // would give 5023. Range 2 alone has a cycle. For the range UINT64_MAX the unsigned sum 1000 + a
  // wraps round to 999, which the cases at the top of the range numbers count on.
  d.counts = {.q_kept = 220000, .pairs = 1000 + a, .t_at_least_n = 50, .followed = 5, .terms = terms,
              .cycles = a == 2 ? 1u : 0u, .too_long = 0, .checksum = checksum};
  // The line end is added here, not by digest_line. Every line of a digest file needs one: a last
  // line without it is refused as cut off.
  return digest_line(d) + "\n";
}

// line(a, terms, checksum) with the notes of the build and the kernels that searched it.
std::string noted(uint64_t a, const std::string& kernels, uint64_t terms = 30, uint64_t checksum = 0x1234) {
  // The counts are those of line(), so noted(1, "avx2") and line(1) describe the same work and
  // have to agree; only the notes after the checksum tell them apart.
  std::string text = line(a, terms, checksum);
  // The text already ends in a line end, so the notes go in one character before the end. Added
  // after it, they would form a second line that is not a digest line.
  text.insert(text.size() - 1, " version 1.0 kernels " + kernels);
  return text;
}

// The digest lines of two slices of range a, blocks 0-2500 and 2500-10000, whose counts add up to
// those of line(a); checksum_b changes the second slice's checksum.
std::string slice_line(uint64_t a, bool first_quarter, uint64_t checksum_b = 0x234) {
  // The parts add up field by field to the defaults of line(a): q 100000 + 120000 = 220000, pairs
  // 400 + 600 + a = 1000 + a, t 20 + 30 = 50, followed 2 + 3 = 5, terms 10 + 20 = 30 and checksum
  // 0x1000 + 0x234 = 0x1234. Checksums of slices are thus expected to combine by addition. A
  // change to the counts in line() has to be made here too, or slices and whole ranges no longer
  // agree.
  RangeDigest d;
  d.range = a;
  d.digits = 15;
  // The same class and list as the defaults of line(). With another list the slices would be
  // different work and would not be compared with the whole range at all.
  d.iq_list = {7047204, 0x89abcdef01234567ULL + 7047204};
  if (first_quarter) {
    // This slice without the other one is a range not covered: blocks 2500-10000 are reported
    // missing and its 400 pairs stay out of the totals. With the whole range 5 beside it, the
    // summary is 1005 pairs, those of range 5 alone. Held twice, next to the second slice, it
    // makes the range count 0 pairs, since blocks 0-2500 would be counted double.
    d.slice = {0, 2500};
    d.counts = {.q_kept = 100000, .pairs = 400, .t_at_least_n = 20, .followed = 2, .terms = 10, .cycles = 0,
                .too_long = 0, .checksum = 0x1000};
  } else {
    d.slice = {2500, 10000};
    // The cycle of range 2 lies in this part. checksum_b = 0x235 makes the sum 0x1235, so the
    // slices put together disagree with the whole line's 0x1234. With 0x9, two files holding this
    // same slice disagree about the slice itself, which is reported even though the rest of the
    // range is not there.
    d.counts = {.q_kept = 120000, .pairs = 600 + a, .t_at_least_n = 30, .followed = 3, .terms = 20,
                .cycles = a == 2 ? 1u : 0u, .too_long = 0, .checksum = checksum_b};
  }
  return digest_line(d) + "\n";
}

// Keeps the order and the repeats it is given. lines({3, 2}) and lines({3, 3}) are therefore
// malformed files, as a digest file has to ascend and hold a range once.
std::string lines(std::initializer_list<uint64_t> ranges) {
  std::string text;
  for (const uint64_t a : ranges) text += line(a);
  return text;
}

// Ranges 1 and 2 as line() gives them, in the words of the first digest files.
const std::string first_format_lines =
    "range 1 class 15 list 7047204 89abcdef018ecd8b q 220000 pairs 1001 t_ge_n 50 followed 5 terms 30 cycles 0 "
    "too_long 0 checksum 0000000000001234\n"
    "range 2 class 15 list 7047204 89abcdef018ecd8b q 220000 pairs 1002 t_ge_n 50 followed 5 terms 30 cycles 1 "
    "too_long 0 checksum 0000000000001234\n";

// The largest range number, 18446744073709551615. A loop that steps past it wraps to 0, and the
// span from 0 up to it has 2^64 ranges, one more than a uint64_t can count. The expected numbers
// of ranges without a digest are 18446744073709551616 when none is held and 18446744073709551614
// when both ends are.
constexpr uint64_t top_range = UINT64_MAX;
// The same number as text, for the --span arguments and the expected reports.
const std::string top = std::to_string(top_range);

// One run of the tool: the files it finds, its arguments and what it must answer. The entries
// below fill the fields by position, so adding or moving a field means changing all of them.
struct ToolCase {
  // Also becomes part of the test's name in GoogleTest, so it has to be unique in the table and
  // made of letters, digits and underscores.
  const char* name;
  // Contents by file name. A name used in args but not listed here is a file that does not exist,
  // as nothere in missing_file. The map sorts its names, but the order in which the tool is given
  // the files is that of args: summary_slices_put_together passes s2, w, s1 to show that slices
  // need not come in order.
  std::map<std::string, std::string> files;
  std::vector<std::string> args;
  // 0 when nothing is amiss, 1 for a finding, 2 for input or a command line that is refused. For
  // compare only a disagreement is a finding: ranges in one file alone, different work and slices
  // that do not cover their range still give 0. For summary a range without a digest or not
  // covered by its slices gives 1.
  int exit_code;
  // Compared in full, so a changed word or count in a report fails. The refused cases expect
  // nothing here, even when the first file is sound and only the second is malformed: no part of a
  // report may come out before all the files are read.
  std::string out;        // the whole standard output
  // Only a part is compared, as the message may hold more around it. An empty one is stricter:
  // standard error must then be empty, not merely unchecked.
  std::string err_part;   // a part of standard error ("" for none)
};

// GoogleTest finds this function through the namespace of ToolCase, so it has to stay beside it.
// Without it a failing case would be shown as a dump of the object's bytes instead of its name.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; what a case needs comes from its parameter, and the directory is made in the
// test itself.
class DigestTool : public testing::TestWithParam<ToolCase> {};

TEST_P(DigestTool, ReportsAndExitStatus) {
  const ToolCase& c = GetParam();
  TempDir dir;
  // The files have to be there before the program starts. The directory is new for each case, so a
  // file of one case cannot turn up in another that expects it to be missing.
  for (const auto& [name, text] : c.files) write_file(dir.path / name, text);
  // run_process starts argv[0] with execv, which does not search PATH, so the first entry is the
  // path of the built program and the arguments of the case follow it.
  std::vector<std::string> argv = {VALDRIN_DIGEST_BINARY};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  // Run inside the directory, so the arguments can be bare names such as a and b. The reports
  // repeat the names as given, which keeps the random directory name out of the expected texts.
  const ProcessResult r = run_process(argv, dir.path);
  // Both outputs are shown on a failure, since a wrong status alone would not tell whether the
  // tool refused the input or found a difference.
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  EXPECT_EQ(r.out, c.out);
  if (c.err_part.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
}

// Shared by the case of two equal files and the one of a file with CRLF line ends, which ties the
// two together: the other line ends must not change a single character of the report.
const std::string hosts_agree =
    "ranges: 3\nagree: 3 (1-3)\ndisagree: 0\ndifferent work (another class or iq list): 0\n";

// Some results that are easy to get wrong: in compare_third_host_settles the range still counts as
// disagreeing although two of three hosts agree, and the report names the first pair only. In
// summary_split_by_list_adds_up range 5 was searched with two lists, so both parts count, 1005 +
// 1005 = 2010 pairs, but as one range. In summary_span_complete ranges 0 and 3 lie outside the
// span and stay out of the total, 1001 + 1002 = 2003.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigestTool,
    testing::Values(
        ToolCase{"compare_agreeing_hosts", {{"a", lines({1, 2, 3})}, {"b", lines({1, 2, 3})}}, {"compare", "a", "b"}, 0,
                 hosts_agree, ""},
        ToolCase{"compare_disagreement_names_fields",
                 {{"a", lines({1, 2, 3})}, {"b", line(1) + line(2, 31, 0x1235) + line(3)}},
                 {"compare", "a", "b"},
                 1,
                 "range 2: a line 2 and b line 2 differ in terms (30 and 31), checksum (0000000000001234 and "
                 "0000000000001235)\n"
                 "ranges: 3\nagree: 2 (1 3)\ndisagree: 1 (2)\ndifferent work (another class or iq list): 0\n",
                 ""},
        // A file saved again by a Windows editor (CRLF) compares as the one valdrin wrote (LF).
        ToolCase{"compare_crlf_file",
                 {{"a", lines({1, 2, 3})},
                  {"b", [] {
                     std::string t;
                     // Three lines, so the text grows by three characters. The plain character is
                     // wrapped in a string because both branches of the conditional need the same
                     // type; a bare '\n' or ch would not fit beside the two-character "\r\n".
                     for (const char ch : lines({1, 2, 3})) t += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                     return t;
                   }()}},
                 {"compare", "a", "b"}, 0, hosts_agree, ""},
        ToolCase{"compare_third_host_settles",
                 {{"a", lines({1})}, {"b", line(1, 30, 0x9)}, {"c", lines({1})}},
                 {"compare", "a", "b", "c"},
                 1,
                 "range 1: a line 1 and b line 1 differ in checksum (0000000000001234 and 0000000000000009)\n"
                 "ranges: 1\nagree: 0\ndisagree: 1 (1)\ndifferent work (another class or iq list): 0\n",
                 ""},
        // Lines of the first format, as the first digest files hold them, against the lines this
        // program writes: the same work, compared and summed.
        ToolCase{"compare_first_format_with_today",
                 {{"old", first_format_lines}, {"new", line(1) + line(2, 31)}},
                 {"compare", "old", "new"},
                 1,
                 "range 2: old line 2 and new line 2 differ in terms (30 and 31)\n"
                 "ranges: 2\nagree: 1 (1)\ndisagree: 1 (2)\ndifferent work (another class or iq list): 0\n",
                 ""},
        // The version and the kernels are not compared: lines that differ only there agree; for a
        // range that disagrees both lines' notes are shown, "(not said)" for a line without them.
        ToolCase{"compare_other_kernels_agree",
                 {{"a", noted(1, "avx2") + noted(2, "avx2")}, {"b", noted(1, "scalar") + line(2)}},
                 {"compare", "a", "b"},
                 0,
                 "ranges: 2\nagree: 2 (1-2)\ndisagree: 0\ndifferent work (another class or iq list): 0\n",
                 ""},
        ToolCase{"compare_disagreement_shows_how_each_was_searched",
                 {{"a", noted(1, "avx512") + noted(2, "avx512")}, {"b", noted(1, "scalar", 31) + line(2, 30, 0x9)}},
                 {"compare", "a", "b"},
                 1,
                 "range 1: a line 1 and b line 1 differ in terms (30 and 31)\n"
                 "range 1: searched by version 1.0 kernels avx512 and version 1.0 kernels scalar\n"
                 "range 2: a line 2 and b line 2 differ in checksum (0000000000001234 and 0000000000000009)\n"
                 "range 2: searched by version 1.0 kernels avx512 and (not said)\n"
                 "ranges: 2\nagree: 0\ndisagree: 2 (1-2)\ndifferent work (another class or iq list): 0\n",
                 ""},
        ToolCase{"summary_first_format", {{"old", first_format_lines}}, {"summary", "old"}, 0,
                 "class 15: 2 ranges, 2003 pairs, 100 with t >= n, 60 terms, 1 cycles, 0 too long\n"
                 "class 15: ranges 1 to 2 without a digest: none\n",
                 ""},
        ToolCase{"compare_ranges_in_one_file_only",
                 {{"a", lines({1, 2, 3, 7})}, {"b", lines({2, 5, 6})}},
                 {"compare", "a", "b"},
                 0,
                 "ranges: 6\nagree: 1 (2)\ndisagree: 0\ndifferent work (another class or iq list): 0\n"
                 "only in a: 3 (1 3 7)\nonly in b: 2 (5-6)\n",
                 ""},
        ToolCase{"compare_another_list_is_different_work",
                 {{"a", lines({1, 2})}, {"b", line(1) + line(2, 9, 0x9, 3)}},
                 {"compare", "a", "b"},
                 0,
                 "ranges: 2\nagree: 1 (1)\ndisagree: 0\ndifferent work (another class or iq list): 1 (2)\n",
                 ""},
        ToolCase{"compare_another_class_is_different_work",
                 {{"a", lines({4})}, {"b", line(4, 9, 0x9, 7047204, 16)}},
                 {"compare", "a", "b"},
                 0,
                 "ranges: 1\nagree: 0\ndisagree: 0\ndifferent work (another class or iq list): 1 (4)\n",
                 ""},
        ToolCase{"compare_empty_files", {{"a", ""}}, {"compare", "a"}, 0,
                 "ranges: 0\nagree: 0\ndisagree: 0\ndifferent work (another class or iq list): 0\n", ""},
        ToolCase{"summary_totals_and_gaps",
                 {{"a", lines({2, 3, 6})}, {"b", lines({3, 9})}},
                 {"summary", "a", "b"},
                 1,
                 "class 15: 4 ranges (1 held more than once), 4020 pairs, 200 with t >= n, 120 terms, 1 cycles, 0 too "
                 "long\nclass 15: ranges 2 to 9 without a digest: 4 (4-5 7-8)\n",
                 ""},
        ToolCase{"summary_span_complete",
                 {{"a", lines({0, 1, 2, 3})}},
                 {"summary", "--span", "1", "2", "a"},
                 0,
                 "class 15: 2 ranges, 2003 pairs, 100 with t >= n, 60 terms, 1 cycles, 0 too long\n"
                 "class 15: ranges 1 to 2 without a digest: none\n",
                 ""},
        ToolCase{"summary_span_beyond_the_files",
                 {{"a", lines({3, 4})}},
                 {"summary", "--span", "0", "6", "a"},
                 1,
                 "class 15: 2 ranges, 2007 pairs, 100 with t >= n, 60 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 0 to 6 without a digest: 5 (0-2 5-6)\n",
                 ""},
        ToolCase{"summary_split_by_list_adds_up",
                 {{"a", lines({5})}, {"b", line(5, 30, 0x9, 3)}},
                 {"summary", "a", "b"},
                 0,
                 "class 15: 1 ranges, 2010 pairs, 100 with t >= n, 60 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 5 to 5 without a digest: none\n",
                 ""},
        ToolCase{"summary_no_digest_in_span", {{"a", ""}}, {"summary", "--span", "3", "4", "a"}, 1,
                 "class 15: 0 ranges, 0 pairs, 0 with t >= n, 0 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 3 to 4 without a digest: 2 (3-4)\n",
                 ""},
        // The ends of the 64-bit range numbers: the whole of them is 2^64 ranges, and the last
        // range held leaves nothing after it.
        ToolCase{"summary_span_of_every_64_bit_range", {{"a", ""}}, {"summary", "--span", "0", top, "a"}, 1,
                 "class 15: 0 ranges, 0 pairs, 0 with t >= n, 0 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 0 to " + top + " without a digest: 18446744073709551616 (0-" + top + ")\n",
                 ""},
        ToolCase{"summary_span_at_the_top_holding_the_last",
                 {{"a", line(top_range) }},
                 {"summary", "--span", "18446744073709551614", top, "a"},
                 1,
                 "class 15: 1 ranges, 999 pairs, 50 with t >= n, 30 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 18446744073709551614 to " + top + " without a digest: 1 (18446744073709551614)\n",
                 ""},
        ToolCase{"summary_span_of_both_ends_holding_both",
                 {{"a", line(0) + line(top_range)}},
                 {"summary", "--span", "0", top, "a"},
                 1,
                 "class 15: 2 ranges, 1999 pairs, 100 with t >= n, 60 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 0 to " + top + " without a digest: 18446744073709551614 (1-18446744073709551614)\n",
                 ""},
        ToolCase{"summary_without_span_up_to_the_last",
                 {{"a", line(top_range - 2) + line(top_range)}, {"b", line(top_range - 1)}},
                 {"summary", "a", "b"},
                 0,
                 "class 15: 3 ranges, 2994 pairs, 150 with t >= n, 90 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 18446744073709551613 to " + top + " without a digest: none\n",
                 ""},
        ToolCase{"compare_the_last_range",
                 {{"a", line(top_range - 1) + line(top_range)}, {"b", line(top_range)}},
                 {"compare", "a", "b"},
                 0,
                 "ranges: 2\nagree: 1 (" + top + ")\ndisagree: 0\ndifferent work (another class or iq list): 0\n"
                 "only in a: 1 (18446744073709551614)\n",
                 ""},
        ToolCase{"malformed_line_names_file_line_and_text",
                 {{"a", lines({1})}, {"b", line(1) + "range 2 class 15 oops\n"}},
                 {"compare", "a", "b"},
                 2,
                 "",
                 "b:2: not a digest line: \"list\" expected, not \"oops\": \"range 2 class 15 oops\""},
        ToolCase{"malformed_order", {{"a", lines({3, 2})}}, {"summary", "a"}, 2, "",
                 "a:2: range 2 after range 3 (a digest file holds each range, or each slice of it, once, in ascending order)"},
        ToolCase{"malformed_repeat", {{"a", lines({3, 3})}}, {"compare", "a"}, 2, "", "a:2: range 3 after range 3"},
        ToolCase{"malformed_cut_off_last_line", {{"a", line(1) + line(2).substr(0, 40)}}, {"summary", "a"}, 2, "",
                 "a:2: the last line has no line end"},
        ToolCase{"malformed_empty_line", {{"a", line(1) + "\n" + line(2)}}, {"compare", "a"}, 2, "",
                 "a:2: not a digest line: the line ends early: \"\""},
        ToolCase{"missing_file", {{"a", lines({1})}}, {"compare", "a", "nothere"}, 2, "",
                 "valdrin-digest: cannot read nothere"},
        ToolCase{"no_command", {}, {}, 2, "", "compare or summary expected"},
        ToolCase{"unknown_command", {{"a", ""}}, {"merge", "a"}, 2, "", "compare or summary expected"},
        ToolCase{"no_files", {}, {"compare"}, 2, "", "no digest files given"},
        // Slices of a range: put together into its counts when they cover it, each block once.
        ToolCase{"summary_slices_put_together",
                 {{"s1", slice_line(4, true)}, {"s2", slice_line(4, false)}, {"w", lines({5})}},
                 {"summary", "s2", "w", "s1"},
                 0,
                 "class 15: 2 ranges (1 put together from slices), 2009 pairs, 100 with t >= n, 60 terms, 0 cycles, "
                 "0 too long\nclass 15: ranges 4 to 5 without a digest: none\n",
                 ""},
        ToolCase{"summary_slice_left_out",
                 {{"s1", slice_line(4, true)}, {"w", lines({5})}},
                 {"summary", "s1", "w"},
                 1,
                 "class 15: 2 ranges, 1005 pairs, 50 with t >= n, 30 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 4 to 5 without a digest: none\n"
                 "class 15: ranges in slices that do not cover them: 1 (4)\n"
                 "class 15: range 4 in slices that do not cover it: blocks 2500-10000 missing\n",
                 ""},
        ToolCase{"summary_slice_doubled",
                 {{"s1", slice_line(4, true)}, {"s1again", slice_line(4, true)}, {"s2", slice_line(4, false)}},
                 {"summary", "s1", "s1again", "s2"},
                 1,
                 "class 15: 1 ranges, 0 pairs, 0 with t >= n, 0 terms, 0 cycles, 0 too long\n"
                 "class 15: ranges 4 to 4 without a digest: none\n"
                 "class 15: ranges in slices that do not cover them: 1 (4)\n"
                 "class 15: range 4 in slices that do not cover it: blocks 0-2500 held more than once\n",
                 ""},
        ToolCase{"summary_slices_in_one_file", {{"a", slice_line(2, true) + slice_line(2, false) + line(3)}},
                 {"summary", "a"}, 0,
                 "class 15: 2 ranges (1 put together from slices), 2005 pairs, 100 with t >= n, 60 terms, 1 cycles, "
                 "0 too long\nclass 15: ranges 2 to 3 without a digest: none\n",
                 ""},
        ToolCase{"compare_slices_with_whole",
                 {{"w", lines({4})}, {"s1", slice_line(4, true)}, {"s2", slice_line(4, false)}},
                 {"compare", "w", "s1", "s2"},
                 0,
                 "ranges: 1\nagree: 1 (4)\ndisagree: 0\ndifferent work (another class or iq list): 0\n",
                 ""},
        ToolCase{"compare_slices_disagree_with_whole",
                 {{"w", lines({4})}, {"s1", slice_line(4, true)}, {"s2", slice_line(4, false, 0x235)}},
                 {"compare", "w", "s1", "s2"},
                 1,
                 "range 4: w line 1 and its slices put together (s1 line 1, s2 line 1) differ in checksum "
                 "(0000000000001234 and 0000000000001235)\n"
                 "ranges: 1\nagree: 0\ndisagree: 1 (4)\ndifferent work (another class or iq list): 0\n",
                 ""},
        ToolCase{"compare_slice_with_slice",
                 {{"a", slice_line(4, false)}, {"b", slice_line(4, false, 0x9)}},
                 {"compare", "a", "b"},
                 1,
                 "range 4: slice 2500-10000 of a line 1 and b line 1 differ in checksum (0000000000000234 and "
                 "0000000000000009)\n"
                 "ranges: 1\nagree: 0\ndisagree: 1 (4)\ndifferent work (another class or iq list): 0\n",
                 ""},
        ToolCase{"compare_slices_not_covering",
                 {{"w", lines({4})}, {"s1", slice_line(4, true)}},
                 {"compare", "w", "s1"},
                 0,
                 "range 4: the slices (s1 line 1) do not cover it, blocks 2500-10000 missing: not compared with w line 1\n"
                 "ranges: 1\nagree: 0\ndisagree: 0\ndifferent work (another class or iq list): 0\n"
                 "nothing to compare (slices held once each): 1 (4)\n"
                 "slices that do not cover their range: 1 (4)\n",
                 ""},
        ToolCase{"malformed_overlapping_slices_in_one_file", {{"a", slice_line(4, true) + slice_line(4, true)}},
                 {"summary", "a"}, 2, "", "a:2: range 4 slice 0-2500 after range 4 slice 0-2500"},
        ToolCase{"bad_span", {{"a", ""}}, {"summary", "--span", "5", "4", "a"}, 2, "", "--span wants two range numbers"},
        ToolCase{"span_without_files", {}, {"summary", "--span", "1", "2"}, 2, "", "no digest files given"}),
    [](const testing::TestParamInfo<ToolCase>& i) { return std::string(i.param.name); });

}  // namespace
