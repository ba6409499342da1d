// Tree-list control with 100,000 items: inserting, expanding everything, and repainting a
// full window at the top, the middle and the end of the list. Needs an X display (run under
// xvfb-run).

#include "widgets/TreeListCtrl.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <memory>

namespace {

// 100 folders × 1000 files give 100,000 file rows, plus the root and the 100 folder rows.
constexpr int folders = 100;
constexpr int filesPerFolder = 1000;

// A shown 800x600 frame holding a four-column tree that fills its client area, so the main window
// has a real size to lay out and paint.
struct Fixture
{
    wxFrame* frame = nullptr;
    wx::wxTreeListCtrl* tree = nullptr;

    Fixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(800, 600));
        tree = new wx::wxTreeListCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(),
                                      wxTR_HAS_BUTTONS | wxTR_FULL_ROW_HIGHLIGHT);
        tree->AddColumn("Filename", 200);
        tree->AddColumn("Type", 75);
        tree->AddColumn("Location", 75);
        tree->AddColumn("State", 125);
        frame->Show();
    }
    // Destroy only schedules the frame's deletion; running the idle pass deletes it here, so one
    // fixture's windows are gone before the next one is built.
    ~Fixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Every file row gets text in all three extra columns. Column 3 is "Missing" when i % 7 is 0
    // (files 0, 7, 14, …) and "Present" otherwise. Folder rows are bold.
    void fill()
    {
        const wxTreeItemId root = tree->AddRoot("/");
        for (int f = 0; f < folders; ++f) {
            const wxTreeItemId folder = tree->AppendItem(root, wxString::Format("folder %03d", f));
            tree->SetItemBold(folder, true);
            for (int i = 0; i < filesPerFolder; ++i) {
                const wxTreeItemId item = tree->AppendItem(folder, wxString::Format("file_%03d_%04d.vlg", f, i));
                tree->SetItemText(item, 1, "Logo");
                tree->SetItemText(item, 2, "Local");
                tree->SetItemText(item, 3, i % 7 ? "Present" : "Missing");
            }
        }
    }

    // Scrolling and the pending layout happen before the timed loop, so only the drawing is
    // measured. The update rectangle is the visible part in unscrolled coordinates, and the device
    // origin is shifted by the same amount: if the view is scrolled to y = 40000, rows drawn at
    // logical y 40000 land on bitmap row 0. Every iteration repaints the same rectangle.
    void paint(benchmark::State& state, const wxTreeItemId& at)
    {
        wx::wxTreeListMainWindow* main = tree->GetMainWindow();
        main->EnsureVisible(at);
        main->UpdateNow();
        const wxSize size = main->GetClientSize();
        wxBitmap bmp(size);
        wxMemoryDC dc(bmp);
        int x = 0, y = 0;
        main->CalcUnscrolledPosition(0, 0, &x, &y);
        const wxRect update(x, y, size.GetWidth(), size.GetHeight());
        dc.SetDeviceOrigin(-x, -y);
        for (auto _ : state)
            main->PaintTo(dc, update);
    }
};

