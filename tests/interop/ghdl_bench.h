// The GHDL test benches that print a VHDL package's tables: the lines every
// bench starts with, and its analysis, elaboration and run.
#pragma once

#include <string>

#include "support/shell_command.h"

// The head of a test bench "tb" over work.tables_pkg, up to its
// architecture.
inline constexpr const char* kGhdlBenchHead = R"(library ieee;
use ieee.numeric_std.all;
use std.textio.all;
use work.tables_pkg.all;

entity tb is
end entity tb;

)";

// What building the bench printed, and what running it printed; the bench
// runs only when it was built.
struct CGhdlBench {
    CCommandResult built;
    CCommandResult ran;
};

// Analyses tables.vhd and tb.vhd in strDir, elaborates tb and runs it.
inline CGhdlBench BuildAndRunGhdlBench(const std::string& strDir) {
    CGhdlBench bench;
    bench.built = RunIn(
        strDir, SERIVOX_GHDL " -a --std=08 tables.vhd tb.vhd && " SERIVOX_GHDL " -e --std=08 tb");
    if (bench.built.nStatus == 0) {
        bench.ran = RunIn(strDir, SERIVOX_GHDL " -r --std=08 tb");
    }
    return bench;
}
