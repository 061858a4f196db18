// Reading the iq list from a file or any other source in large chunks, each cut after its last
// white space so that no token is split between two parse calls.
#pragma once
#include <cstddef>

#include "app/iq_list_parse.hpp"

// A source of text: reads up to size bytes into buffer; the count read, 0 at the end, -1 on error
// (with errno set).
using IqListSource = std::ptrdiff_t (*)(void* source, char* buffer, size_t size);

// Reads a whole list from source through buffer (buffer_size > iq_token_max_length), never
// splitting a token between two parse calls, and ends it.
void iq_list_read(IqListParse& p, IqListSource read, void* source, char* buffer, size_t buffer_size);

// Reads the list file at path (cannot_open / cannot_read when the system refuses it).
void iq_list_read_file(IqListParse& p, const char* path);
