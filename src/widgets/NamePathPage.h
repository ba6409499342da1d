#pragma once
// A notebook dialog page with a name and a folder path: the path is shown as a label or
// typed or browsed for, and an optional tree of folders offers a New Folder button. The
// panel comes from the XRC resource "ID_NAME_PATH_PANEL", which the application loads.

#include "widgets/NotebookDialog.h"
#include "widgets/TreePathsCtrl.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace wx {

class wxNamePathPage : public wxNotebookDialogPage {
public:
    using NewFolderHandler = std::function<void(wxNamePathPage* page, void* userValue)>;

    wxNamePathPage(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                   const wxString& name = wxS("wxNamePathPage"));
    ~wxNamePathPage() override;

    // OK is refused while a shown name or path field is empty.
    bool IsButtonEnabled(int buttonId) override;

    // The name, and the path of whichever of the path field and the path label is shown.
    NameValue GetNamePath() const;
    void SetName(const wxString& text);
    // Both the path label and the path field get the text.
    void SetPath(const wxString& text);
    void SetNameFocus();
    void SetNameEditable(bool editable);
    // The browse panel (path field and Browse button) in place of the path label, or back.
    void ShowBrowsePanel(bool show);
    // An editable path field has no Browse button.
    void SetPathEditable(bool editable);
    void ShowFolders(bool show);
    wxTreePathsCtrl* GetTreePathsCtrl() const { return m_folders; }
    void SetNewFolderHandler(NewFolderHandler handler, void* userValue);

protected:
    // Asks for a folder starting at the given one; empty when the user cancels.
    virtual wxString ChooseFolder(const wxString& start);

private:
    void onBrowse(wxCommandEvent& event);
    void onNewFolder(wxCommandEvent& event);
    void onNewFolderUpdateUI(wxUpdateUIEvent& event);
    void relayout();

    NewFolderHandler m_newFolderHandler;
    void* m_newFolderUserValue = nullptr;
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxStaticText* m_nameLabel = nullptr;
    wxWindow* m_browsePanel = nullptr;
    wxTextCtrl* m_path = nullptr;
    wxButton* m_browse = nullptr;
    wxWindow* m_displayPanel = nullptr;
    wxStaticText* m_directory = nullptr;
    wxWindow* m_folderPanel = nullptr;
    wxButton* m_newFolder = nullptr;
    wxTreePathsCtrl* m_folders = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
