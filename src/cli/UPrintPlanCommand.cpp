/*
 * Turns a plan file into PDF pages without a window. The arguments are parsed into TPrintOptions.
 * The plan is loaded and, if asked, narrowed to named top-level elements. A print scene and its
 * drawing source are built, and their bounds feed a TPrintLayout sized to the printable area of
 * the chosen paper. Finally PrintLayoutToPdf writes the pages, calling back into the source to
 * draw each one. The bounds must exist before the layout can be scaled or fitted, and a GUI
 * application must exist before the PDF is written.
 */
#include "UPrintPlanCommand.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QGuiApplication>

#include "UCliCatalogue.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UPdfPrint.h"
#include "UPlanPrint.h"
#include "UPlanScene.h"
#include "UPrintLayout.h"

const char* const kPrintPlanUsage =
    "print PLAN OUT.pdf [--scale 1:N] [--paper A4|A3|letter] [--selection NAME,NAME,...]";
const char* const kPrintPlanSummary =
    "Prints PLAN into the PDF file OUT.pdf as the print preview prints it: without --scale the plan is "
    "fitted onto one page; with --scale (1:87, or 87) it is drawn at that scale and tiled over as many pages "
    "as it needs, each with its page coordinate (A1, B1, ... across, A2 below A1), alignment marks at the "
    "edges of the printable area and its page number, so that the sheets can be cut and taped together; at "
    "1:1 the plan prints at its real size. Sheets are A4 (default), A3 or letter, upright, with 10 mm "
    "margins. The last page carries the plan's name, author and scale. With --selection only the named "
    "top-level elements (the numbers the plan gives its elements) and their texts are printed, as "
    "\"Auswahl drucken\" does; a name the plan does not hold is refused. Exit code 0 on success, 1 when the "
    "plan had errors (the PDF is written all the same), is empty or OUT.pdf cannot be written, 2 for bad "
    "arguments or a missing PLAN.";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

// An empty scale means fit onto one page. An empty selection means the whole plan; a present one
// holds the names to print.
struct TPrintOptions {
    std::string plan;
    std::string out;
    std::optional<double> scale;
    QPageSize paper = QPageSize(QPageSize::A4);
    std::optional<std::vector<std::string>> selection;
};

// "3,17,42" -> {"3", "17", "42"}; blanks around names are dropped. Empty
// names make the list unusable.
std::optional<std::vector<std::string>> ParseNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // Because the loop also runs at start == size, a trailing comma yields an empty last name. So
    // "3,17," is refused, and so is "". " 3 , 17" gives {"3", "17"}. Only spaces are trimmed, not
    // tabs.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string name = text.substr(start, end - start);
        const std::size_t first = name.find_first_not_of(' ');
        const std::size_t last = name.find_last_not_of(' ');
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        if (name.empty()) {
            return std::nullopt;
        }
        names.push_back(name);
        start = end + 1;
    }
    return names;
}

// The top-level elements of plan with those names; false with the first
// name the plan does not hold.
bool FindSelection(TElement* plan, const std::vector<std::string>& names, std::vector<TElement*>& selection,
                   std::string& missing) {
    for (const std::string& name : names) {
        TElement* found = nullptr;
        // Only the direct children of the plan are searched, and the first one with the name wins.
        for (int i = 0; i < plan->GetNofSubElements() && found == nullptr; ++i) {
            if (plan->GetSubElement(i)->name == name) {
                found = plan->GetSubElement(i);
            }
        }
        if (found == nullptr) {
            missing = name;
            return false;
        }
        // A name listed twice selects its element once: "3,3" yields one element.
        if (std::find(selection.begin(), selection.end(), found) == selection.end()) {
            selection.push_back(found);
        }
    }
    return true;
}

// Options may come before, between or after the two file names, and a repeated option overwrites
// the earlier value. "--" alone and single-dash words are taken as file names.
bool ParsePrintOptions(const std::vector<std::string>& args, TPrintOptions& o, std::string& error) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--scale" || a == "--paper" || a == "--selection") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // ++i consumes the value, so it is not also taken as a file name.
            const std::string& value = args[++i];
            if (a == "--scale") {
                o.scale = ParseScaleArgument(value);
                if (!o.scale) {
                    error = "--scale needs a scale such as 1:87 or 87, not " + value;
                    return false;
                }
            } else if (a == "--selection") {
                o.selection = ParseNames(value);
                if (!o.selection) {
                    error = "--selection needs element names separated by commas, not \"" + value + "\"";
                    return false;
                }
            } else if (!PaperByName(value, o.paper)) {
                error = "--paper is A4, A3 or letter, not " + value;
                return false;
            }
        } else if (a.size() > 2 && a.starts_with("--")) {
            error = "unknown option " + a;
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        error = std::string("usage: planner-cli ") + kPrintPlanUsage;
        return false;
    }
    o.plan = files[0];
    o.out = files[1];
    return true;
}

