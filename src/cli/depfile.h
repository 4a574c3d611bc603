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
// command in another directory still finds them. The frames of a POV-Ray
// run are named one by one as the text is written, never all at once.
//
// Every name is written so that Make and Ninja both read it back as it is:
// a blank, '#' and ':' after a backslash (the backslashes before them
// doubled), '$' doubled, and in a target '%' after a backslash too (Make
// would take the rule for a pattern). A name that the two cannot both read
// back is refused before the run, with the reason: one with a control
// character, one that ends in a backslash, one with a character at which
// Ninja ends a name (; | * ? & ' " < > ^ `), one with '=' (Make takes the
// line for an assignment) or '[' (a pattern of file names for Make), a name
// "archive(member)" and a target that starts with '~' (a home folder).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "generate/run_files.h"

enum class EDepfileRole { Target, Prerequisite };

// One name as Make and Ninja read it back in its role, or why it cannot be
// written.
struct CDepfileName {
    std::string strEscaped;
    std::string strRefusal;  // not empty: why not (a clause: "Ninja ends a name at ';'")
};
CDepfileName EscapeDepfileName(std::string_view name, EDepfileRole role);

// The message when some name of the dependency file cannot be written (see
// above), naming it; empty when every one can. strCurrentDir: the directory
// relative prerequisites are taken from.
std::string CheckDepfileNames(const CRunFiles& files, const std::string& strProjectPath,
                              const std::string& strCurrentDir);

// Hands the dependency file's text to write in pieces. Every name must have
// passed CheckDepfileNames.
void WriteDepfileText(const CRunFiles& files, const std::string& strProjectPath,
                      const std::string& strCurrentDir,
                      const std::function<void(std::string_view)>& write);

// The refusal when the dependency file strPath is the project file, an input
// file or a file the run writes (by the rule of read_files.h): writing it
// would destroy that file. Empty when it is none of them.
std::string CheckDepfilePath(const std::string& strPath, const CRunFiles& files,
                             const std::string& strProjectPath);

// Writes the text to strPath through the safe replacement of project files,
// so a build tool never reads half a file. Returns the error text, empty on
// success.
std::string WriteDepfile(const std::string& strPath, const CRunFiles& files,
                         const std::string& strProjectPath, const std::string& strCurrentDir);
