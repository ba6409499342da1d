/*
 * Builds the widget gallery: a frame managed by AUI with three panes. A button bar book holds
 * list, tree and text pages; a status panel holds a button bar, a state bar and a disk view; a
 * notebook drawn by the library's tab art has an about page. The lists, the tree and the notebook
 * are registered with one drag-and-drop object, whose listener accepts every drop and appends
 * dropped strings to a target list control. Everything is built in the constructor, and the
 * manager is released in the destructor. createGalleryFrame is the only entry point and returns
 * the frame unshown.
 */
#include "GalleryFrame.h"

#include "widgets/ButtonBar.h"
#include "widgets/ButtonBarBook.h"
#include "widgets/DiskViewCtrl.h"
#include "widgets/DockArt.h"
#include "widgets/DragAndDrop.h"
#include "widgets/DragEffects.h"
#include "widgets/ListGroupCtrl.h"
#include "widgets/Resources.h"
#include "widgets/StateBarCtrl.h"

#include <wx/aboutdlg.h>
#include <wx/aui/aui.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

namespace gallery {

namespace {

// Fills a 16 by 16 image with c and makes only a disc of radius 7 around (8, 8) opaque, where dx *
// dx + dy * dy <= 49. So (15, 8) scores 49 and stays visible, while the corner (0, 0) scores 128
// and is transparent.
wxImage swatch(const wxColour& c)
{
    wxImage img(16, 16);
    // An alpha channel must exist before SetAlpha can write it.
    img.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            img.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
            const int dx = x - 8, dy = y - 8;
            img.SetAlpha(x, y, dx * dx + dy * dy <= 49 ? 255 : 0);
        }
    return img;
}

// Accepts every drop and lists what arrived in the window's title.
class GalleryOwner : public wx::DragAndDropListener {
public:
    explicit GalleryOwner(wxFrame* frame)
        : m_frame(frame)
    {
    }
    bool canDrop(wxWindow*) override { return true; }
    // A target that is a list control gets each dropped string as a new last row. Any other target
    // accepts the drop unchanged, and every drop reports success.
    bool onDrop(wxWindow* target, int, int, wxArrayString& strings) override
    {
        if (auto* list = dynamic_cast<wxListCtrl*>(target))
            for (const wxString& s : strings)
                list->InsertItem(list->GetItemCount(), s);
        return true;
    }

private:
    wxFrame* m_frame;
};

class GalleryFrame : public wxFrame {
public:
    // Members start in declaration order, so m_owner exists before m_dnd receives its address.
    // Reordering the fields would hand m_dnd an unbuilt listener.
    explicit GalleryFrame(wxWindow* parent)
        : wxFrame(parent, wxID_ANY, wxS("Widget gallery"), wxPoint(0, 0), wxSize(1000, 720))
        , m_owner(this)
        , m_dnd(&m_owner, wx::DragAndDrop::DefaultMove)
    {
        m_manager.SetManagedWindow(this);
        m_manager.SetFlags(m_manager.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE);
        m_manager.SetArtProvider(new wx::wxLumivoDockArt);

        m_manager.AddPane(makeBook(this), wxAuiPaneInfo().Name("book").Caption(wxS("Button bar book")).CenterPane()
                                             .CaptionVisible(true).PaneBorder(false));
        m_manager.AddPane(makeStatus(this), wxAuiPaneInfo().Name("status").Caption(wxS("Device status"))
                                               .Bottom().BestSize(-1, 150).MinSize(-1, 150).CloseButton(false));
        m_manager.AddPane(makeTabs(this), wxAuiPaneInfo().Name("tabs").Caption(wxS("Notebook with tab art"))
                                             .Right().BestSize(330, -1).MinSize(330, -1).CloseButton(false));
        // The first Update lays out the panes; the active flag is then set on the tabs pane and
        // applied by the second Update.
        m_manager.Update();
        // The right pane shows as the active one.
        if (wxAuiPaneInfo& tabs = m_manager.GetPane("tabs"); tabs.IsOk())
            tabs.SetFlag(wxAuiPaneInfo::optionActive, true);
        m_manager.Update();
    }
    // The manager must be detached from the frame before the frame goes away.
    ~GalleryFrame() override { m_manager.UnInit(); }

private:
    wxWindow* makeBook(wxWindow* parent)
    {
        auto* book = new wx::wxButtonBarBook(parent, wxID_ANY);
        book->GetButtonBar()->SetWindowStyleFlag(wx::wxBB_GRADIENT_VERT);
        // Image indices 0, 1 and 2 passed to AddPage below pick the red, green and blue swatches
        // in this order.
        book->AssignPageImages(new std::vector<wxImage>{swatch(wxColour(200, 40, 40)), swatch(wxColour(40, 160, 40)),
                                                          swatch(wxColour(40, 80, 200))});
        // Freeze and Thaw hold back redrawing until all three pages have been added.
        book->Freeze();
        book->AddPage(makeLists(book), wxS("Media"), true, 0);
        book->AddPage(makeTree(book), wxS("Devices"), false, 1);
        book->AddPage(new wxStaticText(book, wxID_ANY, wxS("Playlist page")), wxS("Playlists"), false, 2);
        book->Thaw();
        return book;
    }

