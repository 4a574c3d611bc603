// The command line of serivox-gen as parsed, before any file is touched:
// every option form, the order of options and the project file, and the
// message of every usage error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace {

// What a parse gave, on one line: the error, or the mode, the project file
// and each setting that was given.
std::string Render(const CParseResult& result) {
    // This check must come first: everything below dereferences result.options, which is empty
    // after a usage error. The prefix "error: " keeps a message apart from a mode name, so no
    // arguments at all render as "error: no project file given".
    if (!result.options) {
        return "error: " + result.strError;
    }
    const COptions& options = *result.options;
    const COverrides& over = options.overrides;
    // The mode's integer value is the index here, so the names must stand in the order of the
    // EMode enumerators. A new mode needs its name at the matching place, or the lookup yields a
    // wrong name or reads past the array.
    const char* const kModes[] = {"generate", "values", "list", "help", "version", "check"};
    std::string str = kModes[static_cast<int>(options.mode)];
    // Help and version end the line here, so their cases say nothing of a project file or a
    // setting, even if the command line named some.
    if (options.mode == EMode::Help || options.mode == EMode::Version) {
        return str;
    }
    // The brackets around texts make blanks and empty values visible: "--output=" must give
    // output=[], which is not the same as no output at all.
    str += " [" + options.strProjectPath + "]";
    // The test is whether the option was given, not whether its text is empty. An empty name has
    // to appear, because it still overrides the project's own.
    if (over.strOutputFile) {
        str += " output=[" + *over.strOutputFile + "]";
    }
    // Presence decides here too, so index 0 is printed: "-f c -f raw" ends as format=0.
    if (over.nFormat) {
        str += " format=" + std::to_string(*over.nFormat);
    }
    // An export is a pointer, null when none is chosen, and is printed apart from the format
    // index. The parser must drop one when a later -f picks the other: "-fasm -fc" shows only
    // export=c, and a leftover format=1 would fail the case.
    if (options.pExport != nullptr) {
        str += " export=" + std::string(options.pExport->name);
    }
    // Only the start is tested, while the end and the step are dereferenced on its word: the
    // parser has to set all three or none. It also fills in a step that was left out, so "5:10"
    // renders as 5:10:1.
    if (over.nRangeStart) {
        str += " range=" + std::to_string(*over.nRangeStart) + ":" +
               std::to_string(*over.nRangeEnd) + ":" + std::to_string(*over.nRangeStep);
    }
    // Three states: not given prints nothing, otherwise the value picks the word. When both
    // options appear the last one counts, so "--overwrite p.svx --no-overwrite" gives
    // no-overwrite.
    if (over.bOverwrite) {
        str += *over.bOverwrite ? " overwrite" : " no-overwrite";
    }
    // Zero rows is a valid request and must show as rows=0, unlike an option that was not given.
    if (options.nRows) {
        str += " rows=" + std::to_string(*options.nRows);
    }
    if (options.strDepfile) {
        str += " depfile=[" + *options.strDepfile + "]";
    }
    // The flags print in this fixed order, whatever their order on the command line: "--saturate
    // --unsigned" is expected as "unsigned saturate".
    str += options.bUnsigned ? " unsigned" : "";
    str += options.bSaturate ? " saturate" : "";
    // The address prints in decimal whatever base it was typed in, so 0x8000 appears as 32768. The
    // largest accepted value is 4294967295; one more is a usage error.
    if (options.nAddress) {
        str += " address=" + std::to_string(*options.nAddress);
    }
    // When generating, "-o -" sets this flag and leaves the output name unset, so the line shows
    // stdout and no output=[-]. With --list the dash stays an ordinary name and the flag stays
    // off.
    str += options.bStandardOutput ? " stdout" : "";
    // Repeated --c-attribute options end up in one text joined by a blank, so two of them still
    // print a single pair of brackets.
    if (!options.c.strAttribute.empty()) {
        str += " attribute=[" + options.c.strAttribute + "]";
    }
    // Includes stay a list, and each gets its own brackets in the order the list holds them.
    for (const std::string& strInclude : options.c.includes) {
        str += " include=[" + strInclude + "]";
    }
    // The source file is shown only if the options count as split, which the cases reach by giving
    // --c-source.
    if (options.c.IsSplit()) {
        str += " source=[" + options.c.strSourceFile + "]";
    }
    return str;
}

