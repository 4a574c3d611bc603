// Parsing a project text (toml++) and reading it: a large text in pieces on
// several threads (text_project_pieces.h), as the whole text wherever the
// pieces alone could not tell. Nothing is taken from a text that is refused.
#include <algorithm>
#include <atomic>
#include <exception>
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

// The pieces a large text is cut into are about this large: small enough
// that a thread parses, reads and lets go of one while its memory is still
// in the core's cache, and reuses that memory for the next; and that the
// list of a piece's formula tables stays below the sizes at which the
// allocator first sorts all the memory let go of before.
constexpr std::size_t kPieceBytes = std::size_t{16} << 10;

// One piece of the text (text_project_pieces.h) as it goes through parsing
// and reading, on one of the threads.
struct CPiece {
    CTextPiece text;
    std::uint32_t nFormulaHeaders = 0;  // CountFormulaHeaders, once counted
    std::uint32_t nFirstPosition = 1;   // the position of its first formula
    // The parsed piece; once read, only its keys other than the formulae.
    std::optional<toml::table> root;
    std::optional<CTextFault> syntaxFault;
    bool bFormulaTables = false;  // whether it held formula tables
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

// Reads the formula tables of a parsed piece and lets go of them.
void ReadPieceFormulae(CPiece& piece) {
    for (auto&& [key, node] : *piece.root) {
        if (key.str() == kFormulaTableName) {
            piece.bFormulaTables = true;
            ReadFormulae(key, node, piece.nFirstPosition, piece.formulae, piece.faults);
        }
    }
    piece.root->erase(kFormulaTableName);
}

// Whether a piece, parsed and read alone, is what that part of the whole
// text is: parsed, holding the formula tables its header lines promised.
bool PieceAsCut(const CPiece& piece) {
    return piece.root && piece.formulae.size() == piece.nFormulaHeaders;
}

// The pieces of a large text on their way through several threads. Each
// thread takes the next piece not yet taken, counts its formula headers at
// once and parses it. Before it reads the formulae it needs the position of
// the first: that of an earlier piece already read, and the headers of the
// pieces between, which the threads that took them counted first thing. A
// thread waits only where another has taken a piece and not yet counted it.
class CPieceWork {
public:
    explicit CPieceWork(std::vector<CPiece>& pieces)
        : m_pieces(pieces), m_counted(pieces.size()), m_placed(pieces.size()) {}

    // Runs on each thread until no piece is left, or until a piece is not
    // as cut: the whole text is then parsed again, and the pieces not yet
    // taken are left.
    void Work() {
        for (std::size_t i = 0; !m_bStop && (i = m_nNext++) < m_pieces.size();) {
            CPiece& piece = m_pieces[i];
            piece.nFormulaHeaders = CountFormulaHeaders(piece.text.text);
            m_counted[i].store(true, std::memory_order_release);
            m_counted[i].notify_all();
            try {
                ParsePiece(piece);
                if (piece.root) {
                    piece.nFirstPosition = FirstPosition(i);
                    m_placed[i].store(true, std::memory_order_release);
                    ReadPieceFormulae(piece);
                }
            } catch (...) {
                piece.pFailure = std::current_exception();
            }
            if (piece.pFailure || !PieceAsCut(piece)) {
                m_bStop = true;
            }
        }
    }

private:
    // Every piece before piece i has been taken, so each is counted or is
    // about to be. The pieces are taken in order, so the piece just before
    // is usually placed already.
    std::uint32_t FirstPosition(std::size_t i) {
        std::uint32_t nBetween = 0;
        std::size_t j = i;
        for (; j > 0 && !m_placed[j - 1].load(std::memory_order_acquire); --j) {
            m_counted[j - 1].wait(false, std::memory_order_acquire);
            nBetween += m_pieces[j - 1].nFormulaHeaders;
        }
        if (j == 0) {
            return 1 + nBetween;
        }
        const CPiece& placed = m_pieces[j - 1];
        return placed.nFirstPosition + placed.nFormulaHeaders + nBetween;
    }

    std::vector<CPiece>& m_pieces;
    // By piece: nFormulaHeaders is set; nFirstPosition is set.
    std::vector<std::atomic<bool>> m_counted;
    std::vector<std::atomic<bool>> m_placed;
    std::atomic<std::size_t> m_nNext{0};
    std::atomic<bool> m_bStop{false};
};

// Parses and reads every piece on up to nThreads threads, this one among
// them, and throws what any of them threw.
void ParseAndReadPieces(std::vector<CPiece>& pieces, std::size_t nThreads) {
    CPieceWork work(pieces);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < nThreads; ++i) {
            try {
                threads.emplace_back([&work] { work.Work(); });
            } catch (const std::system_error&) {
                break;  // the threads there are do the work
            }
        }
        work.Work();
    }
    for (const CPiece& piece : pieces) {
        if (piece.pFailure) {
            std::rethrow_exception(piece.pFailure);
        }
    }
}

// Whether the pieces, parsed alone, are what the whole text is: each one
// as cut, the first holds no formula table (the others begin with one), and
// no key at the top is given in two pieces.
bool PiecesAgree(const std::vector<CPiece>& pieces) {
    std::vector<std::string_view> topKeys;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!PieceAsCut(pieces[i]) || (i == 0 && pieces[i].bFormulaTables)) {
            return false;
        }
        for (auto&& [key, node] : *pieces[i].root) {
            if (std::find(topKeys.begin(), topKeys.end(), key.str()) != topKeys.end()) {
                return false;
            }
            topKeys.push_back(key.str());
        }
    }
    return true;
}

// Parses the text and reads its formula tables: in pieces on several
// threads where it is large, whole where it is small or the pieces do not
// agree with the whole.
std::vector<CPiece> ParseAndReadText(std::string_view text) {
    const std::size_t nThreads = std::max(1u, std::thread::hardware_concurrency());
    const std::vector<CTextPiece> cut = CutAtFormulaTables(text, text.size() / kPieceBytes + 1);
    std::vector<CPiece> pieces;
    pieces.reserve(cut.size());
    for (const CTextPiece& piece : cut) {
        pieces.emplace_back(piece);
    }
    if (pieces.size() > 1) {
        ParseAndReadPieces(pieces, std::min(nThreads, pieces.size()));
        if (PiecesAgree(pieces)) {
            return pieces;
        }
        pieces.clear();
        pieces.emplace_back(CTextPiece{text, 0});
    }
    ParsePiece(pieces[0]);
    if (pieces[0].root) {
        ReadPieceFormulae(pieces[0]);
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
        std::vector<CPiece> pieces = ParseAndReadText(text);
        if (pieces.size() == 1 && pieces[0].syntaxFault) {
            return Refused(strPath, *pieces[0].syntaxFault);
        }
        CProjectSettings settings;
        std::size_t nFormulae = 0;
        for (CPiece& piece : pieces) {
            ReadTopKeys(*piece.root, settings, piece.faults);
            nFormulae += piece.formulae.size();
        }
        CFaults faults;
        CProject project = CProject::MakeEmpty();
        project.m_formulas.reserve(nFormulae);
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
