/*
 * Runs the simulate command. ParseSimulateOptions turns the arguments into TSimulateOptions, and
 * the plan is loaded while a TCliCatalogue is held. SetUp then puts a TRailTracker on the named
 * piece and route at the given speed. RunSimulate steps the tracker one tick at a time and prints
 * through PrintState every K-th tick, at the last tick, or where the vehicle stops. RideOnPlan
 * does the same set-up and stepping without printing and hands back the final position, direction
 * and up.
 */
#include "USimulateCommand.h"

#include <cmath>
#include <ostream>

#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UCliFiles.h"
#include "UElements.h"
#include "UHelper.h"
#include "URailTracker.h"

const char* const kSimulateUsage =
    "simulate PLAN --piece NAME [--from C --to C] [--speed S] --ticks N [--every K] [--verbose]";
const char* const kSimulateSummary =
    "Sets one vehicle on the placed piece NAME of PLAN, on its route from connector C to connector C "
    "(default: the piece's first route), and runs it N animation ticks of S millimetres each (default 15, "
    "the planner's start speed; a negative speed runs the route the other way) through the joined pieces "
    "and switches as set. Prints a line every K ticks (default: only at the end): the tick, the piece, its "
    "route and the position X,Y,Z in millimetres. A vehicle that runs off open track stops there and the "
    "line says \"stopped\" with the reason. Exit code 0 on success, 1 when the piece or route is not in "
    "the plan or the plan had errors, 2 for bad arguments or a missing PLAN.";

