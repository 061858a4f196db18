// Run control: the start-up sequence of a search run, from the command line to the final console
// read.
#pragma once
#include "app/run_hooks.hpp"

// The path for a command line with arguments: --help or --version, or the search with its
// start-up sequence, the ranges on the threads asked for, the final console read. The exit
// status: 0, or 2 when the command line or the run was refused before the search. hooks: what
// a hosting program adds (run_hooks.hpp); none for a run from the command line.
int run_search(int argc, char** argv, const RunHooks& hooks = {});
