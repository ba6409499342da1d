#pragma once
// A tree whose items form folder-like paths: items are addressed by "/"-separated paths
// of item texts and missing path nodes are created on demand. Every item carries a
// wxTreeNodeData with three user slots (owners keep an object pointer in slot 0 and a
// small kind number in slot 1). wxTreePathsComboPopup is the same tree as the drop-down
// of a wxComboCtrl.

#include <wx/combo.h>
#include <wx/treectrl.h>

#include <vector>

namespace wx {

struct TreePathNode {
    bool hasChildren = false; // show an expand button before the children exist
    int image = -1;
    wxString name;
};

class TreePath {
public:
    TreePath() = default;
    // Splits the text at "/"; every non-empty piece becomes a node with the image.
    TreePath(const wxString& text, int image);

    // "/" followed by every node name and "/"; "/" for an empty path.
    wxString toString() const;

    std::vector<TreePathNode> nodes;
};

using TreePathList = std::vector<TreePath>;

class wxTreeNodeData : public wxTreeItemData {
public:
    static constexpr int slotCount = 3;
    void* slots[slotCount] = {nullptr, nullptr, nullptr};
};

class wxTreePathsCtrl : public wxTreeCtrl {
public:
    wxTreePathsCtrl() = default;
    wxTreePathsCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS,
                    const wxValidator& validator = wxDefaultValidator,
                    const wxString& name = wxS("wxTreePathsCtrl"));
    ~wxTreePathsCtrl() override;

    using wxTreeCtrl::GetItemData;
    using wxTreeCtrl::SetItemData;

    // Every item made by these (and by the other insertions of the tree) gets a zeroed
    // wxTreeNodeData unless the caller passes data of its own.
    wxTreeItemId AddRoot(const wxString& text, int image = -1, int selectedImage = -1,
                         wxTreeItemData* data = nullptr) override;

    // Walks the path from the parent, creating missing nodes (with sorted, in
    // case-insensitive order among their siblings); returns the last node's item, or the
    // parent for an empty path.
    wxTreeItemId InsertPath(const wxTreeItemId& parent, const TreePath& path, bool sorted);
    // The first child whose text equals the text exactly; the item itself when none does.
    wxTreeItemId FindChild(const wxTreeItemId& item, const wxString& text) const;
    // Invalid as soon as a node is missing; the parent for an empty path.
    wxTreeItemId FindPath(const wxTreeItemId& parent, const TreePath& path) const;
    // Deletes the path's last item, then every ancestor left without children up to and
    // including the path's first node; nothing when a node is missing.
    void DeletePath(const TreePath& path, const wxTreeItemId& parent);
    // Sorts the item's children (case-insensitive) and, recursively, theirs.
    void SortChildrenRecursively(const wxTreeItemId& item);
    void ExpandPaths(const wxTreeItemId& parent, const TreePathList& paths);
    // Depth first, each child before its own children: the first descendant whose slot
    // holds the pointer; invalid when none does.
    wxTreeItemId FindItemByData(const wxTreeItemId& item, void* pointer, int slot) const;

    void* GetItemData(const wxTreeItemId& item, int slot) const;
    void SetItemData(const wxTreeItemId& item, void* value, int slot);

    // Texts of the item and its ancestors below the root, root side first, each followed
    // by "/"; empty for the root.
    wxString GetItemPath(const wxTreeItemId& item) const;
    wxString GetSelectedPath() const;
    // Paths (prefix + text) of the expanded descendants that have children.
    void GetExpandedPaths(const wxTreeItemId& item, const wxString& prefix, TreePathList& paths) const;
    // Paths of the children without children; with recursive, of every such descendant.
    void GetLeafPaths(const wxTreeItemId& item, const wxString& prefix, TreePathList& paths,
                      bool recursive) const;

protected:
    // Case-insensitive, for SortChildren.
    int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) override;

    wxTreeItemId DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text, int image,
                              int selectedImage, wxTreeItemData* data) override;
    wxTreeItemId DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                               const wxString& text, int image, int selectedImage,
                               wxTreeItemData* data) override;

private:
    wxTreeNodeData* nodeData(const wxTreeItemId& item) const;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxTreePathsCtrl);
};

class wxTreePathsComboPopup : public wxTreePathsCtrl, public wxComboPopup {
public:
    // The tree is made by Create, with this id.
    explicit wxTreePathsComboPopup(wxWindowID id = wxID_ANY);
    ~wxTreePathsComboPopup() override;

    using wxTreePathsCtrl::Create;
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override { return this; }
    wxString GetStringValue() const override;
    void OnComboKeyEvent(wxKeyEvent& event) override;
    // Always 320 wide; the preferred height, or at most 240 when none is preferred.
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;

private:
    void onKeyDown(wxKeyEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    wxWindowID m_treeId;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
