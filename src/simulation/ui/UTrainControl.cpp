/*
 * Builds the driving panel of a plan window and ties it to TPlanTrains. Clicks, slider moves and
 * drags on the panel go to trains, which holds the vehicles and reports back through the
 * TTrainHost methods here. Those callbacks refill the running list and the slider under the
 * syncing flag, so the refills are not sent back as user choices. A QTimer calls trains.Tick while
 * the animation runs. An event filter on the view turns drags from the depot list into the placing
 * calls. The main window's buttons are checked and shown to match the view mode and the animation
 * state.
 */
#include "UTrainControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "UMessageBoxes.h"
#include "UPlanEditor.h"
#include "URaster.h"
#include "UTransAssi.h"

namespace {

// 55 ms between ticks, about 18 frames per second.
constexpr int kAnimationIntervalMs = 55;
constexpr int kPanelWidth = 170;
constexpr int kPreviewHeight = 90;

// The switch preview: the switch ahead of the cab vehicle drawn as lines.
class TSwitchPreview : public QWidget {
  public:
    TSwitchPreview(TPlanTrains& someTrains, QWidget* parent) : QWidget(parent), trains(someTrains) {
        setObjectName(QStringLiteral("SwitchPreview"));
        setMinimumHeight(kPreviewHeight);
    }

  protected:
    // On every paint, trains fills a fresh image the size of the widget. The QImage only wraps
    // that buffer, so it is drawn while image is still alive. Nothing is drawn when there is no
    // buffer or the width is zero.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        TImage image(BGR555, width(), height());
        trains.DrawSwitchPreview(image);
        if (image.Bits() != nullptr && image.width > 0) {
            painter.drawImage(
                0, 0,
                QImage(image.Bits(), image.width, image.height, image.scanWidth, QImage::Format_RGB555));
        }
    }

  private:
    TPlanTrains& trains;
};

// The depot list hands out the name of a dragged vehicle under its own
// type, so that the view tells it from a dragged track piece.
class TDepotList : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    // Only the first selected item's name is packed. With an empty selection the data carries no
    // vehicle type, so DepotDrag rejects the drag.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* vehicle = new QMimeData;
        if (!items.isEmpty()) {
            vehicle->setData(QString::fromLatin1(kVehicleMimeType), items.front()->text().toUtf8());
        }
        return vehicle;
    }
};

// A depot name dragged from the depot list.
bool DepotDrag(const QDropEvent* event, std::string& name) {
    // Drags of any other type, such as track pieces, give false with name untouched, so
    // eventFilter leaves them to the view.
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(kVehicleMimeType))) {
        return false;
    }
    name = data->data(QString::fromLatin1(kVehicleMimeType)).toStdString();
    return true;
}

// A button in a toolbar is shown and hidden through its holder action.
void ShowButton(QAbstractButton* button, bool visible) {
    if (button == nullptr) {
        return;
    }
    // A widget inside a QToolBar is shown through the action that holds it. Without a toolbar or a
    // holding action, the button itself is shown or hidden.
    if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget())) {
        for (QAction* holder : bar->actions()) {
            if (bar->widgetForAction(holder) == button) {
                holder->setVisible(visible);
                return;
            }
        }
    }
    button->setVisible(visible);
}

void SetChecked(QAbstractButton* button, bool on) {
    if (button == nullptr || button->isChecked() == on) {
        return;
    }
    // A checked button of an exclusive group cannot simply be released.
    QButtonGroup* group = button->group();
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && !on) {
        group->setExclusive(false);
    }
    button->setChecked(on);
    // Exclusivity is restored right away, so the group keeps its one-checked rule for user clicks.
    if (exclusive && !on) {
        group->setExclusive(true);
    }
}

}  // namespace

