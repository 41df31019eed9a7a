// Companion programs run through the shell, with their output caught in a file.
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/fixtures.h"

namespace {

// Single quotes stop the shell from expanding anything in the text. A quote inside it closes the
// string, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One folder for this process's tool runs, gone when it ends: suites may run side by side.
class ProcessFolder {
public:
    // Only the name is made here; TestFolder creates the directories.
    ProcessFolder() : path_(testing::TempDir() + "quorin_tool_" + std::to_string(getpid()) + "/") {}
    ~ProcessFolder()
    {
        // With an error_code, remove_all reports file system errors there instead of throwing out
        // of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

std::string TestFolder()
{
    // Built at the first call and destroyed at normal exit, so the tests of one process share this
    // parent folder.
    static const ProcessFolder processFolder;
    // Null outside a running test, so call this only from within one.
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder = processFolder.Path() + test.test_suite_name() + "_" + test.name();
    // Accepts a folder that already exists: repeated calls in one test keep its files.
    std::filesystem::create_directories(folder);
    return folder + "/";
}

std::string FreshTestFolder()
{
    // The inner call creates the folder if need be; the second call makes it again after the
    // removal.
    std::filesystem::remove_all(TestFolder());
    return TestFolder();
}

std::vector<std::string> WithOutput(std::vector<std::string> arguments, const std::string& output)
{
    // Only a whole argument matches: "OUT" is replaced, "--to=OUT" is not.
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
    // The order matters: 2>&1 after the redirection sends errors to the same file.
    command += " <" + Quoted(inputPath) + " >" + Quoted(printedPath) + " 2>&1";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> printed = ReadFile(printedPath);
    // A status that is no normal exit gives -1; a program the shell cannot find gives 127.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(printed.begin(), printed.end())};
}

ToolRunApart RunToolApart(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::string folder = TestFolder();
    const std::string outputPath = folder + "output.txt", errorsPath = folder + "errors.txt";
    std::string command = Quoted(program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    // Reading from /dev/null ends at once, so a tool that asks for input cannot hang the test.
    command += " </dev/null >" + Quoted(outputPath) + " 2>" + Quoted(errorsPath);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> output = ReadFile(outputPath), errors = ReadFile(errorsPath);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(output.begin(), output.end()),
            std::string(errors.begin(), errors.end())};
}

bool FileExists(const std::string& path)
{
    // Opening for reading is the test, so a file without read permission counts as absent.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}
