// Companion programs run as a user runs them: arguments, standard input, exit code, what they print.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int exitCode;
    std::string output;  // standard output and standard error
};

// A folder of the running test alone, ending in '/': ctest runs tests side by side.
std::string TestFolder();
// The same folder emptied of what an earlier run of the test left there.
std::string FreshTestFolder();

// `arguments` with each "OUT" replaced by `output`, for tables that name the output file.
std::vector<std::string> WithOutput(std::vector<std::string> arguments, const std::string& output);

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& input = "");

struct ToolRunApart {
    int exitCode;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// The same, with standard output and standard error kept apart.
ToolRunApart RunToolApart(const std::string& program, const std::vector<std::string>& arguments);

bool FileExists(const std::string& path);
