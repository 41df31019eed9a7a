// Companion programs run through the shell, with their output caught in a file.
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/fixtures.h"

namespace {

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string TestFolder()
{
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder = testing::TempDir() + "quorin_tool_" + test.test_suite_name() + "_" + test.name();
    std::filesystem::create_directories(folder);
    return folder + "/";
}

std::string FreshTestFolder()
{
    std::filesystem::remove_all(TestFolder());
    return TestFolder();
}

std::vector<std::string> WithOutput(std::vector<std::string> arguments, const std::string& output)
{
    for (std::string& argument : arguments)
        if (argument == "OUT") argument = output;
    return arguments;
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& input)
{
    const std::string folder = TestFolder();
    const std::string inputPath = WriteFile(folder, "input.txt", std::vector<uint8_t>(input.begin(), input.end()));
    const std::string printedPath = folder + "printed.txt";
    std::string command = Quoted(program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " <" + Quoted(inputPath) + " >" + Quoted(printedPath) + " 2>&1";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> printed = ReadFile(printedPath);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(printed.begin(), printed.end())};
}

ToolRunApart RunToolApart(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::string folder = TestFolder();
    const std::string outputPath = folder + "output.txt", errorsPath = folder + "errors.txt";
    std::string command = Quoted(program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " </dev/null >" + Quoted(outputPath) + " 2>" + Quoted(errorsPath);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> output = ReadFile(outputPath), errors = ReadFile(errorsPath);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(output.begin(), output.end()),
            std::string(errors.begin(), errors.end())};
}

bool FileExists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}
