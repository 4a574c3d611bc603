// Where a generation run's output goes: the one data file of formats 0 to 2,
// or one file per frame for format 3. The run opens, writes and finishes its
// output only through this class.
#pragma once

#include <string>
#include <string_view>

#include "generate/output_file.h"

class CRunOutput {
public:
    // Formats 0 to 2: creates the output file. Empty on success, otherwise
    // the text of the failure (without the file name).
    std::string Open(const std::string& strPath, bool bOverwrite);
    void Write(std::string_view bytes) { m_file.Write(bytes); }
    bool HasFailed() const { return m_file.HasFailed(); }
    // Writes out what is held and closes the file: empty when every byte
    // went out, otherwise the text of the failure. Nothing to do when no
    // file was opened.
    std::string Finish();
    // Closes the file after a failure elsewhere, keeping what was written.
    void Abandon() { (void)m_file.Close(); }  // its failure is of no interest now

    struct CFrameResult {
        COutputFile::COpenResult opened;
        std::string strWriteFailure;  // the frame was opened, but its bytes did not all go out
    };
    // Format 3: creates the frame file strName (as Open creates the output
    // file) and writes bytes into it as a whole.
    CFrameResult WriteFrame(const std::string& strName, std::string_view bytes, bool bOverwrite);

private:
    COutputFile m_file;
};
