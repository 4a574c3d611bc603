/*
 * Works out what the window program was asked for, from argument lists alone. One scan looks for a
 * request for help or version text; the other reduces the arguments to one project path or a
 * one-line error. They share no state, but both end the options at "--". The parser knows no
 * options itself, so help and version requests must be answered first or it reports them as
 * unknown.
 */
#include "ui/command_line.h"

#include <filesystem>
#include <system_error>

#ifndef SERIVOX_BUILD_VERSION
#error "SERIVOX_BUILD_VERSION must be defined by the build"
#endif

std::optional<std::string> InformationRequested(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            // The first request wins: --version before --help gives the version.
            return WindowUsageText();
        }
        if (arg == "--version") {
            return WindowVersionText();
        }
    }
    return std::nullopt;
}

CWindowArguments ParseWindowArguments(const std::vector<std::string>& args) {
    CWindowArguments parsed;
    std::vector<std::string> files;
    bool bOptionsEnded = false;
    for (const std::string& arg : args) {
        if (!bOptionsEnded && arg == "--") {
            bOptionsEnded = true;
        } else if (!bOptionsEnded && arg.size() > 1 && arg[0] == '-') {
            parsed.strError = "unknown option '" + arg + "'";
            return parsed;
        } else {
            // Also reached by a lone "-", an empty argument and whatever follows "--", so --
            // -a.svx names the file -a.svx.
            files.push_back(arg);
        }
    }
    if (files.size() > 1) {
        parsed.strError =
            "one project file at a time, not '" + files[0] + "' and '" + files[1] + "'";
        return parsed;
    }
    if (files.size() == 1) {
        // With an error code, a failure to resolve the path does not throw; the name is then kept
        // as typed.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(files[0], ec);
        parsed.strProjectFile = ec ? files[0] : absolute.string();
    }
    return parsed;
}

std::string WindowUsageText() {
    return R"(Usage: serivox [OPTIONS] [FILE.svx]

Opens the Serivox window, in which formulae are built and data files are
generated from them. With FILE.svx, the window opens that project once the
splash picture has been clicked away, exactly as the Load button would: files
of version 1.0 are imported, and a file that cannot be read leaves the
start-up project in place with a message that says why. FILE may also be a
text project, FILE.serivox.toml. A relative path is taken from the current
directory.

Options:
  -h, --help     show this text and end
      --version  show the version and end
  --             end of the options: the next argument is the file even
                 when it begins with '-'

The toolkit's own options, such as -platform NAME and -style NAME, are
accepted as well.

To generate without the window, in scripts and build systems, use
serivox-gen.
)";
}

std::string WindowVersionText() {
    // The macro must be a string literal, as it is joined to its neighbours at compile time.
    return "serivox: Serivox v1.1 (build " SERIVOX_BUILD_VERSION ")\n";
}
