#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli make-catalogue GEOMETRY.json OUT.arf: exit code 0 when every
// piece was written, 1 when pieces were left out or nothing could be written,
// 2 when the table does not exist.
int RunMakeCatalogue(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
