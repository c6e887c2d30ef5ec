#ifndef VRL_E2E_ADMINRECORDS_H
#define VRL_E2E_ADMINRECORDS_H

// An engine simulator's records as the administrator's checks take them.
// The simulators name the fields alike: a kick's iSlot, iUserId and
// strReason; a command's eSource (CONSOLE or BUFFER), strLine and Words.

#include "AdminChecks.h"

#include <string>
#include <vector>

template <typename TKick>
std::vector<AdminKick> AdminKicks(const std::vector<TKick>& kicks)
{
	std::vector<AdminKick> out;
	for (const TKick& kick : kicks)
		out.push_back({ kick.iSlot, kick.iUserId, kick.strReason });
	return out;
}

// The lines the engine ran from its command buffer.
template <typename TCommand>
std::vector<AdminCommand> AdminBufferLines(const std::vector<TCommand>& executed)
{
	std::vector<AdminCommand> out;
	for (const TCommand& command : executed)
		if (command.eSource == TCommand::BUFFER)
			out.push_back({ command.strLine, command.Words });
	return out;
}

// The first word of every command the engine ran, empty for none.
template <typename TCommand>
std::vector<std::string> AdminFirstWords(const std::vector<TCommand>& executed)
{
	std::vector<std::string> out;
	for (const TCommand& command : executed)
		out.push_back(command.Words.empty() ? std::string() : command.Words[0]);
	return out;
}

#endif
