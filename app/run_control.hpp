// Run control: the start-up sequence of a search run, from the command line to the final console
// read.
#pragma once

// The path for a command line with arguments: --help or --version, or the search with its
// start-up sequence, the ranges on the threads asked for, the final console read. The exit
// status: 0, or 2 when the command line or the run was refused before the search.
int run_search(int argc, char** argv);
