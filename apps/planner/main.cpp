/*
 * Starts the planner by passing the unchanged arguments to RunPlanner.
 */
#include "UPlannerStart.h"

int main(int argc, char** argv) {
    return RunPlanner(argc, argv);
}
