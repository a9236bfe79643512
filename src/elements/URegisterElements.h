#pragma once

// Registers every element class with the factory, in the order the planner has
// always used: "Point", "P", "Plan", "Ignore", then the geometric classes.
// Called once during program initialisation (and by tools and tests).
void RegisterElementClasses();
