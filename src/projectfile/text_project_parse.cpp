// Parsing a project text (toml++) and reading it: a large text in pieces on
// several threads (text_project_pieces.h), as the whole text wherever the
// pieces alone could not tell. Nothing is taken from a text that is refused.
#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "projectfile/text_project.h"
#include "projectfile/text_project_keys.h"
#include "projectfile/text_project_pieces.h"
#include "projectfile/text_project_read.h"

namespace {

// One piece of the text (text_project_pieces.h) as it goes through parsing
// and reading, on a thread of its own.
struct CPiece {
    CTextPiece text;
    std::optional<toml::table> root;
    std::optional<CTextFault> syntaxFault;
    std::uint32_t nFirstPosition = 1;
    std::vector<std::unique_ptr<CFormula>> formulae;
    CFaults faults;
    std::exception_ptr pFailure;  // what a thread could not carry otherwise

    explicit CPiece(CTextPiece piece) : text(piece), faults(piece.nLineOffset) {}
};

void ParsePiece(CPiece& piece) {
    try {
        // No path for the parser to keep: each node would hold a counted
        // reference to it, and the messages name the file themselves.
        piece.root = toml::parse(piece.text.text, std::string_view());
    } catch (const toml::parse_error& error) {
        CFaults faults(piece.text.nLineOffset);
        faults.Add(FaultAt(error.source(), std::string(error.description())));
        piece.syntaxFault = faults.First();
    }
}

// Reads the formula tables of a piece and lets go of its parsed document.
void ReadPieceFormulae(CPiece& piece) {
    for (auto&& [key, node] : *piece.root) {
        if (key.str() == kFormulaTableName) {
            ReadFormulae(key, node, piece.nFirstPosition, piece.formulae, piece.faults);
        }
    }
    piece.root.reset();
}

// Runs each(piece) for every piece, the first on this thread and the others
// on threads of their own (on this one too when no thread can be had), and
// throws what any of them threw.
template <typename Each>
void ForEachPiece(std::vector<CPiece>& pieces, Each each) {
    const auto run = [&each](CPiece& piece) {
        try {
            each(piece);
        } catch (...) {
            piece.pFailure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            try {
                threads.emplace_back(run, std::ref(pieces[i]));
            } catch (const std::system_error&) {
                run(pieces[i]);
            }
        }
        if (!pieces.empty()) {
            run(pieces[0]);
        }
    }
    for (const CPiece& piece : pieces) {
        if (piece.pFailure) {
            std::rethrow_exception(piece.pFailure);
        }
    }
}

// Whether the pieces, parsed alone, are what the whole text is: each one
// parsed, the first holds no formula table (the others begin with one), and
// no key at the top is given in two pieces.
bool PiecesAgree(const std::vector<CPiece>& pieces) {
    std::vector<std::string_view> topKeys;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].root) {
            return false;
        }
        for (auto&& [key, node] : *pieces[i].root) {
            if (key.str() == kFormulaTableName) {
                if (i == 0 && pieces.size() > 1) {
                    return false;
                }
                continue;
            }
            if (std::find(topKeys.begin(), topKeys.end(), key.str()) != topKeys.end()) {
                return false;
            }
            topKeys.push_back(key.str());
        }
    }
    return true;
}

// Parses the text in pieces on several threads where it is large, or whole.
std::vector<CPiece> ParseText(std::string_view text) {
    const std::size_t nThreads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<CPiece> pieces;
    for (const CTextPiece& piece : CutAtFormulaTables(text, nThreads)) {
        pieces.emplace_back(piece);
    }
    ForEachPiece(pieces, &ParsePiece);
    if (pieces.size() > 1 && !PiecesAgree(pieces)) {
        pieces.clear();
        pieces.emplace_back(CTextPiece{text, 0});
        ParsePiece(pieces[0]);
    }
    return pieces;
}

CLoadResult Refused(const std::string& strPath, const CTextFault& fault) {
    std::string strPlace = strPath;
    if (fault.nLine > 0) {
        strPlace += ":" + std::to_string(fault.nLine) + ":" + std::to_string(fault.nColumn);
    }
    CLoadResult result;
    result.status = CLoadResult::Status::Damaged;
    result.error = MakeWarning(kFileErrorCaption, "Couldn't read the following file:\n" + strPath +
                                                      "\n\n" + strPlace + ": " + fault.strMessage +
                                                      "\n\nThe open project has not been changed.");
    return result;
}

}  // namespace

CLoadResult RefuseLargeProjectText(std::uint64_t nBytes, const std::string& strPath) {
    return Refused(strPath, {0, 0,
                             "the file holds " + std::to_string(nBytes) +
                                 " bytes; a project text is at most 64 MiB"});
}

CLoadResult LoadProjectText(std::string_view text, const std::string& strPath) {
    if (text.size() > kMaxProjectTextBytes) {
        return RefuseLargeProjectText(text.size(), strPath);
    }
    try {
        std::vector<CPiece> pieces = ParseText(text);
        if (pieces.size() == 1 && pieces[0].syntaxFault) {
            return Refused(strPath, *pieces[0].syntaxFault);
        }
        CProjectSettings settings;
        std::uint32_t nPosition = 1;
        for (CPiece& piece : pieces) {
            ReadTopKeys(*piece.root, settings, piece.faults);
            piece.nFirstPosition = nPosition;
            if (const toml::array* pFormulae = (*piece.root)[kFormulaTableName].as_array()) {
                nPosition += static_cast<std::uint32_t>(pFormulae->size());
            }
        }
        ForEachPiece(pieces, &ReadPieceFormulae);
        CFaults faults;
        CProject project = CProject::MakeEmpty();
        project.m_formulas.reserve(nPosition - 1);
        for (CPiece& piece : pieces) {
            if (piece.faults.Any()) {
                faults.Add(*piece.faults.First());
            }
            std::move(piece.formulae.begin(), piece.formulae.end(),
                      std::back_inserter(project.m_formulas));
        }
        pieces.clear();
        if (faults.Any()) {
            return Refused(strPath, *faults.First());
        }
        std::uint32_t nLargest = 0;
        for (const std::unique_ptr<CFormula>& pFormula : project.m_formulas) {
            nLargest = std::max(nLargest, pFormula->m_nId);
        }
        project.m_nNextId = nLargest + 1;  // unsigned, as a binary file's
        if (project.m_formulas.empty()) {
            project = CProject();  // the list is never empty: the start-up formula
        }
        CLoadResult result;
        result.status = CLoadResult::Status::Loaded;
        result.project = std::move(project);
        result.settings = std::move(settings);
        return result;
    } catch (const std::bad_alloc&) {
        return Refused(strPath, {0, 0, "there is not enough memory to read it"});
    }
}