TTrainControl::TTrainControl(TPlanEditor& aPlan, QWidget* aView, QScrollBar* aHScroll, QScrollBar* aVScroll,
                             QWidget* panelParent)
    : plan(aPlan), trains(aPlan, this), view(aView), hScroll(aHScroll), vScroll(aVScroll) {
    // BuildPanel must run before Connect, which connects the widgets it creates.
    timer = new QTimer(this);
    timer->setInterval(kAnimationIntervalMs);
    connect(timer, &QTimer::timeout, this, [this] { OnTick(); });
    BuildPanel(panelParent);
    Connect();
    // The filter sees the view's drag events before the view does, and setAcceptDrops lets the
    // view receive them at all.
    view->installEventFilter(this);
    view->setAcceptDrops(true);
    // WidgetShortcut: Ctrl+Alt+F works only while the view has focus, and it does the same as the
    // record button.
    auto* recordKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), view);
    recordKey->setContext(Qt::WidgetShortcut);
    connect(recordKey, &QShortcut::activated, this, [this] { ToggleRecording(); });
}

TTrainControl::~TTrainControl() {
    // Ticks are stopped and trains' host is cleared before anything else is torn down.
    timer->stop();
    trains.SetHost(nullptr);
    if (view != nullptr) {
        view->removeEventFilter(this);
    }
    // The panel paints from the vehicles; it goes with them.
    delete panel;
}

void TTrainControl::BuildPanel(QWidget* parent) {
    panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("TrainPanel"));
    panel->setFixedWidth(kPanelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 2, 2, 2);
    auto* depotLabel = new QLabel(QStringLiteral("Verfügbare Fahrzeuge:"), panel);
    depotLabel->setObjectName(QStringLiteral("DepotLabel"));
    depotList = new TDepotList(panel);
    depotList->setObjectName(QStringLiteral("DepotList"));
    depotList->setToolTip(QStringLiteral("Ziehen Sie den Fahrzeugnamen aus der Liste auf eine Schiene!"));
    depotList->setDragEnabled(true);
    depotList->setDragDropMode(QAbstractItemView::DragOnly);
    depotList->setFocusPolicy(Qt::NoFocus);
    for (const std::string& name : TPlanTrains::DepotNames()) {
        depotList->addItem(QString::fromStdString(name));
    }
    auto* runningLabel = new QLabel(QStringLiteral("Fahrzeuge auf dem Plan:"), panel);
    runningLabel->setObjectName(QStringLiteral("RunningLabel"));
    runningList = new QListWidget(panel);
    runningList->setObjectName(QStringLiteral("RunningList"));
    runningList->setFocusPolicy(Qt::NoFocus);
    speedTrack = new QSlider(Qt::Horizontal, panel);
    speedTrack->setObjectName(QStringLiteral("SpeedTrack"));
    // Page step and tick interval are both 3, so a click in the groove moves the slider by one
    // tick mark.
    speedTrack->setRange(TPlanTrains::kSpeedMin, TPlanTrains::kSpeedMax);
    speedTrack->setValue(TPlanTrains::kSpeedStart);
    speedTrack->setPageStep(3);
    speedTrack->setTickPosition(QSlider::TicksBelow);
    speedTrack->setTickInterval(3);
    speedTrack->setFocusPolicy(Qt::NoFocus);
    speedTrack->setToolTip(QStringLiteral("Geschwindigkeit des Fahrzeugs"));

    auto* carButtons = new QWidget(panel);
    auto* row = new QHBoxLayout(carButtons);
    row->setContentsMargins(0, 0, 0, 0);
    // The helper captures carButtons and row by reference and is only used inside BuildPanel while
    // both exist.
    const auto newButton = [&](const char* name, const QString& caption, const QString& hint) {
        auto* button = new QToolButton(carButtons);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(caption);
        button->setToolTip(hint);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
        return button;
    };
    stopCarBtn =
        newButton("StopCarBtn", QStringLiteral("Halt"), QStringLiteral("Aktuelles Fahrzeug stoppen"));
    turnCarBtn =
        newButton("TurnCarBtn", QStringLiteral("Wenden"), QStringLiteral("Aktuelles Fahrzeug wenden"));
    deleteCarBtn =
        newButton("DeleteCarBtn", QStringLiteral("Löschen"), QStringLiteral("Aktuelles Fahrzeug löschen"));

    auto* viewButtons = new QWidget(panel);
    auto* viewRow = new QHBoxLayout(viewButtons);
    viewRow->setContentsMargins(0, 0, 0, 0);
    freeCameraBtn = new QToolButton(viewButtons);
    freeCameraBtn->setObjectName(QStringLiteral("FreeCameraBtn"));
    freeCameraBtn->setText(QStringLiteral("Kamera"));
    freeCameraBtn->setToolTip(QStringLiteral("Freie Kamera: die 3D Ansicht bleibt stehen"));
    freeCameraBtn->setCheckable(true);
    freeCameraBtn->setFocusPolicy(Qt::NoFocus);
    recordBtn = new QToolButton(viewButtons);
    recordBtn->setObjectName(QStringLiteral("RecordBtn"));
    recordBtn->setText(QStringLiteral("Aufnahme"));
    recordBtn->setToolTip(QStringLiteral("Bilder der Animation in einen Ordner aufnehmen (Strg+Alt+F)"));
    recordBtn->setCheckable(true);
    recordBtn->setFocusPolicy(Qt::NoFocus);
    viewRow->addWidget(freeCameraBtn);
    viewRow->addWidget(recordBtn);

    fpsLabel = new QLabel(panel);
    fpsLabel->setObjectName(QStringLiteral("FPSlbl"));
    // The frame rate is a figure for developers (the "dev" switch).
    fpsLabel->setVisible(false);
    switchPreview = new TSwitchPreview(trains, panel);

    column->addWidget(depotLabel);
    // The stretch factors give the depot list twice the spare height of the running list.
    column->addWidget(depotList, 2);
    column->addWidget(runningLabel);
    column->addWidget(runningList, 1);
    column->addWidget(speedTrack);
    column->addWidget(carButtons);
    column->addWidget(viewButtons);
    column->addWidget(fpsLabel);
    column->addWidget(switchPreview);
}

