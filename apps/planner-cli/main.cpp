/*
 * Hands the arguments after the program name, with both standard streams, to RunPlannerCli.
 */
#include <iostream>
#include <string>
#include <vector>

#include "UPlannerCli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunPlannerCli(args, std::cout, std::cerr);
}
