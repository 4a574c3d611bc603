// serivox-gen's option parser over any words (the input split at NUL bytes).
// Properties: a parse gives options or one line of error, never both; a
// second parse of the same words gives the same (getopt_long keeps global
// state); and the options parsed, written back as canonical words, parse to
// the same options.
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "fuzz_check.h"

namespace {

// Optional fields are compared as optionals: an option left out differs from the same option given
// with its default value. pExport is compared as a pointer, so two parses of one export name match
// when both point at the same entry.
bool SameOptions(const COptions& a, const COptions& b) {
    const COverrides& x = a.overrides;
    const COverrides& y = b.overrides;
    return a.mode == b.mode && a.strProjectPath == b.strProjectPath && a.nRows == b.nRows &&
           a.strDepfile == b.strDepfile && a.bUnsigned == b.bUnsigned &&
           a.bSaturate == b.bSaturate && a.pExport == b.pExport && a.nAddress == b.nAddress &&
           x.strOutputFile == y.strOutputFile && x.nFormat == y.nFormat &&
           x.nRangeStart == y.nRangeStart && x.nRangeEnd == y.nRangeEnd &&
           x.nRangeStep == y.nRangeStep && x.bOverwrite == y.bOverwrite &&
           a.bStandardOutput == b.bStandardOutput && a.c.strAttribute == b.c.strAttribute &&
           a.c.includes == b.c.includes && a.c.strSourceFile == b.c.strSourceFile;
}

bool SameResult(const CParseResult& a, const CParseResult& b) {
    // Checked first because the comparison below tests a.options alone and then dereferences both.
    if (a.options.has_value() != b.options.has_value()) {
        return false;
    }
    return a.options ? SameOptions(*a.options, *b.options) : a.strError == b.strError;
}

// The words that say exactly what options say, each in its long form.
std::vector<std::string> CanonicalWords(const COptions& options) {
    std::vector<std::string> words;
    const COverrides& over = options.overrides;
    if (over.strOutputFile) {
        words.push_back("--output=" + *over.strOutputFile);
    }
    if (options.bStandardOutput) {
        words.push_back("--output=-");
    }
    if (over.nFormat) {
        words.push_back("--format=" + std::to_string(*over.nFormat));
    }
    // The start stands for the whole range: end and step are dereferenced unchecked, so the three
    // have to be set together. Start 0, end 10 and step 2 give --range=0:10:2.
    if (over.nRangeStart) {
        words.push_back("--range=" + std::to_string(*over.nRangeStart) + ":" +
                        std::to_string(*over.nRangeEnd) + ":" + std::to_string(*over.nRangeStep));
    }
    // Three states: unset adds no word, while true and false each need their own, or an explicit
    // --no-overwrite would come back as unset.
    if (over.bOverwrite) {
        words.push_back(*over.bOverwrite ? "--overwrite" : "--no-overwrite");
    }
    // Any other mode adds no word, which is why the caller returns before this for Help and
    // Version.
    if (options.mode == EMode::Values) {
        words.push_back("--values");
    } else if (options.mode == EMode::List) {
        words.push_back("--list");
    } else if (options.mode == EMode::Check) {
        words.push_back("--check");
    }
    // The same option as the numeric format above, here with the export's name as its value.
    if (options.pExport != nullptr) {
        words.push_back("--format=" + std::string(options.pExport->name));
    }
    if (options.nAddress) {
        words.push_back("--address=" + std::to_string(*options.nAddress));
    }
    if (options.strDepfile) {
        words.push_back("--depfile=" + *options.strDepfile);
    }
    if (options.bUnsigned) {
        words.push_back("--unsigned");
    }
    if (options.bSaturate) {
        words.push_back("--saturate");
    }
    if (options.nRows) {
        words.push_back("--rows=" + std::to_string(*options.nRows));
    }
    // The texts given one after the other are one text.
    if (!options.c.strAttribute.empty()) {
        words.push_back("--c-attribute=" + options.c.strAttribute);
    }
    for (const std::string& strInclude : options.c.includes) {
        words.push_back("--c-include=" + strInclude);
    }
    if (options.c.IsSplit()) {
        words.push_back("--c-source=" + options.c.strSourceFile);
    }
    // Ends the options for getopt_long, so a project path such as "-x" is read as a path.
    words.push_back("--");
    words.push_back(options.strProjectPath);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    std::vector<std::string> words;
    // Empty input gives no words, but a NUL always separates two, which may be empty: "a\0\0b"
    // gives "a", "" and "b", and a lone NUL gives two empty words.
    if (!input.empty()) {
        std::size_t nBegin = 0;
        while (true) {
            const std::size_t nEnd = input.find('\0', nBegin);
            // For the last word nEnd is npos, and substr cuts the oversized length to what
            // remains. After a trailing NUL nBegin equals the size, which substr accepts and
            // answers with an empty word.
            words.emplace_back(input.substr(nBegin, nEnd - nBegin));
            if (nEnd == std::string_view::npos) {
                break;
            }
            nBegin = nEnd + 1;
        }
    }

    const CParseResult parsed = ParseOptions(words);
    // Equal truth values mean exactly one of the two is there: options with an empty error, or no
    // options with an error text.
    FUZZ_CHECK(parsed.options.has_value() == parsed.strError.empty());
    FUZZ_CHECK(parsed.strError.find('\n') == std::string::npos ||
               input.find('\n') != std::string_view::npos);  // only an echoed word has one
    FUZZ_CHECK(SameResult(ParseOptions(words), parsed));
    if (!parsed.options || parsed.options->mode == EMode::Help ||
        parsed.options->mode == EMode::Version) {
        return 0;
    }
    const CParseResult again = ParseOptions(CanonicalWords(*parsed.options));
    FUZZ_CHECK(again.options.has_value());
    FUZZ_CHECK(SameOptions(*again.options, *parsed.options));
    return 0;
}
