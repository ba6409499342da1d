/*
 * Builds a notebook dialog page from the XRC panel with a name field, two alternative path views
 * and a folder panel into which it attaches a tree of paths. The browse panel holds an editable
 * path field and a Browse button, the display panel a path label; the page starts on the display
 * panel, and ShowBrowsePanel swaps them. GetNamePath and IsButtonEnabled read whichever path view
 * is shown. Browse runs ChooseFolder and writes the result back normalised, while New Folder calls
 * a handler the caller registers and is enabled only while the tree has a selection.
 */
#include "widgets/NamePathPage.h"

#include "widgets/XrcPanel.h"

#include <wx/dirdlg.h>
#include <wx/sizer.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxNamePathPage, wxNotebookDialogPage)
wxEND_EVENT_TABLE()

wxNamePathPage::wxNamePathPage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxNotebookDialogPage(parent, id, pos, size, style, name)
{
    m_panel = loadXrcPanel(this, "ID_NAME_PATH_PANEL");
    m_nameLabel = findXrcControl<wxStaticText>(m_panel, "ID_NAME_LABEL");
    m_name = findXrcControl<wxTextCtrl>(m_panel, "ID_NAME");
    m_browsePanel = findXrcControl<wxWindow>(m_panel, "ID_BROWSE_DIRECTORY");
    // The path field and Browse button are looked up inside the browse panel, the label inside the
    // display panel and New Folder inside the folder panel, not in the outer panel.
    m_path = findXrcControl<wxTextCtrl>(m_browsePanel, "ID_PATH");
    m_browse = findXrcControl<wxButton>(m_browsePanel, "ID_BROWSE");
    m_displayPanel = findXrcControl<wxWindow>(m_panel, "ID_DISPLAY_DIRECTORY");
    m_directory = findXrcControl<wxStaticText>(m_displayPanel, "ID_DIRECTORY");
    m_folderPanel = findXrcControl<wxWindow>(m_panel, "ID_FOLDER");
    m_newFolder = findXrcControl<wxButton>(m_folderPanel, "ID_NEW_FOLDER");

    if (m_folderPanel) {
        m_folders = new wxTreePathsCtrl(m_folderPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxTR_HAS_BUTTONS | wxSUNKEN_BORDER, wxDefaultValidator,
                                        wxS("wxTreePathsCtrl"));
        // AttachUnknownControl puts the tree where the XRC placeholder ID_FOLDERS sits; without
        // that placeholder the tree is destroyed and m_folders stays null, which keeps New Folder
        // disabled through onNewFolderUpdateUI.
        if (!wxXmlResource::Get()->AttachUnknownControl(wxS("ID_FOLDERS"), m_folders, m_folderPanel)) {
            m_folders->Destroy();
            m_folders = nullptr;
        }
    }
    if (m_browse)
        m_browse->Bind(wxEVT_BUTTON, &wxNamePathPage::onBrowse, this);
    if (m_newFolder) {
        m_newFolder->Bind(wxEVT_BUTTON, &wxNamePathPage::onNewFolder, this);
        m_newFolder->Bind(wxEVT_UPDATE_UI, &wxNamePathPage::onNewFolderUpdateUI, this);
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_panel)
        sizer->Add(m_panel, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);

    // Starts in display mode: the path is a label until ShowBrowsePanel(true).
    if (m_browsePanel)
        m_browsePanel->Hide();
    if (m_displayPanel)
        m_displayPanel->Show();
    relayout();
}

wxNamePathPage::~wxNamePathPage() = default;

bool wxNamePathPage::IsButtonEnabled(int buttonId)
{
    if (buttonId != wxID_OK)
        return true;
    // A field is checked only when isShownWithin holds for it, so an empty field that fails that
    // test does not block OK.
    if (m_name && isShownWithin(m_name, this) && m_name->GetValue().empty())
        return false;
    if (m_path && isShownWithin(m_path, this) && m_path->GetValue().empty())
        return false;
    return true;
}

NameValue wxNamePathPage::GetNamePath() const
{
    wxString name = m_name ? m_name->GetValue() : wxString();
    wxString path;
    // The path field wins over the label when both pass isShownWithin; when neither does, the path
    // is empty.
    if (m_path && isShownWithin(m_path, this))
        path = m_path->GetValue();
    else if (m_directory && isShownWithin(m_directory, this))
        path = m_directory->GetLabel();
    return NameValue(name, path);
}

void wxNamePathPage::SetName(const wxString& text)
{
    if (m_name)
        m_name->SetValue(text);
}

void wxNamePathPage::SetPath(const wxString& text)
{
    if (m_directory)
        m_directory->SetLabel(text);
    if (m_path)
        m_path->SetValue(text);
}

void wxNamePathPage::SetNameFocus()
{
    if (m_name)
        m_name->SetFocus();
}

void wxNamePathPage::SetNameEditable(bool editable)
{
    if (m_name)
        m_name->SetEditable(editable);
}

void wxNamePathPage::ShowBrowsePanel(bool show)
{
    if (m_browsePanel)
        m_browsePanel->Show(show);
    if (m_displayPanel)
        m_displayPanel->Show(!show);
    // Showing the browse panel makes the path read-only and shows Browse, so the path then changes
    // through the folder dialog; hiding it leaves both settings as they were.
    if (show) {
        if (m_path)
            m_path->SetEditable(false);
        if (m_browse)
            m_browse->Show();
    }
    relayout();
}

void wxNamePathPage::SetPathEditable(bool editable)
{
    if (m_path)
        m_path->SetEditable(editable);
    // Browse is shown only for a read-only field, so SetPathEditable(true) hides it.
    if (m_browse)
        m_browse->Show(!editable);
    relayout();
}

void wxNamePathPage::ShowFolders(bool show)
{
    if (m_folderPanel)
        m_folderPanel->Show(show);
    relayout();
}

void wxNamePathPage::SetNewFolderHandler(NewFolderHandler handler, void* userValue)
{
    m_newFolderHandler = std::move(handler);
    // The user value is kept beside the handler and passed back unchanged by onNewFolder.
    m_newFolderUserValue = userValue;
}

wxString wxNamePathPage::ChooseFolder(const wxString& start)
{
    wxDirDialog dialog(this, wxS("Select Folder to Bookmark"), start,
                       wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
    // Cancelling gives an empty string, which onBrowse treats as no change.
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

void wxNamePathPage::onBrowse(wxCommandEvent&)
{
    wxString folder = ChooseFolder(m_path ? m_path->GetValue() : wxString());
    if (folder.empty() || !m_path)
        return;
    folder += wxS("/");
    // A slash is appended and backslashes become forward slashes, so C:\Data becomes C:/Data/.
    folder.Replace(wxS("\\"), wxS("/"));
    m_path->SetValue(folder);
}

void wxNamePathPage::onNewFolder(wxCommandEvent&)
{
    if (m_newFolderHandler)
        m_newFolderHandler(this, m_newFolderUserValue);
}

void wxNamePathPage::onNewFolderUpdateUI(wxUpdateUIEvent& event)
{
    // Runs during UI updates, disabling the button while the tree is missing or has no valid
    // selection.
    event.Enable(m_folders && m_folders->GetSelection().IsOk());
}

void wxNamePathPage::relayout()
{
    if (m_panel)
        relayoutUpTo(m_panel, this);
}

} // namespace wx
