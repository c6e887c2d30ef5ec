#ifndef VRL_SCENARIOPARSER_H
#define VRL_SCENARIOPARSER_H

// Reading scenario files. Every problem is reported as "file:line: what",
// one message per bad line; a scenario with any problem is not played.

#include "Scenario.h"

#include <string>
#include <vector>

// text is the whole file; fileName is what messages call it.
bool ParseScenario(const std::string& text, const std::string& fileName, Scenario* scenario,
	std::vector<std::string>* errors);

// Reads the file at path ("path: cannot open ..." when it cannot).
bool LoadScenario(const std::string& path, Scenario* scenario, std::vector<std::string>* errors);

#endif