// One row: the arguments without the program's name, as ParseOptions takes them, and the full line
// that Render must give for them.
struct COptionsCase {
    std::vector<std::string> args;
    const char* pszExpected;
};

// Each row is parsed on its own and compared as one rendered line, so a setting that appears
// without being asked for fails a row just as a missing one does. A new setting needs a clause in
// Render as well, or no row can notice it.
TEST(Options, EveryFormAndEveryUsageError) {
    // Messages are compared in full. A new format name therefore changes every row that lists the
    // formats, and possibly the rows for --unsigned and --saturate, which name the formats of
    // values.
    const COptionsCase cases[] = {
        {{"p.svx"}, "generate [p.svx]"},
        // A value after the option, attached to a short one, or after '='.
        {{"-o", "out.raw", "p.svx"}, "generate [p.svx] output=[out.raw]"},
        {{"-oout.raw", "p.svx"}, "generate [p.svx] output=[out.raw]"},
        {{"--output", "out.raw", "p.svx"}, "generate [p.svx] output=[out.raw]"},
        {{"--output=out.raw", "p.svx"}, "generate [p.svx] output=[out.raw]"},
        {{"--output=", "p.svx"}, "generate [p.svx] output=[]"},
        {{"--output=a=b", "p.svx"}, "generate [p.svx] output=[a=b]"},
        // The next word is the value, whatever it looks like.
        {{"-o", "-x", "p.svx"}, "generate [p.svx] output=[-x]"},
        {{"-o", "--", "p.svx"}, "generate [p.svx] output=[--]"},
        // Options after the project file count as well.
        {{"p.svx", "-f", "asm", "--range=5:10"}, "generate [p.svx] format=1 range=5:10:1"},
        {{"-fpov", "-r", " 3x:-4:-2", "p.svx"}, "generate [p.svx] format=3 range=3:-4:-2"},
        {{"--format", "2", "p.svx"}, "generate [p.svx] format=2"},
        {{"--overwrite", "p.svx", "--no-overwrite"}, "generate [p.svx] no-overwrite"},
        {{"--no-overwrite", "--overwrite", "p.svx"}, "generate [p.svx] overwrite"},
        {{"--values", "--rows", "3", "p.svx"}, "values [p.svx] rows=3"},
        {{"--rows=0", "p.svx", "--values"}, "values [p.svx] rows=0"},
        {{"--list", "p.svx"}, "list [p.svx]"},
        {{"--depfile", "t.d", "p.svx"}, "generate [p.svx] depfile=[t.d]"},
        {{"p.svx", "--depfile=my dir/t.d"}, "generate [p.svx] depfile=[my dir/t.d]"},
        {{"--check", "p.svx"}, "check [p.svx]"},
        {{"--check", "--unsigned", "-r", "0:8", "p.svx"}, "check [p.svx] range=0:8:1 unsigned"},
        // An export replaces the project's format; it has no format index.
        {{"-f", "c", "p.svx"}, "generate [p.svx] export=c"},
        {{"-fasm", "-fc", "-o", "t.h", "--saturate", "--unsigned", "p.svx"},
         "generate [p.svx] output=[t.h] export=c unsigned saturate"},
        {{"-f", "c", "-f", "raw", "p.svx"}, "generate [p.svx] format=0"},
        {{"-f", "c", "--depfile", "t.d", "p.svx"}, "generate [p.svx] export=c depfile=[t.d]"},
        {{"-f", "mem", "--unsigned", "p.svx"}, "generate [p.svx] export=mem unsigned"},
        {{"-f", "ihex", "--address", "0x8000", "p.svx"},
         "generate [p.svx] export=ihex address=32768"},
        {{"-f", "srec", "--address=4294967295", "p.svx"},
         "generate [p.svx] export=srec address=4294967295"},
        // A lone dash is a file name; after "--" everything is.
        {{"-"}, "generate [-]"},
        {{"--", "-p.svx"}, "generate [-p.svx]"},
        {{"-o", "a", "--", "--list"}, "generate [--list] output=[a]"},
        // Help and version win over everything after them.
        {{"-h"}, "help"},
        {{"--help", "--bogus", "p.svx", "q.svx"}, "help"},
        {{"p.svx", "--version", "-f", "hex"}, "version"},
        {{"--bogus", "--help"}, "error: unknown option '--bogus'"},
        // Short options bundle: each letter counts on its own.
        {{"-hx"}, "help"},
        {{"-xh"}, "error: unknown option '-x'"},
        // Usage errors.
        {{}, "error: no project file given"},
        {{"--list"}, "error: no project file given"},
        {{"--bogus", "p.svx"}, "error: unknown option '--bogus'"},
        {{"--bogus=1", "p.svx"}, "error: unknown option '--bogus=1'"},
        {{"-x", "p.svx"}, "error: unknown option '-x'"},
        {{"---output", "p.svx"}, "error: unknown option '---output'"},
        // No abbreviations: a later option could make them mean another.
        {{"--val", "p.svx"}, "error: unknown option '--val'"},
        {{"--out=a", "p.svx"}, "error: unknown option '--out=a'"},
        {{"--o", "p.svx"}, "error: unknown option '--o'"},
        {{"--help=yes"}, "error: unknown option '--help=yes'"},
        {{"--list=1", "p.svx"}, "error: unknown option '--list=1'"},
        {{"p.svx", "-o"}, "error: '-o' needs a value"},
        {{"p.svx", "--output"}, "error: '--output' needs a value"},
        {{"p.svx", "--rows"}, "error: '--rows' needs a value"},
        {{"-f", "hex", "p.svx"},
         "error: unknown format 'hex' (use raw, asm, asm-lf, pov, c, ihex, srec, mem, coe, mif, "
         "vhdl, rust, csv or 0 to 3)"},
        {{"-f", "4", "p.svx"},
         "error: unknown format '4' (use raw, asm, asm-lf, pov, c, ihex, srec, mem, coe, mif, "
         "vhdl, rust, csv or 0 to 3)"},
        {{"-r", "5", "p.svx"}, "error: the range must be START:END or START:END:STEP, not '5'"},
        {{"-r", "1:2:3:4", "p.svx"},
         "error: the range must be START:END or START:END:STEP, not '1:2:3:4'"},
        {{"-r", "abc:def", "p.svx"}, "error: the range part 'abc' is not a number (in 'abc:def')"},
        {{"-r", "0:10:x", "p.svx"}, "error: the range part 'x' is not a number (in '0:10:x')"},
        {{"-r", ":5", "p.svx"}, "error: the range part '' is not a number (in ':5')"},
        {{"-r", "0:- 5", "p.svx"}, "error: the range part '- 5' is not a number (in '0:- 5')"},
        {{"-r", "+0:-0", "p.svx"}, "generate [p.svx] range=0:0:1"},
        {{"--rows", "3", "p.svx"}, "error: --rows works only with --values"},
        {{"--values", "--rows", "-1", "p.svx"}, "error: --rows needs a whole number, not '-1'"},
        {{"--values", "--rows", "3x", "p.svx"}, "error: --rows needs a whole number, not '3x'"},
        {{"--values", "--list", "p.svx"}, "error: --values and --list cannot be used together"},
        {{"--depfile=", "p.svx"}, "error: --depfile needs a file name"},
        {{"--dep", "t.d", "p.svx"}, "error: unknown option '--dep'"},
        {{"--depfile", "t.d", "--values", "p.svx"},
         "error: --depfile works only when generating files"},
        {{"--list", "p.svx", "--depfile", "t.d"},
         "error: --depfile works only when generating files"},
        {{"--check", "--depfile", "t.d", "p.svx"},
         "error: --depfile works only when generating files"},
        {{"--check", "--values", "p.svx"},
         "error: use one of --values, --list, --check and an export format at a time"},
        {{"--check", "-f", "c", "p.svx"},
         "error: use one of --values, --list, --check and an export format at a time"},
        {{"--unsigned", "p.svx"},
         "error: --unsigned works only with --check or a format of values (c, mem, coe, mif, "
         "vhdl, rust, csv)"},
        {{"--unsigned", "-f", "ihex", "p.svx"},
         "error: --unsigned works only with --check or a format of values (c, mem, coe, mif, "
         "vhdl, rust, csv)"},
        {{"--saturate", "--check", "p.svx"},
         "error: --saturate works only with a format of values (c, mem, coe, mif, vhdl, rust, "
         "csv)"},
        {{"--address", "16", "-f", "mem", "p.svx"},
         "error: --address works only with a format of addresses (ihex, srec)"},
        {{"--address", "0x1g", "-f", "ihex", "p.svx"},
         "error: --address needs a whole number of 32 bits (0x for hexadecimal), not '0x1g'"},
        {{"--address", "4294967296", "-f", "ihex", "p.svx"},
         "error: --address needs a whole number of 32 bits (0x for hexadecimal), not "
         "'4294967296'"},
        // Standard output, when generating; for --list -o names a file as ever.
        {{"-o", "-", "p.svx"}, "generate [p.svx] stdout"},
        {{"-f", "rust", "-o-", "p.svx"}, "generate [p.svx] export=rust stdout"},
        {{"--list", "-o", "-", "p.svx"}, "list [p.svx] output=[-]"},
        {{"-o", "-", "--depfile", "t.d", "p.svx"},
         "error: --depfile cannot be used with -o -: standard output is no file that a build can "
         "depend on"},
        {{"-f", "c", "-o", "-", "--c-source", "t.c", "p.svx"},
         "error: --c-source writes two files, and -o - takes one"},
        // Where the C header puts its arrays.
        {{"-f", "c", "--c-attribute", "PROGMEM", "--c-include", "avr/pgmspace.h", "--c-source",
          "t.c", "p.svx"},
         "generate [p.svx] export=c attribute=[PROGMEM] include=[avr/pgmspace.h] source=[t.c]"},
        {{"-f", "c", "--c-attribute", "__attribute__((section(\".t\"), aligned(4)))",
          "--c-attribute", "[[gnu::used]]", "--c-include", "\"my.h\"", "p.svx"},
         "generate [p.svx] export=c attribute=[__attribute__((section(\".t\"), aligned(4))) "
         "[[gnu::used]]] include=[\"my.h\"]"},
        {{"-f", "ihex", "--c-attribute", "PROGMEM", "p.svx"},
         "error: --c-attribute, --c-include and --c-source work only with -f c"},
        {{"--c-source", "t.c", "p.svx"},
         "error: --c-attribute, --c-include and --c-source work only with -f c"},
        {{"-f", "c", "--c-source", "-", "p.svx"}, "error: --c-source needs the name of a file"},
        {{"-f", "c", "--c-attribute", "PROGMEM = {1}; int x", "p.svx"},
         "error: --c-attribute 'PROGMEM = {1}; int x' cannot follow a C declarator: it must not "
         "hold '=', which would end the declaration"},
        {{"-f", "c", "--c-include", "a.h>\n#define x", "p.svx"},
         "error: --c-include 'a.h>\n#define x' names no header that C can include: it must be "
         "one line of printable ASCII characters"},
        {{"p.svx", "q.svx"}, "error: one project file at a time, not 'p.svx' and 'q.svx'"},
        {{"--", "p.svx", "--list"}, "error: one project file at a time, not 'p.svx' and '--list'"},
        // The first error found is the one reported.
        {{"-f", "hex", "-x", "p.svx"},
         "error: unknown format 'hex' (use raw, asm, asm-lf, pov, c, ihex, srec, mem, coe, mif, "
         "vhdl, rust, csv or 0 to 3)"},
    };
    // A failed row does not end the loop, as EXPECT_EQ only records the failure, so one run shows
    // all the rows that differ.
    for (const COptionsCase& c : cases) {
        std::string strArgs;
        // Brackets around each argument show where it begins and ends: [-o] [out.raw] differs from
        // [-oout.raw], and the blank in " 3x:-4:-2" stays visible.
        for (const std::string& arg : c.args) {
            strArgs += "[" + arg + "] ";
        }
        SCOPED_TRACE(strArgs);
        EXPECT_EQ(Render(ParseOptions(c.args)), c.pszExpected);
    }
}

// With POSIXLY_CORRECT set, getopt stops at the first word that is no option, and "-f", "asm" and
// "--list" would all count as file names. The parse must give the same result as without the
// variable.
TEST(Options, OptionsAfterTheProjectFileCountWhateverPosixlyCorrectSays) {
    // ASSERT ends the test if the variable cannot be set, since the parse would then prove
    // nothing. The last argument replaces a value that is already there.
    ASSERT_EQ(::setenv("POSIXLY_CORRECT", "1", 1), 0);
    // The result is kept and compared only after the variable is gone again. The environment
    // belongs to the whole process, so the tests that run later would see it too.
    const std::string strParsed = Render(ParseOptions({"p.svx", "-f", "asm", "--list"}));
    ::unsetenv("POSIXLY_CORRECT");
    // Both the mode and the format come from words after p.svx, so each was read as an option. The
    // format stays in the result although the mode is list.
    EXPECT_EQ(strParsed, "list [p.svx] format=1");
}

}  // namespace