    wxWindow* makeLists(wxWindow* parent)
    {
        auto* panel = new wxPanel(parent);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        auto* groups = new wx::wxCheckListGroupCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(260, -1));
        groups->AppendColumn(wxS("Media"), wxLIST_FORMAT_LEFT, 170);
        groups->AppendColumn(wxS("Size"), wxLIST_FORMAT_RIGHT, 70);
        groups->AddGroup(wxS("Logos"), 1);
        groups->AddGroup(wxS("Clips"), 2);
        const char* logos[] = {"station ident", "news bug", "sports score"};
        for (const char* l : logos)
            groups->InsertItem(1, -1, wxString::FromUTF8(l));
        groups->InsertItem(2, -1, wxS("opener.mov"));
        groups->InsertItem(2, -1, wxS("closer.mov"));
        // Only item rows get a size text, so group header rows are skipped. Row 2, for example,
        // shows 120 + 2 * 37 = 194 kB.
        for (long row = 0; row < groups->GetItemCount(); ++row)
            if (groups->IsItemRow(row))
                groups->SetItem(row, 1, wxString::Format("%ld kB", 120 + row * 37));
        groups->SetChecked(2, true);
        groups->SetChecked(7, true);
        groups->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

        auto* queue = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(200, -1), wxLC_REPORT);
        queue->AppendColumn(wxS("Transfer queue"), wxLIST_FORMAT_LEFT, 190);
        for (const char* q : {"upload station ident", "upload opener.mov", "delete old bug"})
            queue->InsertItem(queue->GetItemCount(), wxString::FromUTF8(q));
        auto* effect = new wx::ListDragEffect(true, wx::ListDragEffect::Vertical, {groups, queue, nullptr});
        wxImage arrow;
        wxString arrowFile = wx::findResource(wxS("dnd_arrow_down.png"));
        // The marker is set only when the resource is found and loads as PNG; otherwise the effect
        // runs without one.
        if (!arrowFile.empty() && arrow.LoadFile(arrowFile, wxBITMAP_TYPE_PNG))
            effect->setMarker(wxBitmap(arrow), wxPoint(0, 0));
        m_dnd.addWindow(queue, effect);
        m_dnd.addWindow(groups, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {queue}));
        // A drag from the group list carries the text of the dragged row. It starts at the event's
        // point and reaches GalleryOwner::onDrop on the target.
        groups->Bind(wxEVT_LIST_BEGIN_DRAG, [this, groups](wxListEvent& e) {
            wxArrayString names;
            names.Add(groups->GetItemText(e.GetIndex()));
            m_dnd.doDragDrop(groups, e.GetPoint(), names);
        });

        sizer->Add(groups, 1, wxEXPAND | wxALL, 4);
        sizer->Add(queue, 1, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
        return panel;
    }

    wxWindow* makeTree(wxWindow* parent)
    {
        auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTR_DEFAULT_STYLE | wxTR_HAS_BUTTONS);
        // The root holds three devices with two children each and is expanded so that the devices
        // show at once.
        wxTreeItemId root = tree->AddRoot(wxS("Devices"));
        for (const char* d : {"Studio A", "Studio B", "Master control"}) {
            wxTreeItemId dev = tree->AppendItem(root, wxString::FromUTF8(d));
            tree->AppendItem(dev, wxS("logos"));
            tree->AppendItem(dev, wxS("fonts"));
        }
        tree->Expand(root);
        m_dnd.addWindow(tree, new wx::TreeDragEffect(true, true, true, {nullptr}, {root}, false));
        return tree;
    }

    wxWindow* makeStatus(wxWindow* parent)
    {
        auto* panel = new wxPanel(parent);
        auto* sizer = new wxBoxSizer(wxVERTICAL);

        auto* bar = new wx::wxButtonBar(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wx::wxBB_GRADIENT_HORZ | wx::wxBB_TAB);
        bar->AddButton(101, wxS("Properties"), swatch(wxColour(40, 80, 200)), wx::ButtonBarItem::ShowImage | wx::ButtonBarItem::ShowLabel,
                       wxS("Properties"), wx::ButtonBarItem::Plain);
        bar->AddButton(102, wxS("Loop"), swatch(wxColour(40, 160, 40)), wx::ButtonBarItem::ShowImage | wx::ButtonBarItem::ShowLabel,
                       wxString(), wx::ButtonBarItem::Check);
        // Position 2 places the separator after the first two buttons.
        bar->InsertSeparator(2);
        bar->AddButton(103, wxS("Abort"), swatch(wxColour(200, 40, 40)), wx::ButtonBarItem::ShowImage | wx::ButtonBarItem::ShowLabel,
                       wxS("Abort"), wx::ButtonBarItem::Plain);
        bar->SetButtonChecked(102, true);
        // Abort is disabled through its item field, and Realize then lays out the bar with every
        // button and state already set.
        if (wx::ButtonBarItem* abort = bar->FindButton(103))
            abort->enabled = false;
        bar->Realize();
        sizer->Add(bar, 0, wxEXPAND | wxALL, 2);

        auto* state = new wx::wxStateBarCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 24));
        // The video item also gets an indicator with its own three colours. The last item is added
        // with false and keeps its default colours.
        int video = state->AddItem(wxS("Video: playing"), true);
        state->SetItemBackgroundColours(video, wxColour(150, 230, 150), wxColour(60, 170, 60), wxColour(30, 120, 30));
        state->SetItemTextColour(video, *wxWHITE);
        state->SetItemIndicator(video, true);
        state->SetItemIndicatorColours(video, wxColour(255, 120, 120), wxColour(230, 0, 0), wxColour(150, 0, 0));
        int media = state->AddItem(wxS("Active: station ident"), true);
        state->SetItemBackgroundColours(media, wxColour(180, 200, 255), wxColour(80, 110, 220), wxColour(40, 60, 160));
        state->SetItemTextColour(media, *wxWHITE);
        state->AddItem(wxS("1080i 25"), false);
        sizer->Add(state, 0, wxEXPAND | wxALL, 4);

        auto* disk = new wx::wxDiskViewCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 22));
        // The ranges are on a scale whose total is 1000. "Required" spans 500..650 and so overlaps
        // both "Cached" and "Free".
        disk->SetTotal(1000);
        disk->SetItemColour(disk->AddItem(wxS("Used (Locked)"), 0, 300), wxColour(200, 60, 60));
        disk->SetItemColour(disk->AddItem(wxS("Cached"), 300, 550), wxColour(220, 170, 40));
        disk->SetItemColour(disk->AddItem(wxS("Free"), 550, 1000), wxColour(60, 160, 60));
        disk->SetItemColour(disk->AddItem(wxS("Required"), 500, 650), wxColour(60, 90, 200));
        sizer->Add(disk, 0, wxEXPAND | wxALL, 4);

        panel->SetSizer(sizer);
        return panel;
    }

    wxWindow* makeTabs(wxWindow* parent)
    {
        auto* book = new wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP);
        book->SetArtProvider(new wx::wxLumivoTabArt);

        // A vertical gradient with red running 180..229 and green 200..237 as y goes 0..149, and
        // blue fixed at 240.
        wxImage img(300, 150);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 300; ++x)
                img.SetRGB(x, y, 180 + y / 3, 200 + y / 4, 240);
        wxBitmap splash(img);
        wxAboutDialogInfo info;
        info.SetName(wxS("Media Desk"));
        info.SetCopyright(wxS("(c) the station's graphics team"));
        info.SetVersion(wxS("Version 2.1.0"));
        // The about info is applied to the splash bitmap before a static bitmap shows it.
        wx::drawAboutInfo(info, splash, wxRect(8, 80, 0, 0));
        auto* about = new wxPanel(book);
        auto* s = new wxBoxSizer(wxVERTICAL);
        s->Add(new wxStaticBitmap(about, wxID_ANY, splash), 0, wxALL, 6);
        about->SetSizer(s);
        book->AddPage(about, wxS("About"), true);
        book->AddPage(new wxPanel(book), wxS("Clips"));
        book->AddPage(new wxPanel(book), wxS("Fonts"));
        m_dnd.addWindow(book, new wx::NotebookDragEffect(true, {nullptr}));
        return book;
    }

    // The order of these fields sets their order of construction, which the constructor's
    // initialiser list relies on.
    wxAuiManager m_manager;
    GalleryOwner m_owner;
    wx::DragAndDrop m_dnd;
};

} // namespace

// The caller owns showing the frame and destroying it.
wxFrame* createGalleryFrame(wxWindow* parent)
{
    return new GalleryFrame(parent);
}

} // namespace gallery
