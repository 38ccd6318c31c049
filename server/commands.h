// The subcommands of xingwan-server. Each returns the process exit code: 0 done, 1 failed
// (database, socket, certificate), 2 bad arguments.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace xw {

int serveCommand(const std::vector<std::string>& args);
// Reads the password as one line of `passwordIn`.
int addMemberCommand(const std::vector<std::string>& args, std::istream& passwordIn);
int addCodeCommand(const std::vector<std::string>& args);
int endSessionsCommand(const std::vector<std::string>& args);
int seedDemoCommand(const std::vector<std::string>& args);

int runCommandLine(int argc, char** argv);

} // namespace xw