namespace {

constexpr double kDefaultSpeed = 15;
constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

struct TSimulateOptions {
    std::string plan;
    std::string piece;
    std::string fromC;
    std::string toC;
    double speed = kDefaultSpeed;
    // -1 marks --ticks as not given; the parse rejects the options while it stays negative, so
    // --ticks is required.
    int ticks = -1;
    // 0 prints only at the end; any K above 0 also prints at every tick divisible by K.
    int every = 0;
    bool verbose = false;
};

// Accepts only text that reads back unchanged as a non-negative int: "12" passes, while "012",
// "+5" or "-3" fail, because either the value is below 0 or its decimal form differs from the
// text.
bool ParseCount(const std::string& text, int& value) {
    value = StrToIntDef(text, -1);
    return value >= 0 && std::to_string(value) == text;
}

bool ParseSimulateOptions(const std::vector<std::string>& args, TSimulateOptions& o, std::string& error) {
    int files = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        // Any argument not starting with -- is the plan. A second one replaces the first but is
        // still counted, so files != 1 rejects it below.
        if (!a.starts_with("--")) {
            o.plan = a;
            ++files;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // Consumes the next argument as the value even if it starts with --.
        const std::string& v = args[++i];
        if (a == "--piece") {
            o.piece = v;
        } else if (a == "--from") {
            o.fromC = v;
        } else if (a == "--to") {
            o.toC = v;
        } else if (a == "--speed") {
            // The NAN default lets the isfinite check reject unparsable text as well as infinite
            // results.
            o.speed = StrToFloatDefault(v, NAN);
            if (!std::isfinite(o.speed)) {
                error = "--speed needs a number, not " + v;
                return false;
            }
        } else if (a == "--ticks" || a == "--every") {
            int value = 0;
            if (!ParseCount(v, value)) {
                error = a + " needs a whole number of 0 or more, not " + v;
                return false;
            }
            (a == "--ticks" ? o.ticks : o.every) = value;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Checked after the loop, so options may come in any order.
    if (files != 1 || o.piece.empty() || o.ticks < 0) {
        error = std::string("usage: planner-cli ") + kSimulateUsage;
        return false;
    }
    // Either both connectors are given or neither.
    if (o.fromC.empty() != o.toC.empty()) {
        error = "--from and --to go together";
        return false;
    }
    return true;
}

// The first route of the piece a reference places.
bool FirstRoute(const TElement* piece, std::string& fromC, std::string& toC) {
    const TElement* definition = GetRailDefinition(piece);
    for (int i = 0; definition != nullptr && i < definition->GetNofSubElements(); ++i) {
        const TElement* route = definition->GetSubElement(i);
        // Takes the a and b attributes of the first Path sub-element. The result is false when
        // GetRailDefinition gives null or the definition has no Path.
        if (route->className == "Path") {
            fromC = route->GetAttributeValue("a");
            toC = route->GetAttributeValue("b");
            return true;
        }
    }
    return false;
}

bool SetUp(TRailTracker& tracker, TElement* plan, const std::string& pieceName, const std::string& from,
           const std::string& to, double speed, std::string& error) {
    std::string fromC = from;
    std::string toC = to;
    TElement* piece = nullptr;
    // Only a TRefExt counts as a placed piece.
    if (!plan->FindElement(pieceName, piece) || dynamic_cast<TRefExt*>(piece) == nullptr) {
        error = "no placed piece named " + pieceName;
        return false;
    }
    // When from is empty, both connectors come from FirstRoute, whatever to holds.
    if (fromC.empty() && !FirstRoute(piece, fromC, toC)) {
        error = "piece " + pieceName + " has no route (its catalogue may be missing)";
        return false;
    }
    // The tracker gets the plan before it is set on the rail. IsReady afterwards tells whether
    // that route exists on the piece.
    tracker.currentPlan = plan;
    tracker.SetOnRail(piece, fromC, toC);
    if (!tracker.IsReady()) {
        error = "piece " + pieceName + " has no route from " + fromC + " to " + toC;
        return false;
    }
    tracker.SetSpeed(speed);
    return true;
}

void PrintState(std::ostream& out, int tick, TRailTracker& tracker) {
    TVector3d p, d, u;
    tracker.GetPosDir(p, d, u);
    out << "tick " << tick << ": piece " << tracker.CurrentRailName() << " (" << tracker.FromC() << " to "
        << tracker.ToC() << ") at " << Vector3dToShortStr(p);
    if (!tracker.IsReady()) {
        // A stopped tracker with an empty StopReason reads "end of track".
        out << " stopped: " << (tracker.StopReason().empty() ? "end of track" : tracker.StopReason());
    }
    out << '\n';
}

}  // namespace

bool RideOnPlan(TElement* plan, const std::string& piece, const std::string& fromC, const std::string& toC,
                double speed, int ticks, TRideResult& result, std::string& error) {
    TRailTracker tracker;
    if (!SetUp(tracker, plan, piece, fromC, toC, speed, error)) {
        return false;
    }
    // Steps every tick regardless of IsReady and returns only the final pose.
    for (int i = 0; i < ticks; ++i) {
        tracker.TimeStep(1.0);
    }
    tracker.GetPosDir(result.pos, result.dir, result.up);
    return true;
}

int RunSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TSimulateOptions options;
    std::string error;
    if (!ParseSimulateOptions(args, options, error)) {
        err << "planner-cli: " << error << '\n';
        return kExitUsage;
    }
    if (!RequireInputFile(options.plan, err)) {
        return kExitUsage;
    }
    // Held for the whole run and constructed before the plan is loaded.
    const TCliCatalogue catalogue(err, options.verbose);
    const TCliLoad plan = LoadElementFileForCli(options.plan, err, options.verbose);
    // A null root means the plan could not be read. A plan that loaded with errors still runs, and
    // its errors only change the exit code at the end.
    if (!plan.root) {
        return kExitProblem;
    }
    TRailTracker tracker;
    if (!SetUp(tracker, plan.root.get(), options.piece, options.fromC, options.toC, options.speed, error)) {
        err << "planner-cli: " << error << '\n';
        return kExitProblem;
    }
    // Ticks count from 1. With --every 5 and --ticks 12, lines print at ticks 5, 10 and 12. A
    // vehicle that stops at tick 7 prints that tick and ends the loop.
    for (int tick = 1; tick <= options.ticks; ++tick) {
        tracker.TimeStep(1.0);
        TVector3d p, d, u;
        tracker.GetPosDir(p, d, u);
        const bool last = tick == options.ticks || !tracker.IsReady();
        if (last || (options.every > 0 && tick % options.every == 0)) {
            PrintState(out, tick, tracker);
        }
        if (!tracker.IsReady()) {
            break;
        }
    }
    // With --ticks 0 the loop never runs, so the starting position is printed as tick 0.
    if (options.ticks == 0) {
        PrintState(out, 0, tracker);
    }
    // A run that went fine still exits 1 when the plan loaded with errors.
    return plan.ok ? kExitOk : kExitProblem;
}