void TTrainControl::Connect() {
    connect(runningList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing or refilling the list emits currentRowChanged. syncing keeps those refills from
        // going back to SelectTrain, and row -1 (no current row) is ignored.
        if (!syncing && row >= 0) {
            trains.SelectTrain(row);
        }
    });
    connect(speedTrack, &QSlider::valueChanged, this, [this](int value) {
        if (!syncing) {
            trains.SetSpeedPosition(value);
        }
    });
    connect(stopCarBtn, &QToolButton::clicked, this, [this] { trains.StopSelected(); });
    connect(turnCarBtn, &QToolButton::clicked, this, [this] { trains.TurnSelected(); });
    connect(deleteCarBtn, &QToolButton::clicked, this, [this] { trains.DeleteSelected(); });
    // clicked passes the button's new checked state, so the free camera follows the toggle.
    connect(freeCameraBtn, &QToolButton::clicked, this, [this](bool on) { trains.SetHobbesMode(on); });
    connect(recordBtn, &QToolButton::clicked, this, [this] { ToggleRecording(); });
}

void TTrainControl::SetButtons(const TTrainButtons& someButtons) {
    buttons = someButtons;
    UpdateButtons();
}

void TTrainControl::UpdateButtons() {
    const int mode = plan.visualMode;
    // SetChecked changes a button only when its state differs from the wanted one.
    SetChecked(buttons.button3d, mode == 1);
    SetChecked(buttons.cabButton, mode == 2);
    SetChecked(buttons.wireFrameButton, plan.forceWireFrame);
    SetChecked(freeCameraBtn, mode == 10);
    // The start and stop buttons alternate: only the one matching the animation state is shown.
    ShowButton(buttons.startAnimationButton, !trains.IsRunning());
    ShowButton(buttons.stopAnimationButton, trains.IsRunning());
}

void TTrainControl::Activated() {
    // On the first activation the flag is still false, so the animation starts only when it was
    // running as the window was left.
    if (ranBeforeDeactivation) {
        trains.StartAnimation();
    }
    UpdateButtons();
}

void TTrainControl::Deactivated() {
    // The state is read before StopAnimation, which would make IsRunning false.
    ranBeforeDeactivation = trains.IsRunning();
    trains.StopAnimation();
}

