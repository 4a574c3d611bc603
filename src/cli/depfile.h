// serivox-gen --depfile: a dependency file in the form Make writes for its
// own rules and Ninja reads (deps = gcc), naming what a run wrote and what
// it depends on, so that a build runs it again only when one of those
// changed. For out.inc made from /home/me/table.svx reading
// "/home/me/input data.raw", it holds the lines
//
//     out.inc: (backslash)
//      /home/me/table.svx (backslash)
//      /home/me/input\ data.raw
//
//     /home/me/table.svx:
//
//     /home/me/input\ data.raw:
//
// where a line that ends in a backslash goes on in the next. The empty rule
// of each prerequisite (GCC's -MP) lets Make go on when the file is gone.
// The targets are the output files as the run named them (relative paths
// stay relative, as a Makefile's rule names its target); the prerequisites,
// the project file and every input file of a file-input formula, are made
// absolute from the current directory, so that a build tool that runs the
// command in another directory still finds them.
#pragma once

#include <optional>
#include <string>

#include "generate/run_files.h"

struct CDepfileText {
    std::string strText;
    std::string strError;  // not empty: a name that the form cannot hold
};

// strCurrentDir: the directory relative prerequisites are taken from.
CDepfileText FormatDepfile(const CRunFiles& files, const std::string& strProjectPath,
                           const std::string& strCurrentDir);

// One name as Make and Ninja read it back: blanks, '#' and ':' after a
// backslash (the backslashes before them doubled), '$' doubled. None for a
// name that the two would not read back alike: one with a line break, or
// one that ends in a backslash.
std::optional<std::string> EscapeDepfileName(const std::string& strName);

// The refusal when the dependency file strPath is the project file, an input
// file or a file the run writes (by the rule of read_files.h): writing it
// would destroy that file. Empty when it is none of them.
std::string CheckDepfilePath(const std::string& strPath, const CRunFiles& files,
                             const std::string& strProjectPath);

// Writes text to strPath through the safe replacement of project files, so
// a build tool never reads half a file. Returns the error text, empty on
// success.
std::string WriteDepfile(const std::string& strPath, const std::string& text);