// QPdfWriter lays out text with the platform's fonts: a GUI application has
// to exist. Without a display the offscreen platform serves.
std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
    // Returns null when an application already exists, so the caller owns only an application made
    // here. The returned pointer keeps it alive until the caller's scope ends.
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    // These are static because Qt requires argc and argv to stay valid for as long as the
    // application object exists.
    static int argc = 1;
    static char name[] = "planner-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int RunPrintPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TPrintOptions options;
    std::string error;
    if (!ParsePrintOptions(args, options, error)) {
        err << "planner-cli: " << error << '\n';
        return kExitUsage;
    }
    std::error_code ec;
    // A path that is not a regular file is bad usage (2). A file that reads but holds no element
    // is a problem (1).
    if (!std::filesystem::is_regular_file(options.plan, ec)) {
        err << "planner-cli: no such file: " << options.plan << '\n';
        return kExitUsage;
    }
    const TCliCatalogue catalogue(err);
    TElement* rootPointer = nullptr;
    // The read result only decides the final exit code, so a plan with errors is still printed.
    // The raw pointer is owned by root from the next line on.
    const bool readWithoutError = LoadElementFile(options.plan, rootPointer);
    const std::unique_ptr<TElement> root(rootPointer);
    if (!root) {
        err << "planner-cli: " << options.plan << " holds no element\n";
        return kExitProblem;
    }
    std::vector<TElement*> selection;
    if (options.selection) {
        std::string missing;
        if (!FindSelection(root.get(), *options.selection, selection, missing)) {
            err << "planner-cli: " << options.plan << " has no element named " << missing << '\n';
            return kExitProblem;
        }
    }
    const std::unique_ptr<TPlanPrintScene> scene =
        BuildPrintScene(root.get(), options.selection ? &selection : nullptr);
    const TPlanPrintSource source(scene->world, scene->texts, TPlanPrintStyle{});
    TVector2d ul;
    TVector2d dr;
    // No bounds means the scene draws nothing, so no PDF is written.
    if (!source.Bounds(ul, dr)) {
        err << "planner-cli: " << options.plan
            << (options.selection ? ": the selected elements draw nothing: there is nothing to print\n"
                                  : " is empty: there is nothing to print\n");
        return kExitProblem;
    }

    TPrintLayout layout;
    double widthMm = 0;
    double heightMm = 0;
    // The layout works in the printable area of the paper, not in its full sheet size.
    PdfPrintableAreaMm(options.paper, widthMm, heightMm);
    layout.SetPageSize(widthMm, heightMm);
    layout.SetBounds(ul, dr);
    // With a scale the layout spreads over as many pages as it needs. Fit instead picks the scale
    // that puts the bounds onto one page.
    if (options.scale) {
        layout.SetScaleValue(*options.scale);
    } else {
        layout.Fit();
    }
    const std::string fileName = std::filesystem::path(options.plan).filename().string();
    layout.Info = {fileName, root->GetAttributeValue("author")};
    layout.InfoArrange = kInfoBottomRight;
    // Page numbers are printed only when there is more than one page.
    layout.pageNumbers = layout.PageCount() > 1;

    // Declared before job and the drawing lambda, so it is destroyed after them, once the PDF has
    // been written.
    const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication();
    TPdfPrintJob job;
    job.fileName = options.out;
    job.paper = options.paper;
    job.title = "LOXEL - " + fileName;
    // The lambda captures source by reference. Source lives until the function returns, which
    // covers every page PrintLayoutToPdf draws with it.
    const auto drawPlan = [&source](TCanvas& canvas, const TPlanPageView& view) {
        source.DrawPage(canvas, view);
    };
    if (!PrintLayoutToPdf(layout, drawPlan, job, error)) {
        err << "planner-cli: " << error << '\n';
        return kExitProblem;
    }
    out << "wrote " << options.out << " (" << layout.PageCount()
        << (layout.PageCount() == 1 ? " page" : " pages") << " at 1 : " << layout.ShortScaleText() << ")\n";
    // The PDF has been written by now, but a plan read with errors still ends with 1.
    return readWithoutError ? kExitOk : kExitProblem;
}