void TTrainControl::ToggleRecording() {
    // A click on the checkable button has already toggled it, and the shortcut has not. Each path
    // therefore sets the checked state explicitly.
    if (trains.IsRecording()) {
        trains.StopRecording();
        SetChecked(recordBtn, false);
        ShowInformation(TranslateDef("[MovieStopped]", "Die Aufnahme ist beendet."));
        return;
    }
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures folder is created so the dialog can open on it.
    QDir().mkpath(start);
    const QString folder = QFileDialog::getExistingDirectory(
        panel, QString::fromStdString(TranslateDef("[MovieFolder]", "Ordner für die Bilder der Aufnahme")),
        start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog leaves no recording and unchecks the button the click checked.
    if (folder.isEmpty()) {
        SetChecked(recordBtn, false);
        return;
    }
    // The pictures are numbered from where the last recording stopped.
    trains.StartRecording(QDir(folder).filePath(QStringLiteral("loxel")).toStdString());
    SetChecked(recordBtn, true);
}

void TTrainControl::OnTick() {
    trains.Tick();
    // A recording can end by itself. The button is unchecked on the next tick, and a warning
    // appears only when trains has error text.
    if (!trains.IsRecording() && recordBtn->isChecked()) {
        SetChecked(recordBtn, false);
        if (!trains.LastRecordingError().empty()) {
            ShowWarning(TranslateDef("[MovieFailed]", "Die Aufnahme wurde beendet:") + "\n" +
                        trains.LastRecordingError());
        }
    }
}

// ------------------------------------------------------------------ host

void TTrainControl::RunningListChanged(const std::vector<std::string>& items, int selected) {
    // syncing stays set through clear and setCurrentRow, both of which emit currentRowChanged; a
    // selected of -1 leaves no row current.
    syncing = true;
    runningList->clear();
    for (const std::string& item : items) {
        runningList->addItem(QString::fromStdString(item));
    }
    runningList->setCurrentRow(selected);
    syncing = false;
}

void TTrainControl::SpeedPositionChanged(int p) {
    syncing = true;
    // Without the flag, setValue would emit valueChanged and send the position straight back to
    // SetSpeedPosition.
    speedTrack->setValue(p);
    syncing = false;
}

void TTrainControl::AnimationChanged(bool running) {
    // The timer follows the animation state, and the start and stop buttons are swapped to match.
    if (running) {
        timer->start();
    } else {
        timer->stop();
    }
    UpdateButtons();
}

void TTrainControl::ViewModeChanged() {
    UpdateButtons();
}

void TTrainControl::SwitchPreviewChanged() {
    switchPreview->update();
}

void TTrainControl::FrameRateChanged(const std::string& text) {
    fpsLabel->setText(QString::fromStdString(text));
}

void TTrainControl::ScrollPositionsChanged(int x, int y) {
    // Signals are blocked while the value is set, so the change does not come back as a user
    // scroll. The previous blocking state is restored, not forced off. Missing bars are skipped.
    for (auto [bar, value] : {std::pair{hScroll, x}, std::pair{vScroll, y}}) {
        if (bar != nullptr) {
            const bool blocked = bar->blockSignals(true);
            bar->setValue(value);
            bar->blockSignals(blocked);
        }
    }
}

void TTrainControl::RepaintView() {
    view->update();
}

// ------------------------------------------------------------------ dragging from the depot

bool TTrainControl::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other object go on unchanged.
    if (watched != view) {
        return false;
    }
    std::string name;
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (!DepotDrag(drag, name)) {
                return false;
            }
            trains.BeginPlacing(name);
            // The enter must be accepted, or Qt sends no DragMove or Drop for this drag.
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Moves, leaves and drops count only while a placing begun at DragEnter is open, so
            // other drags still reach the view.
            if (!trains.IsPlacing()) {
                return false;
            }
            // The drag position is in view coordinates and is rounded to whole pixels.
            const QPoint p = drag->position().toPoint();
            trains.MovePlacing(p.x(), p.y());
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            if (!trains.IsPlacing()) {
                return false;
            }
            trains.CancelPlacing();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!trains.IsPlacing()) {
                return false;
            }
            const QPoint p = drop->position().toPoint();
            trains.EndPlacing(p.x(), p.y());
            drop->acceptProposedAction();
            // Focus returns to the view so its keys, including the Ctrl+Alt+F shortcut, work after
            // the drop.
            view->setFocus(Qt::OtherFocusReason);
            return true;
        }
        default:
            return false;
    }
}
