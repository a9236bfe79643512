// The plan window's side of the drawing tools: the questions a command needs
// (a text, a colour, a thickness, the measures of a regular polygon, a
// table, a segment or a mast) before the plan editor carries it out.

#include <QDialog>
#include <QFontDialog>
#include <QInputDialog>

#include "UDrawDialogs.h"
#include "UDrawTool.h"
#include "UDrawToolForm.h"
#include "UFlexTrack.h"
#include "UMastEditor.h"
#include "UModelEditor.h"
#include "UPlanEditFormParts.h"
#include "UPlanEditor.h"
#include "UPolygon.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

// The piece kind whose catalogue pieces FlexPiecesOf searches; of those, only pieces with lflex
// "true" are offered as flex tracks.
constexpr int kFlexKind = 7;
// Preset for the table thickness prompt when the polygon has no positive height: a height of 0
// gives 30, a height of 45 gives 45.
constexpr double kDefaultTableThickness = 30;

// Looks up a translation by key, with the given German text as its fallback, and hands it over as
// a QString for the dialogs below.
QString Text(const char* key, const char* german) {
    return QString::fromStdString(TranslateDef(key, german));
}

// The name of the catalogue a piece belongs to (the root's name).
std::string ModuleOf(const TElement* piece) {
    // Walks up the parent chain to the root, so the piece must not be null; the root's "name"
    // attribute is the module name paired with the piece name in FlexPiecesOf.
    const TElement* root = piece;
    while (root->parent != nullptr) root = root->parent;
    return root->GetAttributeValue("name");
}

}  // namespace

// Only the active window binds the shared drawing toolbar. Its lambdas capture this window, so
// toolbar commands reach this form until another window installs its own.
void TPlanEditForm::TParts::InstallDrawToolCallbacks() {
    TDrawToolForm* tools = shared.drawTools;
    if (tools == nullptr || !active) {
        return;
    }
    tools->command = [this](int code) { form.DrawToolCommand(code); };
    tools->standardTable = [this] { form.NewRoomTable(); };
    tools->SetHint(QString::fromStdString(logic.DrawToolHint()));
    // The toolbar's toggle buttons are synchronised only while a polygon is being edited;
    // otherwise they keep whatever they last showed.
    if (const TElement* polygon = logic.EditedPolygon()) {
        const TPolygonState s = PolygonStateOf(polygon);
        tools->ShowPolygonState(s.filled, s.open, s.dimensioned,
                                dynamic_cast<const TPolygon*>(polygon)->table);
    }
}

// Hints from an inactive window are dropped, so the shared toolbar only shows the active plan's
// hint.
void TPlanEditForm::TParts::ShowDrawToolHint(const std::string& text) {
    if (active && shared.drawTools != nullptr) {
        shared.drawTools->SetHint(QString::fromStdString(text));
    }
}

