#pragma once
// A notebook-dialog page that edits the character attributes of rich text: font face,
// point size and text colour, with a live preview. The owner fills it from attributes
// before showing the dialog and reads the edited attributes back after OK.

#include "widgets/ColourButton.h"
#include "widgets/NotebookDialog.h"

#include <wx/listbox.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace wx {

class wxFontPage : public wxNotebookDialogPage {
public:
    enum {
        idFontField = 6000,
        idFontList = 6001,
        idSizeField = 6002,
        idSizeList = 6003,
        idColourButton = 6004,
        idPreview = 6005,
    };
    // Typed sizes above this are shown and stored at this size: the toolkit's font sizes
    // overflow far above it.
    static constexpr int maxPointSize = 1000;

    wxFontPage(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               const wxString& name = wxS("wxFontPage"));

    void SetTextAttr(const wxTextAttr& attributes);
    // Reads the controls back into the attributes GetTextAttr returns.
    void UpdateTextAttr();
    const wxTextAttr& GetTextAttr() const { return m_attributes; }

    wxColourButton* GetColourButton() const { return m_colourButton; }
    wxListBox* GetSizeList() const { return m_sizeList; }
    wxRichTextFontListBox* GetFontList() const { return m_fontList; }
    wxRichTextFontPreviewCtrl* GetPreview() const { return m_preview; }
    wxTextCtrl* GetFontField() const { return m_fontField; }
    wxTextCtrl* GetSizeField() const { return m_sizeField; }
    bool IsColourSet() const { return m_colourSet; }

private:
    void onColourChanged(wxColourEvent& event);
    void onFontSelected(wxCommandEvent& event);
    void onSizeSelected(wxCommandEvent& event);
    void onFontTyped(wxCommandEvent& event);
    void onSizeTyped(wxCommandEvent& event);
    void updatePreview();

    wxColourButton* m_colourButton = nullptr;
    wxListBox* m_sizeList = nullptr;
    wxRichTextFontListBox* m_fontList = nullptr;
    wxRichTextFontPreviewCtrl* m_preview = nullptr;
    wxStaticText* m_previewLabel = nullptr;
    wxTextCtrl* m_fontField = nullptr;
    wxTextCtrl* m_sizeField = nullptr;
    wxTextAttr m_attributes;
    bool m_colourSet = false;
    bool m_updating = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