// Only fill() is timed. Building and destroying the fixture happen with the timer paused.
void BM_Insert100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fx = std::make_unique<Fixture>();
        state.ResumeTiming();
        fx->fill();
        state.PauseTiming();
        fx.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * folders * filesPerFolder);
}
BENCHMARK(BM_Insert100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Filling happens with the timer paused; the timed part is ExpandAll plus the layout pass that
// follows it.
void BM_ExpandAllAndLayout100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fx = std::make_unique<Fixture>();
        fx->fill();
        state.ResumeTiming();
        fx->tree->ExpandAll(fx->tree->GetRootItem());
        // The idle pass that follows: layout of every shown row, scrollbars, repaint request.
        fx->tree->GetMainWindow()->UpdateNow();
        state.PauseTiming();
        fx.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandAllAndLayout100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// One expanded 100,000-item tree shared by the paint benchmarks.
Fixture& expanded()
{
    // Built once, on the first call, by whichever paint benchmark runs first. Each caller reaches
    // it before its timed loop, so the build does not count in any figure.
    static Fixture* fx = [] {
        auto* f = new Fixture;
        f->fill();
        f->tree->ExpandAll(f->tree->GetRootItem());
        f->tree->GetMainWindow()->UpdateNow();
        return f;
    }();
    return *fx;
}

void BM_FullRepaintTop(benchmark::State& state)
{
    Fixture& fx = expanded();
    fx.paint(state, fx.tree->GetRootItem());
}
BENCHMARK(BM_FullRepaintTop)->Unit(benchmark::kMillisecond);

void BM_FullRepaintMiddle(benchmark::State& state)
{
    Fixture& fx = expanded();
    wx::wxTreeListMainWindow* main = fx.tree->GetMainWindow();
    // Starting at the first folder and stepping 50 siblings lands on folder 050, whose first file
    // is then scrolled into view.
    wxTreeItemId folder = main->GetFirstChild(fx.tree->GetRootItem());
    for (int i = 0; i < folders / 2; ++i)
        folder = main->GetNextSibling(folder);
    fx.paint(state, main->GetFirstChild(folder));
}
BENCHMARK(BM_FullRepaintMiddle)->Unit(benchmark::kMillisecond);

void BM_FullRepaintEnd(benchmark::State& state)
{
    Fixture& fx = expanded();
    wx::wxTreeListMainWindow* main = fx.tree->GetMainWindow();
    const wxTreeItemId lastFolder = main->GetLastChild(fx.tree->GetRootItem());
    // The last child of the last folder is file_099_0999, the final row of the expanded tree.
    fx.paint(state, main->GetLastChild(lastFolder));
}
BENCHMARK(BM_FullRepaintEnd)->Unit(benchmark::kMillisecond);

// Scrolling to the last row and back, each followed by the layout check and a repaint of
// the window as the paint handler would do it.
void BM_ScrollEndToEndAndRepaint(benchmark::State& state)
{
    Fixture& fx = expanded();
    wx::wxTreeListMainWindow* main = fx.tree->GetMainWindow();
    const wxTreeItemId first = fx.tree->GetRootItem();
    const wxTreeItemId last = main->GetLastChild(main->GetLastChild(first));
    const wxSize size = main->GetClientSize();
    wxBitmap bmp(size);
    wxMemoryDC dc(bmp);
    bool toEnd = true;
    for (auto _ : state) {
        // Each iteration jumps from one end of the 100,000-row list to the other, so every scroll
        // crosses the whole list.
        main->EnsureVisible(toEnd ? last : first);
        toEnd = !toEnd;
        int x = 0, y = 0;
        // Recomputed every iteration because the scroll position changed, unlike paint(), which
        // sets the origin once.
        main->CalcUnscrolledPosition(0, 0, &x, &y);
        dc.SetDeviceOrigin(-x, -y);
        main->PaintTo(dc, wxRect(x, y, size.GetWidth(), size.GetHeight()));
    }
}
BENCHMARK(BM_ScrollEndToEndAndRepaint)->Unit(benchmark::kMillisecond);

// Type-to-search and a shift range over one flat list of 100,000 rows: walking to the next
// row must not cost more as the list grows.
void BM_FindAndRangeInFlat100k(benchmark::State& state)
{
    // Builds its own fixture with all 100,000 files directly under the root, named file_000000 to
    // file_099999, with no folders.
    Fixture fx;
    const wxTreeItemId root = fx.tree->AddRoot("/");
    wxTreeItemId last;
    for (int i = 0; i < folders * filesPerFolder; ++i)
        last = fx.tree->AppendItem(root, wxString::Format("file_%06d.vlg", i));
    fx.tree->Expand(root);
    wx::wxTreeListMainWindow* main = fx.tree->GetMainWindow();
    main->UpdateNow();
    const wxTreeItemId first = main->GetFirstChild(root);
    for (auto _ : state) {
        // Only the last row's name begins with "file_099999", so the search from the first row has
        // to pass every row. DoNotOptimize keeps the result from being discarded.
        benchmark::DoNotOptimize(main->FindItem(first, "file_099999"));
        // Selects the range from the first row to the last, spanning all 100,000 rows.
        main->SelectItem(first, last, true);
    }
}
BENCHMARK(BM_FindAndRangeInFlat100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // wx gets a one-element argv of its own, so the benchmark's command-line flags never reach wx;
    // benchmark::Initialize receives the real ones.
    int wxArgc = 1;
    char arg0[] = "TreeListBench";
    char* wxArgv[] = {arg0, nullptr};
    wxApp::SetInstance(new wxApp);
    // wxEntryStart fails when no X display can be opened; the message then points to xvfb-run.
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "TreeListBench needs an X display: run it under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