// Each code either acts at once or first asks through a modal dialog and does nothing on cancel;
// every path, unknown codes included, ends by taking the focus back to the plan window.
void TPlanEditForm::DrawToolCommand(int code) {
    TPlanEditor& logic = Logic();
    TDrawToolForm* tools = parts->shared.drawTools;
    switch (code) {
        case dcNewPolygon:
            logic.NewPolygon();
            break;
        case dcNewNEck: {
            TNEckDlg dialog(this);
            if (dialog.exec() == QDialog::Accepted) {
                logic.NewRegularPolygon(dialog.Radius(), dialog.Arc(), dialog.Corners());
            }
            break;
        }
        case dcAddPoint:
            logic.BeginAddPolygonPoint();
            break;
        case dcDeletePoint:
            logic.BeginDeletePolygonPoint();
            break;
        // Both colour commands share one dialog. The preset is the polygon's current fill or line
        // colour, and a cancelled dialog leaves the polygon unchanged.
        case dcFillColor:
        case dcLineColor: {
            const auto* polygon = dynamic_cast<const TPolygon*>(logic.EditedPolygon());
            if (polygon == nullptr) {
                break;
            }
            const bool fill = code == dcFillColor;
            if (const auto c = parts->AskColor(fill ? polygon->fillcolor : polygon->color)) {
                logic.SetPolygonColor(fill, *c);
            }
            break;
        }
        // The toolbar has already toggled its buttons, so their states are copied into the polygon
        // as one triple.
        case dcPolygonState:
            if (tools != nullptr) {
                logic.SetPolygonState({tools->FilledDown(), tools->OpenDown(), tools->DimensionedDown()});
            }
            break;
        case dcTableThickness: {
            const auto* polygon = dynamic_cast<const TPolygon*>(logic.EditedPolygon());
            if (polygon == nullptr || tools == nullptr) {
                break;
            }
            // A released Table button removes the table with thickness 0. A polygon that is
            // already a table is left alone, so pressing the button again does not ask a second
            // time.
            if (!tools->TableDown()) {
                logic.SetPolygonTable(false, 0);
                break;
            }
            if (polygon->table) {
                break;
            }
            bool ok = false;
            const double preset = polygon->height > 0 ? polygon->height : kDefaultTableThickness;
            // Range 0 to 10000 with one decimal. On cancel the polygon stays without a table, so
            // only the Table button is reset while the other three states are kept.
            const double thickness =
                QInputDialog::getDouble(this, Text("[TischDicke]", "Tisch Dicke"),
                                        Text("[DickeInmm]", "Dicke in mm:"), preset, 0, 10000, 1, &ok);
            if (ok) {
                logic.SetPolygonTable(true, thickness);
            } else {
                tools->ShowPolygonState(tools->FilledDown(), tools->OpenDown(), tools->DimensionedDown(),
                                        false);
            }
            break;
        }
        case dcGroup:
            logic.GroupSelection();
            break;
        case dcUngroup:
            logic.UngroupSelection();
            break;
        // The four drawing-order commands pass their code straight through to the editor.
        case dcLevelUp:
        case dcLevelDown:
        case dcToBottom:
        case dcToTop:
            logic.ChangeDrawingOrder(code);
            break;
        case dcNewText:
        case dcEditText: {
            TElement* selected = logic.SelectedText();
            // Editing needs a selected text and is preset with its "text" attribute; a new text
            // starts empty.
            if (code == dcEditText && selected == nullptr) {
                break;
            }
            bool ok = false;
            const QString preset =
                code == dcEditText ? QString::fromStdString(selected->GetAttributeValue("text")) : QString();
            const QString text = QInputDialog::getText(
                this, Text("[EditTextCaption]", "Neuer Text"),
                Text("[EditUserText]", "Geben Sie den neuen Text ein:"), QLineEdit::Normal, preset, &ok);
            // Cancelled or empty input does nothing, so a text cannot be cleared through this
            // dialog.
            if (!ok || text.isEmpty()) {
                break;
            }
            if (code == dcNewText) {
                logic.BeginNewText(text.toStdString());
            } else {
                logic.SetTextOfSelection(text.toStdString());
            }
            break;
        }
        case dcTextFormat: {
            const TElement* first = logic.SelectedText();
            if (first == nullptr) {
                break;
            }
            const std::string name = first->GetAttributeValue("fontName");
            // Without a stored font name the dialog opens on Arial. Each style flag counts as set
            // only when its attribute is exactly "true".
            QFont font(QString::fromStdString(name.empty() ? "Arial" : name));
            font.setBold(first->GetAttributeValue("bold") == "true");
            font.setItalic(first->GetAttributeValue("italic") == "true");
            font.setUnderline(first->GetAttributeValue("underline") == "true");
            font.setStrikeOut(first->GetAttributeValue("strikeout") == "true");
            bool ok = false;
            const QFont chosen = QFontDialog::getFont(&ok, font, this);
            if (!ok) {
                break;
            }
            // Cleared flags are written back as empty strings, which the == "true" tests above
            // read as false.
            auto flag = [](bool b) { return std::string(b ? "true" : ""); };
            logic.SetTextFormatOfSelection({{"fontName", chosen.family().toStdString()},
                                            {"bold", flag(chosen.bold())},
                                            {"italic", flag(chosen.italic())},
                                            {"underline", flag(chosen.underline())},
                                            {"strikeout", flag(chosen.strikeOut())}});
            break;
        }
        case dcMoveRailName:
            logic.MoveRailNameOfSelection();
            break;
        case dcNewPole:
            // New poles take the stored defaults. The defaults command below edits those stored
            // values only, and saves them on OK without touching existing poles.
            logic.BeginNewPole(TPoleDefaults::Load());
            break;
        case dcPoleDefaults: {
            TPoleEditDlg dialog(this);
            dialog.SetValues(TPoleDefaults::Load());
            if (dialog.exec() == QDialog::Accepted) {
                dialog.Values().Store();
            }
            break;
        }
        default:
            break;
    }
    // Returns keyboard input to the plan after any dialog or toolbar click.
    setFocus();
}

