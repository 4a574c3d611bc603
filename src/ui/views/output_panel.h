// The output and range panel of the main window: the output file field,
// Overwrite, Browse, the format list, Preview and the three range fields. It
// shows the document's settings and follows its signals; a commit of one of
// its fields is the document's settings with that field's text in place.
#pragma once

#include <QObject>
#include <string>

class CDialog;
class CProjectDocument;
struct CProjectSettings;

class COutputPanel : public QObject {
    Q_OBJECT
public:
    COutputPanel(CDialog& window, CProjectDocument& document);

    // Puts the document's settings into the fields.
    void Show();
    void SetLocked(bool bLocked);
    bool IsLocked() const { return m_bLocked; }

    // The document's settings with the text that field nId holds now in its
    // place (the output file or a range field), as a commit takes them.
    CProjectSettings SettingsWithField(int nId) const;
    // A range field's text once it has lost the focus: the number the run
    // reads from it.
    std::string NormalisedRangeText(int nId) const;

    // Typed text of a field that leaving it would commit.
    bool HasUncommittedTyping() const;
    void ApplyTyping(CProjectSettings& settings) const;

    // Marks a range field whose text holds no number, and tells in its
    // tooltip how the text is read.
    void ShowRangeReading(int nId);

private:
    void SetRangeText(int nId, const std::string& strText);

    CDialog& m_window;
    CProjectDocument& m_document;
    bool m_bLocked = false;
};
