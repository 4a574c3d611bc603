// The texts of --help and --version.
#include "cli/options.h"
#include "format/format_table.h"

#ifndef SERIVOX_BUILD_VERSION
#error "SERIVOX_BUILD_VERSION must be defined by the build"
#endif

namespace {

// One line per format: its name, its caption and what loads it.
std::string FormatLines() {
    // Collects the finished lines; with no rows in the table it stays empty, and UsageText then
    // joins its two parts directly.
    std::string text;
    // The rows come in the table's own order and none is left out, so a format added to the table
    // appears in the help without a change here. The order matters to the reader: the sentence
    // that UsageText puts right after this list speaks of "the first four".
    for (const CFormatRow& row : OutputFormats()) {
        // The two blanks count towards the width measured below. The name is made a std::string
        // first, so that + joins texts.
        std::string line = "  " + std::string(row.name);
        // Pads to column 10, so that the captions line up: "asm-lf" makes a line of 8 characters
        // and gets 2 blanks, "c" one of 3 and gets 7. A name of 8 characters or more has already
        // filled the column and gets a single blank, which keeps it apart from its caption. The
        // test must come before the subtraction: size() is unsigned, so 10 - 12 would wrap to a
        // huge count and append would throw.
        line.append(line.size() < 10 ? 10 - line.size() : 1, ' ');
        // Nothing wraps the line here, so a long caption or consumer in the table runs past the
        // width that the rest of the help keeps by hand.
        line += std::string(row.caption) + " (" + std::string(row.extension) + "), for " +
                std::string(row.consumer) + "\n";
        text += line;
    }
    return text;
}

}  // namespace

// Main asks for this before it loads a project, so the text can depend on nothing but the format
// table. After a usage error Main prints only a hint to run --help, not this text.
std::string UsageText() {
    // Raw literals keep line breaks and backslashes as typed, so \r and \x1b below reach the
    // reader as those characters, not as control bytes. A closing parenthesis directly followed by
    // a double quote would end the literal early. The first part stops after the line "Formats:"
    // and each format line brings its own line end, so the second part starts on a fresh line. The
    // limits 1 to 1024 given for SERIVOX_THREADS repeat the test in ParallelismFromEnvironment
    // (main.cpp); change both together.
    return R"(Usage: serivox-gen [OPTIONS] PROJECT.svx

Generates the data files that a Serivox project describes, exactly as the
window's Generate button does with the same settings: the same checks, the
same files, the same bytes and the same reports. Project files of version
1.10 are read and files of version 1.0 are imported.

Overrides of the project's settings, for this run only:
  -o, --output FILE     output file (for pov: the name the frame files are made from)
  -f, --format FORMAT   one of the project's own formats, raw, asm, asm-lf or pov
                        (or the index 0 to 3), or an export (see Formats below)
  -r, --range START:END[:STEP]
                        X from START up to, not including, END; STEP defaults to 1
      --overwrite       replace output files that exist already
      --no-overwrite    stop with a file error when an output file exists

For build systems:
      --depfile FILE    after a successful run, write FILE in the dependency
                        form of Make and Ninja: the files written (every frame
                        file for pov, the one file of the others) depend on the
                        project file and on the input file of every file-input
                        formula

Instead of generating:
      --values          write no file; print every formula's value at every X
                        as a tab-separated table (header: X and the formula names);
                        -o and -f have no effect then
      --rows N          with --values: stop after N lines of values
      --list            print the formulae and the settings, one per line
      --check           write no file; print for each included formula the
                        computed and the written minimum and maximum, the number
                        of values that do not fit its integers and the first X
                        of one, and the largest and the RMS error of the written
                        integers in units of the last bit, the X of the largest
                        and whether the written table keeps the computed one's
                        order (exit status 3 when some value does not fit);
                        a formula that fails is shown instead, with the X, the
                        message and a caret under the part of its text that
                        fails (exit status 1)
      --unsigned        with --check: every formula's values read unsigned

Formats:
)" + FormatLines() +
           R"(The first four are the project's own formats, which its file stores. The
others are exports of the included formulae, written in place of the project's
format: to the file -o names or, without it, to the output file's name with
the export's extension. Exports of values (c, mem, coe, mif, vhdl, rust, csv)
hold the values as the data file would (each formula's integers: by default
truncated toward zero, the low bits of its data size); ihex and srec hold the
bytes of the raw format. In mem, coe and mif each value is one word, so the
included formulae must share one width; in c, vhdl and rust the formula names
must be names of the language. The text exports mem, coe, mif, vhdl and rust begin with a
comment that tells how they were made and the command that makes them again.
      --unsigned        exports of values: every formula's values unsigned for
                        this run (uint8_t, uint16_t and uint32_t arrays in C)
      --saturate        exports of values: clamp values beyond the limits of
                        their width instead of wrapping them, for this run
      --address N       ihex, srec: the address of the first byte (decimal, or
                        hexadecimal after 0x); 0 by default

Each formula of a project says how its values become integers: signed or
unsigned, its width in bits (all of its data size's by default), wrap or
saturate beyond the width's limits, and rounding toward zero, to nearest or
down (by default signed, every bit, wrapped and toward zero). A value does
not fit when its rounded value lies outside the limits of the formula's width
and signedness. NaN and infinities never fit. A run in any format that writes
integers says on standard error how many values do not fit (and when they
all fit the other signedness), and still succeeds; --check is the strict one.

  -h, --help            show this text
      --version         show the version

Relative paths (the output file, the input files of file-input formulae) are
taken from the current directory. Reports go to standard error: the caption
on one line, the text below. A progress bar is shown on standard error when it
is a terminal and the run takes more than about half a second.

The output file is written beside itself and takes its place when the run
ends; a run that fails (a calculation error included) or is interrupted leaves
it as it was, or leaves none where there was none; pov frames before the X
that failed stay, each whole. No output may be
the project file or an input file. An input file that is a pipe or a device
is read as a stream: one named /dev/stdin reads what is piped in, as a named
pipe or a process substitution (<(...)) does. A project file names the files
it writes: look at --list before running a project from someone else. --list
shows control characters as escapes (\r, \x1b) and quotes paths with blanks;
the rest of what is printed of a project shows them so on a terminal.

Environment:
  SERIVOX_THREADS=N     the number of threads a run uses, 1 to 1024 (1: the
                        calling thread alone); unset or anything else: one per
                        processor. The output, the reports and the values are
                        the same whatever the number.

Exit status:
  0  success
  1  the run reported an inclusion, range, file or calculation error
  2  a usage error, or a project file that cannot be read
  3  --check: some value does not fit its data size
  128+N  interrupted by signal N (130 SIGINT, 143 SIGTERM, 129 SIGHUP): the
     run stopped and left its output file as it was

Examples:
  serivox-gen -o sine.inc -f asm -r 0:256 examples/sine/sine.svx

  serivox-gen --depfile table.d -o table.inc table.svx

  serivox-gen -f ihex --address 0x8000 -o table.hex table.svx
)";
}

// The line end belongs to the text, since WriteStandardOutput in main.cpp adds none.
std::string VersionText() {
    // The compiler joins the three adjacent literals, so the macro must expand to a quoted string:
    // defined as "57", quotes included, it gives "(build 57)", while a bare 57 does not compile.
    // The #error above catches only a macro that is not defined at all. The v1.1 is typed here and
    // does not follow the macro.
    return "serivox-gen: Serivox v1.1 (build " SERIVOX_BUILD_VERSION ")\n";
}