void TPlanEditForm::NewRoomTable() {
    TDefineRangeDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        // The standard table is built from the X and Z extents entered in the range dialog; cancel
        // does nothing.
        Logic().StandardTable(dialog.X(), dialog.Z());
    }
}

namespace {

// Lists the flex tracks offered by the segment dialogs, as module and piece name pairs; the list
// is empty when no catalogue piece qualifies.
std::vector<TFlexChoice> FlexPiecesOf(TPlanEditor& logic) {
    std::vector<TFlexChoice> pieces;
    for (const TElement* piece : logic.PiecesOfKind(kFlexKind)) {
        if (piece->GetAttributeValue("lflex") == "true") {
            pieces.push_back({ModuleOf(piece), piece->name});
        }
    }
    return pieces;
}

// The segment as a bendable piece of the chosen flex track, or as it is.
TElement* AsFlexOrPlain(TPlanEditor& logic, TElement* segment, const TFlexChoice* flex) {
    // Without a chosen flex track the segment is returned unchanged. Otherwise its ownership
    // passes into MakeFlexReference and is released back as a raw pointer for PlaceNewElement.
    if (segment == nullptr || flex == nullptr) {
        return segment;
    }
    // The flex takes the editor's current minflexrad, which SetElementEditorMode sets to 0, and
    // the default rail look.
    const TRailDisplay look = logic.RailDisplayDefaults();
    return MakeFlexReference(std::unique_ptr<TElement>(segment), flex->pieceName, flex->moduleName,
                             logic.minflexrad, look.vm, static_cast<int>(look.bc), static_cast<int>(look.sc))
        .release();
}

}  // namespace

void TPlanEditForm::NewBogen(bool inPieceEditor) {
    // A Views.Default of 2 or 3 turns on the dialog's fourth argument here; NewLine and NewBezier
    // always pass true.
    const int view = LocalRegistry->GetIntValueDef("Views.Default", 0);
    TNewSegmentDlg dialog(TNewSegmentDlg::TKind::Arc, FlexPiecesOf(Logic()), view == 2 || view == 3, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The arc is built from the dialog's radius and degrees, turned into the chosen flex if there
    // is one, and then placed.
    Logic().PlaceNewElement(AsFlexOrPlain(
        Logic(), NewArcSegment(dialog.Radius(), dialog.ArcDegrees(), inPieceEditor), dialog.Flex()));
}

void TPlanEditForm::NewLine(bool inPieceEditor) {
    TNewSegmentDlg dialog(TNewSegmentDlg::TKind::Straight, FlexPiecesOf(Logic()), true, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    Logic().PlaceNewElement(
        AsFlexOrPlain(Logic(), NewStraightSegment(dialog.Length(), inPieceEditor), dialog.Flex()));
}

void TPlanEditForm::NewBezier() {
    TNewSegmentDlg dialog(TNewSegmentDlg::TKind::Bezier, FlexPiecesOf(Logic()), true, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The Bezier segment is built with false whatever the editing mode, unlike arcs and straights.
    Logic().PlaceNewElement(AsFlexOrPlain(Logic(), NewBezierSegment(false), dialog.Flex()));
}

void TPlanEditForm::NewReferencePoint() {
    Logic().NewReferencePoint();
}

void TPlanEditForm::EditPoles() {
    TPlanEditor& logic = Logic();
    // Acts only when the selection consists of poles. The dialog is preset from the first selected
    // pole, and on OK its values go to the whole selection.
    if (!logic.SelectionIsPoles()) {
        return;
    }
    TPoleEditDlg dialog(this);
    dialog.SetParametersFromPole(logic.Editor().GetSelection().front());
    if (dialog.exec() == QDialog::Accepted) {
        logic.ApplyPoleValuesToSelection(dialog.Values());
    }
}
