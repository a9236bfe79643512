#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "UAutosave.h"

class QTimer;
class QWidget;
class TPlanEditForm;

// Keeps the recovery copies of every open plan window: a timer writes the
// plans that changed since their last copy, a save or a clean close removes
// the copy, and at start-up the copies a crash left behind are offered.
class TAutosaveKeeper : public QObject {
    Q_OBJECT

  public:
    // Opens an empty plan window for a recovered plan.
    using TCreateWindow = std::function<TPlanEditForm*()>;

    TAutosaveKeeper(QWidget* window, TCreateWindow createWindow);
    ~TAutosaveKeeper() override;

    // "Autosave.Minutes" (default 5; 0 switches autosave off). Fractions of
    // a minute are allowed.
    static double IntervalMinutes();
    // Starts (or stops) the timer after the setting.
    void ApplySetting();
    QTimer* Timer() const { return timer; }

    // Looks after the copy of a new plan window.
    void Attach(TPlanEditForm* form);
    // Writes every plan that changed since its copy; plans without unsaved
    // changes lose their copy. A failed write is logged and shown once until
    // a write succeeds again.
    void WriteDue();
    // A plan was saved: copies of plans without unsaved changes go.
    void DropCopiesOfSavedPlans();
    // Offers the copies a crash left behind, if any (the recovery dialog).
    void OfferRecovery();

    // The copy kept for form, or nullptr.
    const TAutosave* CopyOf(const TPlanEditForm* form) const;

  private:
    struct TWatched {
        QPointer<TPlanEditForm> form;
        std::unique_ptr<TAutosave> autosave;
        bool failureShown = false;
    };

    void WriteOne(TWatched& watched);
    void Forget(QObject* form);
    void OpenRecovered(const TRecoveryEntry& entry);

    QWidget* window = nullptr;
    TCreateWindow createWindow;
    QTimer* timer = nullptr;
    std::map<const QObject*, TWatched> watched;
};
