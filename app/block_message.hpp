// A computed range block as bytes, for sending it from the process that computed it to the one
// that writes the files: the range number, the block's cycle count and its lines with their
// streams, in their order; and a finished piece of work (a part of a range) with its counts.
#pragma once
#include <cstdint>
#include <string>

#include "app/range_parts.hpp"
#include "search/range_output.hpp"

// The bytes of range a's block out (its collected lines and cycles): fixed-width little-endian
// integers, so any two machines read them alike.
std::string encode_block(uint64_t a, const RangeOutput& out);

// Reads bytes written by encode_block into a and out (collected, not written through). False,
// with a and out unchanged, when the bytes are not such a block (cut short, trailing bytes, an
// unknown stream).
bool decode_block(const std::string& bytes, uint64_t& a, RangeOutput& out);

// The bytes of a finished piece of work: its part (range, first and end block), its time, the
// dated prefix of its start, its counts (out.digest) and then its block as encode_block writes it.
std::string encode_part_block(const PartBlock& block);

// Reads bytes written by encode_part_block into block; false, with block unchanged, when the
// bytes are not such a piece (cut short, trailing bytes, an unknown stream, a part out of bounds).
bool decode_part_block(const std::string& bytes, PartBlock& block);
